#pragma once
// Static Slovenian data of the demo firm: postal codes and places, personal names, street
// names and the words companies are named with.
#include <QString>
#include <vector>

namespace demo {

struct PostOffice {
    const char *posta;
    const char *kraj;
};

const std::vector<PostOffice> &postOffices();
const std::vector<QString> &firstNames();
const std::vector<QString> &surnames();
const std::vector<QString> &streets();
// Trades a small company is named after ("Mizarstvo", "Elektro" ...).
const std::vector<QString> &trades();
// Invented brand words for company names ("Lipa", "Kovis" ...).
const std::vector<QString> &brandWords();

} // namespace demo

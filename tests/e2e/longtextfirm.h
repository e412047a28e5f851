// A demo installation whose agreements run over three pages, written once for the program: the
// page ranges and copies of the letters and agreements begin and end inside their rich text.
#pragma once

#include <QByteArray>
#include <QString>

namespace longtextfirm {

struct Firm {
    QString folder;       // the installation
    QString partner;      // the first partner with an agreement
    QString agreementKey; // its first agreement by date
};

// Every agreement of the firm holds a rich text of 150 paragraphs.
const Firm &firm();

// A rich text of `paragraphs` numbered paragraphs of Arial 10 (150 run over three pages).
QByteArray longRichText(const QString &what, int paragraphs);

} // namespace longtextfirm

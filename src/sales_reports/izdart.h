#pragma once
// The request of the sales by article: what the window's fields hold, and the report name,
// parameters (elements 0 to 9) and flags built from it.
#include "ledger_reports/requestcommon.h"

#include <QString>

namespace sales_reports {

struct IzdartInput {
    QString datumod, datumdo;
    QString idepa, nazivP;
    QString poraba[2], skl[2], artikli[2], tarife[2], klas[2];
    QString nalog, nalopis;
    bool izd = true;
    QString stevod, stevdo;
    bool blagajnaOn = true;
    QString blagajna = QStringLiteral("<VSE>");
    int priceType = 0;
    int order = 0; // Opsort(0..7); -1 none
    bool descending = false;
    bool aggregated = false; // Check2 "Artikli zbirno"
    bool norms = false;      // "Normativi"
    bool withoutItems = false;
    bool pageEachGroup = false;
};

// Builds the request; with "Artikli zbirno" an order by date or document becomes the order by
// article name, and `in.order` tells the window which option to choose.
ledger_reports::Request buildIzdart(IzdartInput &in);

} // namespace sales_reports

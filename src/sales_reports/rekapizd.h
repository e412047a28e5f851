#pragma once
// The request of the sales recapitulation: what the window's fields hold, and the report name,
// parameters (elements 0 to 5) and flags built from it.
#include "ledger_reports/requestcommon.h"

#include <QString>

namespace sales_reports {

struct RekapInput {
    QString datumod, datumdo; // as the fields show them
    QString idepa, nazivP;    // customer and the name its label shows
    QString poraba[2], skl[2];
    QString nalog;
    bool izd = true;          // Check3
    QString stevod, stevdo;
    bool blagajnaOn = true;   // Check4
    QString blagajna = QStringLiteral("<VSE>");
    int priceType = 0;        // Optc: 0 average, 1 LIFO, 2 FIFO
    int order = 0;            // Opsort(0..6)
    bool descending = false;
    bool withoutItems = false; // Option2 "Ne"
    bool pageEachWarehouse = false;
};

ledger_reports::Request buildRekap(const RekapInput &in);

// The document-kind part of the selection shared by the sales windows: issue documents in a
// number range, cash-register documents of one register. `qualifier` is "" or "promet.".
void appendDocumentKinds(QString &header, QString &where, const QString &qualifier, bool izd, const QString &stevod,
                         const QString &stevdo, bool blagajnaOn, const QString &blagajna, bool registerInHeader);

// A document number a field may hold: empty, or a whole number.
bool acceptableDocumentNumber(const QString &text);

} // namespace sales_reports

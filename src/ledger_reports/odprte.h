#pragma once
// The request of the open-items and overdue-items report: what the window's fields hold, and
// the report name, parameters (elements 0 to 14) and flags built from it.
#include "ledger_reports/requestcommon.h"

#include <QString>

namespace ledger_reports {

struct OdprteInput {
    QString datumdo;      // as-of date, as the field shows it
    QString primerjavado; // comparison as-of date
    QString mindur, maxdur; // invoices issued from, to
    QString minval;       // invoices due after
    QString konto, kontoLabel;
    QString idepa, nalog, referent, skl;
    QString minsaldo, dni, odgovorni;
    bool samoZapadle = false;
    bool partnersByName = false, partnersDescending = false;
    int itemOrder = 0; // 0 date, 1 invoice number, 2 due date, 3 balance, 4 partner
    bool itemsDescending = false;
    bool withoutItems = false;
    bool pageEachPartner = false;
};

// The failed check's message, or "" when the request can be built.
QString odprteError(const OdprteInput &in);
Request buildOdprte(const OdprteInput &in);

} // namespace ledger_reports

#pragma once
// The request of the count, price and stock lists: what the window's fields hold, and the
// report name, parameters (elements 0 to 8) and flags built from it.
#include "ledger_reports/requestcommon.h"

#include <QString>

namespace sales_reports {

struct InvlisteInput {
    QString dan; // the day, as the field shows it
    QString skl[2], artikli[2], tarife[2], klas[2];
    QString nalog;
    bool byName = true, byCode = false, byClass = false;
    bool descending = false;
    bool withoutItems = false;
    bool pageEachWarehouse = false;
};

ledger_reports::Request buildInvliste(const InvlisteInput &in);

} // namespace sales_reports

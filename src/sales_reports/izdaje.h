#pragma once
// The request of the issues of material: what the window's fields hold, and the report name,
// parameters (elements 0 to 15) and flags built from it.
#include "ledger_reports/requestcommon.h"

#include <QString>

namespace sales_reports {

struct IzdajeInput {
    QString datumod, datumdo;
    QString skl[2], artikli[2];
    QString nalog, nalopis;
    int priceType = 0; // 0 average, 1 LIFO, 2 FIFO
    bool byName = true;
    bool descending = false;
    bool withoutItems = false;
    bool pageEachGroup = false;
};

ledger_reports::Request buildIzdaje(const IzdajeInput &in);

} // namespace sales_reports

#pragma once
// The three queries of the drill-down of a statement figure: the ledger postings, the direct
// postings and the issues of material behind one kind and one cost centre in the window's
// period. A code of more than 4 characters (and, in the cumulative window at single cost
// centres, every code for the direct postings and the material) selects its cost centre
// exactly; a shorter one every cost centre it begins.
#include "obol/drilldown.h"

#include <QString>

namespace oboledit {

// The period of a request: a from-date text (the regional short date) and a to-date text (as
// entered), each empty when not used.
struct DrillDownPeriod {
    QString from, to;
};
DrillDownPeriod periodOf(const obol::DrillDownRequest &r);

// `vspTable` is the kinds table of the OBOL variant, `variant` its suffix.
QString ledgerDrillQuery(const obol::DrillDownRequest &r, const QString &vspTable, const QString &variant);
QString directDrillQuery(const obol::DrillDownRequest &r);
QString materialDrillQuery(const obol::DrillDownRequest &r);

} // namespace oboledit

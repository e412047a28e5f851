#pragma once
// "Izpis realizacije" of both statement windows: the revenues from outside of the statement's
// table by cost centre and kind, read by the report's own queries (POR_realizacija over a
// period table, POR_Krealizacija over months of OBOL_KUMULATIVNI).
#include "platform/vb/datetime.h"
#include "platform/vb/variant.h"

#include <QString>

#include <vector>

namespace obol {

// The report parameters: 0 the header with the period `from`..`to`; 1 the table (unquoted);
// 2 and 3 the date texts `od` and `dd`, 4 and 5 their months "yyyymm" (both empty for a period
// table); 6 the kinds table of the OBOL variant; 7 the user's cost centres (unquoted, blank when
// the user sees every cost centre), so that the report sums only theirs.
std::vector<vb::Variant> realizationParams(const QString &table, vb::Date from, vb::Date to, const QString &od = {},
                                           const QString &dd = {});

// A date text as its month "yyyymm"; a text that is no date comes back as it is.
QString monthOf(const QString &dateText);

// Throws db::SumNotHeld naming the column "Znesek" and the rows (month/kind/cost centre in
// OBOL_KUMULATIVNI, kind/cost centre in a period table) when the amounts of a statement's table
// cannot all be added; a table that cannot be read so is left to the reader's own queries.
void requireStatementSums(const QString &table);

// Refuses with a message while `table` does not exist; otherwise hands the report to the
// report printer and shows it. False when nothing was handed over.
bool printRealization(const QString &report, const QString &table, std::vector<vb::Variant> params);

} // namespace obol

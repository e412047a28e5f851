#pragma once
// The fills of the graph builders: from a grouped result, walked row by row, to the graph
// definition (io.h) and the legend table (modruk.h).
#include "graphs/grafquery.h"

#include <QString>

#include <functional>

namespace db {
class Recordset;
}

namespace graphs {

// The monthly graph from rows of (leto, mesec, konto) groups with their sums stroski and
// prihodki, in year and month order. `beforeWalk` runs after the definition has been reset
// and before the first row is taken (the window shows its progress there). The walk ends at
// the end of the rows or when core::runState().stopRequested is set.
// Returns false when the result has no row: the legend then has no rows and the definition is
// untouched.
bool fillMonthly(db::Recordset &rs, const GraphChoice &c, bool eur, const std::function<void()> &beforeWalk = {});

// The ranked graphs (by kind, cost centre, account) from rows of groups (keyColumn(kind)) with
// their sums. `describe` gives a key's description (called only for a key that is not blank);
// `beforePass` runs before each pass's walk. The result is sorted here.
// Returns false when the result has no row.
bool fillRanked(db::Recordset &rs, GraphKind kind, const GraphChoice &c, bool eur,
                const std::function<QString(const QString &key)> &describe,
                const std::function<void()> &beforePass = {});

// The builders' titles before any row is read: the legend table's column titles.
void legendTitlesMonthly(QChar mode);
void legendTitlesRanked(GraphKind kind, QChar mode, bool eur);

} // namespace graphs

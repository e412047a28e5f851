#pragma once
// The project cost plan: the items of a plan row, its figures as the plan windows show them,
// the recomputation with the factor, the values of a new plan and the header query.
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class Connection;
class Recordset;
}

namespace planning {

// The direct and the indirect cost items, in the order they are added.
const QStringList &directItems();
const QStringList &indirectItems();
// All nine items, direct first; each recomputed column is the item's name with "f" in front.
QStringList costItems();
inline QString recomputedColumn(const QString &item) { return QStringLiteral("f") + item; }

// Reads one column of a plan row by name.
using RowReader = std::function<vb::Variant(const QString &)>;
RowReader readerOf(db::Recordset &rs);

// The four figures of one column as shown ("#,##0.00"): the direct sum, the indirect sum, the
// total of the two shown sums and the revenue less the shown total.
struct Figures {
    QString direct;
    QString indirect;
    QString total;
    QString profit;
};
Figures figuresOf(const RowReader &row, const QStringList &direct, const QStringList &indirect);
// Planned items and recomputed items; the revenue is the same for both.
Figures plannedFigures(const RowReader &row);
Figures recomputedFigures(const RowReader &row);
// The figures of an empty list.
Figures emptyFigures(const RowReader &noRow = {});

// Whether every figure of both columns (the sums, the total, the profit) can be held as an
// amount. A row whose figures cannot be held is refused before it is stored.
bool figuresHold(const RowReader &row);
// The row as `row` with one column read as `value` (the value a box is about to write).
RowReader withValue(const RowReader &row, const QString &column, const vb::Variant &value);

// factor x item rounded to two decimals, halves to the even digit; Null when either is empty.
// Raises error 6 when the product cannot be held as an amount.
vb::Variant recomputeItem(const vb::Variant &factor, const vb::Variant &item);
// The nine recomputed columns of a row with `factor`, or nothing when a product or a figure of
// the recomputed column cannot be held.
std::optional<std::vector<std::pair<QString, vb::Variant>>> recomputedItems(const RowReader &row, const vb::Variant &factor);
// Sets the nine recomputed columns of the current row (a pending change of the row), all of
// them or, when recomputedItems() gives nothing, none: false.
bool recompute(db::Recordset &rs);

// A new plan for a project: active, named after the project, its contract value as revenue.
std::vector<std::pair<QString, vb::Variant>> newPlanValues(const QString &projekt, const vb::Variant &opis,
                                                           const vb::Variant &pprihodki);
// Appends the new plan to `rs` and writes it at once.
void appendNewPlan(db::Recordset &rs, const QString &projekt, const vb::Variant &opis, const vb::Variant &pprihodki);

// The plan rows with the project's deadline (rok), contract value (vrednostpog) and leader
// (vodja) from the cost centres, for the own database's shaping connection.
QString planHeaderSql();
// Opens the header recordset (client side, static, optimistic) on `cn`.
std::shared_ptr<db::Recordset> openPlanHeader(const std::shared_ptr<db::Connection> &cn);

// True when the project box's text is a project (it sorts after a single blank).
bool hasProject(const QString &projectBoxText);

} // namespace planning

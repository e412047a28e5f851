/*
 * Computes the figures of a plan row, recomputes its items with a factor and supplies the queries
 * and values for plan rows. Everything reads a row through a RowReader, so the same arithmetic
 * serves a recordset and a row with values not yet written. Sums run in a wide type, which lets
 * figuresHold() and recomputedItems() refuse a result too large for an amount instead of
 * overflowing while adding.
 */
#include "planning/plan.h"

#include "core/userlevel.h"
#include "core/tols.h"
#include "platform/db/ado.h"
#include "platform/db/recordset.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "planning/wideamount.h"

#include <cmath>

namespace planning {

namespace {

const QString kFigurePattern = QStringLiteral("#,##0.00");

// Reads a shown figure back as an amount; a text that does not read counts 0.
vb::Currency shownAmount(const QString &text)
{
    try {
        return vb::CCur(vb::Variant(text));
    } catch (const vb::Error &) {
        return {};
    }
}

vb::Currency amountOf(const RowReader &row, const QString &column)
{
    if (!row)
        return {};
    // A column that does not convert counts 0, so one bad value does not stop the other figures
    // from being shown.
    try {
        return core::NzCurrency(row(column));
    } catch (const vb::Error &) {
        return {};
    }
}

QString shown(vb::Currency c) { return vb::Format(vb::Variant(c), kFigurePattern); }

using Wide = WideAmount;

QString shownWide(Wide w)
{
    if (fitsAmount(w))
        return shown(vb::Currency::fromRaw(static_cast<int64_t>(w)));
    // A raw amount counts ten-thousandths, hence the division. This branch only serves display:
    // the double may lose digits, but a sum too large for an amount can still be shown.
    return vb::Format(vb::Variant(static_cast<double>(w) / 10000.0), kFigurePattern);
}

// A figure read back as shown (two decimals); one an amount cannot hold stays as it is.
Wide shownRaw(const QString &text, Wide w)
{
    return fitsAmount(w) ? Wide(shownAmount(text).raw) : w;
}

// Raw sums kept beside the texts, so that the range is tested after the adding, on the true
// result.
struct WideFigures {
    Wide direct = 0, indirect = 0, total = 0, profit = 0;
    bool hold() const { return fitsAmount(direct) && fitsAmount(indirect) && fitsAmount(total) && fitsAmount(profit); }
};

// Sums the items exactly, then builds total and profit from the rounded texts so that the shown
// column adds up. Direct and indirect sums of 10.004 each show as 10.00 and give a total of 20.00,
// where the exact 20.008 would show 20.01. The texts are therefore needed for the arithmetic even
// when the caller passes no place for them.
WideFigures wideFiguresOf(const RowReader &row, const QStringList &direct, const QStringList &indirect, Figures *texts)
{
    WideFigures w;
    for (const QString &c : direct)
        w.direct += amountOf(row, c).raw;
    for (const QString &c : indirect)
        w.indirect += amountOf(row, c).raw;
    Figures f;
    f.direct = shownWide(w.direct);
    f.indirect = shownWide(w.indirect);
    // The total and the profit are taken from the figures as shown, not from the exact sums.
    w.total = shownRaw(f.direct, w.direct) + shownRaw(f.indirect, w.indirect);
    f.total = shownWide(w.total);
    w.profit = Wide(amountOf(row, QStringLiteral("prihodki")).raw) - shownRaw(f.total, w.total);
    f.profit = shownWide(w.profit);
    if (texts)
        *texts = f;
    return w;
}

QStringList recomputedColumns(const QStringList &items)
{
    QStringList out;
    for (const QString &c : items)
        out << recomputedColumn(c);
    return out;
}

// Rounds a product to two decimals with halves to the even digit, judged on the product's exact
// binary value: 1,15 x 10,50 is 12,07499... and gives 12,07.
double roundProduct2(double x)
{
    const double y = x * 100.0;
    double r = std::nearbyint(y);
    // Only an apparent half needs a closer look. The fused multiply-add gives the part of x * 100
    // lost in y: a negative rest means the true value lies below the half, so it goes down, a
    // positive one sends it up. With no rest the tie stands and nearbyint takes the even digit:
    // 0.125 gives 0.12 and 0.375 gives 0.38.
    if (std::fabs(y - std::trunc(y)) == 0.5) {
        // The scaling may itself have rounded up to the half or down to it.
        const double err = std::fma(x, 100.0, -y);
        if (err < 0)
            r = std::floor(y);
        else if (err > 0)
            r = std::ceil(y);
    }
    return r / 100.0;
}

} // namespace

const QStringList &directItems()
{
    static const QStringList l{QStringLiteral("material1"), QStringLiteral("mehanizacija1"), QStringLiteral("delo"),
                               QStringLiteral("podizvajalci1"), QStringLiteral("drugidirektnistroski")};
    return l;
}

const QStringList &indirectItems()
{
    static const QStringList l{QStringLiteral("pripravljalnadela"), QStringLiteral("rezijagradbisca"),
                               QStringLiteral("stroskisektorja"), QStringLiteral("stroskiuprave")};
    return l;
}

QStringList costItems() { return directItems() + indirectItems(); }

RowReader readerOf(db::Recordset &rs)
{
    // The recordset is held by reference, so it must outlive the reader, and each call reads the
    // row that is current then. The closed state is tested first, before the position is asked
    // for.
    return [&rs](const QString &column) -> vb::Variant {
        if (rs.State() == 0 || rs.EOF() || rs.BOF())
            return vb::Variant::null();
        return rs.Fields(column).Value();
    };
}

Figures figuresOf(const RowReader &row, const QStringList &direct, const QStringList &indirect)
{
    Figures f;
    wideFiguresOf(row, direct, indirect, &f);
    return f;
}

Figures plannedFigures(const RowReader &row) { return figuresOf(row, directItems(), indirectItems()); }

Figures recomputedFigures(const RowReader &row)
{
    return figuresOf(row, recomputedColumns(directItems()), recomputedColumns(indirectItems()));
}

Figures emptyFigures(const RowReader &noRow) { return figuresOf(noRow, {}, {}); }

bool figuresHold(const RowReader &row)
{
    // Both columns are tested because each has its own sums and its own profit, even though they
    // share the revenue.
    return wideFiguresOf(row, directItems(), indirectItems(), nullptr).hold()
        && wideFiguresOf(row, recomputedColumns(directItems()), recomputedColumns(indirectItems()), nullptr).hold();
}

RowReader withValue(const RowReader &row, const QString &column, const vb::Variant &value)
{
    // The reader underneath is captured by value, so layers can be stacked and stay valid after
    // the caller's copy is gone. The outermost layer that names a column wins, and names match
    // without regard to case.
    return [row, column, value](const QString &c) {
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return value;
        return row ? row(c) : vb::Variant::null();
    };
}

vb::Variant recomputeItem(const vb::Variant &factor, const vb::Variant &item)
{
    if (factor.isNull() || factor.isEmpty() || item.isNull() || item.isEmpty())
        return vb::Variant::null();
    // The product is taken in double precision, as the amount times the factor.
    const double product = vb::CDbl(factor) * vb::CCur(item).toDouble();
    return vb::Variant(vb::Currency::fromDouble(roundProduct2(product)));
}

// Works out all products before anything is written, then lays them over the row and tests the
// figures that would result. Nine products that each fit can still add up to a sum that does not,
// so both tests are needed. The planned items are tested too, as they are read through the same
// row.
std::optional<std::vector<std::pair<QString, vb::Variant>>> recomputedItems(const RowReader &row, const vb::Variant &factor)
{
    std::vector<std::pair<QString, vb::Variant>> out;
    try {
        for (const QString &c : costItems())
            out.emplace_back(recomputedColumn(c), recomputeItem(factor, row(c)));
    } catch (const vb::Error &) {
        return std::nullopt;
    }
    RowReader after = row;
    for (const auto &[column, value] : out)
        after = withValue(after, column, value);
    if (!figuresHold(after))
        return std::nullopt;
    return out;
}

bool recompute(db::Recordset &rs)
{
    const RowReader row = readerOf(rs);
    const auto items = recomputedItems(row, row(QStringLiteral("faktor")));
    if (!items)
        return false;
    // Reached only when every value is known to fit, so no refusal can leave some columns
    // recomputed and others old. The row is not saved here; that is left to the caller.
    for (const auto &[column, value] : *items)
        rs.Fields(column).setValue(value);
    return true;
}

std::vector<std::pair<QString, vb::Variant>> newPlanValues(const QString &projekt, const vb::Variant &opis,
                                                           const vb::Variant &pprihodki)
{
    return {{QStringLiteral("aktiven"), vb::Variant(true)},
            {QStringLiteral("projekt"), vb::Variant(projekt)},
            {QStringLiteral("naziv"), opis},
            {QStringLiteral("prihodki"), pprihodki}};
}

void appendNewPlan(db::Recordset &rs, const QString &projekt, const vb::Variant &opis, const vb::Variant &pprihodki)
{
    rs.AddNew();
    for (const auto &[column, value] : newPlanValues(projekt, opis, pprihodki))
        rs.Fields(column).setValue(value);
    rs.Update();
}

// Each plan is the parent row and its cost centre the chapter rsdn, matched by projekt and nalog.
// The any() aggregates lift single values of that chapter into the plan row, where they read like
// ordinary columns.
QString planHeaderSql()
{
    // The plans of the projects the user may see.
    return QStringLiteral("shape {Select stroskovniplan.* from stroskovniplan ")
         + (core::costCentresRestricted() ? QStringLiteral("where true") + core::costCentreRestriction(QStringLiteral("projekt"))
                                          : QString())
         + QStringLiteral("} ")
         + QStringLiteral(" append ( {select plandatum,pprihodki, uporabnik,nalog from tolsif.nalogi} relate projekt to nalog ) as rsdn,")
         + QStringLiteral(" any(rsdn.plandatum) as rok, any(rsdn.pprihodki) as vrednostpog, any(rsdn.uporabnik) as vodja ");
}

std::shared_ptr<db::Recordset> openPlanHeader(const std::shared_ptr<db::Connection> &cn)
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(planHeaderSql(), cn, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
    return rs;
}

// The empty text and a single blank do not sort after a blank and fail; a code such as "12"
// passes.
bool hasProject(const QString &projectBoxText) { return projectBoxText > QStringLiteral(" "); }

} // namespace planning

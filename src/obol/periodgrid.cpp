// The statement grid and the comparison grid of the period window.
#include "obol/periodgrid.h"

#include "obol/comparisongrid.h"
#include "obol/gridfigures.h"
#include "obol/statementgrid.h"

#include "core/globals.h"
#include "core/lookups.h"
#include "core/tols.h"
#include "platform/db/recordset.h"
#include "platform/grid/flexgrid.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/ui/settle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>

#include <vector>

namespace obol {

namespace {

using Sums = std::vector<vb::Currency>;

// The order of the tests matters: a missing or closed recordset ends the check before its record
// count is asked for.
bool hasRecords(const std::shared_ptr<db::Recordset> &rs)
{
    return rs && rs->State() == db::adStateOpen && rs->RecordCount() > 0;
}

QString text(db::Recordset &rs, int i) { return core::NzString(rs.Fields(i).Value()); }

// Resolves a column name to its position once, so that the record loops can read by number. A
// missing column raises error 3265 with the column's name instead of passing a negative index on.
int fieldIndex(db::Recordset &rs, const char *name)
{
    const int i = rs.Fields().indexOf(QString::fromLatin1(name));
    if (i < 0)
        throw vb::Error(3265, QStringLiteral("ADODB.Recordset"),
                        QStringLiteral("Izjava nima stolpca %1.").arg(QString::fromLatin1(name)));
    return i;
}

// A kind as the kinds table describes it: "?" and no added-value mark when it is not there.
struct Kind {
    QString opis = QStringLiteral("?");
    QString izbran;
    // The first five characters decide, case included: "INTERNI PRIHODKI" is internal, "Interni
    // prihodki" is not, and neither is the "?" of an unknown kind.
    bool internal() const { return opis.left(5) == QLatin1String("INTER"); }
};

// A missing or closed kinds table, or a code not found in it, gives the defaults. Such a kind
// still counts in revenue or expense, also in the totals without internal kinds, but adds nothing
// to the added value.
Kind lookUpKind(db::Recordset *vsp, const QString &code)
{
    Kind k;
    if (vsp && vsp->State() == db::adStateOpen && core::SeekEqual(*vsp, core::SeekKey(code))) {
        k.opis = core::NzString(vsp->Fields(QStringLiteral("Opis")).Value());
        k.izbran = core::NzString(vsp->Fields(QStringLiteral("izbran")).Value());
    }
    return k;
}

// The five running totals of the summary rows, per column or per slot.
struct Totals {
    // The five vectors run in parallel under one index. In the statement grid the index is the
    // cost centre's column minus 2; in the comparison grid 0 is the period, 1 the comparison when
    // it is shown, and L - 1 the plan when it is shown.
    Sums prihBrez, prih, odhBrez, odh, dodana;
    // Has to run before the first amount is added: the adding methods index the vectors without
    // checking their size.
    void reset(size_t n)
    {
        for (Sums *s : {&prihBrez, &prih, &odhBrez, &odh, &dodana})
            s->assign(n, vb::Currency{});
    }
    // One amount by the revenue/expense side and the kind's internal and added-value marks.
    void add(size_t e, vb::Currency z, bool revenue, bool internal)
    {
        if (revenue) {
            prih[e] += z;
            if (!internal)
                prihBrez[e] += z;
        } else {
            odh[e] += z;
            if (!internal)
                odhBrez[e] += z;
        }
    }
    // The sign comes from the kind's mark alone, not from the revenue or expense side: 100 marked
    // "+" and 30 marked "-" leave 70. A kind with another mark or none changes nothing.
    void addValue(size_t e, vb::Currency z, const QString &izbran)
    {
        if (izbran == QLatin1String("+"))
            dodana[e] += z;
        else if (izbran == QLatin1String("-"))
            dodana[e] -= z;
    }
    // Taken from the totals that include internal kinds: revenue 500 and expense 320 give 180, a
    // loss comes out negative.
    Sums profit() const
    {
        Sums s(prih.size());
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = prih[i] - odh[i];
        return s;
    }
};

const QString kPrihBrez = QStringLiteral("PRIHODKI BREZ INTERNIH PRIHODKOV");
const QString kPrih = QStringLiteral("PRIHODKI SKUPAJ");
const QString kOdhBrez = QStringLiteral("ODHODKI BREZ INTERNIH ODHODKOV");
const QString kOdh = QStringLiteral("ODHODKI SKUPAJ");
const QString kDobicek = QStringLiteral("DOBIČEK");
const QString kDodana = QStringLiteral("DODANA VREDNOST");

void separator(grid::FlexGrid &g, int row) { g.setRowHeight(row, 10); }

void summaryCaption(grid::FlexGrid &g, int row, const QPixmap &sigma, const QString &label)
{
    g.setTextMatrix(row, 0, QString());
    g.setCellPicture(row, 0, sigma);
    g.setTextMatrix(row, 1, label);
}

// ---------------------------------------------------------------------------------------------
// The statement grid

class StatementFill {
public:
    // Dereferences the statement at once and keeps references to the grid and the input, so the
    // caller checks the recordset first and both must outlive the fill.
    StatementFill(grid::FlexGrid &g, const PeriodStatementInput &in) : g(g), in(in), obol(*in.rsObol) {}
    FillEnd run();

private:
    void startKind(const QString &code);
    // Writing also zeroes the running total, so the next kind starts from nothing. It has to be
    // called while r still stands on the row being closed.
    void writeTotal() { g.setTextMatrix(r, last, totalText(rowTotal)); rowTotal = vb::Currency{}; }
    QString totalText(vb::Currency c) const { return formatAmount(c) + QLatin1Char(' '); }
    // A summary row two rows further down, the row count made r + 5 first.
    int nextSummary(bool separatorAbove)
    {
        // From r = 10 the grid grows to 15 rows, the summary goes to row 12 and rows 11 and 13
        // become thin. A following call lands on row 14 and finds row 13 already thin, which is
        // why only the first summary of a block asks for the separator above.
        g.setRows(r + 5);
        r += 2;
        if (separatorAbove)
            separator(g, r - 1);
        separator(g, r + 1);
        return r;
    }
    void writeSummary(int row, const QString &label, const Sums &values, bool addedValue = false);

    grid::FlexGrid &g;
    const PeriodStatementInput &in;
    db::Recordset &obol;
    // n is the number of cost-centre columns, last the column of the row totals (n + 2), and r the
    // row being filled.
    int n = 0, last = 0, r = 1;
    vb::Currency rowTotal;
    QString kind;
    Kind kindInfo;
    Totals t;
};

// Row r must already exist. The description and marks found here are kept in kindInfo and serve
// the following records of the same kind without another lookup.
void StatementFill::startKind(const QString &code)
{
    kind = code;
    kindInfo = lookUpKind(in.rsVsp.get(), code);
    g.setTextMatrix(r, 0, code);
    g.setTextMatrix(r, 1, kindInfo.opis);
}

// Writes one value per cost centre and their sum. In the added-value row, zero columns stay blank,
// and a sum that is not positive is left out of the grid and handed to the figures store if there
// is one. With 50, 0 and -80 the cells show 50 and -80, while the total -30 is only kept.
void StatementFill::writeSummary(int row, const QString &label, const Sums &values, bool addedValue)
{
    summaryCaption(g, row, in.sigma, label);
    vb::Currency total;
    for (int j = 0; j < n; ++j) {
        const vb::Currency v = values[size_t(j)];
        total += v;
        if (addedValue && v == vb::Currency{})
            continue;
        g.setTextMatrix(row, j + 2, formatAmount(v));
    }
    if (addedValue && !(total > vb::Currency{})) {
        // Not shown, but a figure all the same.
        if (in.figures)
            in.figures->keep(row, last, total);
        return;
    }
    g.setTextMatrix(row, last, totalText(total));
}

// Builds the columns from the cost-centre list, then walks the statement once. It relies on the
// SPO, SKONTO order: a row closes when the code changes, and the revenue summaries are written
// where "P" is followed by "S".
FillEnd StatementFill::run()
{
    g.setTextMatrix(0, 0, QStringLiteral("Vs"));
    g.setTextMatrix(0, 1, QStringLiteral("Opis"));
    std::shared_ptr<db::Recordset> list = in.nalogi && in.nalogi->State() == db::adStateOpen ? in.nalogi->Clone() : nullptr;
    if (!list || list->RecordCount() == 0) {
        if (list)
            list->Close();
        return FillEnd::Filled;
    }
    // The column of a cost centre: that of its first row in the list.
    QHash<QString, int> column;
    // Columns 0 and 1 hold the code and the description, so cost centres begin at 2.
    int col = 2;
    const int iListNalog = fieldIndex(*list, "nalog");
    for (list->MoveFirst(); !list->EOF(); list->MoveNext()) {
        g.setCols(col + 1);
        const QString code = text(*list, iListNalog);
        g.setTextMatrix(0, col, code);
        // A code repeated in the list still gets a heading and a column of its own, but the
        // amounts go to the first one and the later column's sums stay zero.
        if (!column.contains(code))
            column.insert(code, col);
        g.setColWidth(col, 10 * in.unitTwips);
        ++col;
    }
    // With three cost centres in columns 2 to 4, col ends at 5: n is 3, the total column is 5 and
    // the grid has 6 columns.
    n = col - 2;
    last = col;
    g.setCols(col + 1);
    g.setTextMatrix(0, last, QStringLiteral("SKUPAJ"));
    g.setColWidth(last, 10 * in.unitTwips);
    t.reset(size_t(n));

    const int iSkonto = fieldIndex(obol, "SKONTO"), iNalog = fieldIndex(obol, "nalog"), iSpo = fieldIndex(obol, "SPO"),
              iZnesek = fieldIndex(obol, "ZNESEK"), iRsp = groupsChapter(obol);
    obol.MoveFirst();
    r = 1;
    // Starting the first kind before the loop makes the first pass find its code unchanged, so no
    // empty total is written and no row is skipped.
    startKind(text(obol, iSkonto));
    rowTotal = vb::Currency{};
    QString spo;
    while (true) {
        // Asked before the record is touched. A stop leaves the grid partly filled and the
        // statement standing on the current record.
        if (in.yieldStop && in.yieldStop())
            return FillEnd::Stopped;
        const QString code = text(obol, iSkonto);
        if (code != kind) {
            writeTotal();
            // Turning redraw on for a moment lets the rows finished so far appear; turning it off
            // again keeps the single cell writes from repainting the grid.
            g.setRedraw(true);
            g.setRedraw(false);
            ++r;
            g.setRows(r + 1);
            startKind(code);
        }
        // A cost centre that is not in the list has no column, so its amount enters neither the
        // row total nor the summaries.
        const auto found = column.constFind(text(obol, iNalog));
        if (found != column.constEnd()) {
            const int c = *found;
            const size_t e = size_t(c - 2);
            // The cell, the row total and the summaries use this same amount, so the sums agree
            // with the figures shown.
            const vb::Currency z = shownStatementAmount(obol, iZnesek, iRsp);
            g.setTextMatrix(r, c, formatAmount(z));
            rowTotal += z;
            t.add(e, z, text(obol, iSpo) == QLatin1String("P"), kindInfo.internal());
            t.addValue(e, z, kindInfo.izbran);
        }
        // Kept before moving on, because the test for the passage from revenue to expense compares
        // this record's side with the next one's.
        spo = text(obol, iSpo);
        obol.MoveNext();
        if (obol.EOF()) {
            // A last kind whose total is zero keeps a blank total cell, whereas a change of kind
            // writes the zero.
            if (rowTotal != vb::Currency{})
                writeTotal();
            writeSummary(nextSummary(true), kOdhBrez, t.odhBrez);
            writeSummary(nextSummary(false), kOdh, t.odh);
            writeSummary(nextSummary(false), kDobicek, t.profit());
            writeSummary(nextSummary(false), kDodana, t.dodana, true);
            break;
        }
        // Happens only where both sides are present. A statement of revenue alone gets no revenue
        // summaries, though its revenue still counts in the profit row.
        if (spo == QLatin1String("P") && text(obol, iSpo) == QLatin1String("S")) {
            writeTotal();
            writeSummary(nextSummary(true), kPrihBrez, t.prihBrez);
            writeSummary(nextSummary(false), kPrih, t.prih);
            // Steps onto the thin row under the summaries. With the last revenue kind in row 10
            // the summaries are in 12 and 14 and r becomes 15; the change of code in the next pass
            // moves on to row 16.
            ++r;
        }
    }

    if (in.nalogi->RecordCount() > 0)
        in.nalogi->MoveFirst();
    // The walk ended past the last record; the shared statement is put back on its first one for
    // the next reader.
    obol.MoveFirst();
    fitTotalColumn(g, last, 10 * in.unitTwips, in.unitTwips);
    g.setRow(1);
    g.setCol(2);
    list->Close();
    return FillEnd::Filled;
}

// ---------------------------------------------------------------------------------------------
// The comparison grid

QString indexText(vb::Currency a, vb::Currency b)
{
    // 100 x a is formed as currency, the quotient in floating point.
    const double hundredA = double(a.raw) * 100.0 / 10000.0;
    // The divisor must not be zero, which the callers test beforehand. For 50 against 200, the raw
    // value 500000 gives 5000, and divided by 200 the index is 25.
    return vb::Format(vb::Variant(hundredA / b.toDouble()), QStringLiteral("###,###,##0.00"));
}

class ComparisonFill {
public:
    ComparisonFill(grid::FlexGrid &g, const PeriodComparisonInput &in) : g(g), in(in) {}
    FillEnd run();

private:
    void newRow(const QString &code);
    void writeSummary(int row, const QString &label, const Sums &s, bool addedValue = false);
    // Column of a slot in the summary rows.
    int slotColumn(int k) const
    {
        // With comparison and plan (7 columns, L = 3), slots 0, 1, 2 and 3 go to columns 2, 3, 5
        // and 6. With the plan alone (5 columns, L = 2), slots 0, 1 and 2 go to columns 2, 3 and
        // 4.
        if (k == 0)
            return 2;
        if (in.primerjava && k == 1)
            return 3;
        if (in.plan && k == L - 1)
            return g.Cols() - 2;
        return g.Cols() - 1; // the plan's index cell
    }

    grid::FlexGrid &g;
    const PeriodComparisonInput &in;
    int L = 1, r = 1;
    QString kind;
    Kind kindInfo;
    Totals t;
};

// Row r must exist before the call. The kind set here is also what the comparison and the plan of
// the same pass are matched against.
void ComparisonFill::newRow(const QString &code)
{
    kind = code;
    kindInfo = lookUpKind(in.rsVsp.get(), code);
    g.setTextMatrix(r, 0, code);
    g.setTextMatrix(r, 1, kindInfo.opis);
}

void ComparisonFill::writeSummary(int row, const QString &label, const Sums &s, bool addedValue)
{
    summaryCaption(g, row, in.sigma, label);
    // With a plan, slot L never receives an amount. Its zero goes into the plan's index cell and
    // is replaced by the index below when the planned sum is not zero.
    for (int k = 0; k <= L; ++k) {
        if (addedValue && s[size_t(k)] == vb::Currency{})
            continue;
        g.setTextMatrix(row, slotColumn(k), formatAmount(s[size_t(k)]));
    }
    if (in.primerjava && s[1] != vb::Currency{})
        g.setTextMatrix(row, 4, indexText(s[0], s[1]));
    // The added-value row has no plan index, since planned amounts are never added to the added
    // value.
    if (in.plan && !addedValue && s[size_t(L - 1)] != vb::Currency{})
        g.setTextMatrix(row, g.Cols() - 1, indexText(s[0], s[size_t(L - 1)]));
}

FillEnd ComparisonFill::run()
{
    db::Recordset &obol = *in.rsObol;
    g.setTextMatrix(0, 0, QStringLiteral("Vs"));
    g.setTextMatrix(0, 1, QStringLiteral("Opis"));
    g.setTextMatrix(0, 2, QStringLiteral("V obdobju"));
    if (in.primerjava) {
        g.setTextMatrix(0, 3, QStringLiteral("Primerjava"));
        g.setTextMatrix(0, 4, QStringLiteral("Index"));
    }
    if (in.plan) {
        // Counted from the right edge, because the plan's columns are 3 and 4 without a comparison
        // and 5 and 6 with one.
        g.setTextMatrix(0, g.Cols() - 2, QStringLiteral("Plan"));
        g.setTextMatrix(0, g.Cols() - 1, QStringLiteral("Index"));
    }
    const double ratio = in.plan ? planSharePeriod(in.od, in.dd) : 0.0;
    L = in.primerjava && in.plan ? 3 : in.plan ? 2 : 1;
    t.reset(size_t(L + 1));

    // The rows of the current cost centre (none without one). A comparison recordset that was
    // never opened counts as one without rows.
    db::Recordset *comp = in.primerjava && in.rsObolP && in.rsObolP->State() == db::adStateOpen ? in.rsObolP.get() : nullptr;
    const QString filter = QStringLiteral("nalog='") + quoted(in.nalog) + QStringLiteral("' ");
    if (in.hasNalog) {
        // No MoveFirst follows: the walk relies on the filter placing the recordset on the first
        // row of the cost centre.
        obol.setFilter(filter);
        if (comp)
            comp->setFilter(filter);
    }
    // False without a current cost centre, so the unfiltered rows are never read and the grid
    // keeps just its headings.
    auto left = [&](db::Recordset *rs) { return in.hasNalog && rs && !rs->EOF(); };
    const int iSkonto = fieldIndex(obol, "SKONTO"), iSpo = fieldIndex(obol, "SPO"), iZnesek = fieldIndex(obol, "ZNESEK"),
              iRsp = groupsChapter(obol);
    int cSkonto = 0, cSpo = 0, cZnesek = 0, cRsp = -1;
    if (comp) {
        cRsp = groupsChapter(*comp);
        cSkonto = fieldIndex(*comp, "SKONTO");
        cSpo = fieldIndex(*comp, "SPO");
        cZnesek = fieldIndex(*comp, "ZNESEK");
    }
    r = 1;
    if (left(&obol))
        newRow(text(obol, iSkonto));
    bool forceNewRow = false;
    bool passed = false;
    QString spo;

    while (true) {
        if (!left(&obol) && !left(comp))
            break;
        passed = true;
        if (in.yieldStop && in.yieldStop())
            return FillEnd::Stopped;

        // The period.
        vb::Currency period;
        if (left(&obol)) {
            const QString code = text(obol, iSkonto);
            // After the revenue summaries r stands on a thin row, so the first expense record must
            // open a new row even if its code equals the last revenue code.
            if (code != kind || forceNewRow) {
                forceNewRow = false;
                ++r;
                g.setRows(r + 1);
                newRow(code);
            }
            period = shownStatementAmount(obol, iZnesek, iRsp);
            g.setTextMatrix(r, 2, formatAmount(period));
            t.add(0, period, text(obol, iSpo) == QLatin1String("P"), kindInfo.internal());
            t.addValue(0, period, lookUpKind(in.rsVsp.get(), code).izbran);
            // Read before moving on: the comparison key, the side of the planned amount and the
            // passage test below all need the side of the row just written.
            spo = text(obol, iSpo);
            obol.MoveNext();
        }

        // The comparison, in step: rows of kinds before the current one are passed over.
        if (left(comp)) {
            // Side and code are joined as in the sort order. For the key "S400", comparison rows
            // "P700" and "S310" are skipped; if "S450" comes next, it waits for a later pass and
            // this row's comparison cells stay blank.
            const QString key = spo + kind;
            while (left(comp) && text(*comp, cSpo) + text(*comp, cSkonto) < key)
                comp->MoveNext();
            if (left(comp) && text(*comp, cSkonto) == kind) {
                const vb::Currency z = shownStatementAmount(*comp, cZnesek, cRsp);
                g.setTextMatrix(r, 3, formatAmount(z));
                // A zero comparison amount is shown, but gets no index, as it would be the
                // divisor.
                if (z != vb::Currency{})
                    g.setTextMatrix(r, 4, indexText(period, z));
                t.add(1, z, text(*comp, cSpo) == QLatin1String("P"), kindInfo.internal());
                t.addValue(1, z, lookUpKind(in.rsVsp.get(), text(*comp, cSkonto)).izbran);
                comp->MoveNext();
            }
        }

        // The plan prorated to the period.
        if (in.plan) {
            // Stays zero without a plan recordset; the row then shows a zero plan and no index.
            vb::Currency annual;
            if (in.rsPlan && in.hasNalog)
                annual = planznesek(*in.rsPlan, kind, in.nalog, in.level, in.n);
            // An annual 3650 over 1 to 31 January has the share 31/365, which makes 310 before
            // shownAmount is applied.
            const vb::Currency planned = shownAmount(vb::CCur(vb::Variant(annual.toDouble() * ratio)));
            g.setTextMatrix(r, g.Cols() - 2, formatAmount(planned));
            if (planned != vb::Currency{})
                g.setTextMatrix(r, g.Cols() - 1, indexText(period, planned));
            // The planned amount takes the side and the internal mark of the period's row.
            t.add(size_t(L - 1), planned, spo == QLatin1String("P"), kindInfo.internal());
        }

        // The walk ends with the period's rows. Comparison rows still left then get no row and
        // enter no total.
        if (!left(&obol))
            break;
        if (spo == QLatin1String("P") && text(obol, iSpo) == QLatin1String("S")) {
            // From r = 10 the grid grows to 16 rows: 11, 13 and 15 are thin, 12 and 14 hold the
            // summaries, and r ends on 15, so the next kind opens row 16.
            g.setRows(r + 6);
            separator(g, r + 1);
            writeSummary(r + 2, kPrihBrez, t.prihBrez);
            separator(g, r + 3);
            writeSummary(r + 4, kPrih, t.prih);
            separator(g, r + 5);
            r += 5;
            forceNewRow = true;
        }
    }

    // The closing rows, once the walk has run.
    if (passed) {
        // From r = 10 there are 21 rows: the summaries stand in 12, 14, 16 and 18, with thin rows
        // around them up to 19.
        g.setRows(r + 11);
        separator(g, r + 1);
        writeSummary(r + 2, kOdhBrez, t.odhBrez);
        separator(g, r + 3);
        writeSummary(r + 4, kOdh, t.odh);
        separator(g, r + 5);
        writeSummary(r + 6, kDobicek, t.profit());
        separator(g, r + 7);
        writeSummary(r + 8, kDodana, t.dodana, true);
        separator(g, r + 9);
    }
    g.setRow(1);
    g.setCol(2);
    return FillEnd::Filled;
}

} // namespace

std::function<bool()> eventYield(int ms)
{
    // Held by shared pointer so that copies of the returned function use one clock.
    auto clock = std::make_shared<QElapsedTimer>();
    return [clock, ms] {
        // The clock is not valid before its first start, so the first call yields at once. It
        // restarts after the events have run, so their own duration does not count towards the
        // next interval. The stop request is read on each call, also when no events are run.
        if (!clock->isValid() || clock->elapsed() >= ms) {
            ui::yieldToUser();
            clock->start();
        }
        return core::runState().stopRequested;
    };
}

FillEnd polniTabPeriod(grid::FlexGrid &g, const PeriodStatementInput &in)
{
    // Shrinking to one cell and clearing drops the previous statement; the new size is set before
    // the fixed columns, which must stay fewer than the columns.
    g.setCols(1);
    g.setRows(1);
    g.Clear();
    g.setRedraw(false);
    g.setCols(3);
    g.setRows(2);
    g.setFixedCols(in.stalenOpis ? 2 : 1);
    g.setFixedRows(1);
    g.setColWidth(0, 4 * in.unitTwips);
    g.setColWidth(1, 24 * in.unitTwips);
    for (int r = 0; r < 2; ++r)
        g.setRowHeight(r, -1);
    // Empty means a statement without records. An empty cost-centre list with records in the
    // statement is reported as Filled.
    FillEnd end = FillEnd::Empty;
    if (hasRecords(in.rsObol)) {
        StatementFill fill(g, in);
        end = fill.run();
    }
    g.setRedraw(true);
    return end;
}

// Both end days count: 1 to 31 January gives 31/365, a full year 1, and a leap year 366/365,
// slightly more than the annual plan.
double planSharePeriod(vb::Date od, vb::Date dd) { return (dd.serial - od.serial + 1.0) / 365.0; }

FillEnd polniTabpPeriod(grid::FlexGrid &g, const PeriodComparisonInput &in)
{
    g.setCols(1);
    g.setRows(1);
    g.Clear();
    const int cols = 3 + (in.primerjava ? 2 : 0) + (in.plan ? 2 : 0);
    g.setCols(cols);
    g.setRows(2);
    g.setFixedCols(in.stalenOpis ? 2 : 1);
    g.setFixedRows(1);
    const int w = in.unitTwips;
    g.setColWidth(0, 3 * w);
    g.setColWidth(1, 24 * w);
    g.setColWidth(2, 10 * w);
    // Columns 3 and 4 are an amount and its index: the comparison's, or the plan's when no
    // comparison is shown.
    if (cols > 3) {
        g.setColWidth(3, 10 * w);
        g.setColWidth(4, 5 * w);
    }
    if (cols == 7) {
        g.setColWidth(5, 10 * w);
        g.setColWidth(6, 5 * w);
    }
    for (int r = 0; r < 2; ++r)
        g.setRowHeight(r, -1);
    if (!hasRecords(in.rsObol))
        return FillEnd::Empty;
    // The recordsets are shared with the window, so a filter left on would hide the other cost
    // centres from the next reader. It is therefore taken off after a failure too, before the
    // error is passed on.
    auto unfilter = [&in] {
        in.rsObol->setFilter(QString());
        if (in.primerjava && in.rsObolP && in.rsObolP->State() == db::adStateOpen)
            in.rsObolP->setFilter(QString());
    };
    ComparisonFill fill(g, in);
    FillEnd end = FillEnd::Filled;
    try {
        end = fill.run();
    } catch (...) {
        unfilter();
        throw;
    }
    if (end != FillEnd::Stopped) { // a stopped fill leaves them: the window closes
        unfilter();
        fitFigureColumns(g, in.unitTwips);
    }
    return end;
}

} // namespace obol

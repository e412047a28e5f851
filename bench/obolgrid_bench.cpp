// The statement grid fill for 150 cost centres by 40 kinds, against writing the same cells into a
// bare flex grid without the walk: the header of codes, every kind's code, description, amounts
// and total, and the result lines with their sums. BM_FillAgainstBare runs both in turn in every
// iteration and reports both times and their ratio (target: at most 1.5), and after every
// iteration compares the two grids' rows, every row in its order, cell by cell; BM_PolniTab and
// BM_BareGrid time each alone.
// Recorded on 14 December 2026 in the evening (8 cores, load 0.6-2): fill 2.20-2.27 ms against
// 1.74-1.76 ms bare, ratio 1.26-1.29. Until then the bare side wrote only the kinds' rows (codes,
// amounts and totals, without the descriptions, the header and the result lines) and only those
// rows were compared: the same runs gave 1.52-1.55 against it, and 1.56 before the total column
// was fitted from its characters' advances instead of shaping every row's text. The figures below
// were measured against that narrower bare side.
// Recorded on 14 December 2026 (8 cores, load 1-7, runs taken in turn with the build before):
// fill 1.28-1.36 ms against 0.91-0.95 ms bare, ratio 1.40 (1.38-1.45), and in a slower hour of
// the machine 1.9-2.3 ms against 1.3-1.5 ms, ratio 1.46-1.49; the build before 1.70-1.75 in the
// same runs. A text of a result is now read in place as the store keeps it (the walk copied each
// record's kind and code into a new value and let it go), and the statement here keeps one text
// per code as the program's reader does (the build before with that statement: 1.67-1.71). The
// build of the day before had come to 1.68-1.72 since the cells were kept in 9 bytes.
// Recorded on 13 December 2026 (8 cores, load average 2-5, medians of 5 repetitions, six
// runs taken in turn with the build before): fill 1.28-1.35 ms against 0.93-0.97 ms bare,
// ratio 1.35-1.39; the build before, in the same runs, 1.39-1.48 ms against 0.94-0.98 ms,
// ratio 1.47-1.50. The recordset's Find now keeps the criteria it has bound to the fields
// (the lookups search the same few texts again) and compares each row's cell in place, and
// the walk's EOF, MoveNext and fieldValueRef are made in line when no edit or listener is in
// the way (before: fill 1.32-1.45 ms against 0.90-0.99 ms bare, ratio 1.45-1.50). Before
// that (1.68-1.72 ms against 0.88-0.90 ms, ratio 1.89-1.95) the walk came to read the
// statement's fields in place and compare its codes in line, the grid to lay out again only
// the rows a fill adds, and a result line that repeats the amounts of the line above to take
// its texts. What the fill does beyond the bare is now mostly the result lines (about 900
// more amounts), a search of the kinds lookup for each kind and group (building the criterion
// text and scanning the 40 kinds), and the moves over the 6000 records. Before that, both
// sides format every amount with vb::Format; since Format keeps its parsed patterns and reads
// a Double's digits without printf both are faster (fill 4.4-4.7 ms against 2.9-3.1 ms bare before, ratio 1.51-1.55).
// Earlier, before the fill read each record once and kept its kind, side and sign as flags,
// 5.5-6.6 ms, ratio 2.10-2.22. Peak 30 MB.
// Run: ninja -C build bench/obolgrid_bench && QT_QPA_PLATFORM=offscreen ./build/bench/obolgrid_bench
#include "obol/statementgrid.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/flexgrid.h"
#include "support/measure.h"
#include "support/statementdata.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ostream>
#include <vector>

namespace {

constexpr int kCentres = 150;
constexpr int kKinds = 40;

QString kindCode(int k) { return QString::number(100 + k * 3); }
QString centreCode(int c) { return QStringLiteral("%1").arg(1000 + c); }
double amountOf(int k, int c) { return (k + 1) * 10.25 + c * 1.5; }

struct Data {
    benchsupport::KindsLookup kinds{kKinds, kKinds / 4, kindCode};
    std::shared_ptr<db::Recordset> rsObol, list, rsVsp = kinds.rsVsp;

    Data()
    {
        std::vector<db::ColumnDef> cols(4);
        cols[0].name = "SPO";
        cols[1].name = "skonto";
        cols[2].name = "nalog";
        cols[3].name = "ZNESEK";
        cols[3].type = db::adCurrency;
        // The statement as the program reads it from its query keeps one text per code for all
        // the rows that carry it (the reader shares a code column's repeating texts): so here.
        std::vector<QString> centres;
        for (int c = 0; c < kCentres; ++c)
            centres.push_back(centreCode(c));
        const QString sides[] = {QStringLiteral("P"), QStringLiteral("S")};
        std::vector<std::vector<vb::Variant>> rows;
        for (int k = 0; k < kKinds; ++k) {
            const QString kind = kindCode(k);
            for (int c = 0; c < kCentres; ++c)
                rows.push_back({vb::Variant(sides[k < kKinds / 4 ? 0 : 1]), vb::Variant(kind), vb::Variant(centres[size_t(c)]),
                                vb::Variant(vb::Currency::fromDouble(amountOf(k, c)))});
        }
        rsObol = db::Recordset::fromRows(cols, rows);
        list = benchsupport::centreList(kCentres, centreCode);
    }
};

Data &data()
{
    static Data d;
    return d;
}

obol::StatementInput input(Data &d)
{
    obol::StatementInput in;
    in.rsObol = d.rsObol;
    in.nalogi = d.list;
    in.rsVsp = d.rsVsp;
    in.sigma = obol::sigmaPicture();
    in.yieldStop = [] { return false; };
    return in;
}

// The same cells written straight into the grid, as a plain program would lay the statement out:
// the header of codes, each kind's code, description, amounts and their total, and the result
// lines under the revenues and the expenses (their sums per cost centre; a line that repeats the
// one above takes its texts), the profit and the added value.
constexpr int kRevenueKinds = kKinds / 4;

void bareFill(grid::FlexGrid &g)
{
    g.setCols(1);
    g.setRows(1);
    g.Clear();
    g.setRedraw(false);
    const int total = kCentres + 2;
    g.setCols(total + 1);
    // Rows: the header; the revenues; a gap, two lines, a gap; the expenses; a gap, two lines,
    // the profit and the added value, each after a gap; a gap at the end.
    const int expensesFirst = 1 + kRevenueKinds + 5;
    const int linesAfter = expensesFirst + (kKinds - kRevenueKinds);
    g.setRows(linesAfter + 10);
    g.setTextMatrix(0, 0, QStringLiteral("Vs"));
    g.setTextMatrix(0, 1, QStringLiteral("Opis"));
    for (int c = 0; c < kCentres; ++c)
        g.setTextMatrix(0, c + 2, centreCode(c));
    g.setTextMatrix(0, total, QStringLiteral("SKUPAJ"));
    std::vector<vb::Currency> revenues(kCentres), expenses(kCentres);
    const auto kind = [&](int k, int row) {
        g.setTextMatrix(row, 0, kindCode(k));
        g.setTextMatrix(row, 1, QStringLiteral("Vrsta ") + kindCode(k));
        vb::Currency sum;
        for (int c = 0; c < kCentres; ++c) {
            const vb::Currency z = vb::Currency::fromDouble(amountOf(k, c));
            sum += z;
            (k < kRevenueKinds ? revenues : expenses)[size_t(c)] += z;
            g.setTextMatrix(row, c + 2, obol::formatAmount(z));
        }
        g.setTextMatrix(row, total, QLatin1Char(' ') + obol::formatAmount(sum));
    };
    // A result line of sums per cost centre (only those not zero when asked) and their total
    // (not shown when it is not positive, when asked).
    const auto line = [&](const std::vector<int> &rows, const QString &caption, const std::vector<vb::Currency> &sums,
                          bool onlyNonZero = false, bool totalOnlyPositive = false) {
        vb::Currency sum;
        for (int c = 0; c < kCentres; ++c) {
            sum += sums[size_t(c)];
            if (onlyNonZero && sums[size_t(c)] == vb::Currency{})
                continue;
            const QString text = obol::formatAmount(sums[size_t(c)]);
            for (int row : rows)
                g.setTextMatrix(row, c + 2, text);
        }
        const QString text = QLatin1Char(' ') + obol::formatAmount(sum);
        for (int row : rows) {
            g.setTextMatrix(row, 1, caption);
            if (!totalOnlyPositive || sum > vb::Currency{})
                g.setTextMatrix(row, total, text);
        }
    };
    for (int k = 0; k < kRevenueKinds; ++k)
        kind(k, 1 + k);
    line({kRevenueKinds + 2}, QStringLiteral("PRIHODKI BREZ INTERNIH PRIHODKOV"), revenues);
    line({kRevenueKinds + 4}, QStringLiteral("PRIHODKI SKUPAJ"), revenues);
    // The gap below the revenues' lines holds the total of the row the expenses begin after.
    g.setTextMatrix(kRevenueKinds + 5, total, QLatin1Char(' ') + obol::formatAmount(vb::Currency{}));
    for (int k = kRevenueKinds; k < kKinds; ++k)
        kind(k, expensesFirst + k - kRevenueKinds);
    line({linesAfter + 1}, QStringLiteral("ODHODKI BREZ INTERNIH ODHODKOV"), expenses);
    line({linesAfter + 3}, QStringLiteral("ODHODKI SKUPAJ"), expenses);
    std::vector<vb::Currency> profit(kCentres), added(kCentres);
    for (int c = 0; c < kCentres; ++c) {
        profit[size_t(c)] = revenues[size_t(c)] - expenses[size_t(c)];
        added[size_t(c)] = revenues[size_t(c)] + expenses[size_t(c)];
    }
    line({linesAfter + 5}, QStringLiteral("DOBIČEK"), profit);
    line({linesAfter + 7}, QStringLiteral("DODANA VREDNOST"), added, true, true);
    g.setRedraw(true);
}

void BM_PolniTab(benchmark::State &state)
{
    Data &d = data();
    grid::FlexGrid g;
    const obol::StatementInput in = input(d);
    benchsupport::resetPeakMemory();
    for (auto _ : state)
        benchmark::DoNotOptimize(obol::polniTab(g, in));
    benchsupport::reportPeak(state);
}

void BM_BareGrid(benchmark::State &state)
{
    grid::FlexGrid g;
    benchsupport::resetPeakMemory();
    for (auto _ : state)
        bareFill(g);
    benchsupport::reportPeak(state);
}

// A grid as the comparison sees it, once both sides have filled theirs (untimed): every row, in
// the grid's order, every cell's text.
struct GridRows {
    const grid::FlexGrid *grid = nullptr;

    std::vector<QStringList> rows() const
    {
        std::vector<QStringList> out;
        for (int r = 0; r < grid->Rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->Cols(); ++c)
                cells << grid->TextMatrix(r, c).trimmed();
            out.push_back(cells);
        }
        return out;
    }
    // The same rows on both sides, every kind among them.
    bool operator==(const GridRows &o) const
    {
        const auto mine = rows();
        return mine.size() > size_t(kKinds) && mine == o.rows();
    }
    friend std::ostream &operator<<(std::ostream &o, const GridRows &k)
    {
        const auto r = k.rows();
        o << r.size() << " rows";
        for (size_t i = 0; i < r.size(); ++i)
            o << (i ? "; " : ": ") << qPrintable(r[i].mid(0, 3).join(u' ')) << " … " << qPrintable(r[i].last());
        return o;
    }
};

void BM_FillAgainstBare(benchmark::State &state)
{
    Data &d = data();
    grid::FlexGrid bareGrid, fillGrid;
    const obol::StatementInput in = input(d);
    benchsupport::compare(
        state,
        [&] {
            bareFill(bareGrid);
            return GridRows{&bareGrid};
        },
        [&] {
            benchmark::DoNotOptimize(obol::polniTab(fillGrid, in));
            return GridRows{&fillGrid};
        },
        {"bare_ms", "fill_ms", true});
}

BENCHMARK(BM_PolniTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillAgainstBare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

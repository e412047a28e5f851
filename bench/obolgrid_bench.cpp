// The statement grid fill for 150 cost centres by 40 kinds, against writing the same cells
// (the formatted amounts of every kind and cost centre) into a bare flex grid without the walk.
// BM_FillAgainstBare runs both in turn in every iteration and reports both times and their ratio
// (target: at most 1.5), and after every iteration compares the two grids' rows of the kinds, in
// their order, cell by cell; BM_PolniTab and BM_BareGrid time each alone.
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

// The same cells written straight into the grid: each kind's code, its amounts and their total.
void bareFill(grid::FlexGrid &g)
{
    g.setCols(1);
    g.setRows(1);
    g.Clear();
    g.setRedraw(false);
    g.setCols(kCentres + 3);
    g.setRows(kKinds + 1);
    for (int k = 0; k < kKinds; ++k) {
        g.setTextMatrix(k + 1, 0, kindCode(k));
        vb::Currency sum;
        for (int c = 0; c < kCentres; ++c) {
            const vb::Currency z = vb::Currency::fromDouble(amountOf(k, c));
            sum += z;
            g.setTextMatrix(k + 1, c + 2, obol::formatAmount(z));
        }
        g.setTextMatrix(k + 1, kCentres + 2, QLatin1Char(' ') + obol::formatAmount(sum));
    }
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

// A grid as the comparison sees it, once both sides have filled theirs (untimed): every kind's
// row, in the grid's order, with its code, its amounts and their total.
struct KindRows {
    const grid::FlexGrid *grid = nullptr;

    std::vector<QStringList> rows() const
    {
        std::vector<QStringList> out;
        for (int r = 1; r < grid->Rows(); ++r) {
            bool isKind = false;
            const int k = (grid->TextMatrix(r, 0).trimmed().toInt(&isKind) - 100) / 3;
            if (!isKind || k < 0 || k >= kKinds || kindCode(k) != grid->TextMatrix(r, 0).trimmed())
                continue;
            QStringList cells{grid->TextMatrix(r, 0)};
            for (int c = 2; c < kCentres + 3; ++c)
                cells << grid->TextMatrix(r, c).trimmed();
            out.push_back(cells);
        }
        return out;
    }
    // Every kind has its row on both sides, with the same cells.
    bool operator==(const KindRows &o) const
    {
        const auto mine = rows();
        return mine.size() == size_t(kKinds) && mine == o.rows();
    }
    friend std::ostream &operator<<(std::ostream &o, const KindRows &k)
    {
        const auto r = k.rows();
        return o << r.size() << " kinds' rows" << (r.empty() ? "" : ", first ") << (r.empty() ? "" : qPrintable(r.front().join(u' ')));
    }
};

// Both in turn in every iteration, so that their ratio is measured under the same load; then
// their kinds' rows compared cell by cell.
void BM_FillAgainstBare(benchmark::State &state)
{
    Data &d = data();
    grid::FlexGrid bareGrid, fillGrid;
    const obol::StatementInput in = input(d);
    benchsupport::compare(
        state,
        [&] {
            bareFill(bareGrid);
            return KindRows{&bareGrid};
        },
        [&] {
            benchmark::DoNotOptimize(obol::polniTab(fillGrid, in));
            return KindRows{&fillGrid};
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

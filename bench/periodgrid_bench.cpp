// The period window's statement grid for a year's statement of 50,000 records (100 kinds by
// 500 cost centres), against writing the same cells (codes, descriptions, the formatted amounts,
// the row totals and the summary rows) into a bare flex grid without the walk, in the same run.
// The fill is timed as the window runs it (events let run while it works) and without yielding.
// Target: at most 2 times the bare grid. Every iteration compares the fill's cells with the bare
// grid's, and a difference stops the run.
// Run: ninja -C build bench/periodgrid_bench && QT_QPA_PLATFORM=offscreen ./build/bench/periodgrid_bench
#include "obol/periodgrid.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/flexgrid.h"
#include "support/measure.h"
#include "support/statementdata.h"

#include <QApplication>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kCentres = 500;
constexpr int kKinds = 100;
constexpr int kRevenueKinds = 25;

QString kindCode(int k) { return QString::number(100 + k * 3); }
QString centreCode(int c) { return QStringLiteral("%1").arg(10000 + c); }
double amountOf(int k, int c) { return (k + 1) * 10.25 + c * 1.5; }

struct Data {
    benchsupport::KindsLookup kinds{kKinds, kRevenueKinds, kindCode};
    std::shared_ptr<db::Recordset> rsObol, list, rsVsp = kinds.rsVsp;

    Data()
    {
        std::vector<db::ColumnDef> cols(4);
        cols[0].name = "ZNESEK";
        cols[0].type = db::adCurrency;
        cols[1].name = "SPO";
        cols[2].name = "SKONTO";
        cols[3].name = "nalog";
        std::vector<std::vector<vb::Variant>> rows;
        for (int k = 0; k < kKinds; ++k)
            for (int c = 0; c < kCentres; ++c)
                rows.push_back({vb::Variant(vb::Currency::fromDouble(amountOf(k, c))),
                                vb::Variant(k < kRevenueKinds ? QStringLiteral("P") : QStringLiteral("S")),
                                vb::Variant(kindCode(k)), vb::Variant(centreCode(c))});
        rsObol = db::Recordset::fromRows(cols, rows);
        list = benchsupport::centreList(kCentres, centreCode);
    }
};

Data &data()
{
    static Data d;
    return d;
}

const QString kSigmaLabels[] = {QStringLiteral("PRIHODKI BREZ INTERNIH PRIHODKOV"), QStringLiteral("PRIHODKI SKUPAJ"),
                                QStringLiteral("ODHODKI BREZ INTERNIH ODHODKOV"), QStringLiteral("ODHODKI SKUPAJ"),
                                QStringLiteral("DOBIČEK"), QStringLiteral("DODANA VREDNOST")};

// Writes the statement's cells straight into the grid, without the walk.
void bareFill(grid::FlexGrid &g)
{
    g.setCols(1);
    g.setRows(1);
    g.Clear();
    g.setRedraw(false);
    g.setCols(kCentres + 3);
    g.setRows(kKinds + 20);
    g.setTextMatrix(0, 0, QStringLiteral("Vs"));
    g.setTextMatrix(0, 1, QStringLiteral("Opis"));
    for (int c = 0; c < kCentres; ++c)
        g.setTextMatrix(0, c + 2, centreCode(c));
    g.setTextMatrix(0, kCentres + 2, QStringLiteral("SKUPAJ"));
    std::vector<vb::Currency> col(kCentres);
    for (int k = 0; k < kKinds; ++k) {
        g.setTextMatrix(k + 1, 0, kindCode(k));
        g.setTextMatrix(k + 1, 1, QStringLiteral("Vrsta ") + kindCode(k));
        vb::Currency sum;
        for (int c = 0; c < kCentres; ++c) {
            const vb::Currency z = vb::Currency::fromDouble(amountOf(k, c));
            sum += z;
            col[size_t(c)] += z;
            g.setTextMatrix(k + 1, c + 2, obol::formatAmount(z));
        }
        g.setTextMatrix(k + 1, kCentres + 2, obol::formatAmount(sum) + QLatin1Char(' '));
    }
    for (int s = 0; s < 6; ++s) {
        const int r = kKinds + 2 + 2 * s;
        g.setTextMatrix(r, 1, kSigmaLabels[s]);
        vb::Currency total;
        for (int c = 0; c < kCentres; ++c) {
            total += col[size_t(c)];
            g.setTextMatrix(r, c + 2, obol::formatAmount(col[size_t(c)]));
        }
        g.setTextMatrix(r, kCentres + 2, obol::formatAmount(total) + QLatin1Char(' '));
    }
    g.setRedraw(true);
}

// The rows of a grid that carry a code in their first cell (the heading and the kinds' rows), by
// that code, each with every cell's text. Where the summary rows go and what they hold is the
// walk's business: the bare grid's only stand for the work of writing them.
using Cells = std::map<QString, QStringList>;

Cells cellsOf(const grid::FlexGrid &g)
{
    Cells c;
    for (int r = 0; r < g.Rows(); ++r) {
        const QString code = g.TextMatrix(r, 0);
        if (code.isEmpty())
            continue;
        QStringList &row = c[code];
        row.clear();
        for (int col = 0; col < g.Cols(); ++col)
            row << g.TextMatrix(r, col);
    }
    return c;
}

// A grid as the comparison sees it once both sides have filled theirs (untimed): the rows that
// carry a code, by that code, every cell's text. A difference is told by its first cell.
struct GridCells {
    const grid::FlexGrid *grid = nullptr;

    bool operator==(const GridCells &o) const
    {
        const Cells mine = cellsOf(*grid), theirs = cellsOf(*o.grid);
        if (mine == theirs)
            return mine.size() > size_t(kKinds);
        for (const auto &[code, row] : mine) {
            const auto it = theirs.find(code);
            if (it == theirs.end()) {
                std::fprintf(stderr, "row %s: only in one grid\n", qPrintable(code));
                return false;
            }
            for (int i = 0; i < std::max(row.size(), it->second.size()); ++i)
                if (row.value(i) != it->second.value(i)) {
                    std::fprintf(stderr, "row %s, column %d: \"%s\" against \"%s\"\n", qPrintable(code), i,
                                 qPrintable(row.value(i)), qPrintable(it->second.value(i)));
                    return false;
                }
        }
        std::fprintf(stderr, "the grids hold different rows\n");
        return false;
    }
    friend std::ostream &operator<<(std::ostream &o, const GridCells &g) { return o << cellsOf(*g.grid).size() << " rows"; }
};

// The fill against the bare grid; every iteration compares the two grids' rows, cell by cell.
void fill(benchmark::State &state, bool yield)
{
    Data &d = data();
    grid::FlexGrid bareGrid, g;
    obol::PeriodStatementInput in;
    in.rsObol = d.rsObol;
    in.nalogi = d.list;
    in.rsVsp = d.rsVsp;
    in.sigma = obol::sigmaPicture();
    benchsupport::compare(
        state,
        [&] {
            bareFill(bareGrid);
            return GridCells{&bareGrid};
        },
        [&] {
            if (yield)
                in.yieldStop = obol::eventYield();
            benchmark::DoNotOptimize(obol::polniTabPeriod(g, in));
            return GridCells{&g};
        },
        {"bare_ms", "fill_ms", true});
    state.counters["records"] = double(kKinds * kCentres);
}

void BM_PeriodFillAsTheWindowRunsIt(benchmark::State &state) { fill(state, true); }
void BM_PeriodFillWithoutYielding(benchmark::State &state) { fill(state, false); }

BENCHMARK(BM_PeriodFillAsTheWindowRunsIt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PeriodFillWithoutYielding)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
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

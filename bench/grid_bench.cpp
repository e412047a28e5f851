// The grids against their baselines, measured in the same run:
//   (a) a data grid bound to a client recordset of 200,000 rows: open, show, jump to the last
//       row and back, against opening the same recordset and walking it alone;
//   (b) a flex grid of 5,000 rows by 150 columns filled with Redraw off and then shown,
//       against filling a plain QStandardItemModel with the same cells.
// Each case reports both times, their ratio and the peak resident memory of the grid's side.
// Every iteration compares every cell of every row, in their order: the data grid's rows as its
// columns give them against the rows of the recordset the bare side walked, and the flex grid's
// cells against the model's. What each side made is read back after its time is taken and let go
// then, so neither side's time holds the tearing down of what it made.
// Run: ninja -C build grid_bench && QT_QPA_PLATFORM=offscreen ./build/bench/grid_bench
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/flexgrid.h"
#include "support/measure.h"
#include "support/promet.h"
#include "support/rowwalk.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QString>

#include <benchmark/benchmark.h>
#include <sqlite3.h>


namespace {

constexpr int kRows = 200000;
const char *kSql = "SELECT * FROM PROMET";

std::shared_ptr<db::Connection> connection()
{
    static std::shared_ptr<db::Connection> cn =
        benchsupport::openJet(benchsupport::prometFile({QStringLiteral("zev-grid-bench"), kRows}));
    return cn;
}

std::shared_ptr<db::Recordset> openRecordset()
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(QString::fromUtf8(kSql), connection(), db::adOpenStatic, db::adLockOptimistic);
    return rs;
}

template <typename Base, typename Grid>
void compare(benchmark::State &state, Base base, Grid grid)
{
    benchsupport::compare(state, base, grid, {"base_ms", "grid_ms", true});
}

// (a) Open and walk alone, against open, show in a data grid, jump to the last row and back.
void BM_DataGridOpenShowJump(benchmark::State &state)
{
    compare(
        state,
        [] {
            auto rs = openRecordset();
            long long sum = 0;
            const int n = rs->fieldCount();
            rs->MoveFirst();
            while (!rs->EOF()) {
                for (int i = 0; i < n; ++i)
                    sum += static_cast<long long>(rs->fieldValue(i).type());
                rs->MoveNext();
            }
            benchmark::DoNotOptimize(sum);
            return benchsupport::ReadAfter{[rs] { return benchsupport::layerRows(*rs); }};
        },
        [] {
            auto rs = openRecordset();
            auto g = std::make_shared<grid::DataGrid>();
            g->resize(900, 600);
            g->ClearFields();
            g->setRecordset(rs);
            g->show();
            QApplication::processEvents();
            rs->MoveLast();
            QApplication::processEvents();
            rs->MoveFirst();
            QApplication::processEvents();
            return benchsupport::ReadAfter{[rs, g] {
                // The grid's rows through its columns, as it shows them; a grid that did not come
                // back to the first row shows a row less.
                benchsupport::Rows rows;
                const int n = g->model()->rowCount();
                for (int r = g->currentIndex().row() == 0 ? 0 : 1; r < n; ++r) {
                    for (int c = 0; c < g->columnCountOf(); ++c)
                        benchsupport::addValue(rows, g->column(c).valueAt(r + 1));
                    rows.endRow();
                }
                return rows;
            }};
        });
}

QString cellText(int r, int c)
{
    return QString::number(r * 150 + c);
}

// (b) A flex grid of 5,000 x 150 filled with Redraw off, against a QStandardItemModel.
void BM_FlexGridFill(benchmark::State &state)
{
    static constexpr int rows = 5000, cols = 150;
    compare(
        state,
        [] {
            auto m = std::make_shared<QStandardItemModel>(rows, cols);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    m->setItem(r, c, new QStandardItem(cellText(r, c)));
            return benchsupport::ReadAfter{[m] {
                benchsupport::Rows out;
                for (int r = 0; r < m->rowCount(); ++r) {
                    for (int c = 0; c < m->columnCount(); ++c)
                        out.text(m->item(r, c)->text());
                    out.endRow();
                }
                return out;
            }};
        },
        [] {
            auto g = std::make_shared<grid::FlexGrid>();
            g->resize(900, 600);
            g->setRedraw(false);
            g->setCols(cols);
            g->setRows(rows);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    g->setTextMatrix(r, c, cellText(r, c));
            g->setRedraw(true);
            g->show();
            QApplication::processEvents();
            return benchsupport::ReadAfter{[g] {
                benchsupport::Rows out;
                for (int r = 0; r < g->Rows(); ++r) {
                    for (int c = 0; c < g->Cols(); ++c)
                        out.text(g->TextMatrix(r, c));
                    out.endRow();
                }
                return out;
            }};
        });
}

} // namespace

BENCHMARK(BM_DataGridOpenShowJump)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FlexGridFill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

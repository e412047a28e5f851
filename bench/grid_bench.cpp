// The grids against their baselines, measured in the same run:
//   (a) a data grid bound to a client recordset of 200,000 rows: open, show, jump to the last
//       row and back, against opening the same recordset and walking it alone;
//   (b) a flex grid of 5,000 rows by 150 columns filled with Redraw off and then shown,
//       against filling a plain QStandardItemModel with the same cells.
// Each case reports both times and their ratio.
// Run: ninja -C build grid_bench && QT_QPA_PLATFORM=offscreen ./build/bench/grid_bench
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sqliteext.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/flexgrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QString>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <string>

namespace {

constexpr int kRows = 200000;
const char *kSql = "SELECT * FROM PROMET";

QString databaseFile()
{
    static const QString file = [] {
        const QString dir = QDir::tempPath() + QStringLiteral("/zev-grid-bench");
        QDir().mkpath(dir);
        const QString f = dir + QStringLiteral("/PROMET.MDB");
        if (QFile::exists(f))
            return f;
        sqlite3 *db = nullptr;
        sqlite3_open_v2(f.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        db::registerSqliteExtensions(db);
        sqlite3_exec(db,
                     "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                     "CREATE TABLE PROMET (ID INTEGER PRIMARY KEY AUTOINCREMENT, KONTO VARCHAR(8) COLLATE NOCASE,"
                     " STRM VARCHAR(15) COLLATE NOCASE, DATUM DATETIME, ZNESEK CURRENCY, OPIS VARCHAR(50) COLLATE NOCASE);"
                     "BEGIN;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt *ins = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO PROMET (KONTO, STRM, DATUM, ZNESEK, OPIS) VALUES (?,?,?,?,?)", -1, &ins, nullptr);
        unsigned seed = 12345;
        auto rnd = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) & 0xffffff;
        };
        for (int i = 0; i < kRows; ++i) {
            const std::string konto = std::to_string(1000 + (rnd() % 400) * 10);
            const std::string strm = std::to_string(100 + rnd() % 60);
            char date[16];
            std::snprintf(date, sizeof date, "2011-%02u-%02u", 1 + rnd() % 12, 1 + rnd() % 28);
            const std::string opis = "Knjižba št. " + std::to_string(i);
            sqlite3_bind_text(ins, 1, konto.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 2, strm.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 3, date, -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 4, static_cast<double>(static_cast<int>(rnd() % 2000000) - 500000) / 100.0);
            sqlite3_bind_text(ins, 5, opis.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return f;
    }();
    return file;
}

std::shared_ptr<db::Connection> connection()
{
    static std::shared_ptr<db::Connection> cn = [] {
        auto c = db::Connection::create();
        c->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + databaseFile());
        return c;
    }();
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
    using clock = std::chrono::steady_clock;
    double baseTotal = 0, gridTotal = 0;
    benchmark::DoNotOptimize(base());
    benchmark::DoNotOptimize(grid());
    for (auto _ : state) {
        const auto t0 = clock::now();
        benchmark::DoNotOptimize(base());
        const auto t1 = clock::now();
        benchmark::DoNotOptimize(grid());
        const auto t2 = clock::now();
        const double b = std::chrono::duration<double>(t1 - t0).count();
        const double g = std::chrono::duration<double>(t2 - t1).count();
        baseTotal += b;
        gridTotal += g;
        state.SetIterationTime(g);
    }
    const double it = static_cast<double>(state.iterations());
    state.counters["base_ms"] = baseTotal / it * 1000.0;
    state.counters["grid_ms"] = gridTotal / it * 1000.0;
    state.counters["ratio"] = baseTotal > 0 ? gridTotal / baseTotal : 0;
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
            return sum;
        },
        [] {
            auto rs = openRecordset();
            grid::DataGrid g;
            g.resize(900, 600);
            g.ClearFields();
            g.setRecordset(rs);
            g.show();
            QApplication::processEvents();
            rs->MoveLast();
            QApplication::processEvents();
            rs->MoveFirst();
            QApplication::processEvents();
            return static_cast<long long>(g.currentIndex().row());
        });
}

QString cellText(int r, int c)
{
    return QString::number(r * 150 + c);
}

// (b) A flex grid of 5,000 x 150 filled with Redraw off, against a QStandardItemModel.
void BM_FlexGridFill(benchmark::State &state)
{
    constexpr int rows = 5000, cols = 150;
    compare(
        state,
        [] {
            QStandardItemModel m(rows, cols);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    m.setItem(r, c, new QStandardItem(cellText(r, c)));
            return m.rowCount();
        },
        [] {
            grid::FlexGrid g;
            g.resize(900, 600);
            g.setRedraw(false);
            g.setCols(cols);
            g.setRows(rows);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    g.setTextMatrix(r, c, cellText(r, c));
            g.setRedraw(true);
            g.show();
            QApplication::processEvents();
            return g.Rows();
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

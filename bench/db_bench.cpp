// The database layer against bare SQLite on a generated ledger of 1,000,000 postings:
//   (a) open a client recordset of 200,000 rows and walk it, reading every field;
//   (b) Filter plus Sort on that recordset;
//   (c) a grouped sum over all rows through the Jet dialect.
// Each case times the layer and the same work done with bare sqlite3_* calls in the same run
// and reports both, their ratio and the peak resident memory of the case.
// Run: ninja -C build bench/db_bench && ./build/bench/db_bench
#include "platform/db/connection.h"
#include "platform/db/jetsql.h"
#include "platform/db/recordset.h"
#include "platform/db/sqliteext.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int kRows = 1000000;
constexpr int kWalkRows = 200000;

const char *kWalkSql = "SELECT * FROM PROMET WHERE ID <= 200000";
const char *kGroupJet = "SELECT KONTO, SUM(ZNESEK) AS SALDO, COUNT(*) AS N FROM PROMET GROUP BY KONTO";
const char *kGroupBare = "SELECT KONTO, SUM(ZNESEK) AS SALDO, COUNT(*) AS N FROM PROMET GROUP BY KONTO";
const char *kFilter = "KONTO LIKE '4*' AND ZNESEK > 100";
const char *kSort = "STRM ASC, ZNESEK DESC";
const char *kFilterSortBare =
    "SELECT * FROM PROMET WHERE ID <= 200000 AND KONTO LIKE '4%' AND ZNESEK > 100 ORDER BY STRM, ZNESEK DESC";

QString databaseFile()
{
    static const QString file = [] {
        const QString dir = QDir::tempPath() + QStringLiteral("/zev-db-bench");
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
                     " STRM VARCHAR(15) COLLATE NOCASE, DATUM DATETIME, ZNESEK CURRENCY, OPIS VARCHAR(50) COLLATE NOCASE,"
                     " IDEPA INTEGER, DK BIT);"
                     "BEGIN;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt *ins = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO PROMET (KONTO, STRM, DATUM, ZNESEK, OPIS, IDEPA, DK) VALUES (?,?,?,?,?,?,?)", -1,
                           &ins, nullptr);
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
            const double amount = static_cast<double>(static_cast<int>(rnd() % 2000000) - 500000) / 100.0;
            const std::string opis = "Knjižba št. " + std::to_string(i);
            sqlite3_bind_text(ins, 1, konto.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 2, strm.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 3, date, -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 4, amount);
            sqlite3_bind_text(ins, 5, opis.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(ins, 6, static_cast<int>(rnd() % 5000));
            sqlite3_bind_int(ins, 7, (rnd() & 1) ? -1 : 0);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(db, "COMMIT; CREATE INDEX PROMET__Konto ON PROMET (KONTO);", nullptr, nullptr, nullptr);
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

sqlite3 *bareHandle()
{
    static sqlite3 *db = [] {
        sqlite3 *h = nullptr;
        sqlite3_open_v2(databaseFile().toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        return h;
    }();
    return db;
}

void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Reads every column of every row, as a consumer of the rows would.
long long bareWalk(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    long long sum = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: sum += sqlite3_column_int64(st, i); break;
            case SQLITE_FLOAT: sum += static_cast<long long>(sqlite3_column_double(st, i)); break;
            case SQLITE_TEXT: sum += sqlite3_column_bytes(st, i); sqlite3_column_text(st, i); break;
            default: break;
            }
        }
    }
    sqlite3_finalize(st);
    return sum;
}

long long layerWalk(db::Recordset &rs)
{
    long long sum = 0;
    const int n = rs.Fields().Count();
    rs.MoveFirst();
    while (!rs.EOF()) {
        for (int i = 0; i < n; ++i) {
            const vb::Variant v = rs.fieldValue(i);
            sum += v.isString() ? v.stringValue().size() : static_cast<long long>(v.type());
        }
        rs.MoveNext();
    }
    return sum;
}

template <typename Bare, typename Layer>
void compare(benchmark::State &state, Bare bare, Layer layer)
{
    using clock = std::chrono::steady_clock;
    double bareTotal = 0, layerTotal = 0, peak = 0;
    // One untimed round first, so that both sides run on a warm page cache and allocator.
    benchmark::DoNotOptimize(bare());
    benchmark::DoNotOptimize(layer());
    for (auto _ : state) {
        auto t0 = clock::now();
        benchmark::DoNotOptimize(bare());
        auto tb = clock::now();
        resetPeakMemory();
        auto t1 = clock::now();
        benchmark::DoNotOptimize(layer());
        auto t2 = clock::now();
        peak = std::max(peak, peakMegabytes());
        const double b = std::chrono::duration<double>(tb - t0).count();
        const double l = std::chrono::duration<double>(t2 - t1).count();
        bareTotal += b;
        layerTotal += l;
        state.SetIterationTime(l);
    }
    const double it = static_cast<double>(state.iterations());
    state.counters["bare_ms"] = bareTotal / it * 1000.0;
    state.counters["layer_ms"] = layerTotal / it * 1000.0;
    state.counters["ratio"] = bareTotal > 0 ? layerTotal / bareTotal : 0;
    state.counters["peak_MB"] = peak;
    state.counters["variant_bytes"] = sizeof(vb::Variant);
}

// (a) open a client recordset of 200,000 rows and walk it.
void BM_OpenAndWalk(benchmark::State &state)
{
    auto cn = connection();
    compare(
        state, [] { return bareWalk(bareHandle(), kWalkSql); },
        [cn] {
            db::Recordset rs;
            rs.setCursorLocation(db::adUseClient);
            rs.Open(QString::fromUtf8(kWalkSql), cn, db::adOpenStatic, db::adLockOptimistic);
            return layerWalk(rs);
        });
}

// (b) Filter plus Sort on the open recordset (the bare side runs the same as SQL).
void BM_FilterAndSort(benchmark::State &state)
{
    auto cn = connection();
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(QString::fromUtf8(kWalkSql), cn, db::adOpenStatic, db::adLockOptimistic);
    compare(
        state, [] { return bareWalk(bareHandle(), kFilterSortBare); },
        [rs] {
            rs->setFilter(QString());
            rs->setSort(QString());
            rs->setFilter(QString::fromUtf8(kFilter));
            rs->setSort(QString::fromUtf8(kSort));
            return static_cast<long long>(rs->RecordCount());
        });
}

// (c) a grouped sum over all rows through the Jet dialect.
void BM_GroupedSum(benchmark::State &state)
{
    auto cn = connection();
    compare(
        state, [] { return bareWalk(bareHandle(), kGroupBare); },
        [cn] {
            db::Recordset rs;
            rs.setCursorLocation(db::adUseClient);
            rs.Open(QString::fromUtf8(kGroupJet), cn, db::adOpenStatic, db::adLockReadOnly);
            return layerWalk(rs);
        });
}

} // namespace

BENCHMARK(BM_OpenAndWalk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FilterAndSort)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GroupedSum)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();

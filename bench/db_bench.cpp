// The database layer against bare SQLite on a generated ledger of 1,000,000 postings:
//   (a) open a client recordset of 200,000 rows and walk it, reading every field;
//   (b) Filter plus Sort on that recordset and a walk of the rows left, against SQLite filtering
//       and sorting the same 200,000 rows held in an in-memory database and reading them;
//   (c) a grouped sum over all rows through the Jet dialect;
//   (d) the memory of 1,000,000 rows of two text columns read at once, in two shapes: names whose
//       first 1,100 values are all new and then repeat (an opening entry's partners, repeated by
//       the postings after it), and document numbers that are all new;
//   (e) the same for 100,000 to 500,000 distinct names in random order over 1,000,000 rows.
// Each case times the layer and the same work done with bare sqlite3_* calls in the same run
// and reports both, their ratio and the peak resident memory of the case.
// Recorded on 8 cores shared with other builds (load 4-6), medians of 5 repetitions of 5
// iterations: (a) 112-124 ms against 85-87 ms bare, ratio 1.33-1.37, peak 102 MB (the row
// identity's range read by SQLite alone, short codes looked up by their bytes); (b) 83-88 ms
// against 184-198 ms bare, ratio 0.44, peak 103 MB (each row's sort keys read once and sorted
// with it); (c) 2.93 s against 2.89 s bare, ratio 1.02, peak 16 MB.
// Each case checks that both sides read the same rows and numbers before it reports a ratio.
// 13 December 2026 evening (8 cores, seven other sessions building; five runs, the sides
// alternating): (a) at load 13 ratio 1.27-2.03 (median 1.36), at load 23 1.52-1.95 (median 1.71),
// peak 82 MB; before the heap kept its top after a large result, 2.1-3.7, a third of the layer's
// time in the heap's growth for the 200,000 texts and the kernel clearing fresh pages; (b) at
// load 13 0.68-1.05 (median 0.70), 36,118 rows read on both sides, peak 100 MB. Before, (b) timed the
// bare side re-reading the file through the KONTO index over all 1,000,000 rows against a layer
// that re-sorted 200,000 rows and read nothing.
// Later the same evening (five runs, the sides alternating): (a) 1.06-1.23 (median 1.14) at load
// 15 and 1.09-1.21 (median 1.20) at load 7, against 1.24-1.52 (median 1.39) and 1.35-1.52 (median
// 1.44) for the build before in the same runs, once the blocks of a closed result were kept for
// the next one instead of mapping fresh pages for every read; (b) 0.58-0.91 (median 0.78) at load 9.
// Later still (load 6, five runs, alternating with the build before): a result's cell kept in 9
// bytes and its value made when read: (a) 1.17-1.32 (median 1.20), peak 52 MB, against 1.13-1.26
// (median 1.19), 82 MB; (b) 0.62-0.98 (median 0.90), peak 70 MB, against 0.68-0.92 (median 0.86),
// 100 MB.
// 15 December 2026 (load 18-20, three runs alternating with the build before): (e) peak 124 MB
// (the program's own 116-117 MB) against 219 MB when a column stopped sharing at 4,096 distinct
// values, 100,000 names kept in about 190,000 texts instead of 259,000; ratio 1.09-1.36 against
// 1.18-1.32. (a) 1.34-1.41 against 1.27-1.33 in the same runs (a column of ever new texts tries
// about 14,000 of them before it stops looking them up, where it tried 1,024).
// 15 December 2026, 22:55 UTC (load 4, runs alternating with the build before): a column's texts
// looked up by a hash of their bytes made for them (the library's hash of bytes took about five
// times as long, for every lookup and again at every growth of the table) and a column that
// stopped looking up compared with the row before by length and hash instead of copying every
// text: (a) 1.08-1.14 / 1.13-1.21 against 1.35-1.40 / 1.41-1.46 (five runs, peak 81 MB both);
// (e) 1.07-1.08 / 1.13-1.16 against 1.11-1.15 / 1.19-1.26, peak 124 MB both (three runs).
// 16 December 2026, 14:00 UTC (load 8-10, two runs alternating with the build before): (e) in
// random order, 100,000 / 200,000 / 300,000 / 500,000 names: the program's own peak 117 / 144 /
// 169 / 200 MB against 113 / 217 / 217 / 217 MB (a column gave up sharing early past 100,000),
// processor time 3.0-3.1 / 3.4-3.6 / 3.8-4.0 / 3.2-3.3 against the default bare side (the build
// before 2.8-3.3 / 1.2 / 1.3 / 1.2-1.4, keeping a text for every row past 100,000 names).
// Run: ninja -C build bench/db_bench && ./build/bench/db_bench
#include "platform/db/connection.h"
#include "platform/db/jetsql.h"
#include "platform/db/recordset.h"
#include "platform/db/sqliteext.h"
#include "support/bare.h"
#include "support/measure.h"
#include "support/promet.h"
#include "support/rowwalk.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kRows = 1000000;
constexpr int kWalkRows = 200000;

const char *kWalkSql = "SELECT * FROM PROMET WHERE ID <= 200000";
const char *kGroupJet = "SELECT KONTO, SUM(ZNESEK) AS SALDO, COUNT(*) AS N FROM PROMET GROUP BY KONTO";
const char *kGroupBare = "SELECT KONTO, SUM(ZNESEK) AS SALDO, COUNT(*) AS N FROM PROMET GROUP BY KONTO";
const char *kFilter = "KONTO LIKE '4*' AND ZNESEK > 100";
const char *kSort = "STRM ASC, ZNESEK DESC, ID ASC";
const char *kFilterSortBare = "SELECT * FROM PROMET WHERE KONTO LIKE '4%' AND ZNESEK > 100 ORDER BY STRM, ZNESEK DESC, ID";

QString databaseFile()
{
    static const QString file = benchsupport::prometFile({QStringLiteral("zev-db-bench"), kRows, true, true});
    return file;
}

std::shared_ptr<db::Connection> connection()
{
    static std::shared_ptr<db::Connection> cn = benchsupport::openJet(databaseFile());
    return cn;
}

// The bare side's connections to the file: with SQLite's defaults, and reading through its map.
sqlite3 *bareHandle(bool mapped)
{
    static sqlite3 *plain = benchsupport::openBare(databaseFile(), false, SQLITE_OPEN_READWRITE);
    static sqlite3 *map = benchsupport::openBare(databaseFile(), true, SQLITE_OPEN_READWRITE);
    return mapped ? map : plain;
}

// The 200,000 rows of the walk copied once into an in-memory database, with the table's own
// definition: the bare side of Filter plus Sort filters and sorts rows held in memory, as the
// recordset does.
sqlite3 *bareMemoryHandle()
{
    static sqlite3 *db = [] {
        sqlite3 *h = nullptr;
        sqlite3_open_v2(":memory:", &h, SQLITE_OPEN_READWRITE, nullptr);
        db::registerSqliteExtensions(h);
        const std::string attach = "ATTACH '" + databaseFile().toStdString() + "' AS f";
        sqlite3_exec(h, attach.c_str(), nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, "SELECT sql FROM f.sqlite_master WHERE name='PROMET'", -1, &st, nullptr);
        sqlite3_step(st);
        const std::string create = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        sqlite3_exec(h, create.c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(h, "INSERT INTO main.PROMET SELECT * FROM f.PROMET WHERE ID <= 200000; DETACH f", nullptr,
                     nullptr, nullptr);
        return h;
    }();
    return db;
}

const benchsupport::Counters kNames{"bare_ms", "layer_ms", true};

// (a) open a client recordset of 200,000 rows and walk it, every field of every row in order.
void BM_OpenAndWalk(benchmark::State &state)
{
    auto cn = connection();
    benchsupport::compareMapped(
        state, [] { return benchsupport::bareRows(bareHandle(false), kWalkSql); },
        [] { return benchsupport::bareRows(bareHandle(true), kWalkSql); },
        [cn] {
            db::Recordset rs;
            rs.setCursorLocation(db::adUseClient);
            rs.Open(QString::fromUtf8(kWalkSql), cn, db::adOpenStatic, db::adLockOptimistic);
            return benchsupport::layerRows(rs);
        },
        kNames);
}

// (b) Filter plus Sort on the open recordset, and a walk of the rows they leave in their order;
// the bare side runs the same as SQL on the same rows in memory (no file to map) and reads them.
void BM_FilterAndSort(benchmark::State &state)
{
    auto cn = connection();
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(QString::fromUtf8(kWalkSql), cn, db::adOpenStatic, db::adLockOptimistic);
    bareMemoryHandle();
    benchsupport::compare(
        state, [] { return benchsupport::bareRows(bareMemoryHandle(), kFilterSortBare); },
        [rs] {
            // Back to all rows in the read order (the sort first, so that nothing is sorted).
            rs->setSort(QString());
            rs->setFilter(QString());
            rs->setFilter(QString::fromUtf8(kFilter));
            rs->setSort(QString::fromUtf8(kSort));
            return benchsupport::layerRows(*rs);
        },
        kNames);
    state.counters["rows"] = double(benchsupport::bareRows(bareMemoryHandle(), kFilterSortBare).rows);
}

// (c) a grouped sum over all rows through the Jet dialect.
void BM_GroupedSum(benchmark::State &state)
{
    auto cn = connection();
    benchsupport::compareMapped(
        state, [] { return benchsupport::bareRows(bareHandle(false), kGroupBare); },
        [] { return benchsupport::bareRows(bareHandle(true), kGroupBare); },
        [cn] {
            db::Recordset rs;
            rs.setCursorLocation(db::adUseClient);
            rs.Open(QString::fromUtf8(kGroupJet), cn, db::adOpenStatic, db::adLockReadOnly);
            return benchsupport::layerRows(rs);
        },
        kNames);
}

// A table of 1,000,000 rows with a column of 1,100 names, each new in the first 1,100 rows and
// repeated after them, and a column of document numbers each new (written once, kept).
QString textsFile()
{
    static const QString file = [] {
        const QString f = QDir::tempPath() + QStringLiteral("/zev-db-bench-texts.MDB");
        if (QFile::exists(f))
            return f;
        const QString part = f + QStringLiteral(".part");
        QFile::remove(part);
        sqlite3 *h = nullptr;
        sqlite3_open_v2(part.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(h,
                     "CREATE TABLE TEKSTI (ID INTEGER PRIMARY KEY, NAZIV VARCHAR(50), DOKUMENT VARCHAR(20));"
                     "BEGIN",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, "INSERT INTO TEKSTI VALUES (?1, ?2, ?3)", -1, &st, nullptr);
        for (int i = 1; i <= kRows; ++i) {
            const std::string name = "Poslovni partner d.o.o. " + std::to_string(10000 + (i - 1) % 1100);
            const std::string doc = "IZD-" + std::to_string(1000000 + i);
            sqlite3_bind_int(st, 1, i);
            sqlite3_bind_text(st, 2, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, doc.c_str(), int(doc.size()), SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
        QFile::rename(part, f);
        return f;
    }();
    return file;
}

// (d) one column of a shape read whole into a client recordset, every row compared with the bare
// side's; the peak memory is the case's figure.
void textColumn(benchmark::State &state, const char *column)
{
    static std::shared_ptr<db::Connection> cn = benchsupport::openJet(textsFile());
    static sqlite3 *plain = benchsupport::openBare(textsFile(), false);
    static sqlite3 *map = benchsupport::openBare(textsFile(), true);
    const std::string sql = std::string("SELECT ID, ") + column + " FROM TEKSTI";
    benchsupport::compareMapped(
        state, [&] { return benchsupport::bareRows(plain, sql.c_str()); },
        [&] { return benchsupport::bareRows(map, sql.c_str()); },
        [&] {
            db::Recordset rs;
            rs.setCursorLocation(db::adUseClient);
            rs.Open(QString::fromStdString(sql), cn, db::adOpenStatic, db::adLockReadOnly);
            return benchsupport::layerRows(rs);
        },
        kNames);
}

void BM_TextsRepeatingAfterTheirFirstRows(benchmark::State &state) { textColumn(state, "NAZIV"); }
void BM_TextsAllNew(benchmark::State &state) { textColumn(state, "DOKUMENT"); }

// A table of 1,000,000 rows naming `names` partners in random order (a firm with more partners or
// articles than a count of distinct values would keep shared): each row's name drawn by a mix of
// its number, so that a name comes back at any distance, not in a cycle.
QString manyNamesFile(int names)
{
    const QString f = QDir::tempPath() + QStringLiteral("/zev-db-bench-names-random-%1.MDB").arg(names);
    if (QFile::exists(f))
        return f;
    const QString part = f + QStringLiteral(".part");
    QFile::remove(part);
    sqlite3 *h = nullptr;
    sqlite3_open_v2(part.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(h, "CREATE TABLE NAZIVI (ID INTEGER PRIMARY KEY, NAZIV VARCHAR(50)); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO NAZIVI VALUES (?1, ?2)", -1, &st, nullptr);
    for (int i = 1; i <= kRows; ++i) {
        unsigned long long x = (unsigned long long)i * 0x9E3779B97F4A7C15ULL;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
        x ^= x >> 31;
        const std::string name = "Poslovni partner d.o.o. " + std::to_string(1000000 + x % (unsigned long long)names);
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_text(st, 2, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    QFile::rename(part, f);
    return f;
}

// (e) 100,000 to 500,000 distinct names (the case's argument) over 1,000,000 rows read whole,
// every row compared with the bare side's; the peak memory is the case's figure.
void BM_TextsOfManyDistinctNames(benchmark::State &state)
{
    const QString file = manyNamesFile(int(state.range(0)));
    const auto cn = benchsupport::openJet(file);
    sqlite3 *plain = benchsupport::openBare(file, false);
    sqlite3 *map = benchsupport::openBare(file, true);
    static const char *sql = "SELECT ID, NAZIV FROM NAZIVI";
    benchsupport::compareMapped(
        state, [&] { return benchsupport::bareRows(plain, sql); }, [&] { return benchsupport::bareRows(map, sql); },
        [&] {
            db::Recordset rs;
            rs.setCursorLocation(db::adUseClient);
            rs.Open(QString::fromLatin1(sql), cn, db::adOpenStatic, db::adLockReadOnly);
            return benchsupport::layerRows(rs);
        },
        kNames);
    sqlite3_close(plain);
    sqlite3_close(map);
    cn->Close();
}

} // namespace

BENCHMARK(BM_TextsRepeatingAfterTheirFirstRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TextsAllNew)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TextsOfManyDistinctNames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(300000)
    ->Arg(500000);
BENCHMARK(BM_OpenAndWalk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_FilterAndSort)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GroupedSum)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();

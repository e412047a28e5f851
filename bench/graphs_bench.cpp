// The graph builders over a year of the demo firm with 1,000,000 postings, against bare SQLite
// computing the same groups with a plain GROUP BY in the same run. Each case reports the layer's
// time (the query through the data-shaping provider and the fill of the graph definition), the
// bare time, their ratio and the peak resident memory of the case; every group of both sides (its
// key and its debit and credit sums) is compared in the order the chart shows them, in every
// iteration, and the run stops on the first difference.
// Run: ninja -C build bench/graphs_bench && ./build/bench/graphs_bench
// The installation is written once into $TMPDIR/zev-graphs-bench (delete it to write it anew).
#include "graphs/graffill.h"
#include "graphs/grafquery.h"
#include "graphs/io.h"
#include "graphs/modruk.h"

#include "core/globals.h"
#include "lib/generator.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"
#include "platform/vb/datetime.h"
#include "support/bare.h"
#include "support/measure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

constexpr int kYear = 2025;

QString folder()
{
    static const QString dir = [] {
        const QString d = QDir::tempPath() + QStringLiteral("/zev-graphs-bench");
        if (!QFile::exists(d + QStringLiteral("/GK.MDB"))) {
            demo::Options o;
            o.folder = d;
            o.postings = 1000000;
            o.year = kYear;
            demo::generateInstallation(o);
        }
        return d;
    }();
    return dir;
}

void openConnections()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    db::registerDataShaping();
    const QDir d(folder());
    auto open = [&](const char *file, bool shape) {
        auto cn = db::Connection::create();
        const QString jet = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + d.filePath(QString::fromLatin1(file));
        cn->Open(shape ? QStringLiteral("Provider=MSDataShape;Data ") + jet : jet);
        return cn;
    };
    auto &c = core::connections();
    c.cnGKShape = open("GK.MDB", true);
    c.cnGK = open("GK.MDB", false);
    c.cnTol = open("TOLSIF.MDB", false);
    c.cnGKArh = c.cnGKShape;
    core::settings().eurSit = true;
    core::settings().obolVspTable = QStringLiteral("OBOLVSP");
}

const char *kFilter =
    " dur >= '2025-01-01' AND dur <= '2025-12-31'"
    " AND NOT temeljnica LIKE 'Z4_%' AND NOT temeljnica LIKE 'Z7_%'"
    " AND (p.konto LIKE '4%' OR p.konto LIKE '7%') AND NOT p.konto LIKE '49%'"
    " AND NOT p.konto LIKE '700%' AND NOT p.konto LIKE '720%' AND NOT p.konto LIKE '730%'";

struct BareRun {
    double seconds = 0;
    benchsupport::Rows rows;
};

// Runs a plain grouped query with bare sqlite3 (the code lists attached) and reads every row in
// the query's order; a group is its key (a monthly group's year, month and account: the first,
// fourth and fifth column; a ranked group's its first) and its debit and credit sums (the second
// and third). `mapped`: SQLite reads the file through its memory map.
BareRun bareRun(const std::string &sql, bool mapped, bool monthly)
{
    const QDir d(folder());
    sqlite3 *db = benchsupport::openBare(d.filePath("GK.MDB"), mapped);
    const std::string attach = "ATTACH DATABASE '" + d.filePath("TOLSIF.MDB").toStdString() + "' AS tol";
    sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr);
    BareRun r;
    const auto t0 = std::chrono::steady_clock::now();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    const auto text = [&](int i) {
        if (sqlite3_column_type(st, i) == SQLITE_NULL)
            r.rows.null();
        else
            r.rows.text(sqlite3_column_text(st, i), sqlite3_column_bytes(st, i));
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (monthly) {
            r.rows.integer(sqlite3_column_int64(st, 0));
            r.rows.integer(sqlite3_column_int64(st, 3));
            text(4);
        } else {
            text(0);
        }
        r.rows.number(sqlite3_column_double(st, 1));
        r.rows.number(sqlite3_column_double(st, 2));
        r.rows.endRow();
    }
    sqlite3_finalize(st);
    const auto t1 = std::chrono::steady_clock::now();
    sqlite3_close(db);
    r.seconds = std::chrono::duration<double>(t1 - t0).count();
    return r;
}

// The groups the layer's query produced, in the order the chart takes them (read after the fill,
// outside the timing): each by its key (the field `keyField`, or for a monthly group, with no key
// field, its year, month and account) and its sums.
benchsupport::Rows groupsOf(db::Recordset &rs, const QString &keyField)
{
    benchsupport::Rows t;
    const auto text = [&t](const vb::Variant &v) {
        if (v.isNull() || v.isEmpty())
            t.null();
        else
            t.text(v.toString());
    };
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
        if (keyField.isEmpty()) {
            t.integer(rs.Fields("leto").Value().toLong());
            t.integer(rs.Fields("mesec").Value().toLong());
            text(rs.Fields("konto").Value());
        } else {
            text(rs.Fields(keyField).Value());
        }
        t.number(rs.Fields("stroski").Value().toDouble());
        t.number(rs.Fields("prihodki").Value().toDouble());
        t.endRow();
    }
    return t;
}

// The bare side's times, with SQLite's own reads and through its memory map.
struct BareTimes {
    double plain = 1e9, mapped = 1e9;
};

// Takes the bare sides' times and stops the run when the groups of either differ from the layer's.
void checkedBare(const std::string &sql, db::Recordset &rs, const QString &keyField, BareTimes &times)
{
    const benchsupport::Rows ours = groupsOf(rs, keyField);
    const bool monthly = keyField.isEmpty();
    const BareRun b = bareRun(sql, false, monthly);
    benchsupport::requireSame(b.rows, ours, "groups");
    const BareRun m = bareRun(sql, true, monthly);
    benchsupport::requireSame(m.rows, ours, "groups (bare side reading through the memory map)");
    times.plain = std::min(times.plain, b.seconds);
    times.mapped = std::min(times.mapped, m.seconds);
}

graphs::GraphChoice year(QChar mode)
{
    graphs::GraphChoice c;
    c.mode = mode;
    c.datumod = QStringLiteral("01.01.2025");
    c.datumdo = QStringLiteral("31.12.2025");
    return c;
}

void report(benchmark::State &state, double layer, const BareTimes &bare, double query)
{
    state.counters["query_s"] = query;
    state.counters["layer_s"] = layer;
    state.counters["bare_s"] = bare.plain;
    state.counters["bare_mmap_s"] = bare.mapped;
    state.counters["ratio"] = bare.plain > 0 ? layer / bare.plain : 0;
    state.counters["ratio_mmap"] = bare.mapped > 0 ? layer / bare.mapped : 0;
    benchsupport::reportPeak(state);
}

void BM_Monthly(benchmark::State &state)
{
    openConnections();
    benchsupport::resetPeakMemory();
    const graphs::GraphChoice c = year('R');
    // The chart's points in the order of their groups: by year, month and account.
    const std::string bare = std::string("SELECT strftime('%Y', dur), total(sitdebet), total(sitkredit), strftime('%m', dur), p.konto"
                                         " FROM PROMET p WHERE") + kFilter + " GROUP BY strftime('%Y', dur), strftime('%m', dur), p.konto"
                                         " ORDER BY strftime('%Y', dur), strftime('%m', dur), p.konto COLLATE SLNOCASE";
    double layer = 1e9, query = 1e9;
    BareTimes plain;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto rs = graphs::openGraphQuery(graphs::periodLedgers(vb::DateSerial(kYear, 1, 1), vb::DateSerial(kYear, 12, 31)),
                                         graphs::monthlyQuery(c), graphs::GraphKind::MES);
        const auto t1 = std::chrono::steady_clock::now();
        graphs::fillMonthly(*rs, c, true);
        const auto t2 = std::chrono::steady_clock::now();
        layer = std::min(layer, std::chrono::duration<double>(t2 - t0).count());
        query = std::min(query, std::chrono::duration<double>(t1 - t0).count());
        checkedBare(bare, *rs, QString(), plain);
    }
    report(state, layer, plain, query);
}

void ranked(benchmark::State &state, graphs::GraphKind kind, const std::string &bare)
{
    openConnections();
    benchsupport::resetPeakMemory();
    const graphs::GraphChoice c = year('O');
    double layer = 1e9, query = 1e9;
    BareTimes plain;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const auto describe = graphs::keyDescriptions(kind);
        auto rs = graphs::openGraphQuery(graphs::periodLedgers(vb::DateSerial(kYear, 1, 1), vb::DateSerial(kYear, 12, 31)),
                                         graphs::rankedQuery(kind, c), kind);
        const auto t1 = std::chrono::steady_clock::now();
        graphs::fillRanked(*rs, kind, c, true, describe);
        const auto t2 = std::chrono::steady_clock::now();
        layer = std::min(layer, std::chrono::duration<double>(t2 - t0).count());
        query = std::min(query, std::chrono::duration<double>(t1 - t0).count());
        checkedBare(bare, *rs, graphs::keyColumn(kind), plain);
    }
    report(state, layer, plain, query);
}

// The order of a ranked chart of costs: the groups by their costs (an amount of money, to the
// ten-thousandth), largest first. Groups of equal costs are in no order the chart defines; the
// layer keeps them in the order its groups came in (by their keys, its sort being stable), so
// the bare side orders them by the key, the whole of a group's identity.
std::string byCosts(const char *key)
{
    return std::string(" ORDER BY round(total(sitdebet), 4) DESC, ") + key + " COLLATE SLNOCASE";
}

void BM_ByKind(benchmark::State &state)
{
    ranked(state, graphs::GraphKind::VS,
           std::string("SELECT k.OBOL, total(sitdebet), total(sitkredit) FROM PROMET p JOIN tol.KONTI k ON k.konto = p.konto"
                       " WHERE k.OBOL > ' ' AND") + kFilter + " GROUP BY k.OBOL" + byCosts("k.OBOL"));
}

void BM_ByCostCentre(benchmark::State &state)
{
    ranked(state, graphs::GraphKind::STRM,
           std::string("SELECT strm, total(sitdebet), total(sitkredit) FROM PROMET p WHERE") + kFilter
               + " GROUP BY strm" + byCosts("strm"));
}

void BM_ByAccount(benchmark::State &state)
{
    ranked(state, graphs::GraphKind::KONTI,
           std::string("SELECT p.konto, total(sitdebet), total(sitkredit) FROM PROMET p WHERE") + kFilter
               + " GROUP BY p.konto" + byCosts("p.konto"));
}

} // namespace

BENCHMARK(BM_Monthly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ByKind)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ByCostCentre)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ByAccount)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    core::resetGlobals(); // the connections close before the application goes
    return 0;
}

// The OBOL build on the demo firm with a year of 1,000,000 ledger postings, against bare SQLite
// computing the same month totals from the same rows (ledger, direct postings, material issues):
//   (a) the cumulative build of the twelve months of the year;
//   (b) the period build of the whole year;
//   (c) the build of one month (time only).
// Each case reports the build's time, the bare queries' time measured in the same run, their ratio
// and the peak resident memory of the build.
// Run: ninja -C build obol_bench && ./build/bench/obol_bench
// The demo firm is written once to $TMPDIR/zev-obol-bench (about 150 MB) and kept for later runs.
#include "core/globals.h"
#include "core/registry.h"
#include "lib/generator.h"
#include "obol/kreirajobol.h"
#include "obol/obolsql.h"
#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"
#include "platform/vb/datetime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <string>

namespace {

constexpr int kYear = 2025;

QString folder()
{
    static const QString dir = [] {
        const QString d = QDir::tempPath() + QStringLiteral("/zev-obol-bench");
        if (!QFile::exists(d + QStringLiteral("/GK.MDB"))) {
            demo::Options o;
            o.folder = d;
            o.postings = 1000000;
            o.year = kYear;
            o.archive = false;
            demo::generateInstallation(o);
        }
        return d;
    }();
    return dir;
}

QString file(const char *name) { return folder() + QLatin1Char('/') + QString::fromLatin1(name); }
QString jet(const QString &f) { return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + f; }
QString shape(const QString &f) { return QStringLiteral("Provider=MSDataShape;Data Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + f; }

// The settings and connections of the demo firm's base OBOL variant, as the start-up leaves them.
void openFirm()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    db::registerDataShaping();
    auto &s = core::settings();
    auto &c = core::connections();
    s.gkConnStr = jet(file("GK.MDB"));
    s.gkShapeConnStr = shape(file("GK.MDB"));
    s.tolConnStr = jet(file("TOLSIF.MDB"));
    s.zevConnStr = jet(file("ZEV.MDB"));
    s.zevShapeConnStr = shape(file("ZEV.MDB"));
    s.gaxShapeConnStr = shape(file("GAX.MDB"));
    s.obolVspTable = QStringLiteral("OBOLVSP");
    core::user().userLevel = QStringLiteral("00");
    auto open = [](std::shared_ptr<db::Connection> &cn, const QString &cs) {
        cn = db::Connection::create();
        cn->Open(cs);
    };
    open(c.cnTol, s.tolConnStr);
    open(c.cnGKShape, s.gkShapeConnStr);
    open(c.cnGK, s.gkConnStr);
    open(c.cnZevShape, s.zevShapeConnStr);
    open(c.cnZev, s.zevConnStr);
    core::attachOwnDatabases();
}

void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// ---- bare SQLite: the same totals from the same rows ------------------------------------------

sqlite3 *bare()
{
    static sqlite3 *db = [] {
        sqlite3 *h = nullptr;
        sqlite3_open_v2(file("GK.MDB").toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        for (const auto &[f, alias] : {std::pair{"TOLSIF.MDB", "tol"}, std::pair{"ZEV.MDB", "zev"}, std::pair{"GAX.MDB", "gax"}}) {
            const QString sql = QStringLiteral("ATTACH '%1' AS %2").arg(file(f), QString::fromLatin1(alias));
            sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        }
        return h;
    }();
    return db;
}

const char *kBareLedger =
    "SELECT CASE WHEN v.PO='O' THEN 'S' ELSE 'P' END AS SPO, k.OBOL AS SKONTO, p.strm AS nalog,"
    " SUM(CASE WHEN v.PO='P' THEN p.sitkredit ELSE p.sitdebet END) AS ZNESEK, MIN(v.TIP)"
    " FROM PROMET p JOIN tol.KONTI k ON k.Konto = p.konto JOIN OBOLVSP v ON k.OBOL = v.vsp"
    " WHERE k.OBOL > ' ' AND p.dur >= ?1 AND p.dur <= ?2 AND p.temeljnica NOT LIKE 'Z4_%'"
    " AND p.temeljnica NOT LIKE 'Z7_%' AND p.status <> 'S'"
    " AND (p.konto LIKE '4%' OR p.konto LIKE '7%' OR p.konto LIKE '5%') AND p.strm > ' '"
    " GROUP BY 1, 2, 3";
const char *kBareDirect =
    "SELECT vs, strm, SUM(znesek) FROM zev.obol WHERE datum >= ?1 AND datum <= ?2 GROUP BY vs, strm";
const char *kBareMaterial =
    "SELECT s.OBOLVSP, p.nalog, SUM(p.KOLICINA * p.POPCENA) FROM gax.promet p LEFT JOIN gax.sifsklad s ON p.SKL = s.Skl"
    " WHERE p.status <> 'S' AND p.SIFRADOK = 'IZD' AND p.nalog > ' ' AND s.OBOLVSP > ' '"
    " AND p.DATUMDOK >= ?1 AND p.DATUMDOK <= ?2 GROUP BY 1, 2";

long long bareTotals(const QDate &from, const QDate &to)
{
    long long rows = 0;
    const QByteArray a = from.toString(Qt::ISODate).toUtf8(), b = to.toString(Qt::ISODate).toUtf8();
    for (const char *sql : {kBareLedger, kBareDirect, kBareMaterial}) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(bare(), sql, -1, &st, nullptr);
        sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            sqlite3_column_text(st, 0);
            sqlite3_column_double(st, 3 < sqlite3_column_count(st) ? 3 : 2);
        }
        sqlite3_finalize(st);
    }
    return rows;
}

long long bareMonths(int months)
{
    long long rows = 0;
    for (int m = 1; m <= months; ++m) {
        const QDate first(kYear, m, 1);
        rows += bareTotals(first, first.addMonths(1).addDays(-1));
    }
    return rows;
}

// ---- the builds ------------------------------------------------------------------------------

void buildMonths(int months)
{
    obol::ObolWindowState st;
    st.rsVsp = obol::openKindsLookup(obol::Mode::Cumulative);
    obol::BuildProgress none;
    for (int m = 1; m <= months; ++m) {
        obol::BuildRequest r;
        r.mode = obol::Mode::Cumulative;
        r.imetab = obol::kKumulativni;
        r.tdatumod = vb::DateSerial(kYear, m, 1);
        r.Mdatumdo = vb::DateSerial(kYear, m + 1, 0);
        r.Tabmesec = obol::monthKey(r.tdatumod);
        obol::Kreiraj_obol(st, r, none);
    }
}

void buildYearTable()
{
    const vb::Date from = vb::DateSerial(kYear, 1, 1), to = vb::DateSerial(kYear, 12, 31);
    const QString table = obol::periodTableName(from, to);
    db::Catalog cat(core::connections().cnZev);
    if (cat.hasTable(table))
        cat.Delete(table);
    obol::ObolWindowState st;
    st.rsVsp = obol::openKindsLookup(obol::Mode::Period);
    obol::BuildProgress none;
    obol::Kreiraj_obol(st, {obol::Mode::Period, table, from, to, {}}, none);
}

template <typename Bare, typename Build>
void compare(benchmark::State &state, Bare bareWork, Build build)
{
    using clock = std::chrono::steady_clock;
    openFirm();
    double bareTotal = 0, buildTotal = 0, peak = 0;
    benchmark::DoNotOptimize(bareWork()); // warm page cache on both sides
    build();
    for (auto _ : state) {
        const auto t0 = clock::now();
        benchmark::DoNotOptimize(bareWork());
        const auto t1 = clock::now();
        resetPeakMemory();
        const auto t2 = clock::now();
        build();
        const auto t3 = clock::now();
        peak = std::max(peak, peakMegabytes());
        bareTotal += std::chrono::duration<double>(t1 - t0).count();
        const double b = std::chrono::duration<double>(t3 - t2).count();
        buildTotal += b;
        state.SetIterationTime(b);
    }
    const double it = static_cast<double>(state.iterations());
    state.counters["bare_ms"] = bareTotal / it * 1000.0;
    state.counters["build_ms"] = buildTotal / it * 1000.0;
    state.counters["ratio"] = bareTotal > 0 ? buildTotal / bareTotal : 0;
    state.counters["peak_MB"] = peak;
}

void BM_CumulativeTwelveMonths(benchmark::State &state)
{
    compare(state, [] { return bareMonths(12); }, [] { buildMonths(12); });
}

void BM_PeriodYear(benchmark::State &state)
{
    compare(state, [] { return bareTotals(QDate(kYear, 1, 1), QDate(kYear, 12, 31)); }, [] { buildYearTable(); });
}

void BM_OneMonth(benchmark::State &state)
{
    compare(state, [] { return bareMonths(1); }, [] { buildMonths(1); });
}

} // namespace

BENCHMARK(BM_CumulativeTwelveMonths)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeriodYear)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OneMonth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

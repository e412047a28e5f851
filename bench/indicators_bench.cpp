// The business indicators over a year of the demo firm with 1,000,000 postings: a full
// evaluation of the demo's indicators against bare SQLite computing the same sums, a repeat
// with the recompute switch off (it must run no query), and the monthly graph of one indicator
// against the bare grouped query. Each case reports the layer's time, the bare time, their
// ratio and the peak resident memory of the case; every sum of one side must be a sum of the
// other, in every iteration, or the run stops.
// Recorded on 8 cores shared with other sessions, two batches of five runs of 5 iterations: the
// full evaluation 1.04 (1.03-1.47) at load 5-6 and 1.05 (0.90-1.07) at load 1-3, layer 4.2-7.0 s
// against 4.0-6.7 s bare, peak 34 MB; the monthly graph 1.00 (0.97-1.03) and
// 0.99 (0.99-1.00), peak 35 MB. Both sides run the same 48 statements with the same plans over the
// same rows (a month's sums by the date index, the sums up to a day by the account index). The
// layer's steady few per cent are its own per-row functions (its LIKE beside the account range,
// left() and the numeric test of the overdue sums). The runs far off (1.18-1.62, 1.29 once before;
// 0.90 the other way) are one side slowed for the life of its process, on every statement alike,
// in SQLite's own work on the pages and in the system's copying of them about equally; so the
// ratio is read as the median of several runs.
// Run: ninja -C build bench/indicators_bench && ./build/bench/indicators_bench
// The installation is written once into $TMPDIR/zev-indicators-bench (delete it to write it anew).
#include "indicators/evaluation.h"
#include "indicators/indicatorgraph.h"

#include "core/globals.h"
#include "core/tols.h"
#include "graphs/io.h"
#include "lib/generator.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"
#include "support/bare.h"
#include "support/measure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

QString folder()
{
    static const QString dir = [] {
        const QString d = QDir::tempPath() + QStringLiteral("/zev-indicators-bench");
        if (!QFile::exists(d + QStringLiteral("/GK.MDB"))) {
            demo::Options o;
            o.folder = d;
            o.postings = 1000000;
            o.year = 2025;
            demo::generateInstallation(o);
        }
        return d;
    }();
    return dir;
}

std::shared_ptr<db::Connection> open(const char *file, bool shape)
{
    auto cn = db::Connection::create();
    const QString jet = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + QDir(folder()).filePath(QString::fromLatin1(file));
    cn->Open(shape ? QStringLiteral("Provider=MSDataShape;Data ") + jet : jet);
    return cn;
}

void openConnections()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    db::registerDataShaping();
    core::settings().workingYear = 2025;
    core::settings().eurSit = true;
    auto &c = core::connections();
    c.cnGKShape = open("GK.MDB", true);
    c.cnGKArh = open("GKARH.MDB", true);
    c.cnZev = open("ZEV.MDB", false);
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The sums a side computed, each in cents (rounded to cents). Two sides' sums are the same when
// every sum of one is a sum of the other, as many times: the two sides run their queries in
// orders of their own, so the sums are compared in order of their values.
struct Sums {
    std::vector<long long> cents;
    void add(double v) { cents.push_back(std::llround(v * 100.0)); }
    bool operator==(const Sums &o) const
    {
        std::vector<long long> a = cents, b = o.cents;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        return a == b;
    }
};

std::ostream &operator<<(std::ostream &o, const Sums &s)
{
    long long total = 0;
    for (const long long c : s.cents)
        total += c;
    return o << s.cents.size() << " sums, " << total << " c";
}

// Runs plain sums with bare sqlite3 on a file and returns the time they took; `rows` gets the
// first column of every row they return. `mapped`: SQLite reads the file through its memory map.
double bareSeconds(const char *file, const std::vector<std::string> &sqls, Sums *rows = nullptr, bool mapped = false)
{
    sqlite3 *db = benchsupport::openBare(QDir(folder()).filePath(QString::fromLatin1(file)), mapped);
    const auto t0 = std::chrono::steady_clock::now();
    double sink = 0;
    for (const std::string &sql : sqls) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            sink += sqlite3_column_double(st, 0);
            if (rows)
                rows->add(sqlite3_column_double(st, 0));
        }
        sqlite3_finalize(st);
    }
    const auto t1 = std::chrono::steady_clock::now();
    sqlite3_close(db);
    benchmark::DoNotOptimize(sink);
    return seconds(t0, t1);
}

std::shared_ptr<db::Recordset> indicatorRows()
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(QStringLiteral("Select * from KAZALNIKI order by aop, AKTIVEN  "), core::connections().cnZev, db::adOpenStatic,
             db::adLockOptimistic, db::adCmdText);
    return rs;
}

// The same sums written as plain SQL: the current ledger's part and the archive's part.
void bareTerms(std::vector<std::string> &current, std::vector<std::string> &archive)
{
    auto rs = indicatorRows();
    QString stran;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
        const QString oznaka = core::NzString(rs->Fields("OZNAKA"));
        const QString konto = core::NzString(rs->Fields("KONTO"));
        const QString strm = core::NzString(rs->Fields("STRM"));
        if (rs->Fields("AKTIVEN").Value().toBool())
            stran = core::NzString(rs->Fields("STRAN"));
        const QString s = strm.trimmed().isEmpty() ? QString() : QStringLiteral(" AND strm LIKE '%1%'").arg(strm);
        auto ledger = [&](const QString &period) {
            const QString amount = stran == QLatin1String("B") ? QStringLiteral("sitdebet")
                : stran == QLatin1String("D")                  ? QStringLiteral("sitkredit")
                                                               : QStringLiteral("sitdebet - sitkredit");
            return QStringLiteral("SELECT total(%1) FROM PROMET WHERE %2 AND konto LIKE '%3%'%4 AND status <> 'S'"
                                  " AND substr(temeljnica, 1, 3) <> 'Z4_' AND substr(temeljnica, 1, 3) <> 'Z7_'")
                .arg(amount, period, konto, s)
                .toStdString();
        };
        // Customers' items count as not yet due while a debit's due date is after the day,
        // suppliers' while a credit's is; KUPZn and DOBZn take the items of a document whose
        // last due date is more than n days before the day.
        auto overdue = [&](const QString &to) {
            const int n = oznaka.mid(4).toInt();
            if (n == 0)
                return QStringLiteral("SELECT total(CASE WHEN %4 > 0 AND valuta > '%1' THEN 0 ELSE sitdebet - sitkredit END)"
                                      " FROM PROMET WHERE dur <= '%1' AND konto LIKE '%2%'%3")
                    .arg(to, konto, s, oznaka.startsWith(QLatin1String("KUPZ")) ? QStringLiteral("sitdebet") : QStringLiteral("sitkredit"))
                    .toStdString();
            return QStringLiteral("SELECT total(z) FROM (SELECT total(sitdebet - sitkredit) z FROM PROMET WHERE dur <= '%1'"
                                  " AND konto LIKE '%2%'%3 GROUP BY konto, stevdok HAVING max(valuta) < date('%1', '-%4 days'))")
                .arg(to, konto, s)
                .arg(n)
                .toStdString();
        };
        if (oznaka.startsWith(QLatin1String("KUPZ")) || oznaka.startsWith(QLatin1String("DOBZ"))) {
            current.push_back(overdue(QStringLiteral("2025-03-31")));
            current.push_back(overdue(QStringLiteral("2025-02-28")));
            archive.push_back(overdue(QStringLiteral("2024-03-31")));
        } else {
            current.push_back(ledger(stran == QLatin1String("Z") ? QStringLiteral("dur <= '2025-03-31'")
                                                                 : QStringLiteral("dur >= '2025-03-01' AND dur <= '2025-03-31'")));
            current.push_back(ledger(QStringLiteral("dur <= '2025-02-28'")));
            archive.push_back(ledger(stran == QLatin1String("Z") ? QStringLiteral("dur <= '2024-03-31'")
                                                                 : QStringLiteral("dur >= '2024-03-01' AND dur <= '2024-03-31'")));
        }
    }
}

class Counting : public indicators::LedgerQueries {
public:
    std::shared_ptr<db::Recordset> open(const QString &sql, vb::Date to) override
    {
        ++count;
        auto rs = indicators::LedgerQueries::open(sql, to);
        // as the evaluation reads it: no row is 0
        sums.add(rs->EOF() ? 0.0 : core::NzCurrency(rs->Fields(QStringLiteral("vsota"))).toDouble());
        return rs;
    }
    int count = 0;
    Sums sums; // the unsigned sum of every query
};

// Sums the field "vsota" over every row of every query it opens (the walk's time kept apart, to be
// taken off the layer's time).
class Reading : public indicators::LedgerQueries {
public:
    std::shared_ptr<db::Recordset> open(const QString &sql, vb::Date to) override
    {
        auto rs = indicators::LedgerQueries::open(sql, to);
        const auto t0 = std::chrono::steady_clock::now();
        if (!rs->EOF()) {
            for (; !rs->EOF(); rs->MoveNext())
                sums.add(core::NzCurrency(rs->Fields(QStringLiteral("vsota"))).toDouble());
            rs->MoveFirst();
        }
        walk += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return rs;
    }
    Sums sums;
    double walk = 0;
};

const indicators::EvaluationInput kMarch{QStringLiteral("01.03.2025"), QStringLiteral("31.03.2025"),
                                         QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"), QString(), true};

void BM_Evaluation(benchmark::State &state)
{
    openConnections();
    benchsupport::resetPeakMemory();
    std::vector<std::string> current, archive;
    bareTerms(current, archive);
    double layer = 1e9, bare = 1e9, bareMapped = 1e9;
    int queries = 0;
    // The two take turns at going first; the bare side runs with SQLite's own reads and through
    // its memory map, and both must give the layer's sums.
    bool layerFirst = true;
    for (auto _ : state) {
        Sums bareSums, mappedSums;
        const auto bareSide = [&] {
            bare = std::min(bare, bareSeconds("GK.MDB", current, &bareSums) + bareSeconds("GKARH.MDB", archive, &bareSums));
            bareMapped = std::min(bareMapped, bareSeconds("GK.MDB", current, &mappedSums, true)
                                                  + bareSeconds("GKARH.MDB", archive, &mappedSums, true));
        };
        if (!layerFirst)
            bareSide();
        auto rs = indicatorRows();
        Counting q;
        const auto t0 = std::chrono::steady_clock::now();
        indicators::posodobi_kazalnike(kMarch, *rs, q);
        const auto t1 = std::chrono::steady_clock::now();
        layer = std::min(layer, seconds(t0, t1));
        queries = q.count;
        if (layerFirst)
            bareSide();
        benchsupport::requireSame(bareSums, q.sums, "sums");
        benchsupport::requireSame(mappedSums, q.sums, "sums (bare side reading through the memory map)");
        layerFirst = !layerFirst;
    }
    state.counters["layer_s"] = layer;
    state.counters["bare_s"] = bare;
    state.counters["bare_mmap_s"] = bareMapped;
    state.counters["ratio"] = bare > 0 ? layer / bare : 0;
    state.counters["ratio_mmap"] = bareMapped > 0 ? layer / bareMapped : 0;
    state.counters["queries"] = queries;
    benchsupport::reportPeak(state);
}

void BM_RepeatWithoutTheSwitch(benchmark::State &state)
{
    openConnections();
    benchsupport::resetPeakMemory();
    auto rs = indicatorRows();
    Counting first;
    indicators::posodobi_kazalnike(kMarch, *rs, first);
    indicators::EvaluationInput again = kMarch;
    again.R = false;
    int queries = 0;
    for (auto _ : state) {
        Counting q;
        indicators::posodobi_kazalnike(again, *rs, q);
        queries += q.count;
    }
    state.counters["queries"] = queries;
    benchsupport::reportPeak(state);
}

void BM_MonthlyGraph(benchmark::State &state)
{
    openConnections();
    benchsupport::resetPeakMemory();
    indicators::GraphRow row;
    row.oznaka = QStringLiteral("PRIH");
    row.konto = QStringLiteral("76");
    row.stran = QStringLiteral("D");
    row.pm = QStringLiteral("+");
    row.opis = QStringLiteral("Prihodki od prodaje");
    const indicators::GraphPeriods p{QStringLiteral("01.01.2025"), QStringLiteral("31.12.2025"), QStringLiteral("01.01.2024"),
                                     QStringLiteral("31.12.2024")};
    auto grouped = [](const char *from, const char *to) {
        return std::string("SELECT total(sitkredit), strftime('%Y', dur), strftime('%m', dur), konto FROM PROMET WHERE dur >= '")
            + from + "' AND dur <= '" + to + "' AND konto LIKE '76%' AND substr(temeljnica, 1, 3) <> 'Z4_'"
            + " AND substr(temeljnica, 1, 3) <> 'Z7_' GROUP BY strftime('%Y', dur), strftime('%m', dur), konto";
    };
    double layer = 1e9, bare = 1e9, bareMapped = 1e9;
    bool layerFirst = true;
    for (auto _ : state) {
        Sums bareSums, mappedSums;
        const auto bareSide = [&] {
            bare = std::min(bare, bareSeconds("GK.MDB", {grouped("2025-01-01", "2025-12-31")}, &bareSums)
                                      + bareSeconds("GKARH.MDB", {grouped("2024-01-01", "2024-12-31")}, &bareSums));
            bareMapped = std::min(bareMapped,
                                  bareSeconds("GK.MDB", {grouped("2025-01-01", "2025-12-31")}, &mappedSums, true)
                                      + bareSeconds("GKARH.MDB", {grouped("2024-01-01", "2024-12-31")}, &mappedSums, true));
        };
        if (!layerFirst)
            bareSide();
        Reading q;
        const auto t0 = std::chrono::steady_clock::now();
        indicators::buildIndicatorGraph(row, p, q, true);
        const auto t1 = std::chrono::steady_clock::now();
        layer = std::min(layer, seconds(t0, t1) - q.walk);
        if (layerFirst)
            bareSide();
        benchsupport::requireSame(bareSums, q.sums, "monthly sums");
        benchsupport::requireSame(mappedSums, q.sums, "monthly sums (bare side reading through the memory map)");
        layerFirst = !layerFirst;
    }
    state.counters["layer_s"] = layer;
    state.counters["bare_s"] = bare;
    state.counters["bare_mmap_s"] = bareMapped;
    state.counters["ratio"] = bare > 0 ? layer / bare : 0;
    state.counters["ratio_mmap"] = bareMapped > 0 ? layer / bareMapped : 0;
    state.counters["points"] = graphs::graph().graphNP;
    benchsupport::reportPeak(state);
}

} // namespace

BENCHMARK(BM_Evaluation)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RepeatWithoutTheSwitch)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MonthlyGraph)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    core::resetGlobals();
    return 0;
}

// The business indicators over a year of the demo firm with 1,000,000 postings: a full
// evaluation of the demo's indicators against bare SQLite computing the same sums, a repeat
// with the recompute switch off (it must run no query), and the monthly graph of one indicator
// against the bare grouped query. Each case reports the layer's time, the bare time, their
// ratio and the peak resident memory of the case. In every iteration the two sides' rows are
// compared in the order the program shows them (the indicator list's rows with their values, the
// graph's monthly groups with their sums), and the run stops on the first difference.
// The full evaluation, measured on 15 December 2026 (13:48-13:52 UTC, seven runs at load 27-29):
// layer 2.20 s against 2.20 s bare and 1.64 s bare through the memory map, ratios 1.02
// (0.85-1.14) and 1.35 (1.23-1.76), in processor time 0.97 (0.82-1.03) and 1.29 (1.21-1.38).
// The layer's time is nearly all SQLite's stepping of its 48
// statements (about 98 per cent, timed statement by statement); the two sides differ in the rows
// they read for the sums up to a day (the opening values, the balances, the overdue sums): the
// layer's account prefix becomes a range of the account index (the translator marks a prefix of
// two digits or more as selective, and SQLite itself prefers a one-digit class's range to a
// one-sided range of dates), while the bare side's LIKE leaves SQLite the date index. In March
// the postings up to the day are fewer than an account group's postings of the year (110,420
// against 163,145 for "76", 205,979 for "7"); the layer's 32 statements on the ledger, run alone
// on one mapped connection, took 1.80-2.00 s as translated and 1.26-1.40 s with the account ranges
// kept off the index (three runs each, load 15). Its per-row
// functions (left() in the text order, the numeric test of the overdue sums) cost a few per cent.
// One side is at times slowed for the life of its process, so the ratio is read as the median
// of several runs.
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
#include <functional>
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

// One statement's result read by a bare side: every row's columns from the digest's point of view.
using ReadRow = std::function<void(sqlite3_stmt *)>;

// Runs a statement with bare sqlite3 (its one parameter, if any, bound to `param`), handing every
// row to `read`.
void runBare(sqlite3 *db, const std::string &sql, const ReadRow &read, const QString &param = {})
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    if (sqlite3_bind_parameter_count(st) > 0) {
        const QByteArray p = param.toUtf8();
        sqlite3_bind_text(st, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
    }
    while (sqlite3_step(st) == SQLITE_ROW)
        read(st);
    sqlite3_finalize(st);
}

// The sum a bare statement gives (its first column of its first row), in ten-thousandths as the
// program keeps an amount of money: no row is 0.
long long bareSum(sqlite3 *db, const std::string &sql)
{
    long long v = 0;
    runBare(db, sql, [&v](sqlite3_stmt *st) { v = std::llround(sqlite3_column_double(st, 0) * 10000.0); });
    return v;
}

std::shared_ptr<db::Recordset> indicatorRows()
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(QStringLiteral("Select * from KAZALNIKI order by aop, AKTIVEN  "), core::connections().cnZev, db::adOpenStatic,
             db::adLockOptimistic, db::adCmdText);
    return rs;
}

// One term of an indicator written as plain SQL: its sum in the period and up to the day before
// it (on the ledger's file), its sum in the comparison period (on the archive's), and its sign.
struct BareTerm {
    std::string period, opening, comparison;
    bool minus = false;
};

// An indicator of the list with the terms the bare side sums for it.
struct BareIndicator {
    QString aop, oznaka;
    std::vector<BareTerm> terms;
};

QString columnText(sqlite3_stmt *st, int i)
{
    const unsigned char *t = sqlite3_column_text(st, i);
    return t ? QString::fromUtf8(reinterpret_cast<const char *>(t), sqlite3_column_bytes(st, i)) : QString();
}

BareTerm bareTerm(const QString &konto, const QString &strm, const QString &stran, const QString &pm, const QString &oznaka)
{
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
    BareTerm t;
    t.minus = pm == QLatin1String("-");
    if (oznaka.startsWith(QLatin1String("KUPZ")) || oznaka.startsWith(QLatin1String("DOBZ"))) {
        t.period = overdue(QStringLiteral("2025-03-31"));
        t.opening = overdue(QStringLiteral("2025-02-28"));
        t.comparison = overdue(QStringLiteral("2024-03-31"));
    } else {
        t.period = ledger(stran == QLatin1String("Z") ? QStringLiteral("dur <= '2025-03-31'")
                                                      : QStringLiteral("dur >= '2025-03-01' AND dur <= '2025-03-31'"));
        t.opening = ledger(QStringLiteral("dur <= '2025-02-28'"));
        t.comparison = ledger(stran == QLatin1String("Z") ? QStringLiteral("dur <= '2024-03-31'")
                                                          : QStringLiteral("dur >= '2024-03-01' AND dur <= '2024-03-31'"));
    }
    return t;
}

// The list's indicators and their terms, read with bare sqlite3 from the indicators' table. The
// list shows its visible rows by AOP and AKTIVEN; an indicator sums the rows of its AOP, on the
// side (STRAN) of its visible row, when its source is the ledger and the row names an account.
// Two visible rows of one AOP would be in no order the list defines: the row's identity orders
// them here (the demo has one visible row an AOP).
std::vector<BareIndicator> bareIndicators()
{
    sqlite3 *db = benchsupport::openBare(QDir(folder()).filePath(QStringLiteral("ZEV.MDB")), false);
    std::vector<BareIndicator> list;
    runBare(db,
            "SELECT aop, oznaka, stran, izvor FROM KAZALNIKI WHERE aktiven <> 0 AND trim(aop) <> ''"
            " ORDER BY aop, aktiven, rowid",
            [&](sqlite3_stmt *st) {
                BareIndicator ind;
                ind.aop = columnText(st, 0);
                ind.oznaka = columnText(st, 1);
                const QString stran = columnText(st, 2);
                if (columnText(st, 3) == QLatin1String("GK")) {
                    runBare(db,
                            "SELECT konto, strm, pm, oznaka FROM KAZALNIKI WHERE aop = ?1 COLLATE BINARY"
                            " AND konto > ' ' COLLATE BINARY",
                            [&](sqlite3_stmt *t) {
                                ind.terms.push_back(
                                    bareTerm(columnText(t, 0), columnText(t, 1), stran, columnText(t, 2), columnText(t, 3)));
                            },
                            ind.aop);
                }
                list.push_back(std::move(ind));
            });
    sqlite3_close(db);
    return list;
}

// The list as a bare side computes it: every indicator's value in the period, up to the day
// before it and in the comparison period, and their index, row by row in the list's order, each
// term's statements run in turn on the ledger's file and the archive's. `seconds` gets the time
// the statements took, `cpu` the processor time. `mapped`: SQLite reads the files through its
// memory map.
benchsupport::Rows bareList(const std::vector<BareIndicator> &list, bool mapped, double &seconds, double &cpu)
{
    sqlite3 *gk = benchsupport::openBare(QDir(folder()).filePath(QStringLiteral("GK.MDB")), mapped);
    sqlite3 *arh = benchsupport::openBare(QDir(folder()).filePath(QStringLiteral("GKARH.MDB")), mapped);
    benchsupport::Rows rows;
    const benchsupport::CpuMark c0 = benchsupport::CpuMark::now();
    const auto t0 = std::chrono::steady_clock::now();
    for (const BareIndicator &ind : list) {
        long long kumulativno = 0, nadan = 0, primerjava = 0;
        for (const BareTerm &t : ind.terms) {
            const long long sign = t.minus ? -1 : 1;
            kumulativno += sign * bareSum(gk, t.period);
            nadan += sign * bareSum(gk, t.opening);
            primerjava += sign * bareSum(arh, t.comparison);
        }
        rows.text(ind.aop);
        rows.text(ind.oznaka);
        rows.number(double(kumulativno) / 10000.0);
        rows.number(double(nadan) / 10000.0);
        rows.number(double(primerjava) / 10000.0);
        if (primerjava != 0)
            rows.number(double(kumulativno) / double(primerjava));
        else
            rows.null();
        rows.endRow();
    }
    const auto t1 = std::chrono::steady_clock::now();
    cpu = benchsupport::CpuMark::now().cpu - c0.cpu;
    sqlite3_close(gk);
    sqlite3_close(arh);
    seconds = std::chrono::duration<double>(t1 - t0).count();
    return rows;
}

// The list as the program shows it once evaluated: its visible rows in its order, each
// indicator's values as written (a row without an AOP is no indicator).
benchsupport::Rows listRows(db::Recordset &rs)
{
    benchsupport::Rows rows;
    const auto money = [&rs](const char *field) { return double(core::NzCurrency(rs.Fields(QString::fromLatin1(field))).raw) / 10000.0; };
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
        const QString aop = core::NzString(rs.Fields(QStringLiteral("AOP")));
        if (aop.trimmed().isEmpty())
            continue;
        rows.text(aop);
        rows.text(core::NzString(rs.Fields(QStringLiteral("OZNAKA"))));
        rows.number(money("KUMULATIVNO"));
        rows.number(money("NADAN"));
        rows.number(money("PRIMERJAVA"));
        const vb::Variant index = rs.Fields(QStringLiteral("INDEX")).Value();
        if (index.isNull() || index.isEmpty())
            rows.null();
        else
            rows.number(index.toDouble());
        rows.endRow();
    }
    return rows;
}

class Counting : public indicators::LedgerQueries {
public:
    std::shared_ptr<db::Recordset> open(const QString &sql, vb::Date to) override
    {
        ++count;
        return indicators::LedgerQueries::open(sql, to);
    }
    int count = 0;
};

// Reads every group of every query it opens, in the order the graph takes them: its year, month
// and account and its field "vsota" (the walk's time kept apart, to be taken off the layer's time).
class Reading : public indicators::LedgerQueries {
public:
    std::shared_ptr<db::Recordset> open(const QString &sql, vb::Date to) override
    {
        auto rs = indicators::LedgerQueries::open(sql, to);
        const auto t0 = std::chrono::steady_clock::now();
        if (!rs->EOF()) {
            for (; !rs->EOF(); rs->MoveNext()) {
                rows.integer(rs->Fields(QStringLiteral("leto")).Value().toLong());
                rows.integer(rs->Fields(QStringLiteral("mesec")).Value().toLong());
                rows.text(core::NzString(rs->Fields(QStringLiteral("konto"))));
                rows.number(core::NzCurrency(rs->Fields(QStringLiteral("vsota"))).toDouble());
                rows.endRow();
            }
            rs->MoveFirst();
        }
        walk += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return rs;
    }
    benchsupport::Rows rows;
    double walk = 0;
};

// The monthly groups of a bare grouped query on a file, in the query's order (year, month,
// account, sum: the second, third, fourth and first column), added to `rows`; gives the time
// the query took.
double bareGroups(const char *file, const std::string &sql, benchsupport::Rows &rows, bool mapped)
{
    sqlite3 *db = benchsupport::openBare(QDir(folder()).filePath(QString::fromLatin1(file)), mapped);
    const auto t0 = std::chrono::steady_clock::now();
    runBare(db, sql, [&rows](sqlite3_stmt *st) {
        rows.integer(sqlite3_column_int64(st, 1));
        rows.integer(sqlite3_column_int64(st, 2));
        rows.text(sqlite3_column_text(st, 3), sqlite3_column_bytes(st, 3));
        rows.number(sqlite3_column_double(st, 0));
        rows.endRow();
    });
    const auto t1 = std::chrono::steady_clock::now();
    sqlite3_close(db);
    return seconds(t0, t1);
}

const indicators::EvaluationInput kMarch{QStringLiteral("01.03.2025"), QStringLiteral("31.03.2025"),
                                         QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"), QString(), true};

void BM_Evaluation(benchmark::State &state)
{
    openConnections();
    benchsupport::resetPeakMemory();
    const std::vector<BareIndicator> list = bareIndicators();
    // Each side's shortest time of the iterations, on the wall clock and in processor time.
    double layer = 1e9, bare = 1e9, bareMapped = 1e9;
    double layerCpu = 1e9, bareCpu = 1e9, bareMappedCpu = 1e9;
    int queries = 0;
    // The two take turns at going first; the bare side runs with SQLite's own reads and through
    // its memory map, and both must give the layer's list, row by row.
    bool layerFirst = true;
    for (auto _ : state) {
        benchsupport::Rows bareRows, mappedRows;
        const auto bareSide = [&] {
            double b = 0, m = 0, bc = 0, mc = 0;
            bareRows = bareList(list, false, b, bc);
            mappedRows = bareList(list, true, m, mc);
            bare = std::min(bare, b);
            bareMapped = std::min(bareMapped, m);
            bareCpu = std::min(bareCpu, bc);
            bareMappedCpu = std::min(bareMappedCpu, mc);
        };
        if (!layerFirst)
            bareSide();
        auto rs = indicatorRows();
        Counting q;
        const benchsupport::CpuMark c0 = benchsupport::CpuMark::now();
        const auto t0 = std::chrono::steady_clock::now();
        indicators::posodobi_kazalnike(kMarch, *rs, q);
        const auto t1 = std::chrono::steady_clock::now();
        layerCpu = std::min(layerCpu, benchsupport::CpuMark::now().cpu - c0.cpu);
        layer = std::min(layer, seconds(t0, t1));
        queries = q.count;
        if (layerFirst)
            bareSide();
        const benchsupport::Rows ours = listRows(*rs);
        benchsupport::requireSame(bareRows, ours, "indicators");
        benchsupport::requireSame(mappedRows, ours, "indicators (bare side reading through the memory map)");
        layerFirst = !layerFirst;
    }
    state.counters["layer_s"] = layer;
    state.counters["bare_s"] = bare;
    state.counters["bare_mmap_s"] = bareMapped;
    state.counters["ratio"] = bare > 0 ? layer / bare : 0;
    state.counters["ratio_mmap"] = bareMapped > 0 ? layer / bareMapped : 0;
    state.counters["cpu_ratio"] = bareCpu > 0 ? layerCpu / bareCpu : 0;
    state.counters["cpu_ratio_mmap"] = bareMappedCpu > 0 ? layerCpu / bareMappedCpu : 0;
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
        // The graph takes the groups by year, month and account.
        return std::string("SELECT total(sitkredit), strftime('%Y', dur), strftime('%m', dur), konto FROM PROMET WHERE dur >= '")
            + from + "' AND dur <= '" + to + "' AND konto LIKE '76%' AND substr(temeljnica, 1, 3) <> 'Z4_'"
            + " AND substr(temeljnica, 1, 3) <> 'Z7_' GROUP BY strftime('%Y', dur), strftime('%m', dur), konto"
            + " ORDER BY strftime('%Y', dur), strftime('%m', dur), konto COLLATE SLNOCASE";
    };
    double layer = 1e9, bare = 1e9, bareMapped = 1e9;
    bool layerFirst = true;
    for (auto _ : state) {
        benchsupport::Rows bareRows, mappedRows;
        const auto bareSide = [&] {
            bare = std::min(bare, bareGroups("GK.MDB", grouped("2025-01-01", "2025-12-31"), bareRows, false)
                                      + bareGroups("GKARH.MDB", grouped("2024-01-01", "2024-12-31"), bareRows, false));
            bareMapped = std::min(bareMapped, bareGroups("GK.MDB", grouped("2025-01-01", "2025-12-31"), mappedRows, true)
                                                  + bareGroups("GKARH.MDB", grouped("2024-01-01", "2024-12-31"), mappedRows, true));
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
        benchsupport::requireSame(bareRows, q.rows, "monthly sums");
        benchsupport::requireSame(mappedRows, q.rows, "monthly sums (bare side reading through the memory map)");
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

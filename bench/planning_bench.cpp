// The project overview's opening on a year of 1,000,000 ledger postings (every cost centre with
// the sums of its class-4 and class-7 postings), against bare SQLite summing the same postings
// per cost centre with one GROUP BY, in the same run. Each case reports its peak resident memory.
// Recorded on 8 cores shared with other builds (load 6-9), 5 repetitions of 3 iterations, two runs:
// the opening median 443-451 ms, peak 27 MB; the bare grouped query median 1068-1078 ms, peak
// 25 MB (ratio 0.41-0.42). Before the relation was summed by the database, in the same
// conditions: 580-617 ms (ratio 0.53-0.56), peak 222 MB, the postings being read whole and copied
// into the chapters. The sums now come from one grouped query and the postings of a chapter are
// read only when a chapter is opened.
#include "planning/overview.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"
#include "support/demofirm.h"
#include "support/measure.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

namespace {

QString folder()
{
    static const QString dir = benchsupport::demoFirm(QStringLiteral("zev-planning-bench"), 2025);
    return dir;
}

QString gk() { return folder() + QStringLiteral("/GK.MDB"); }

void BM_OverviewOpening(benchmark::State &state)
{
    db::registerDataShaping();
    auto cn = db::Connection::create();
    cn->Open(benchsupport::shape(gk()));
    benchsupport::resetPeakMemory();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto rs = planning::openOverview(cn);
        benchmark::DoNotOptimize(rs->RecordCount());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    benchsupport::reportPeak(state);
}

void BM_BareSqliteGroupBy(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(gk().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const char *sql = "SELECT strm, SUM(sitdebet) AS d, "
                      "SUM(sitkredit) AS k FROM promet WHERE NOT temeljnica LIKE 'Z4_%' AND NOT temeljnica LIKE "
                      "'Z7_%' AND (konto LIKE '4%' OR konto LIKE '7%') AND NOT konto LIKE '49%' AND NOT konto LIKE "
                      "'700%' AND NOT konto LIKE '720%' AND NOT konto LIKE '730%' GROUP BY strm";
    benchsupport::resetPeakMemory();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(rows);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    sqlite3_close(db);
    benchsupport::reportPeak(state);
}

} // namespace

BENCHMARK(BM_BareSqliteGroupBy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OverviewOpening)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    folder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

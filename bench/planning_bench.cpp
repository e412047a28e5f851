// The project overview's opening on a year of 1,000,000 ledger postings (every cost centre with
// the sums of its class-4 and class-7 postings), against bare SQLite summing the same postings
// per cost centre with one GROUP BY, in the same run (the case reports both times, their ratio and
// the opening's peak resident memory).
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
#include "support/grouptotals.h"
#include "support/measure.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>


namespace {

QString folder()
{
    static const QString dir = benchsupport::demoFirm(QStringLiteral("zev-planning-bench"), 2025);
    return dir;
}

QString gk() { return folder() + QStringLiteral("/GK.MDB"); }

const char *kBareSql = "SELECT strm, SUM(sitdebet) AS d, "
                       "SUM(sitkredit) AS k FROM promet WHERE NOT temeljnica LIKE 'Z4_%' AND NOT temeljnica LIKE "
                       "'Z7_%' AND (konto LIKE '4%' OR konto LIKE '7%') AND NOT konto LIKE '49%' AND NOT konto LIKE "
                       "'700%' AND NOT konto LIKE '720%' AND NOT konto LIKE '730%' GROUP BY strm";

// The opening against the bare grouped query, in turns. Both sides end with the cost centres that
// have postings and their sums (a centre of the overview without postings has no sums and is not
// a group of the bare query); they must agree, or the run stops.
void BM_OverviewOpening(benchmark::State &state)
{
    db::registerDataShaping();
    auto cn = db::Connection::create();
    cn->Open(benchsupport::shape(gk()));
    sqlite3 *db = nullptr;
    sqlite3_open_v2(gk().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const auto bare = [db] {
        benchsupport::GroupTotals t;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, kBareSql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            t.add(sqlite3_column_double(st, 1), sqlite3_column_double(st, 2));
        sqlite3_finalize(st);
        return t;
    };
    const auto ours = [&cn] {
        auto rs = planning::openOverview(cn);
        benchsupport::GroupTotals t;
        for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
            const vb::Variant d = rs->Fields("stroski").Value();
            if (!d.isNull() && !d.isEmpty())
                t.add(d.toDouble(), rs->Fields("prihodki").Value().toDouble());
        }
        return t;
    };
    benchsupport::compare(state, bare, ours);
    sqlite3_close(db);
}

} // namespace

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

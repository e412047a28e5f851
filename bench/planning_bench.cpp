// The project overview's opening on a year of 1,000,000 ledger postings (every cost centre with
// the sums of its class-4 and class-7 postings), against bare SQLite summing the same postings
// per cost centre with one GROUP BY over a plain scan of the postings (the fastest way SQLite has
// for these rows), with its defaults and reading the file through its memory map, in the same
// run; the case reports the times, their ratios and the opening's peak resident memory. Both sides
// give the cost centres with postings in the list's order with their sums, compared row by row in
// every iteration. The README's table holds the figures.
// Until 14 December 2026 the bare side let SQLite walk the ledger's account index and look up
// every posting it named (two to three times slower than the scan: ratio 0.41-0.42 then), and the
// sides compared only the number of centres and the sums of all.
#include "planning/overview.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"
#include "support/bare.h"
#include "support/demofirm.h"
#include "support/measure.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>


namespace {

QString folder()
{
    static const QString dir = benchsupport::demoFirm(QStringLiteral("zev-planning-bench"), 2025);
    return dir;
}

QString gk() { return folder() + QStringLiteral("/GK.MDB"); }

// The plain scan of the postings (SQLite would otherwise walk an index of the ledger and look up
// every posting it names, two to three times slower for the same rows).
const char *kBareSql = "SELECT strm, SUM(sitdebet) AS d, "
                       "SUM(sitkredit) AS k FROM promet NOT INDEXED WHERE NOT temeljnica LIKE 'Z4_%' AND NOT temeljnica LIKE "
                       "'Z7_%' AND (konto LIKE '4%' OR konto LIKE '7%') AND NOT konto LIKE '49%' AND NOT konto LIKE "
                       "'700%' AND NOT konto LIKE '720%' AND NOT konto LIKE '730%' GROUP BY strm";

// A cost centre's row of the overview: its code and its debit and credit sums in cents (each
// rounded to cents, so that the order in which a side adds its postings does not matter).
void addCentre(benchsupport::Rows &r, QStringView code, double debit, double credit)
{
    r.text(code);
    r.integer(std::llround(debit * 100.0));
    r.integer(std::llround(credit * 100.0));
    r.endRow();
}

// The opening against the bare grouped query, in turns. Both sides end with the cost centres that
// have postings, in the order of the list of cost centres, with their sums (a centre of the
// overview without postings has no sums and is not a group of the bare query); they must agree
// row by row, or the run stops. The bare side puts its groups in the list's order itself.
void BM_OverviewOpening(benchmark::State &state)
{
    db::registerDataShaping();
    auto cn = db::Connection::create();
    cn->Open(benchsupport::shape(gk()));
    // The bare side with SQLite's defaults and reading the file through its memory map; the list
    // of cost centres is the code lists' table the ledger links.
    sqlite3 *handles[2] = {};
    for (int mapped = 0; mapped < 2; ++mapped) {
        handles[mapped] = benchsupport::openBare(gk(), mapped == 1);
        sqlite3_exec(handles[mapped], ("ATTACH '" + (folder() + QStringLiteral("/TOLSIF.MDB")).toStdString() + "' AS tol").c_str(),
                     nullptr, nullptr, nullptr);
    }
    const auto bare = [](sqlite3 *db) {
        std::unordered_map<std::string, std::pair<double, double>> sums;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, kBareSql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const char *c = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            sums.emplace(c ? c : "", std::pair{sqlite3_column_double(st, 1), sqlite3_column_double(st, 2)});
        }
        sqlite3_finalize(st);
        benchsupport::Rows r;
        sqlite3_prepare_v2(db, "SELECT NALOG FROM tol.NALOGI", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const char *c = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            const auto it = sums.find(c ? c : "");
            if (it != sums.end())
                addCentre(r, QString::fromUtf8(c), it->second.first, it->second.second);
        }
        sqlite3_finalize(st);
        return r;
    };
    const auto ours = [&cn] {
        auto rs = planning::openOverview(cn);
        benchsupport::Rows r;
        for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
            const vb::Variant d = rs->Fields("stroski").Value();
            if (!d.isNull() && !d.isEmpty())
                addCentre(r, rs->Fields("NALOG").Value().toString(), d.toDouble(), rs->Fields("prihodki").Value().toDouble());
        }
        return r;
    };
    benchsupport::compareMapped(state, [&] { return bare(handles[0]); }, [&] { return bare(handles[1]); }, ours);
    for (sqlite3 *h : handles)
        sqlite3_close(h);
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

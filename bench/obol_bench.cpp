// The OBOL build on the demo firm with a year of 1,000,000 ledger postings, against bare SQLite
// computing the same month totals from the same rows (ledger, direct postings, material issues):
//   (a) the cumulative build of the twelve months of the year;
//   (b) the period build of the whole year;
//   (c) the build of one month (time only).
// Each case reports the build's time, the bare queries' time measured in the same run, their ratio
// and the peak resident memory of the build.
// Recorded on 8 cores shared with other builds and benchmarks (load 4-7), medians of 3
// repetitions of 3 iterations, the same binaries before and after in turn: (a) ratio 1.09
// (1.13 before), (b) 1.04 (1.08 before), (c) 85 ms against 75 ms bare, ratio 1.13 (1.18
// before); peak 29 MB. Counted by callgrind, (c) runs 1.11 times the bare instructions (1.18
// before): the text collation compares ASCII by ranks without decoding and Jet's LIKE takes
// its compiled pattern first.
// 13 December 2026 evening (8 cores shared, five runs at load 12-16 and five of (a) and (c) at load
// 7-10, the sides alternating): (a) median 1.30 and 1.06, processor time 1.25 and 1.05; (b) 1.16;
// (c) 1.14 and 1.18, processor time 1.10 and 1.14; peak 28 MB. The clock's rest over the processor
// time is the build's commits waiting for the disk (about five fdatasync calls a month's build,
// 6 ms each at load 13; one run of (c) waited 200 ms on one) and its preemptions while it waits.
// Run: ninja -C build obol_bench && ./build/bench/obol_bench
// The demo firm is written once to $TMPDIR/zev-obol-bench (about 150 MB) and kept for later runs.
#include "obol/kreirajobol.h"
#include "obol/obolsql.h"
#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/vb/datetime.h"
#include "support/demofirm.h"
#include "support/measure.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

namespace {

constexpr int kYear = 2025;

QString folder()
{
    static const QString dir = benchsupport::demoFirm(QStringLiteral("zev-obol-bench"), kYear);
    return dir;
}

QString file(const char *name) { return folder() + QLatin1Char('/') + QString::fromLatin1(name); }

// The settings and connections of the demo firm's base OBOL variant, as the start-up leaves them.
void openFirm()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    benchsupport::openObolFirm(folder(), file("ZEV.MDB"));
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
    openFirm();
    benchsupport::compare(state, bareWork, build, {"bare_ms", "build_ms", true});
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
    benchsupport::closeFirm();
    return 0;
}

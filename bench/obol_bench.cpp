// The OBOL build on the demo firm with a year of 1,000,000 ledger postings, against bare SQLite
// computing the same month totals from the same rows (ledger, direct postings, material issues):
//   (a) the cumulative build of the twelve months of the year;
//   (b) the period build of the whole year;
//   (c) the build of one month.
// Each case reports the build's time, the bare queries' time measured in the same run, their ratio
// and the peak resident memory of the build. Before a ratio is reported both sides must agree on
// what the build leaves: its rows (one per kind and cost centre, merged over the sources as the
// build merges them) and the sum of their amounts; the run stops when they differ.
// After the untimed first round every timed build finds its months as the sources give them, so
// (a) and (c) measure a rebuild that changes nothing, which the build rolls back instead of
// committing; the period build (b) creates its table each time and commits it.
// The README's table holds the figures measured and where the time over the bare side goes.
// Run: ninja -C build obol_bench && ./build/bench/obol_bench
// The demo firm is written once to $TMPDIR/zev-obol-bench (about 150 MB) and kept for later runs.
#include "obol/kreirajobol.h"
#include "obol/obolsql.h"
#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "core/globals.h"
#include "support/demofirm.h"
#include "support/measure.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <utility>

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

// What a build leaves: its rows (one per kind and cost centre) and the sum of their amounts in
// ten-thousandths, as an amount of money keeps it.
struct Result {
    long long rows = 0;
    long long amount = 0;
    bool operator==(const Result &) const = default;
    friend std::ostream &operator<<(std::ostream &o, const Result &r) { return o << r.rows << " rows, sum " << r.amount; }
};

long long tenThousandths(double v) { return std::llround(v * 10000.0); }

// The month totals of the three sources, merged by kind and cost centre as the build merges them.
Result bareTotals(const QDate &from, const QDate &to)
{
    std::set<std::pair<std::string, std::string>> keys;
    Result r;
    const QByteArray a = from.toString(Qt::ISODate).toUtf8(), b = to.toString(Qt::ISODate).toUtf8();
    for (const char *sql : {kBareLedger, kBareDirect, kBareMaterial}) {
        const bool ledger = sql == kBareLedger;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(bare(), sql, -1, &st, nullptr);
        sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        const int kind = ledger ? 1 : 0, centre = ledger ? 2 : 1, amount = ledger ? 3 : 2;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const long long v = tenThousandths(sqlite3_column_double(st, amount));
            if (ledger && v == 0)
                continue; // the build writes no ledger row of nothing
            const auto text = [&](int c) {
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                return QString::fromUtf8(t ? t : "").trimmed().toStdString();
            };
            std::string centreText = sqlite3_column_type(st, centre) == SQLITE_NULL ? "0000-0000" : text(centre);
            keys.emplace(text(kind), std::move(centreText));
            r.amount += v;
        }
        sqlite3_finalize(st);
    }
    r.rows = static_cast<long long>(keys.size());
    return r;
}

Result bareMonths(int months)
{
    Result r;
    for (int m = 1; m <= months; ++m) {
        const QDate first(kYear, m, 1);
        const Result month = bareTotals(first, first.addMonths(1).addDays(-1));
        r.rows += month.rows;
        r.amount += month.amount;
    }
    return r;
}

// The rows a build left in its table, read back from the firm's database.
Result builtRows(const QString &sql)
{
    db::Recordset rs;
    rs.Open(sql, core::connections().cnZev, db::adOpenForwardOnly, db::adLockReadOnly, db::adCmdText);
    Result r;
    for (; !rs.EOF(); rs.MoveNext()) {
        ++r.rows;
        r.amount += vb::CCur(rs.fieldValue(0)).raw;
    }
    rs.Close();
    return r;
}

// ---- the builds ------------------------------------------------------------------------------

Result buildMonths(int months)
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
    return builtRows(QStringLiteral("SELECT ZNESEK FROM ") + obol::kKumulativni + QStringLiteral(" WHERE MESEC >= '")
                     + obol::monthKey(vb::DateSerial(kYear, 1, 1)) + QStringLiteral("' AND MESEC <= '")
                     + obol::monthKey(vb::DateSerial(kYear, months, 1)) + QStringLiteral("'"));
}

Result buildYearTable()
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
    return builtRows(QStringLiteral("SELECT ZNESEK FROM ") + table);
}

template <typename Bare, typename Build>
void compare(benchmark::State &state, Bare bareWork, Build build)
{
    openFirm();
    benchsupport::compare(state, bareWork, build, {"bare_ms", "build_ms", true});
}

void BM_CumulativeTwelveMonths(benchmark::State &state)
{
    compare(state, [] { return bareMonths(12); }, [] { return buildMonths(12); });
}

void BM_PeriodYear(benchmark::State &state)
{
    compare(state, [] { return bareTotals(QDate(kYear, 1, 1), QDate(kYear, 12, 31)); }, [] { return buildYearTable(); });
}

void BM_OneMonth(benchmark::State &state)
{
    compare(state, [] { return bareMonths(1); }, [] { return buildMonths(1); });
}

} // namespace

BENCHMARK(BM_CumulativeTwelveMonths)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeriodYear)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OneMonth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchsupport::closeFirm();
    return 0;
}

// The OBOL build on the demo firm with a year of 1,000,000 ledger postings, against bare SQLite
// computing the same month totals from the same rows (ledger, direct postings, material issues)
// and writing them into a table of its own in the firm's database, each month in a transaction
// of its own, as the build writes its month:
//   (a) the cumulative build of the twelve months of the year;
//   (b) the period build of the whole year (a new table each time);
//   (c) the build of one month.
// Before every iteration a posting of each month built is changed (by a cent, up and down in
// turns, through a connection of its own, as another user posts): every build finds its months
// changed and commits them, as a build after new postings does; the bare side commits its rows
// the same way. Each case reports the build's time, the bare side's (with SQLite's defaults and
// reading through its memory map) measured in the same run, their ratios and the peak resident
// memory of the build. In every iteration both sides must agree on the rows the build left (month,
// kind, cost centre and amount, in that order), or the run stops.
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
#include "support/bare.h"
#include "support/demofirm.h"
#include "support/measure.h"
#include "support/rowwalk.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <ostream>
#include <map>
#include <set>
#include <vector>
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

// The bare side's connection to the ledger with the code lists, the firm's own database and the
// stock database attached: with SQLite's defaults, or reading through its memory map.
sqlite3 *bare(bool mapped)
{
    static sqlite3 *handles[2] = {};
    sqlite3 *&h = handles[mapped ? 1 : 0];
    if (!h) {
        h = benchsupport::openBare(file("GK.MDB"), mapped, SQLITE_OPEN_READWRITE);
        for (const auto &[f, alias] : {std::pair{"TOLSIF.MDB", "tol"}, std::pair{"ZEV.MDB", "zev"}, std::pair{"GAX.MDB", "gax"}}) {
            const QString sql = QStringLiteral("ATTACH '%1' AS %2").arg(file(f), QString::fromLatin1(alias));
            sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
            if (mapped)
                sqlite3_exec(h, (QStringLiteral("PRAGMA %1.mmap_size=%2").arg(QString::fromLatin1(alias)).arg(db::kMappedBytes)).toUtf8().constData(),
                             nullptr, nullptr, nullptr);
        }
        sqlite3_busy_timeout(h, 5000);
        // The bare side's tables, beside the build's.
        sqlite3_exec(h, "CREATE TABLE IF NOT EXISTS zev.BARE_KUMULATIVNI (ZNESEK CURRENCY, SPO VARCHAR(1), SKONTO VARCHAR(8),"
                        " STRM VARCHAR(15), TIP VARCHAR(1), MESEC VARCHAR(6));"
                        "CREATE INDEX IF NOT EXISTS zev.BARE_KUMULATIVNI__kljuc ON BARE_KUMULATIVNI (MESEC, SKONTO, STRM)",
                     nullptr, nullptr, nullptr);
    }
    return h;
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

long long tenThousandths(double v) { return std::llround(v * 10000.0); }

// The totals of a period: one row per kind and cost centre, merged over the three sources as the
// build merges them, in the order of kind and centre.
using Totals = std::map<std::pair<std::string, std::string>, long long>;

Totals bareTotals(sqlite3 *db, const QDate &from, const QDate &to)
{
    Totals rows;
    const QByteArray a = from.toString(Qt::ISODate).toUtf8(), b = to.toString(Qt::ISODate).toUtf8();
    for (const char *sql : {kBareLedger, kBareDirect, kBareMaterial}) {
        const bool ledger = sql == kBareLedger;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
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
            rows[{text(kind), std::move(centreText)}] += v;
        }
        sqlite3_finalize(st);
    }
    return rows;
}

// The rows written by the bare side, as the rows the build leaves are read back: month, kind,
// centre, amount.
void addRows(benchsupport::Rows &out, const QString &month, const Totals &rows)
{
    for (const auto &[key, amount] : rows) {
        if (!month.isEmpty())
            out.text(month);
        out.text(QString::fromStdString(key.first));
        out.text(QString::fromStdString(key.second));
        out.number(double(amount) / 10000.0);
        out.endRow();
    }
}

// Writes a period's rows into the bare side's table (the month's rows replaced), in one
// transaction.
void writeRows(sqlite3 *db, const char *table, const QString &month, const Totals &rows)
{
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    const QByteArray m = month.toUtf8();
    sqlite3_stmt *del = nullptr, *ins = nullptr;
    sqlite3_prepare_v2(db, (QStringLiteral("DELETE FROM zev.%1 WHERE MESEC = ?1").arg(QString::fromLatin1(table))).toUtf8().constData(),
                       -1, &del, nullptr);
    sqlite3_bind_text(del, 1, m.constData(), int(m.size()), SQLITE_STATIC);
    sqlite3_step(del);
    sqlite3_finalize(del);
    sqlite3_prepare_v2(db, (QStringLiteral("INSERT INTO zev.%1 (ZNESEK, SKONTO, STRM, MESEC) VALUES (?1, ?2, ?3, ?4)")
                                .arg(QString::fromLatin1(table))).toUtf8().constData(),
                       -1, &ins, nullptr);
    for (const auto &[key, amount] : rows) {
        sqlite3_bind_double(ins, 1, double(amount) / 10000.0);
        sqlite3_bind_text(ins, 2, key.first.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, key.second.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 4, m.constData(), int(m.size()), SQLITE_STATIC);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

benchsupport::Rows bareMonths(int months, bool mapped)
{
    sqlite3 *db = bare(mapped);
    benchsupport::Rows out;
    for (int m = 1; m <= months; ++m) {
        const QDate first(kYear, m, 1);
        const Totals rows = bareTotals(db, first, first.addMonths(1).addDays(-1));
        const QString month = obol::monthKey(vb::DateSerial(kYear, m, 1));
        writeRows(db, "BARE_KUMULATIVNI", month, rows);
        addRows(out, month, rows);
    }
    return out;
}

// The year's totals into a table of the bare side's made anew, as the period build makes its table.
benchsupport::Rows bareYear(bool mapped)
{
    sqlite3 *db = bare(mapped);
    const Totals rows = bareTotals(db, QDate(kYear, 1, 1), QDate(kYear, 12, 31));
    sqlite3_exec(db, "BEGIN; DROP TABLE IF EXISTS zev.BARE_LETO; CREATE TABLE zev.BARE_LETO (ZNESEK CURRENCY, SPO VARCHAR(1),"
                     " SKONTO VARCHAR(8), STRM VARCHAR(15), TIP VARCHAR(1), MESEC VARCHAR(6)); COMMIT",
                 nullptr, nullptr, nullptr);
    writeRows(db, "BARE_LETO", QString(), rows);
    benchsupport::Rows out;
    addRows(out, QString(), rows);
    return out;
}

// The rows a build left in its table, read back from the firm's database in the order of month,
// kind and centre.
benchsupport::Rows builtRows(const QString &table, const QString &where, bool months)
{
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT %1SKONTO, STRM, ZNESEK FROM %2%3 ORDER BY %1SKONTO, STRM")
                .arg(months ? QStringLiteral("MESEC, ") : QString(), table, where),
            core::connections().cnZev, db::adOpenForwardOnly, db::adLockReadOnly, db::adCmdText);
    benchsupport::Rows r;
    const int n = rs.Fields().Count();
    for (; !rs.EOF(); rs.MoveNext()) {
        for (int i = 0; i < n; ++i) {
            const vb::Variant v = rs.fieldValue(i);
            if (v.type() == vb::VarType::String)
                r.text(v.stringValue().trimmed());
            else
                benchsupport::addValue(r, v);
        }
        r.endRow();
    }
    rs.Close();
    return r;
}

// ---- the postings changed between the iterations --------------------------------------------

// A posting of each month that the build takes in, changed by a cent up and down in turns through
// a connection of its own: every month built finds its sources changed.
class Postings {
public:
    void change(int months)
    {
        if (!db_) {
            db_ = benchsupport::openBare(file("GK.MDB"), false, SQLITE_OPEN_READWRITE);
            sqlite3_busy_timeout(db_, 5000);
            const QString tol = QStringLiteral("ATTACH '%1' AS tol").arg(file("TOLSIF.MDB"));
            sqlite3_exec(db_, tol.toUtf8().constData(), nullptr, nullptr, nullptr);
            for (int m = 1; m <= 12; ++m) {
                const QDate first(kYear, m, 1);
                const QByteArray sql = QStringLiteral(
                    "SELECT p.rowid FROM PROMET p JOIN tol.KONTI k ON k.Konto = p.konto WHERE k.OBOL > ' ' AND p.dur >= '%1'"
                    " AND p.dur <= '%2' AND p.status <> 'S' AND p.konto LIKE '4%' AND p.strm > ' ' AND p.sitdebet > 1"
                    " AND p.temeljnica NOT LIKE 'Z4_%' AND p.temeljnica NOT LIKE 'Z7_%' LIMIT 1")
                                           .arg(first.toString(Qt::ISODate), first.addMonths(1).addDays(-1).toString(Qt::ISODate))
                                           .toUtf8();
                sqlite3_stmt *st = nullptr;
                sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr);
                rowids_.push_back(sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0);
                sqlite3_finalize(st);
            }
        }
        up_ = !up_;
        const QByteArray sql = QStringLiteral("UPDATE PROMET SET sitdebet = sitdebet %1 0.01 WHERE rowid = ?1")
                                   .arg(up_ ? QLatin1Char('+') : QLatin1Char('-'))
                                   .toUtf8();
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr);
        for (int m = 0; m < months; ++m) {
            sqlite3_bind_int64(st, 1, rowids_[size_t(m)]);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    sqlite3 *db_ = nullptr;
    std::vector<sqlite3_int64> rowids_;
    bool up_ = false;
};

Postings &postings()
{
    static Postings p;
    return p;
}

// ---- the builds ------------------------------------------------------------------------------

benchsupport::Rows buildMonths(int months)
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
    return builtRows(obol::kKumulativni,
                     QStringLiteral(" WHERE MESEC >= '") + obol::monthKey(vb::DateSerial(kYear, 1, 1))
                         + QStringLiteral("' AND MESEC <= '") + obol::monthKey(vb::DateSerial(kYear, months, 1))
                         + QStringLiteral("'"),
                     true);
}

benchsupport::Rows buildYearTable()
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
    return builtRows(table, QString(), false);
}

// The build against both bare sides, the postings of the months built changed before every
// iteration.
template <typename Bare, typename Build>
void compare(benchmark::State &state, int months, Bare bareWork, Build build)
{
    openFirm();
    benchsupport::Counters names{"bare_ms", "build_ms", true};
    names.beforeIteration = [months] { postings().change(months); };
    benchsupport::compareMapped(state, [&] { return bareWork(false); }, [&] { return bareWork(true); }, build, names);
}

void BM_CumulativeTwelveMonths(benchmark::State &state)
{
    compare(state, 12, [](bool mapped) { return bareMonths(12, mapped); }, [] { return buildMonths(12); });
}

void BM_PeriodYear(benchmark::State &state)
{
    compare(state, 12, [](bool mapped) { return bareYear(mapped); }, [] { return buildYearTable(); });
}

void BM_OneMonth(benchmark::State &state)
{
    compare(state, 1, [](bool mapped) { return bareMonths(1, mapped); }, [] { return buildMonths(1); });
}

} // namespace

BENCHMARK(BM_CumulativeTwelveMonths)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeriodYear)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OneMonth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchsupport::closeFirm();
    return 0;
}

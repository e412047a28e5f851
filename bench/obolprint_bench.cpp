// The OBOL printouts on a year of OBOL_KUMULATIVNI built from the demo firm's 1,000,000 ledger
// postings, against the same sums run as bare prepared SQLite statements in the same run:
//   (a) one mass-print sheet of 4 cost centres by every kind of the variant over the year;
//   (b) the fixed-layout report of 30 cost centres over the year.
// Each case reports the printout's time, the bare statements' times (SQLite reading the file
// itself and through its memory map), their ratios and the peak resident memory of the printout.
// Every iteration compares the printout's summed lines with the bare sides' sums, row by row in
// the printout's order, and stops the run on a difference.
// Run: ninja -C build obolprint_bench && ./build/bench/obolprint_bench
// The demo firm is shared with obol_bench ($TMPDIR/zev-obol-bench); the year's statement is built
// once into a copy of its own database.
#include "obol/kreirajobol.h"
#include "obol/obolsql.h"
#include "obolprint/fixedreport.h"
#include "obolprint/masssheet.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/vb/datetime.h"
#include "support/bare.h"
#include "support/demofirm.h"
#include "support/measure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>


namespace {

constexpr int kYear = 2025;

QString folder()
{
    static const QString dir = benchsupport::demoFirm(QStringLiteral("zev-obol-bench"), kYear);
    return dir;
}

// The year's first and last month as the statement keys them ("yyyymm").
QString firstMonth() { return QString::number(kYear) + QStringLiteral("01"); }
QString lastMonth() { return QString::number(kYear) + QStringLiteral("12"); }

QString file(const char *name) { return folder() + QLatin1Char('/') + QString::fromLatin1(name); }
QString own() { return QDir::tempPath() + QStringLiteral("/zev-obolprint-bench-ZEV.MDB"); }

// The firm with the year's statement in OBOL_KUMULATIVNI (built once, kept for later runs).
void openFirm()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const bool built = QFile::exists(own());
    if (!built)
        QFile::copy(file("ZEV.MDB"), own());
    benchsupport::openObolFirm(folder(), own());
    if (built)
        return;
    obol::ObolWindowState st;
    st.rsVsp = obol::openKindsLookup(obol::Mode::Cumulative);
    obol::BuildProgress none;
    for (int m = 1; m <= 12; ++m) {
        obol::BuildRequest r;
        r.mode = obol::Mode::Cumulative;
        r.imetab = obol::kKumulativni;
        r.tdatumod = vb::DateSerial(kYear, m, 1);
        r.Mdatumdo = vb::DateSerial(kYear, m + 1, 0);
        r.Tabmesec = obol::monthKey(r.tdatumod);
        obol::Kreiraj_obol(st, r, none);
    }
}

// The statement's database as bare SQLite reads it: through its own reads, or (`mapped`) through
// its memory map.
sqlite3 *bare(bool mapped = false)
{
    static sqlite3 *handles[2] = {};
    sqlite3 *&h = handles[mapped ? 1 : 0];
    if (!h)
        h = benchsupport::openBare(own(), mapped);
    return h;
}

// The analytic cost centres of the statement, in code order.
QStringList centres(int n)
{
    QStringList out;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(bare(), "SELECT DISTINCT STRM FROM OBOL_KUMULATIVNI WHERE length(STRM) > 4 ORDER BY STRM", -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW && out.size() < n)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

double sum(sqlite3_stmt *st)
{
    double v = 0;
    if (sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_double(st, 0);
    sqlite3_reset(st);
    return v;
}

void bindText(sqlite3_stmt *st, int i, const QString &s)
{
    const QByteArray b = s.toUtf8();
    sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// The mass-print sheet's sums: one per kind and cost centre, row by row as the sheet prints them
// (a kind whose sums are all nil is left out, a kind that sums its group is not summed here).
benchsupport::Rows bareSheet(const std::vector<obolprint::Kind> &kinds, const QStringList &cc, bool mapped)
{
    static sqlite3_stmt *statements[2] = {};
    sqlite3_stmt *&st = statements[mapped ? 1 : 0];
    if (!st)
        sqlite3_prepare_v2(bare(mapped),
                           "SELECT SUM(ZNESEK) FROM OBOL_KUMULATIVNI WHERE MESEC >= ?1 AND MESEC <= ?2 AND SKONTO = ?3"
                           " AND STRM = ?4",
                           -1, &st, nullptr);
    benchsupport::Rows rows;
    std::vector<double> line(size_t(cc.size()));
    for (const auto &k : kinds) {
        if (k.tip == QLatin1String("V") || k.vsp.trimmed().isEmpty())
            continue;
        bool any = false;
        for (qsizetype c = 0; c < cc.size(); ++c) {
            bindText(st, 1, firstMonth());
            bindText(st, 2, lastMonth());
            bindText(st, 3, k.vsp);
            bindText(st, 4, cc[c]);
            line[size_t(c)] = sum(st);
            any = any || std::llround(line[size_t(c)] * 10000.0) != 0;
        }
        if (!any)
            continue;
        rows.text(k.vsp);
        for (const double v : line)
            rows.number(v);
        rows.endRow();
    }
    return rows;
}

// The sheet's rows of kinds, as the bare side makes them.
benchsupport::Rows sheetRows(const std::vector<obolprint::SheetLine> &lines, const std::vector<obolprint::Kind> &kinds)
{
    QHash<QString, QString> tip;
    for (const auto &k : kinds)
        tip.insert(k.vsp, k.tip);
    benchsupport::Rows rows;
    for (const auto &l : lines) {
        if (l.vsp.trimmed().isEmpty() || tip.value(l.vsp) == QLatin1String("V"))
            continue;
        rows.text(l.vsp);
        for (const vb::Currency &z : l.z)
            rows.number(z.toDouble());
        rows.endRow();
    }
    return rows;
}

// The fixed report's eight summed lines per cost centre, in the report's order.
benchsupport::Rows bareFixed(const QStringList &cc, bool mapped)
{
    static const char *tails[] = {"SPO = 'P'",
                                  "SKONTO = '9000'",
                                  "(SKONTO = '1000' OR SKONTO = '1100')",
                                  "(SKONTO >= '2000' AND SKONTO <= '3000')",
                                  "(SKONTO = '3100' OR SKONTO = '5100' OR SKONTO = '6000')",
                                  "SKONTO = '8000'",
                                  "(SKONTO >= '4000' AND SKONTO <= '4600')",
                                  "SKONTO = '5000'"};
    static std::vector<sqlite3_stmt *> statements[2];
    std::vector<sqlite3_stmt *> &st = statements[mapped ? 1 : 0];
    if (st.empty()) {
        for (const char *t : tails) {
            sqlite3_stmt *s = nullptr;
            const QByteArray sql = QByteArray("SELECT SUM(ZNESEK) FROM OBOL_KUMULATIVNI WHERE MESEC >= ?1 AND MESEC <= ?2"
                                              " AND STRM LIKE ?3 || '%' AND ") + t;
            sqlite3_prepare_v2(bare(mapped), sql.constData(), -1, &s, nullptr);
            st.push_back(s);
        }
    }
    benchsupport::Rows rows;
    for (const QString &c : cc) {
        for (sqlite3_stmt *s : st) {
            bindText(s, 1, firstMonth());
            bindText(s, 2, lastMonth());
            bindText(s, 3, c);
            rows.text(c);
            rows.number(sum(s));
            rows.endRow();
        }
    }
    return rows;
}

// The report's summed lines (numbered 1 and 3 to 9), as the bare side makes them.
benchsupport::Rows fixedRows(db::Recordset &rs)
{
    benchsupport::Rows rows;
    const QString summed = QStringLiteral("13456789");
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
        const QString aop = rs.Fields(QStringLiteral("AOP")).Value().toString();
        if (aop.size() != 1 || !summed.contains(aop))
            continue;
        rows.text(rs.Fields(QStringLiteral("NALOG")).Value().toString());
        rows.number(rs.Fields(QStringLiteral("Znesek")).Value().toDouble());
        rows.endRow();
    }
    return rows;
}

// Both bare sides (SQLite's own reads and its memory map) against the printout; every iteration
// compares the rows of all three.
template <typename Bare, typename Work>
void compare(benchmark::State &state, Bare bareWork, Work work)
{
    benchsupport::compareMapped(state, [&] { return bareWork(false); }, [&] { return bareWork(true); }, work,
                                {"bare_ms", "print_ms", true});
}

void BM_MassSheetFourCostCentres(benchmark::State &state)
{
    openFirm();
    const auto kinds = obolprint::loadKinds(false);
    const QStringList cc = centres(4);
    state.counters["kinds"] = double(kinds.size());
    const obolprint::AmountReader amount(obol::kKumulativni, true, firstMonth(),
                                         lastMonth());
    compare(state, [&](bool mapped) { return bareSheet(kinds, cc, mapped); },
            [&] {
                auto lines = obolprint::buildSheet(kinds, cc, amount, {true, false});
                benchmark::DoNotOptimize(obolprint::sheetRecordset(lines, int(cc.size())));
                return sheetRows(lines, kinds);
            });
}

void BM_FixedReportThirtyCostCentres(benchmark::State &state)
{
    openFirm();
    const QStringList cc = centres(30);
    const auto params = obolprint::fixedReportParams(QStringLiteral("01.01.%1").arg(kYear),
                                                     QStringLiteral("31.12.%1").arg(kYear), cc.first(), cc.last());
    compare(state, [&](bool mapped) { return bareFixed(cc, mapped); },
            [&] {
                auto rs = obolprint::kreirajRS(params);
                if (rs->RecordCount() != 13 * cc.size())
                    state.SkipWithError("the report has not 13 lines per cost centre");
                return fixedRows(*rs);
            });
}

} // namespace

BENCHMARK(BM_MassSheetFourCostCentres)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FixedReportThirtyCostCentres)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchsupport::closeFirm();
    return 0;
}

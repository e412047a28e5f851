// The OBOL printouts on a year of OBOL_KUMULATIVNI built from the demo firm's 1,000,000 ledger
// postings, against the same sums run as bare prepared SQLite statements in the same run:
//   (a) one mass-print sheet of 4 cost centres by every kind of the variant over the year;
//   (b) the fixed-layout report of 30 cost centres over the year.
// Each case reports the printout's time, the bare statements' time, their ratio and the peak
// resident memory of the printout.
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

sqlite3 *bare()
{
    static sqlite3 *db = [] {
        sqlite3 *h = nullptr;
        sqlite3_open_v2(own().toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        return h;
    }();
    return db;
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

// The mass-print sheet's sums: one per kind and cost centre.
double bareSheet(const std::vector<obolprint::Kind> &kinds, const QStringList &cc)
{
    static sqlite3_stmt *st = [] {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(bare(),
                           "SELECT SUM(ZNESEK) FROM OBOL_KUMULATIVNI WHERE MESEC >= ?1 AND MESEC <= ?2 AND SKONTO = ?3"
                           " AND STRM = ?4",
                           -1, &s, nullptr);
        return s;
    }();
    double total = 0;
    for (const auto &k : kinds) {
        for (const QString &c : cc) {
            bindText(st, 1, QStringLiteral("%101").arg(kYear));
            bindText(st, 2, QStringLiteral("%112").arg(kYear));
            bindText(st, 3, k.vsp);
            bindText(st, 4, c);
            total += sum(st);
        }
    }
    return total;
}

// The fixed report's eight sums per cost centre.
double bareFixed(const QStringList &cc)
{
    static const char *tails[] = {"SPO = 'P'",
                                  "SKONTO = '9000'",
                                  "(SKONTO = '1000' OR SKONTO = '1100')",
                                  "(SKONTO >= '2000' AND SKONTO <= '3000')",
                                  "(SKONTO = '3100' OR SKONTO = '5100' OR SKONTO = '6000')",
                                  "SKONTO = '8000'",
                                  "(SKONTO >= '4000' AND SKONTO <= '4600')",
                                  "SKONTO = '5000'"};
    static std::vector<sqlite3_stmt *> st = [] {
        std::vector<sqlite3_stmt *> v;
        for (const char *t : tails) {
            sqlite3_stmt *s = nullptr;
            const QByteArray sql = QByteArray("SELECT SUM(ZNESEK) FROM OBOL_KUMULATIVNI WHERE MESEC >= ?1 AND MESEC <= ?2"
                                              " AND STRM LIKE ?3 || '%' AND ") + t;
            sqlite3_prepare_v2(bare(), sql.constData(), -1, &s, nullptr);
            v.push_back(s);
        }
        return v;
    }();
    double total = 0;
    for (const QString &c : cc) {
        for (sqlite3_stmt *s : st) {
            bindText(s, 1, QStringLiteral("%101").arg(kYear));
            bindText(s, 2, QStringLiteral("%112").arg(kYear));
            bindText(s, 3, c);
            total += sum(s);
        }
    }
    return total;
}

template <typename Bare, typename Work>
void compare(benchmark::State &state, Bare bareWork, Work work)
{
    benchsupport::compare(state, bareWork, work, {"bare_ms", "print_ms", true});
}

void BM_MassSheetFourCostCentres(benchmark::State &state)
{
    openFirm();
    const auto kinds = obolprint::loadKinds(false);
    const QStringList cc = centres(4);
    state.counters["kinds"] = double(kinds.size());
    const obolprint::AmountReader amount(obol::kKumulativni, true, QStringLiteral("%101").arg(kYear),
                                         QStringLiteral("%112").arg(kYear));
    compare(state, [&] { return bareSheet(kinds, cc); },
            [&] {
                auto lines = obolprint::buildSheet(kinds, cc, amount, {true, false});
                benchmark::DoNotOptimize(obolprint::sheetRecordset(lines, int(cc.size())));
            });
}

void BM_FixedReportThirtyCostCentres(benchmark::State &state)
{
    openFirm();
    const QStringList cc = centres(30);
    const auto params = obolprint::fixedReportParams(QStringLiteral("01.01.%1").arg(kYear),
                                                     QStringLiteral("31.12.%1").arg(kYear), cc.first(), cc.last());
    compare(state, [&] { return bareFixed(cc); },
            [&] {
                auto rs = obolprint::kreirajRS(params);
                if (rs->RecordCount() != 13 * cc.size())
                    state.SkipWithError("the report has not 13 lines per cost centre");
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

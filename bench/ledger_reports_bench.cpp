// The receivables and ledger reports on the demo firm with a year of 1,000,000 ledger postings:
//   (a) the customers' open items by partner as their window opens it (the data-shaping query,
//       its sort and display filter), against bare SQLite grouping the same partner sums;
//   (b) the balance-sheet forms "BS" and "IPI" computed and stored, against bare SQLite summing
//       the same account prefixes;
//   (c) the turnover balance list "POR_salprometa" printed to PDF (time and peak memory).
// Each comparison reports both times measured in the same run, their ratio and the peak
// resident memory of the program's side.
// Recorded (1,000,000 postings, several builds running beside it): (a) 287-299 ms against 240-242 ms
// bare, ratio 1.20-1.23, peak 37 MB, with the partner sums grouped by the database and each
// partner's postings read only when its chapter is opened.
// Run: ninja -C build ledger_reports_bench && ./build/bench/ledger_reports_bench
// The demo firm is written once to $TMPDIR/zev-ledger-bench and kept for later runs.
#include "core/globals.h"
#include "core/registry.h"
#include "ledger_reports/balanceforms.h"
#include "ledger_reports/openitems.h"
#include "ledger_reports/requestcommon.h"
#include "ledger_reports/salodprte.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "platform/ui/scriptedprompter.h"
#include "platform/vb/datetime.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "support/demofirm.h"
#include "support/measure.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <string>

namespace {

constexpr int kYear = 2025;

QString folder()
{
    static const QString dir = benchsupport::demoFirm(QStringLiteral("zev-ledger-bench"), kYear);
    return dir;
}

QString file(const char *name) { return folder() + QLatin1Char('/') + QString::fromLatin1(name); }
using benchsupport::jet;
using benchsupport::shape;

void openFirm()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    db::registerDataShaping();
    auto &c = core::connections();
    auto open = [](std::shared_ptr<db::Connection> &cn, const QString &cs) {
        cn = db::Connection::create();
        cn->Open(cs);
    };
    open(c.cnTol, jet(file("TOLSIF.MDB")));
    open(c.cnPart, jet(file("PARTNER.MDB")));
    open(c.cnGK, jet(file("GK.MDB")));
    open(c.cnGKShape, shape(file("GK.MDB")));
    core::settings().eurSit = true;
    core::settings().reportsFolder = QStringLiteral(ZEV_SOURCE_DIR "/data/reports/");
    vb::setClockForTesting(QDateTime(QDate(kYear, 9, 30), QTime(9, 0)));
}

sqlite3 *bare()
{
    static sqlite3 *db = [] {
        sqlite3 *h = nullptr;
        sqlite3_open_v2(file("GK.MDB").toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        const QString sql = QStringLiteral("ATTACH '%1' AS part").arg(file("PARTNER.MDB"));
        sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        return h;
    }();
    return db;
}

long long bareRows(const char *sql, const std::vector<QByteArray> &params = {})
{
    long long rows = 0;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(bare(), sql, -1, &st, nullptr);
    for (size_t i = 0; i < params.size(); ++i)
        sqlite3_bind_text(st, int(i + 1), params[i].constData(), int(params[i].size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        sqlite3_column_text(st, 0);
        sqlite3_column_double(st, 1);
    }
    sqlite3_finalize(st);
    return rows;
}

// The partner sums of the summary window: open and due amounts per partner and account, with the
// partner's name.
long long bareOpenItems()
{
    return bareRows("SELECT g.idepa, g.saldo, g.zapadlo, g.konto, p.naziv FROM (SELECT idepa, konto,"
                    " MIN(dur), MAX(valuta), SUM(sitdebet), SUM(sitkredit), SUM(sitdebet-sitkredit) AS saldo,"
                    " SUM(CASE WHEN sitdebet>0 AND valuta>'2025-09-30' THEN 0 ELSE sitdebet-sitkredit END) AS zapadlo"
                    " FROM PROMET WHERE konto LIKE '12%' GROUP BY idepa, konto) g"
                    " LEFT JOIN part.PARTNER p ON p.idepa = g.idepa"
                    " WHERE g.saldo > 0 OR g.zapadlo > 0 ORDER BY p.naziv");
}

void openItems()
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(ledger_reports::openItemsQuery(ledger_reports::Side::Customers, vb::Today()), core::connections().cnGKShape,
             db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
    rs->setSort(QStringLiteral("NAZIV"));
    rs->setFilter(QStringLiteral("ssaldo > 0 or szapadlo > 0"));
    benchmark::DoNotOptimize(rs->RecordCount());
}

// The sums per account prefix of both forms' lines.
long long bareForms()
{
    long long rows = 0;
    const char *sql = "SELECT SUM(sitdebet), SUM(sitkredit) FROM PROMET WHERE konto >= ?1 AND"
                      " substr(konto, 1, length(?1)) = ?1 AND ifnull(status, '') <> 'S' AND dur IS NOT NULL"
                      " AND dur < '2026-01-01'";
    for (const char *prefix : {"0", "1", "3", "6", "9", "2"})
        rows += bareRows(sql, {QByteArray(prefix)});
    const char *period = "SELECT SUM(sitdebet), SUM(sitkredit) FROM PROMET WHERE konto >= ?1 AND"
                         " substr(konto, 1, length(?1)) = ?1 AND ifnull(status, '') <> 'S' AND dur IS NOT NULL"
                         " AND dur < '2026-01-01' AND dur >= '2025-01-01'";
    for (const char *prefix : {"76", "40", "41", "702", "47", "43", "48"})
        rows += bareRows(period, {QByteArray(prefix)});
    return rows;
}

void forms()
{
    ledger_reports::BalanceFormEvaluation e(core::connections().cnGK);
    ledger_reports::BalanceFormInput in;
    in.to = vb::DateSerial(kYear, 12, 31);
    in.negativeAllowed = true;
    in.form = QStringLiteral("BS");
    e.pripravi_podatke(in);
    in.form = QStringLiteral("IPI");
    in.from = vb::DateSerial(kYear, 1, 1);
    e.pripravi_podatke(in);
}

template <typename Bare, typename Build>
void compare(benchmark::State &state, Bare bareWork, Build build)
{
    openFirm();
    benchsupport::compare(state, bareWork, build);
}

void BM_OpenItemsSummary(benchmark::State &state)
{
    compare(state, [] { return bareOpenItems(); }, [] { openItems(); });
}

void BM_BalanceForms(benchmark::State &state)
{
    compare(state, [] { return bareForms(); }, [] { forms(); });
}

void BM_TurnoverListToPdf(benchmark::State &state)
{
    openFirm();
    ui::ScriptedPrompter prompter;
    ui::PrompterGuard guard(prompter);
    office::setFileOpener([](const QString &) { return true; });
    print::refreshPrinters();
    ledger_reports::SalprometaInput in;
    in.datumod = QStringLiteral("01.01.2025");
    in.datumdo = QStringLiteral("31.12.2025");
    in.datumodP = in.datumdoP = QStringLiteral("  .  .    ");
    in.konto = QStringLiteral("120");
    in.konto2 = QStringLiteral("220");
    int pages = 0;
    benchsupport::resetPeakMemory();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ledger_reports::handOver(ledger_reports::buildSalprometa(in));
        auto *w = report::frmOTISK::instance();
        for (int i = 0; i < int(print::Printers().size()); ++i)
            if (print::Printers()[size_t(i)].kind == print::PrinterKind::Pdf)
                w->Comboprt->setCurrentIndex(i);
        w->Comboprt_Click();
        const QString pdf = QDir::tempPath() + QStringLiteral("/zev-ledger-bench-salprometa.pdf");
        prompter.answerFile(pdf);
        w->Commandtisk_Click();
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        pages = QFile::exists(pdf) ? 1 : 0;
    }
    state.counters["pdf_written"] = pages;
    benchsupport::reportPeak(state);
}

} // namespace

BENCHMARK(BM_OpenItemsSummary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BalanceForms)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TurnoverListToPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchsupport::closeFirm();
    return 0;
}

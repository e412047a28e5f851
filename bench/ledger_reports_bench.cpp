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
// partner's postings read only when its chapter is opened. With the number of open documents per
// row counted on both sides: 498 ms against 556 ms bare, ratio 0.90, peak 42 MB.
//   (d) the open-items reports "POR_odprte", "POR_zapadle" (by invoice, as of 31.03., with and
//       without a range of invoice dates) and the balance list "POR_salodprte" printed through
//       the report printer onto a printer that keeps only the texts, against bare SQLite selecting
//       the same documents; both sides must give the same document lines and grand total.
// Recorded for (d) (1,000,000 postings): see the README's table (medians of six runs, the build
// before in the same runs). The reports make two passes over the account's postings (the partners,
// then their invoices read once for all partners) where the bare side makes one; the second pass
// runs beside the first on a connection of its own, so the wall-clock time holds the longer pass
// and the processor time ("cpu_ratio", the whole process) both. The program's connections read the
// ledger's pages in blocks where they come in the file's order (the bare side a page at a time, as
// SQLite does by default): a pass makes about 1,300 reads instead of 27,000, and the reports are at
// or below bare where the machine gives their two threads two processors. Both sides have a faster
// and a slower speed for a whole run (the bare side about 160-175 or 260-300 ms). The printer keeps
// the texts as a printer's painter draws them, without measuring a text whose width nothing needs,
// in a list with room made first.
// Run: ninja -C build ledger_reports_bench && ./build/bench/ledger_reports_bench
// The demo firm is written once to $TMPDIR/zev-ledger-bench and kept for later runs.
#include "core/globals.h"
#include "core/registry.h"
#include "ledger_reports/balanceforms.h"
#include "ledger_reports/odprte.h"
#include "ledger_reports/openitems.h"
#include "ledger_reports/requestcommon.h"
#include "ledger_reports/salodprte.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"
#include "platform/office/opener.h"
#include "platform/print/printdevice.h"
#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "platform/ui/scriptedprompter.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"
#include "report/document.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "report/printersurface.h"
#include "support/demofirm.h"
#include "support/measure.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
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
// partner's name and the number of its open documents there.
long long bareOpenItems()
{
    return bareRows("SELECT g.idepa, g.saldo, g.zapadlo, g.konto, p.naziv, c.racunov FROM (SELECT idepa, konto,"
                    " MIN(dur), MAX(valuta), SUM(sitdebet), SUM(sitkredit), SUM(sitdebet-sitkredit) AS saldo,"
                    " SUM(CASE WHEN sitdebet>0 AND valuta>'2025-09-30' THEN 0 ELSE sitdebet-sitkredit END) AS zapadlo"
                    " FROM PROMET WHERE konto LIKE '12%' GROUP BY idepa, konto) g"
                    " LEFT JOIN part.PARTNER p ON p.idepa = g.idepa"
                    " LEFT JOIN (SELECT idepa, konto, SUM(CASE WHEN s <> 0 THEN 1 ELSE 0 END) AS racunov FROM"
                    " (SELECT idepa, konto, stevdok, SUM(sitdebet-sitkredit) AS s FROM PROMET WHERE konto LIKE '12%'"
                    " GROUP BY idepa, konto, stevdok) GROUP BY idepa, konto) c ON c.idepa = g.idepa AND c.konto = g.konto"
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

// --- The open-items reports -------------------------------------------------------------------

// What a report prints, as far as the comparison needs it: every text drawn.
struct Printed {
    QStringList texts;
};

// A printer that keeps only the texts drawn on it.
class TextsOnly : public print::PrintDevice {
public:
    // Room for the texts of a long report at once: the list is the bench's, not the program's.
    explicit TextsOnly(Printed &out) : out_(out) { out_.texts.reserve(1 << 17); }
    double twipsPerPixel() const override { return 2.4; }
    // As a printer's painter: a text's width is not needed to draw it.
    bool usesTextWidth() const override { return false; }
    void drawText(const print::TextRun &r) override { out_.texts.append(r.text); }
    void drawLine(QPointF, QPointF, double, const QColor &) override {}
    void drawRect(const QRectF &, double, const QColor &, bool) override {}
    void drawImage(const QRectF &, const QImage &, const QString &) override {}
    void drawRichText(const print::RichTextRun &) override {}

private:
    Printed &out_;
};

// The report of a request run by the report printer's engine, as the print button runs it.
Printed printReport(const ledger_reports::Request &r)
{
    Printed printed;
    report::Handover &h = report::handover();
    h.ImeIzpisa = r.name;
    h.reportParams = r.params;
    h.DOKBREZPOSTAVK = r.withoutItems;
    h.Vsaknasvojostran = r.pageEachGroup.value_or(false);
    report::EngineState st;
    st.choices = std::make_shared<report::FixedChoices>();
    st.yield = [] {};
    auto printer = std::make_shared<report::PrinterSurface>(std::make_unique<print::PrintSurface>(
        std::make_unique<TextsOnly>(printed), QStringLiteral("Tiskalnik"), print::pdfPrinterInfo().paper));
    st.outputTarget = printer;
    st.printer = printer;
    st.outputDevice = QStringLiteral("PRINTER");
    st.definitionFile = core::settings().reportsFolder + r.name + QStringLiteral(".INI");
    report::DocumentRun run(st);
    ui::ScriptedPrompter prompter;
    if (report::runReport(run, prompter) != report::RunResult::Done)
        printed.texts.clear();
    return printed;
}

// The document lines a report must print: the document numbers and balances, and their total.
struct Lines {
    QStringList documents; // in the order printed
    double total = 0;
    int overduePartners = -1; // the partners marked overdue, when the query marks them
};

Lines bareLines(const QByteArray &sql)
{
    Lines l;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(bare(), sql.constData(), -1, &st, nullptr);
    int mark = -1;
    for (int c = 0; c < sqlite3_column_count(st); ++c)
        if (qstrcmp(sqlite3_column_name(st, c), "zapadlo") == 0)
            mark = c;
    QSet<QString> overdue;
    while (sqlite3_step(st) == SQLITE_ROW) {
        l.documents.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
        l.total += sqlite3_column_double(st, 1);
        // The rest of the line as the report prints it.
        for (int c = 2; c < sqlite3_column_count(st); ++c)
            sqlite3_column_text(st, c);
        if (mark >= 0 && sqlite3_column_int(st, mark) == 1)
            overdue.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2))));
    }
    sqlite3_finalize(st);
    if (mark >= 0)
        l.overduePartners = int(overdue.size());
    return l;
}

// Amounts are currency, of four decimals: the sums are taken to them (as the program's layer
// does), or a sum of zero could be a trace of rounding above it.
// The documents of the ledger as of 31.03. open on 1200: per partner and invoice, with the
// condition on the document's group (`having`); the partners with a balance and at least one
// such document, in the order of their codes, their documents by date.
QByteArray openDocumentsSql(const char *having)
{
    return QByteArray("WITH d AS (SELECT idepa, stevdok, MIN(dur) AS sdur, MAX(valuta) AS svaluta, MAX(stevrac) AS sstevrac,"
                      " SUM(sitdebet) AS sdebet, SUM(sitkredit) AS skredit, ROUND(SUM(sitdebet-sitkredit), 4) AS ssaldo,"
                      " (ROUND(SUM(sitdebet-sitkredit), 4)<>0 AND ")
           + having
           + ") AS izbran FROM PROMET WHERE status<>'S' AND dur<'2025-04-01' AND konto LIKE '1200%'"
             " GROUP BY idepa, stevdok),"
             " p AS (SELECT idepa FROM d GROUP BY idepa HAVING ROUND(SUM(ssaldo), 4)<>0 AND MAX(izbran)=1)"
             " SELECT d.stevdok, d.ssaldo, d.idepa, n.naziv, d.sdur, d.svaluta, d.sdebet, d.skredit"
             " FROM d JOIN p ON p.idepa=d.idepa LEFT JOIN part.PARTNER n ON n.idepa=d.idepa"
             " WHERE d.izbran ORDER BY d.idepa, d.sdur";
}

// The balance list: the partners with a balance on 1200 as of 31.03., each marked overdue when even
// its latest due date lies before that day, and all their open documents.
QByteArray balanceListSql()
{
    return "WITH d AS (SELECT idepa, stevdok, MIN(dur) AS sdur, MAX(valuta) AS svaluta, SUM(sitdebet) AS sdebet,"
           " SUM(sitkredit) AS skredit, ROUND(SUM(sitdebet-sitkredit), 4) AS ssaldo FROM PROMET WHERE status<>'S'"
           " AND dur<'2025-04-01' AND konto LIKE '1200%' GROUP BY idepa, stevdok),"
           " p AS (SELECT idepa, MAX(ifnull(svaluta,'1900-01-01'))<'2025-03-31' AS zapadlo FROM d GROUP BY idepa"
           " HAVING ROUND(SUM(ssaldo), 4)<>0)"
           " SELECT d.stevdok, d.ssaldo, d.idepa, n.naziv, d.sdur, d.svaluta, d.sdebet, d.skredit, p.zapadlo"
           " FROM d JOIN p ON p.idepa=d.idepa LEFT JOIN part.PARTNER n ON n.idepa=d.idepa"
           " WHERE d.ssaldo<>0 ORDER BY d.idepa, d.sdur";
}

// The invoice-date range of the requests with one: issued in February and March.
const char *const kIssued = "MIN(dur)>='2025-02-01' AND MIN(dur)<'2025-04-01'";
// Overdue as of 31.03.: even the latest due date before that day.
const char *const kOverdue = "MAX(ifnull(valuta,'1900-01-01'))<'2025-03-31'";

ledger_reports::Request openItemsRequest(bool overdue, bool invoiceDates)
{
    ledger_reports::OdprteInput in;
    in.datumdo = QStringLiteral("31.03.2025");
    in.primerjavado = in.mindur = in.maxdur = in.minval = QStringLiteral("  .  .    ");
    if (invoiceDates) {
        in.mindur = QStringLiteral("01.02.2025");
        in.maxdur = QStringLiteral("31.03.2025");
    }
    in.konto = QStringLiteral("1200");
    in.kontoLabel = QStringLiteral("Kupci v državi");
    in.samoZapadle = overdue;
    return ledger_reports::buildOdprte(in);
}

ledger_reports::Request balanceListRequest()
{
    ledger_reports::SalodprteInput in;
    in.datumdo = QStringLiteral("31.03.2025");
    in.datumod = QStringLiteral("  .  .    ");
    in.konto = QStringLiteral("1200");
    return ledger_reports::buildSalodprte(in);
}

// The lines of the bare query against the report: every document printed once and the grand
// total printed.
QString sameLines(const Lines &want, const Printed &got)
{
    if (got.texts.isEmpty())
        return QStringLiteral("the report printed nothing");
    QMap<QString, int> wanted;
    for (const QString &d : want.documents)
        ++wanted[d];
    QStringList printed;
    for (const QString &t : got.texts)
        if (wanted.contains(t.trimmed()))
            printed.append(t.trimmed());
    // Documents of one day may come in either order.
    QStringList selected = want.documents;
    printed.sort();
    selected.sort();
    if (printed != selected)
        return QStringLiteral("%1 document lines printed, %2 selected").arg(printed.size()).arg(selected.size());
    if (want.overduePartners >= 0) {
        const auto marked = std::count_if(got.texts.begin(), got.texts.end(),
                                          [](const QString &t) { return t.trimmed() == QLatin1String("Zapadlo: DA"); });
        if (marked != want.overduePartners)
            return QStringLiteral("%1 partners marked overdue, %2 selected").arg(marked).arg(want.overduePartners);
    }
    const QString total = vb::Format(vb::Variant(want.total), QStringLiteral("#,##0.00"));
    for (const QString &t : got.texts)
        if (t.trimmed() == total)
            return {};
    return QStringLiteral("grand total %1 not printed").arg(total);
}

// One report against its bare query: each side goes first in every other iteration (the side
// that reads the ledger first pays for its pages coming into the cache).
void compareReport(benchmark::State &state, const ledger_reports::Request &request, const QByteArray &sql)
{
    openFirm();
    using clock = std::chrono::steady_clock;
    const Lines want = bareLines(sql);
    const Printed got = printReport(request);
    const QString fault = sameLines(want, got);
    if (!fault.isEmpty()) {
        state.SkipWithError(fault.toStdString().c_str());
        return;
    }
    double bareTotal = 0, oursTotal = 0, bareCpu = 0, oursCpu = 0;
    bool bareFirst = true;
    // The processor time of the whole process: the report reads on two threads.
    const auto cpuNow = [] {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    };
    for (auto _ : state) {
        double b = 0, o = 0;
        const auto timeBare = [&] {
            const double c0 = cpuNow();
            const auto t0 = clock::now();
            benchmark::DoNotOptimize(bareLines(sql).documents.size());
            b = std::chrono::duration<double>(clock::now() - t0).count();
            bareCpu += cpuNow() - c0;
        };
        const auto timeOurs = [&] {
            const double c0 = cpuNow();
            const auto t0 = clock::now();
            benchmark::DoNotOptimize(printReport(request).texts.size());
            o = std::chrono::duration<double>(clock::now() - t0).count();
            oursCpu += cpuNow() - c0;
        };
        if (bareFirst) {
            timeBare();
            timeOurs();
        } else {
            timeOurs();
            timeBare();
        }
        bareFirst = !bareFirst;
        bareTotal += b;
        oursTotal += o;
        state.SetIterationTime(o);
    }
    const double it = double(state.iterations());
    state.counters["bare_ms"] = bareTotal / it * 1000.0;
    state.counters["ours_ms"] = oursTotal / it * 1000.0;
    state.counters["ratio"] = bareTotal > 0 ? oursTotal / bareTotal : 0;
    state.counters["cpu_ratio"] = bareCpu > 0 ? oursCpu / bareCpu : 0;
    state.counters["documents"] = double(want.documents.size());
}

void BM_OpenItemsReport(benchmark::State &state)
{
    compareReport(state, openItemsRequest(false, false), openDocumentsSql("1"));
}

void BM_OpenItemsReportInvoiceDates(benchmark::State &state)
{
    compareReport(state, openItemsRequest(false, true), openDocumentsSql(kIssued));
}

void BM_OverdueItemsReport(benchmark::State &state)
{
    compareReport(state, openItemsRequest(true, false), openDocumentsSql(kOverdue));
}

void BM_OverdueItemsReportInvoiceDates(benchmark::State &state)
{
    compareReport(state, openItemsRequest(true, true),
                  openDocumentsSql((QByteArray(kOverdue) + " AND " + kIssued).constData()));
}

void BM_BalanceListReport(benchmark::State &state)
{
    compareReport(state, balanceListRequest(), balanceListSql());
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
BENCHMARK(BM_OpenItemsReport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_OpenItemsReportInvoiceDates)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_OverdueItemsReport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_OverdueItemsReportInvoiceDates)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_BalanceListReport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    db::configureSqlite(); // as the program does
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchsupport::closeFirm();
    return 0;
}

// The receivables and ledger reports on the demo firm with a year of 1,000,000 ledger postings:
//   (a) the customers' open items by partner as their window opens it (the data-shaping query,
//       its sort and display filter), against bare SQLite grouping the same partner sums;
//   (b) the balance-sheet forms "BS" and "IPI" computed and stored, against bare SQLite summing
//       the account prefixes of the forms' lines, computing the rows from them and storing them;
//   (c) the turnover balance list "POR_salprometa" printed to PDF (time and peak memory).
//   (d) the open-items reports "POR_odprte", "POR_zapadle" (by invoice, as of 31.03., with and
//       without a range of invoice dates) and the balance list "POR_salodprte" printed through
//       the report printer onto a printer that keeps only the texts, against bare SQLite selecting
//       the same documents and a plain loop laying their texts out (each partner's code and name,
//       its documents' numbers, dates and amounts, its sums, the grand total);
//   (e) "POR_odprte" and "POR_salodprte" written to a CSV file and to a saved workbook by the
//       report printer's export runs, against the same bare queries with the documents' lines
//       written to a CSV file and to an .xlsx workbook (the file's fields, the workbook's cells
//       compared with them).
// Every case but (c) runs the bare side twice, with SQLite's defaults and reading the file through
// SQLite's memory map, and the sides compare what they produced in every iteration, row by row in
// their order: the partners' sums, the forms' rows, and every text the bare side laid out found
// among the report's texts in the same order.
// The reports read the partners and their invoices in one pass, as the bare query does: what is
// left above the bare side is the report printer's own work on the rows (the shaping, the
// evaluation of each line's fields by its definition, the page layout). The README's table holds
// the figures.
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
#include "platform/text/codepage.h"
#include "platform/ui/scriptedprompter.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"
#include "report/csvexport.h"
#include "report/exportrun.h"
#include "report/xlsxexport.h"
#include "report/document.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "report/printersurface.h"
#include "support/bare.h"
#include "support/demofirm.h"
#include "support/measure.h"
#include "support/rowwalk.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <tuple>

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

// The bare side's connection to the ledger, the partners attached: with SQLite's defaults, or
// reading the files through its memory map. Writable: the forms' rows are stored.
sqlite3 *bare(bool mapped = false)
{
    static sqlite3 *handles[2] = {};
    sqlite3 *&h = handles[mapped ? 1 : 0];
    if (!h) {
        h = benchsupport::openBare(file("GK.MDB"), mapped, SQLITE_OPEN_READWRITE);
        const QString sql = QStringLiteral("ATTACH '%1' AS part").arg(file("PARTNER.MDB"));
        sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        if (mapped)
            sqlite3_exec(h, ("PRAGMA part.mmap_size=" + std::to_string(db::kMappedBytes)).c_str(), nullptr, nullptr, nullptr);
    }
    return h;
}

// The partner sums of the summary window: open and due amounts per partner and account, with the
// partner's name and the number of its open documents there, in the window's order (by name; a
// partner's accounts in their order).
benchsupport::Rows bareOpenItems(bool mapped)
{
    return benchsupport::bareRows(
        bare(mapped), "SELECT g.idepa, g.saldo, g.zapadlo, g.konto, p.naziv, c.racunov FROM (SELECT idepa, konto,"
                      " MIN(dur), MAX(valuta), SUM(sitdebet), SUM(sitkredit), SUM(sitdebet-sitkredit) AS saldo,"
                      " SUM(CASE WHEN sitdebet>0 AND valuta>'2025-09-30' THEN 0 ELSE sitdebet-sitkredit END) AS zapadlo"
                      " FROM PROMET WHERE konto >= '12' AND konto < '13' GROUP BY idepa, konto) g"
                      " LEFT JOIN part.PARTNER p ON p.idepa = g.idepa"
                      " LEFT JOIN (SELECT idepa, konto, SUM(CASE WHEN ROUND(s, 2) <> 0 THEN 1 ELSE 0 END) AS racunov"
                      " FROM (SELECT idepa, konto, SUM(sitdebet-sitkredit) AS s FROM PROMET WHERE konto >= '12' AND"
                      " konto < '13' GROUP BY idepa, konto, stevdok) GROUP BY idepa, konto) c"
                      " ON c.idepa = g.idepa AND c.konto = g.konto"
                      " WHERE g.saldo > 0 OR g.zapadlo > 0 ORDER BY p.naziv, g.idepa, g.konto");
}

benchsupport::Rows openItems()
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(ledger_reports::openItemsQuery(ledger_reports::Side::Customers, vb::Today()), core::connections().cnGKShape,
             db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
    rs->setSort(QStringLiteral("NAZIV"));
    rs->setFilter(QStringLiteral("ssaldo > 0 or szapadlo > 0"));
    benchsupport::Rows r;
    const int fields[] = {rs->fieldIndex(QStringLiteral("idepa")), rs->fieldIndex(QStringLiteral("ssaldo")),
                          rs->fieldIndex(QStringLiteral("szapadlo")), rs->fieldIndex(QStringLiteral("konto")),
                          rs->fieldIndex(QStringLiteral("naziv")), rs->fieldIndex(QStringLiteral("RACUNOV"))};
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
        for (const int f : fields)
            benchsupport::addValue(r, rs->fieldValue(f));
        r.endRow();
    }
    return r;
}

// The rows of the forms "BS" (up to 31.12.) and "IPI" (the year), as the bare side computes and
// stores them: each row the signed sum of its lines (an account prefix's debit "B", credit "D"
// or balance "S"; another row; a constant), in as many passes as rows wait for other rows; then
// each row's amount written into izppost in one transaction.
struct FormLine {
    QString aop, polje, sign, dk;
    int nivo = 2;
};

benchsupport::Rows bareForms(bool mapped)
{
    sqlite3 *db = bare(mapped);
    const auto text = [](sqlite3_stmt *st, int c) {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
        return t ? QString::fromUtf8(t) : QString();
    };
    QHash<QString, long long> constants;
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT sifra, vrednost1 FROM konst", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            constants.insert(text(st, 0).trimmed().toUpper(), std::llround(sqlite3_column_double(st, 1) * 10000.0));
        sqlite3_finalize(st);
    }
    benchsupport::Rows out;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *store = nullptr;
    sqlite3_prepare_v2(db, "UPDATE izppost SET ZNESEK1 = ?1 WHERE obrazec = ?2 AND aop = ?3", -1, &store, nullptr);
    for (const char *form : {"BS", "IPI"}) {
        const bool year = qstrcmp(form, "IPI") == 0;
        std::vector<FormLine> lines;
        {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, "SELECT aop, nivo, polje, PLUSMINUS, DK FROM defpost WHERE obrazec = ?1 ORDER BY aop, zap",
                               -1, &st, nullptr);
            sqlite3_bind_text(st, 1, form, -1, SQLITE_STATIC);
            while (sqlite3_step(st) == SQLITE_ROW)
                lines.push_back({text(st, 0).toUpper(), text(st, 2).trimmed(), text(st, 3), text(st, 4),
                                 sqlite3_column_type(st, 1) == SQLITE_NULL ? 2 : sqlite3_column_int(st, 1)});
            sqlite3_finalize(st);
        }
        // The totals of every account in one pass, then the prefixes' sums from them.
        std::vector<std::tuple<QString, long long, long long>> accounts;
        {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, year ? "SELECT konto, SUM(sitdebet), SUM(sitkredit) FROM PROMET WHERE ifnull(status, '')"
                                          " <> 'S' AND dur IS NOT NULL AND dur < '2026-01-01' AND dur >= '2025-01-01'"
                                          " GROUP BY konto"
                                        : "SELECT konto, SUM(sitdebet), SUM(sitkredit) FROM PROMET WHERE ifnull(status, '')"
                                          " <> 'S' AND dur IS NOT NULL AND dur < '2026-01-01' GROUP BY konto",
                               -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                accounts.emplace_back(text(st, 0), std::llround(sqlite3_column_double(st, 1) * 10000.0),
                                      std::llround(sqlite3_column_double(st, 2) * 10000.0));
            sqlite3_finalize(st);
        }
        QHash<QString, std::pair<long long, long long>> sums;
        for (const FormLine &l : lines) {
            if (l.nivo != 1 || sums.contains(l.polje))
                continue;
            std::pair<long long, long long> total{0, 0};
            for (const auto &[konto, debit, credit] : accounts)
                if (konto.startsWith(l.polje)) {
                    total.first += debit;
                    total.second += credit;
                }
            sums.insert(l.polje, total);
        }
        // The rows in the order of their codes; a row without lines is 0.
        QStringList aops;
        {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, "SELECT aop FROM izppost WHERE obrazec = ?1 ORDER BY aop", -1, &st, nullptr);
            sqlite3_bind_text(st, 1, form, -1, SQLITE_STATIC);
            while (sqlite3_step(st) == SQLITE_ROW)
                aops << text(st, 0);
            sqlite3_finalize(st);
        }
        QHash<QString, long long> done;
        for (const QString &aop : aops)
            if (std::none_of(lines.begin(), lines.end(), [&](const FormLine &l) { return l.aop == aop.toUpper(); }))
                done.insert(aop.toUpper(), 0);
        for (bool progress = true; progress;) {
            progress = false;
            for (const QString &aop : aops) {
                const QString key = aop.toUpper();
                if (done.contains(key))
                    continue;
                long long amount = 0;
                bool complete = true;
                for (const FormLine &l : lines) {
                    if (l.aop != key)
                        continue;
                    if (l.nivo == 0) {
                        const auto c = constants.constFind(l.polje.toUpper());
                        complete = complete && c != constants.constEnd();
                        amount += c != constants.constEnd() ? *c : 0;
                    } else if (l.nivo == 1) {
                        const auto [debit, credit] = sums.value(l.polje);
                        const long long taken = l.dk == QLatin1String("B") ? debit
                                                : l.dk == QLatin1String("D") ? credit
                                                : l.dk == QLatin1String("S") ? debit - credit
                                                                             : 0;
                        amount += l.sign == QLatin1String("+") ? taken : -taken;
                    } else if (const auto r = done.constFind(l.polje.toUpper()); r != done.constEnd()) {
                        amount += l.sign == QLatin1String("+") ? *r : l.sign == QLatin1String("-") ? -*r : 0;
                    } else {
                        complete = false;
                    }
                }
                if (complete) {
                    done.insert(key, amount);
                    progress = true;
                }
            }
        }
        for (const QString &aop : aops) {
            const long long amount = done.value(aop.toUpper());
            const QByteArray a = aop.toUtf8();
            sqlite3_bind_double(store, 1, double(amount) / 10000.0);
            sqlite3_bind_text(store, 2, form, -1, SQLITE_STATIC);
            sqlite3_bind_text(store, 3, a.constData(), int(a.size()), SQLITE_TRANSIENT);
            sqlite3_step(store);
            sqlite3_reset(store);
            out.text(QString::fromLatin1(form));
            out.text(aop);
            out.number(double(amount) / 10000.0);
            out.endRow();
        }
    }
    sqlite3_finalize(store);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return out;
}

// The forms computed and stored by the program; the rows it stored, read back.
benchsupport::Rows forms()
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
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT obrazec, aop, ZNESEK1 FROM izppost WHERE obrazec IN ('BS', 'IPI') ORDER BY obrazec, aop"),
            core::connections().cnGK, db::adOpenForwardOnly, db::adLockReadOnly, db::adCmdText);
    return benchsupport::layerRows(rs);
}

// --- The open-items reports -------------------------------------------------------------------

// What a report prints, as far as the comparison needs it: every text drawn. Compared with the
// bare side's lines (after both are timed), the comparison leaves its finding here.
struct Printed {
    QStringList texts;
    mutable QString fault;
    QString file; // a CSV file written, its fields the texts
    bool csv = false;
    std::shared_ptr<report::SheetExport> sheet; // a workbook written, its cells the texts
    // The fields of the CSV file, or the workbook's cells row by row, as the texts printed.
    void readFile()
    {
        if (sheet) {
            csv = true;
            for (const office::WorkbookSheet &s : sheet->workbook.sheets())
                for (const office::WorkbookCell &c : s.cells) {
                    const vb::Variant &v = c.value;
                    if (v.type() == vb::VarType::Date)
                        texts.append(vb::toQDate(v.dateValue()).toString(QStringLiteral("d.M.yyyy")));
                    else if (v.type() == vb::VarType::String || v.isNull() || v.isEmpty())
                        texts.append(v.isNull() || v.isEmpty() ? QString() : v.toString());
                    else
                        texts.append(vb::Format(v, QStringLiteral("#,##0.00")));
                }
            sheet.reset();
            return;
        }
        if (file.isEmpty())
            return;
        csv = true;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return;
        for (const QString &line : text::decodeCp1250(f.readAll()).split(QStringLiteral("\r\n")))
            for (QString field : line.split(QLatin1Char(';'))) {
                if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
                    field = field.mid(1, field.size() - 2);
                texts.append(field);
            }
        file.clear();
    }
    friend std::ostream &operator<<(std::ostream &o, const Printed &p)
    {
        return o << p.texts.size() << " texts printed: " << p.fault.toStdString();
    }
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

// The request handed to the report printer, and the engine's state for a run of its definition.
report::EngineState handedOver(const ledger_reports::Request &r)
{
    report::Handover &h = report::handover();
    h.ImeIzpisa = r.name;
    h.reportParams = r.params;
    h.DOKBREZPOSTAVK = r.withoutItems;
    h.Vsaknasvojostran = r.pageEachGroup.value_or(false);
    report::EngineState st;
    st.choices = std::make_shared<report::FixedChoices>();
    st.yield = [] {};
    st.definitionFile = core::settings().reportsFolder + r.name + QStringLiteral(".INI");
    return st;
}

// The report of a request run by the report printer's engine, as the print button runs it.
Printed printReport(const ledger_reports::Request &r)
{
    Printed printed;
    report::EngineState st = handedOver(r);
    auto printer = std::make_shared<report::PrinterSurface>(std::make_unique<print::PrintSurface>(
        std::make_unique<TextsOnly>(printed), QStringLiteral("Tiskalnik"), print::pdfPrinterInfo().paper));
    st.outputTarget = printer;
    st.printer = printer;
    st.outputDevice = QStringLiteral("PRINTER");
    report::DocumentRun run(st);
    ui::ScriptedPrompter prompter;
    if (report::runReport(run, prompter) != report::RunResult::Done)
        printed.texts.clear();
    return printed;
}

// What the report printer window hands to an export run of a request.
report::ExportCaller exportCaller(const ledger_reports::Request &r)
{
    report::ExportCaller caller;
    caller.DOKBREZPOSTAVK = r.withoutItems;
    caller.Vsaknasvojostran = r.pageEachGroup.value_or(false);
    return caller;
}

// The report of a request written to a CSV file by the report printer's export run, as the CSV
// button writes it; the file's fields are read back when the lines are compared, untimed.
Printed csvReport(const ledger_reports::Request &r)
{
    Printed written;
    report::EngineState st = handedOver(r);
    const report::ExportCaller caller = exportCaller(r);
    written.file = QDir::tempPath() + QStringLiteral("/zev-ledger-bench-") + r.name + QStringLiteral(".csv");
    QFile::remove(written.file);
    ui::ScriptedPrompter prompter;
    if (!report::csv_izpis(st, caller, written.file, prompter))
        written.file.clear();
    return written;
}

// What a report prints beside its documents' columns: the days a document is overdue as of
// 31.03. (a last column), and what each partner's end shows (the sums of the amount columns that
// are not zero, or only its balance); and where it goes. A CSV file or a workbook is compared by
// its document lines alone; the bare side writes one as well, of the same lines.
struct Layout {
    enum class PartnerEnd { ColumnSums, Balance };
    enum class Output { Printer, Csv, Workbook };
    bool overdueDays = false;
    PartnerEnd partnerEnd = PartnerEnd::ColumnSums;
    Output output = Output::Printer;
    bool linesOnly() const { return output != Output::Printer; }
};

// The report of a request written to a workbook by the report printer's export run, as the
// spreadsheet button writes it, and the workbook saved as an .xlsx file; its cells are read back
// when the lines are compared, untimed: a text as it stands, an amount as the report prints it,
// a date as d.M.yyyy.
Printed sheetReport(const ledger_reports::Request &r)
{
    Printed written;
    report::EngineState st = handedOver(r);
    const report::ExportCaller caller = exportCaller(r);
    auto sheet = std::make_shared<report::SheetExport>();
    st.excelApp = sheet;
    report::XDOKtisk(st, caller, QString(), [&sheet](report::EngineState &s, const report::ExportCaller &c) {
        report::XDOKtelo(s, c, *sheet);
    });
    written.file = QDir::tempPath() + QStringLiteral("/zev-ledger-bench-") + r.name + QStringLiteral(".xlsx");
    if (!sheet->workbook.save(written.file))
        written.file.clear();
    written.sheet = sheet;
    return written;
}

// The document lines a report must print, in their order: each document's number and balance,
// and their total; and every text of the report as the bare side lays it out (each partner's
// code and name, its documents' lines, its sums, the grand total), to be found in the report's
// texts in the same order.
struct Lines {
    QStringList documents;
    std::vector<double> balances;
    double total = 0;
    int overduePartners = -1; // the partners marked overdue, when the query marks them
    QStringList texts;
    friend std::ostream &operator<<(std::ostream &o, const Lines &l) { return o << l.documents.size() << " document lines"; }
};

// A day of the ledger ("2025-01-29", perhaps with a time); null when there is none.
QDate ledgerDay(const unsigned char *iso)
{
    if (!iso)
        return {};
    const QByteArrayView v(reinterpret_cast<const char *>(iso));
    if (v.size() < 10)
        return {};
    const auto number = [&](qsizetype from, qsizetype n) { return QByteArrayView(v.data() + from, n).toInt(); };
    return QDate(number(0, 4), number(5, 2), number(8, 2));
}

// A day as the report prints a date: 29.1.2025; nothing for none.
QString printedDate(const QDate &d)
{
    if (d.isNull())
        return {};
    return QString::number(d.day()) + QLatin1Char('.') + QString::number(d.month()) + QLatin1Char('.')
           + QString::number(d.year());
}

// The bare side's file of the document lines: CSV fields, or a workbook's typed cells.
class BareFile {
public:
    explicit BareFile(Layout::Output output) : output_(output)
    {
        const QString name = QDir::tempPath() + QStringLiteral("/zev-ledger-bench-bare");
        if (output_ == Layout::Output::Csv) {
            file_.setFileName(name + QStringLiteral(".csv"));
            file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
        } else if (output_ == Layout::Output::Workbook) {
            book_ = workbook_new((name + QStringLiteral(".xlsx")).toUtf8().constData());
            sheet_ = workbook_add_worksheet(book_, nullptr);
            money_ = workbook_add_format(book_);
            format_set_num_format(money_, "#,##0.00");
            day_ = workbook_add_format(book_);
            format_set_num_format(day_, "d.m.yyyy");
        }
    }
    ~BareFile()
    {
        if (book_)
            workbook_close(book_);
    }
    void partner(const QString &code, const QString &name)
    {
        if (!book_)
            return;
        worksheet_write_string(sheet_, row_, 0, code.toUtf8().constData(), nullptr);
        worksheet_write_string(sheet_, row_++, 1, name.toUtf8().constData(), nullptr);
    }
    void line(const QString &document, const QDate &issued, const QDate &due, const QStringList &texts,
              const double (&amounts)[3])
    {
        if (output_ == Layout::Output::Csv) {
            file_.write(text::encodeCp1250(texts.join(QLatin1Char(';')) + QStringLiteral("\r\n")));
        } else if (book_) {
            worksheet_write_string(sheet_, row_, 0, document.toUtf8().constData(), nullptr);
            int col = 1;
            for (const QDate &d : {issued, due}) {
                if (!d.isNull()) {
                    lxw_datetime t{d.year(), d.month(), d.day(), 0, 0, 0};
                    worksheet_write_datetime(sheet_, row_, lxw_col_t(col), &t, day_);
                }
                ++col;
            }
            for (double a : amounts)
                worksheet_write_number(sheet_, row_, lxw_col_t(col++), a, money_);
            ++row_;
        }
    }

private:
    Layout::Output output_;
    QFile file_;
    lxw_workbook *book_ = nullptr;
    lxw_worksheet *sheet_ = nullptr;
    lxw_format *money_ = nullptr, *day_ = nullptr;
    lxw_row_t row_ = 0;
};

QString printedAmount(double a) { return vb::Format(vb::Variant(a), QStringLiteral("#,##0.00")); }

// The bare side: the documents selected, and the texts of the report laid out from them as a
// plain program prints them.
Lines bareLines(const QByteArray &sql, bool mapped, const Layout &layout)
{
    Lines l;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(bare(mapped), sql.constData(), -1, &st, nullptr);
    int mark = -1;
    for (int c = 0; c < sqlite3_column_count(st); ++c)
        if (qstrcmp(sqlite3_column_name(st, c), "zapadlo") == 0)
            mark = c;
    QSet<QString> overdue;
    const QDate asOf(kYear, 3, 31);
    QString partner;
    double partnerSums[3] = {}, sums[3] = {};
    BareFile out(layout.output);
    const auto partnerEnd = [&] {
        if (partner.isNull() || layout.linesOnly())
            return;
        if (layout.partnerEnd == Layout::PartnerEnd::Balance) {
            l.texts << printedAmount(partnerSums[2]);
        } else {
            for (double s : partnerSums)
                if (std::round(s * 100) != 0)
                    l.texts << printedAmount(s);
        }
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString document = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        const double balance = sqlite3_column_double(st, 1);
        l.documents.append(document);
        l.balances.push_back(balance);
        l.total += balance;
        const QString code = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)));
        if (code != partner) {
            partnerEnd();
            partner = code;
            std::fill(std::begin(partnerSums), std::end(partnerSums), 0.0);
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
            if (!layout.linesOnly())
                l.texts << code << name;
            out.partner(code, name);
        }
        const double amounts[3] = {sqlite3_column_double(st, 6), sqlite3_column_double(st, 7), balance};
        const QDate issued = ledgerDay(sqlite3_column_text(st, 4)), due = ledgerDay(sqlite3_column_text(st, 5));
        // An empty value prints nothing.
        const qsizetype first = l.texts.size();
        for (const QString &t : {document, printedDate(issued), printedDate(due)})
            if (!t.isEmpty())
                l.texts << t;
        for (int k = 0; k < 3; ++k) {
            l.texts << printedAmount(amounts[k]);
            partnerSums[k] += amounts[k];
            sums[k] += amounts[k];
        }
        if (layout.overdueDays && !due.isNull())
            l.texts << QString::number(due.daysTo(asOf));
        out.line(document, issued, due, l.texts.mid(first), amounts);
        if (mark >= 0 && sqlite3_column_int(st, mark) == 1)
            overdue.insert(code);
    }
    sqlite3_finalize(st);
    partnerEnd();
    if (!layout.linesOnly())
        for (double s : sums)
            l.texts << printedAmount(s);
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
           + ") AS izbran FROM PROMET WHERE status<>'S' AND dur<'2025-04-01' AND konto >= '1200' AND konto < '1201'"
             " GROUP BY idepa, stevdok),"
             " p AS (SELECT idepa FROM d GROUP BY idepa HAVING ROUND(SUM(ssaldo), 4)<>0 AND MAX(izbran)=1)"
             " SELECT d.stevdok, d.ssaldo, d.idepa, n.naziv, d.sdur, d.svaluta, d.sdebet, d.skredit"
             " FROM d JOIN p ON p.idepa=d.idepa LEFT JOIN part.PARTNER n ON n.idepa=d.idepa"
             " WHERE d.izbran ORDER BY d.idepa, d.sdur, d.stevdok";
}

// The balance list: the partners with a balance on 1200 as of 31.03., each marked overdue when even
// its latest due date lies before that day, and all their open documents.
QByteArray balanceListSql()
{
    return "WITH d AS (SELECT idepa, stevdok, MIN(dur) AS sdur, MAX(valuta) AS svaluta, SUM(sitdebet) AS sdebet,"
           " SUM(sitkredit) AS skredit, ROUND(SUM(sitdebet-sitkredit), 4) AS ssaldo FROM PROMET WHERE status<>'S'"
           " AND dur<'2025-04-01' AND konto >= '1200' AND konto < '1201' GROUP BY idepa, stevdok),"
           " p AS (SELECT idepa, MAX(ifnull(svaluta,'1900-01-01'))<'2025-03-31' AS zapadlo FROM d GROUP BY idepa"
           " HAVING ROUND(SUM(ssaldo), 4)<>0)"
           " SELECT d.stevdok, d.ssaldo, d.idepa, n.naziv, d.sdur, d.svaluta, d.sdebet, d.skredit, p.zapadlo"
           " FROM d JOIN p ON p.idepa=d.idepa LEFT JOIN part.PARTNER n ON n.idepa=d.idepa"
           " WHERE d.ssaldo<>0 ORDER BY d.idepa, d.sdur, d.stevdok";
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

// The lines of the bare query against the report: every document printed once, in the bare
// query's order, each with its balance among the texts of its line; the partners marked overdue;
// and the grand total printed.
QString sameLines(const Lines &want, const Printed &got)
{
    if (got.texts.isEmpty())
        return QStringLiteral("the report printed nothing");
    const QSet<QString> numbers(want.documents.cbegin(), want.documents.cend());
    qsizetype next = 0, printed = 0;
    for (qsizetype i = 0; i < got.texts.size(); ++i) {
        const QString t = got.texts[i].trimmed();
        if (!numbers.contains(t))
            continue;
        ++printed;
        if (next >= want.documents.size() || t != want.documents[next])
            return QStringLiteral("document %1 printed where %2 should be (line %3)")
                .arg(t, next < want.documents.size() ? want.documents[next] : QStringLiteral("none"))
                .arg(next + 1);
        const QString balance = vb::Format(vb::Variant(want.balances[size_t(next)]), QStringLiteral("#,##0.00"));
        bool found = false;
        for (qsizetype k = i + 1; k < std::min(i + 7, got.texts.size()) && !found; ++k)
            found = got.texts[k].trimmed() == balance;
        if (!found)
            return QStringLiteral("document %1 printed without its balance %2").arg(t, balance);
        ++next;
    }
    if (printed != want.documents.size())
        return QStringLiteral("%1 document lines printed, %2 selected").arg(printed).arg(want.documents.size());
    // Every text the bare side laid out, in its order among the report's texts.
    qsizetype at = 0;
    for (qsizetype k = 0; k < want.texts.size(); ++k) {
        const qsizetype from = at;
        while (at < got.texts.size() && got.texts[at].trimmed() != want.texts[k])
            ++at;
        if (at == got.texts.size())
            return QStringLiteral("\"%1\" (text %2 of the bare side's %3) not printed in its place: the bare side"
                                  " has %4 before it, the report %5 after them")
                .arg(want.texts[k])
                .arg(k + 1)
                .arg(want.texts.size())
                .arg(want.texts.mid(std::max<qsizetype>(0, k - 6), std::min<qsizetype>(k, 6)).join(u'|'),
                     got.texts.mid(std::max<qsizetype>(0, from - 6), 14).join(u'|'));
        ++at;
    }
    if (want.overduePartners >= 0) {
        const auto marked = std::count_if(got.texts.begin(), got.texts.end(),
                                          [](const QString &t) { return t.trimmed() == QLatin1String("Zapadlo: DA"); });
        if (marked != want.overduePartners)
            return QStringLiteral("%1 partners marked overdue, %2 selected").arg(marked).arg(want.overduePartners);
    }
    if (got.csv)
        return {}; // a CSV file has its lines without the total
    const QString total = vb::Format(vb::Variant(want.total), QStringLiteral("#,##0.00"));
    for (const QString &t : got.texts)
        if (t.trimmed() == total)
            return {};
    return QStringLiteral("grand total %1 not printed").arg(total);
}

bool operator==(const Lines &want, const Printed &got)
{
    got.fault = sameLines(want, got);
    return got.fault.isEmpty();
}

// One report against its bare query, with SQLite's defaults and through its memory map, the three
// taking turns at going first (the side that reads the ledger first pays for its pages coming into
// the cache); what each printed or selected compared in every iteration. The processor time is the
// whole process's: the report printer may read on a thread of its own.
void compareReport(benchmark::State &state, const ledger_reports::Request &request, const QByteArray &sql,
                   const Layout &layout = {})
{
    Printed (*const run)(const ledger_reports::Request &) = layout.output == Layout::Output::Csv        ? csvReport
                                                            : layout.output == Layout::Output::Workbook ? sheetReport
                                                                                                          : printReport;
    openFirm();
    using clock = std::chrono::steady_clock;
    const auto cpuNow = [] {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    };
    double wall[3] = {}, cpu[3] = {};
    const auto timed = [&](int side, auto work) {
        const double c0 = cpuNow();
        const auto t0 = clock::now();
        auto r = work();
        const double w = std::chrono::duration<double>(clock::now() - t0).count();
        wall[side] += w;
        cpu[side] += cpuNow() - c0;
        if (side == 2)
            state.SetIterationTime(w);
        return r;
    };
    const auto same = [](const Lines &want, Printed &got) {
        got.readFile();
        benchsupport::stopIfPlanted("lines");
        if (!(want == got)) {
            std::fprintf(stderr, "the two sides differ: %s\n", got.fault.toUtf8().constData());
            std::exit(EXIT_FAILURE);
        }
    };
    // One untimed round of each, compared.
    {
        Printed first = run(request), second = run(request);
        same(bareLines(sql, false, layout), first);
        same(benchsupport::noteBareMappings([&] { return bareLines(sql, true, layout); }), second);
    }
    size_t documents = 0;
    int first = 0;
    for (auto _ : state) {
        Lines plain, mapped;
        Printed ours;
        for (int k = 0; k < 3; ++k) {
            switch ((first + k) % 3) {
            case 0: plain = timed(0, [&] { return bareLines(sql, false, layout); }); break;
            case 1: mapped = benchsupport::noteBareMappings([&] { return timed(1, [&] { return bareLines(sql, true, layout); }); }); break;
            default: ours = timed(2, [&] { return run(request); }); break;
            }
        }
        first = (first + 1) % 3;
        same(plain, ours);
        same(mapped, ours);
        documents = size_t(plain.documents.size());
    }
    const double it = double(state.iterations());
    state.counters["bare_ms"] = wall[0] / it * 1000.0;
    state.counters["bare_mmap_ms"] = wall[1] / it * 1000.0;
    state.counters["ours_ms"] = wall[2] / it * 1000.0;
    state.counters["ratio"] = wall[0] > 0 ? wall[2] / wall[0] : 0;
    state.counters["ratio_mmap"] = wall[1] > 0 ? wall[2] / wall[1] : 0;
    state.counters["cpu_ratio"] = cpu[0] > 0 ? cpu[2] / cpu[0] : 0;
    state.counters["cpu_ratio_mmap"] = cpu[1] > 0 ? cpu[2] / cpu[1] : 0;
    state.counters["documents"] = double(documents);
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
    compareReport(state, openItemsRequest(true, false), openDocumentsSql(kOverdue), {.overdueDays = true});
}

void BM_OverdueItemsReportInvoiceDates(benchmark::State &state)
{
    compareReport(state, openItemsRequest(true, true),
                  openDocumentsSql((QByteArray(kOverdue) + " AND " + kIssued).constData()), {.overdueDays = true});
}

void BM_BalanceListReport(benchmark::State &state)
{
    compareReport(state, balanceListRequest(), balanceListSql(), {.partnerEnd = Layout::PartnerEnd::Balance});
}

// The same reports written to CSV files.
void BM_OpenItemsCsv(benchmark::State &state)
{
    compareReport(state, openItemsRequest(false, false), openDocumentsSql("1"), {.output = Layout::Output::Csv});
}

void BM_BalanceListCsv(benchmark::State &state)
{
    compareReport(state, balanceListRequest(), balanceListSql(), {.output = Layout::Output::Csv});
}

// And to workbooks.
void BM_OpenItemsSheet(benchmark::State &state)
{
    compareReport(state, openItemsRequest(false, false), openDocumentsSql("1"), {.output = Layout::Output::Workbook});
}

void BM_BalanceListSheet(benchmark::State &state)
{
    compareReport(state, balanceListRequest(), balanceListSql(), {.output = Layout::Output::Workbook});
}

void BM_OpenItemsSummary(benchmark::State &state)
{
    openFirm();
    benchsupport::compareMapped(state, [] { return bareOpenItems(false); }, [] { return bareOpenItems(true); },
                                [] { return openItems(); });
}

void BM_BalanceForms(benchmark::State &state)
{
    openFirm();
    benchsupport::compareMapped(state, [] { return bareForms(false); }, [] { return bareForms(true); },
                                [] { return forms(); });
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
BENCHMARK(BM_OpenItemsReport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_OpenItemsReportInvoiceDates)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_OverdueItemsReport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_OverdueItemsReportInvoiceDates)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_BalanceListReport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_OpenItemsCsv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_BalanceListCsv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_OpenItemsSheet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_BalanceListSheet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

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

#include "oboledit/planimport.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/office/xlsreader.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/numberread.h"
#include "platform/vb/format.h"
#include "platform/ui/prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <sqlite3.h>

namespace oboledit {

namespace {
QString planTable(bool bracketed) { return bracketed ? QStringLiteral("[plan]") : QStringLiteral("plan"); }
bool isNumber(const QString &t)
{
    return vb::IsNumeric(vb::Variant(t));
}

// The letters of a column as the spreadsheet names it (0: A, 26: AA).
QString columnName(int col)
{
    QString name;
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}
} // namespace

// A number of plan items: the noun agrees with the number as Slovenian has it: 1, 2, 3 and 4,
// then 5 and on (also after the hundreds: 101 postavka, 102 postavki).
QString planItems(long long rows)
{
    const int last = int(rows % 100);
    const char *items = last == 1 ? "postavka" : last == 2 ? "postavki" : last == 3 || last == 4 ? "postavke" : "postavk";
    return QStringLiteral("%1 %2").arg(rows).arg(QLatin1String(items));
}

QString planImportedMessage(const QString &path, long long rows)
{
    return QStringLiteral("Letni plan je uvožen iz datoteke %1: %2. Prejšnji plan je zamenjan.")
        .arg(QDir::toNativeSeparators(path), planItems(rows));
}

bool planReplaceConfirmed(const std::shared_ptr<db::Connection> &cn, bool bracketed, const QString &path)
{
    long long rows = -1; // not known: the plan could not be read, so it may hold rows
    vb::Variant total;
    try {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT COUNT(*) AS n, SUM(znesek) AS skupaj FROM ") + planTable(bracketed), cn,
                db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
        if (!rs.EOF()) {
            rows = vb::CLng(rs.Fields(0).Value());
            total = rs.Fields(1).Value();
        }
    } catch (const vb::Error &) {
    }
    if (rows == 0)
        return true;
    const QString file = QDir::toNativeSeparators(path);
    const QString held = rows > 0 ? QStringLiteral("Letni plan ima %1 v skupnem znesku %2. ")
                                        .arg(planItems(rows), vb::Format(total.isNull() ? vb::Variant(vb::Currency()) : total, QStringLiteral("#,##0.00")))
                                  : QString();
    const int answer = ui::prompter().msgBox(
        held + QStringLiteral("Uvoz iz datoteke %1 ga v celoti zamenja z njeno vsebino. Zamenjam letni plan?").arg(file),
        ui::vbYesNo | ui::vbQuestion, QStringLiteral("Uvoz plana"));
    return answer == ui::vbYes;
}

QString planWorkbookPath()
{
    return vb::findFileNoCase(vb::appPath() + QStringLiteral("/PLAN.XLS"));
}

QString cellText(const vb::Variant &cell)
{
    if (cell.isEmpty() || cell.isNull())
        return {};
    try {
        return vb::CStr(cell);
    } catch (const vb::Error &) {
        return {};
    }
}

namespace {

long long g_maxPlanRows = 65536LL * 254;

// A sheet whose cells come out of the order of rows holds this many amounts at most.
constexpr size_t kMaxHeldAmounts = size_t(1) << 19;

bool isKind(const QString &t) { return t.size() == 4 && isNumber(t); }
bool isCentre(const QString &t) { return t.size() >= 4 && isNumber(t); }

// The cells of the workbook as the import reads them, handing on each plan row as soon as its
// row of the sheet is passed. Only the row in hand and the sheet's cost centres (its first row)
// are held. Writers put the cells of a sheet in the order of rows; when a sheet's cells come
// out of that order, rows handed on earlier may have missed a cell, and the reading is to be done
// again holding every sheet's amounts to its end (`holdSheets`).
//
// The cells visited are those of the sheet's used range counted from its first row and column;
// any row taken has a kind in column A and a cost centre in row 1, so that range always starts
// at A1 and holds every cell handed on.
class PlanCells : public office::XlsCellSink {
public:
    using Take = std::function<void(const PlanRow &)>;
    PlanCells(const QString &path, bool holdSheets, Take take) : path_(path), hold_(holdSheets), take_(std::move(take)) {}

    void sheet(const QString &name) override
    {
        name_ = name;
        startSheet();
    }
    void cell(int row, int col, const vb::Variant &value) override
    {
        if (failed())
            return;
        if (row != row_) {
            if (row < row_ && !hold_) {
                outOfOrder_ = true;
                return;
            }
            if (!hold_)
                passRow();
            row_ = row;
        }
        if (col == 1)
            return;
        const QString text = cellText(value).trimmed();
        if (row == 0)
            centres_.insert(col, text);
        if (col == 0)
            kinds_.insert(row, text);
        // A number too large for any amount ("1E400") is kept to be refused by name.
        if (col >= 2 && (isNumber(text) || vb::readNumber(text, vb::NumberType::Double).fault == vb::NumberFault::OutOfRange)) {
            if (amounts_.size() >= kMaxHeldAmounts) {
                fail(QStringLiteral("Datoteka %1, list »%2«: celice lista niso zapisane po vrsticah in jih je preveč, da bi "
                                    "jih bilo mogoče uvoziti.")
                         .arg(path_, name_));
                return;
            }
            amounts_.push_back({row, col, text});
        }
    }
    void sheetEnd(int, int) override
    {
        if (!failed())
            passRow();
        startSheet();
    }

    // A write that failed ends the reading with its message.
    void fail(const QString &message)
    {
        if (error_.isEmpty())
            error_ = message;
    }
    bool failed() const { return !error_.isEmpty() || outOfOrder_; }
    bool outOfOrder() const { return outOfOrder_; }
    const QString &error() const { return error_; }
    long long taken() const { return taken_; }

private:
    struct Amount {
        int row, col;
        QString text;
    };

    void startSheet()
    {
        centres_.clear();
        kinds_.clear();
        amounts_.clear();
        row_ = -1;
    }

    // The plan rows of the amounts held, in row and column order; then they are let go.
    void passRow()
    {
        std::stable_sort(amounts_.begin(), amounts_.end(), [](const Amount &a, const Amount &b) {
            return a.row != b.row ? a.row < b.row : a.col < b.col;
        });
        for (const Amount &a : amounts_) {
            if (failed())
                break;
            const QString vsp = kinds_.value(a.row);
            if (!isKind(vsp))
                continue;
            const QString strm = centres_.value(a.col);
            if (!isCentre(strm))
                continue;
            // Only an amount above 0 is taken; one that is, or one no number holds ("1E400",
            // "NaN"), but that does not fit an amount of money refuses the whole workbook.
            const vb::NumberRead value = vb::readNumber(a.text, vb::NumberType::Double);
            if (value.fault == vb::NumberFault::NotNumber || (value.ok() && !(value.number() > 0)))
                continue;
            const vb::NumberRead money = vb::readNumber(a.text, vb::NumberType::Currency);
            if (!money.ok()) {
                fail(QStringLiteral("Datoteka %1, list »%2«, vrstica %3, stolpec %4: znesek %5 je prevelik.")
                         .arg(path_, name_)
                         .arg(a.row + 1)
                         .arg(columnName(a.col), a.text));
                break;
            }
            const vb::Currency z = money.value.currencyValue();
            if (z.raw <= 0)
                continue;
            if (taken_ >= g_maxPlanRows) {
                fail(QStringLiteral("Datoteka %1 je poškodovana: v njej je več zneskov plana, kot jih plan lahko ima "
                                    "(največ %2).")
                         .arg(path_)
                         .arg(g_maxPlanRows));
                break;
            }
            ++taken_;
            take_({strm, vsp, z});
        }
        amounts_.clear();
        if (!hold_) {
            // The kinds of passed rows are not needed again (the first row's cost centres are).
            kinds_.clear();
        }
    }

    QString path_, name_, error_;
    bool hold_;
    Take take_;
    bool outOfOrder_ = false;
    int row_ = -1;
    long long taken_ = 0;
    QHash<int, QString> centres_, kinds_;
    std::vector<Amount> amounts_;
};

// Reads the workbook's plan rows into `take`, with the cells in the order of rows; when they
// come out of it, `restart` is told to drop what it took and the workbook is read again holding
// each sheet. False with the message in `error` when the workbook is refused or the reading
// stopped (`waiting` told the rows taken so far).
bool readPlanRows(const QString &path, const PlanCells::Take &take, const std::function<void()> &restart,
                  const std::function<bool(long long)> &waiting, QString &error, long long &taken)
{
    if (!QFileInfo::exists(path)) {
        error = QStringLiteral("Datoteka ") + path + QStringLiteral(" ne obstaja.");
        return false;
    }
    for (const bool hold : {false, true}) {
        PlanCells cells(path, hold, [&](const PlanRow &r) {
            try {
                take(r);
            } catch (const vb::Error &e) {
                cells.fail(QStringLiteral("Uvoz plana ni uspel: ") + e.description());
            }
        });
        QString why;
        const bool read = office::readXls(path, cells, &why, [&] {
            // A refusal found by the sink ends the reading at once.
            return !cells.failed() && (!waiting || waiting(cells.taken()));
        });
        if (cells.outOfOrder() && !hold) {
            restart();
            continue;
        }
        taken = cells.taken();
        if (!cells.error().isEmpty()) {
            error = cells.error();
            return false;
        }
        if (!read) {
            error = why;
            return false;
        }
        if (taken == 0) {
            error = QStringLiteral("V datoteki ") + path +
                    QStringLiteral(" ni nobene postavke plana (šifre vrst v stolpcu A, stroškovna mesta v prvi vrstici"
                                   " od stolpca C naprej).");
            return false;
        }
        return true;
    }
    return false;
}


// The new plan written in batches inside one transaction: the old rows are deleted first, and
// only commit() keeps the change; otherwise it is rolled back when the writer goes.
class PlanWriter {
public:
    PlanWriter(const std::shared_ptr<db::Connection> &cn, bool bracketed) : cn_(cn), bracketed_(bracketed)
    {
        // The pages of a database file SQLite maps are the program's resident memory too: an
        // import of millions of rows would map the whole file. Its writes gain nothing by it.
        if ((sqlite_ = cn_->sqliteHandle())) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(sqlite_, "PRAGMA mmap_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                mapped_ = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
            sqlite3_exec(sqlite_, "PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
        }
        cn_->BeginTrans();
        open_ = true;
        try {
            clear();
        } catch (...) {
            rollback();
            throw;
        }
    }
    ~PlanWriter()
    {
        rollback();
        if (sqlite_ && mapped_ > 0)
            sqlite3_exec(sqlite_, QByteArray("PRAGMA mmap_size=" + QByteArray::number(mapped_)).constData(), nullptr, nullptr,
                         nullptr);
    }
    PlanWriter(const PlanWriter &) = delete;
    PlanWriter &operator=(const PlanWriter &) = delete;

    // Takes the rows written so far back (the old rows stay deleted).
    void clear()
    {
        if (rs_)
            rs_->Close();
        rs_.reset();
        pending_ = 0;
        cn_->Execute(bracketed_ ? QStringLiteral("delete from [plan]") : QStringLiteral("delete * from plan"));
    }
    void add(const PlanRow &r)
    {
        if (!rs_) {
            // A recordset of no rows that writes the added ones in one batch: only a batch is held.
            rs_ = std::make_shared<db::Recordset>();
            rs_->setCursorLocation(db::adUseClient);
            rs_->Open(QStringLiteral("Select * from %1 where 1=0").arg(planTable(bracketed_)), cn_, db::adOpenStatic,
                      db::adLockBatchOptimistic, db::adCmdText);
        }
        static const QStringList fields{QStringLiteral("Strm"), QStringLiteral("vsp"), QStringLiteral("znesek")};
        rs_->AddNew(fields, {vb::Variant(r.strm), vb::Variant(r.vsp), vb::Variant(r.znesek)});
        if (++pending_ >= kBatch)
            writeBatch();
    }
    void commit()
    {
        writeBatch();
        cn_->CommitTrans();
        open_ = false;
    }

private:
    static constexpr int kBatch = 2000;
    void writeBatch()
    {
        if (!rs_)
            return;
        rs_->UpdateBatch();
        rs_->Close();
        rs_.reset();
        pending_ = 0;
    }
    void rollback()
    {
        if (!open_)
            return;
        open_ = false;
        try {
            if (rs_)
                rs_->Close();
        } catch (const vb::Error &) {
        }
        rs_.reset();
        try {
            cn_->RollbackTrans();
        } catch (const vb::Error &) {
        }
    }

    std::shared_ptr<db::Connection> cn_;
    bool bracketed_;
    sqlite3 *sqlite_ = nullptr;
    sqlite3_int64 mapped_ = 0;
    std::shared_ptr<db::Recordset> rs_;
    int pending_ = 0;
    bool open_ = false;
};

} // namespace

long long maxPlanRows() { return g_maxPlanRows; }
void setMaxPlanRows(long long rows) { g_maxPlanRows = rows; }

PlanWorkbook readPlanWorkbook(const QString &path, const std::function<bool()> &waiting)
{
    PlanWorkbook out;
    long long taken = 0;
    out.ok = readPlanRows(
        path, [&](const PlanRow &r) { out.rows.push_back(r); }, [&] { out.rows.clear(); },
        [&](long long) { return !waiting || waiting(); }, out.error, taken);
    if (!out.ok)
        out.rows.clear();
    return out;
}

PlanImport importPlanWorkbook(const QString &path, const std::shared_ptr<db::Connection> &cn, bool bracketed,
                              const std::function<bool(long long)> &waiting)
{
    PlanImport out;
    if (!QFileInfo::exists(path)) {
        out.error = QStringLiteral("Datoteka ") + path + QStringLiteral(" ne obstaja.");
        return out;
    }
    try {
        PlanWriter writer(cn, bracketed);
        if (!readPlanRows(
                path, [&](const PlanRow &r) { writer.add(r); }, [&] { writer.clear(); }, waiting, out.error, out.rows))
            return out; // the writer rolls back
        writer.commit();
        out.ok = true;
    } catch (const vb::Error &e) {
        out.ok = false;
        out.error = QStringLiteral("Uvoz plana ni uspel: ") + e.description();
    }
    return out;
}

void replacePlan(const std::shared_ptr<db::Connection> &cn, const std::vector<PlanRow> &rows, bool bracketed,
                 const std::function<void()> &step)
{
    PlanWriter writer(cn, bracketed);
    for (const PlanRow &r : rows) {
        writer.add(r);
        if (step)
            step();
    }
    writer.commit();
}

} // namespace oboledit

#include "oboledit/planimport.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/office/xlsreader.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/numberread.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace oboledit {

namespace {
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

QString planImportedMessage(const QString &path, int rows)
{
    // The noun agrees with the number as Slovenian has it: 1, 2, 3 and 4, then 5 and on (also
    // after the hundreds: 101 postavka, 102 postavki).
    const int last = rows % 100;
    const char *items = last == 1 ? "postavka" : last == 2 ? "postavki" : last == 3 || last == 4 ? "postavke" : "postavk";
    return QStringLiteral("Letni plan je uvožen iz datoteke %1: %2 %3. Prejšnji plan je zamenjan.")
        .arg(QDir::toNativeSeparators(path))
        .arg(rows)
        .arg(QLatin1String(items));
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

// One sheet of the workbook as the import reads it, cell by cell as the reader hands them on:
// only the row of cost centres, the column of kinds and the cells that may be amounts are kept,
// and the amounts of a row whose kind is no kind are let go as soon as the row is passed.
class PlanSheet {
public:
    void cell(int row, int col, const vb::Variant &value)
    {
        firstRow_ = firstRow_ < 0 ? row : std::min(firstRow_, row);
        firstCol_ = firstCol_ < 0 ? col : std::min(firstCol_, col);
        if (row != lastRow_) {
            if (row < lastRow_)
                inOrder_ = false; // a row met again: nothing is let go any more
            else if (inOrder_)
                dropUnlessKind(lastRow_);
            lastRow_ = row;
        }
        if (row == 0)
            centres_.insert(col, cellText(value).trimmed());
        if (col == 0)
            kinds_.insert(row, cellText(value).trimmed());
        if (col >= 2) {
            const QString text = cellText(value).trimmed();
            // A number too large for any amount ("1E400") is kept to be refused by name.
            if (isNumber(text) || vb::readNumber(text, vb::NumberType::Double).fault == vb::NumberFault::OutOfRange)
                amounts_.push_back({row, col, text});
        }
    }

    // The plan rows of the sheet, in row and column order; false, with the message in `error`,
    // when an amount does not fit an amount of money.
    bool rows(int rowCount, int colCount, const QString &path, const QString &sheetName, std::vector<PlanRow> &out,
              QString &error)
    {
        if (firstRow_ < 0)
            return true;
        // The used range, as the spreadsheet counts it: from its first used row and column to
        // its last; its rows and columns are then visited from the sheet's first row and column.
        const int rows = rowCount - firstRow_;
        const int cols = colCount - firstCol_;
        std::stable_sort(amounts_.begin(), amounts_.end(), [](const Amount &a, const Amount &b) {
            return a.row != b.row ? a.row < b.row : a.col < b.col;
        });
        for (const Amount &a : amounts_) {
            if (a.row >= rows || a.col >= cols)
                continue;
            const QString vsp = kinds_.value(a.row);
            if (vsp.size() != 4 || !isNumber(vsp))
                continue;
            const QString strm = centres_.value(a.col);
            if (strm.size() < 4 || !isNumber(strm))
                continue;
            const QString &amount = a.text;
            // Only an amount above 0 is taken; one that is, or one no number holds ("1E400",
            // "NaN"), but that does not fit an amount of money refuses the whole workbook.
            const vb::NumberRead value = vb::readNumber(amount, vb::NumberType::Double);
            if (value.fault == vb::NumberFault::NotNumber || (value.ok() && !(value.number() > 0)))
                continue;
            const vb::NumberRead money = vb::readNumber(amount, vb::NumberType::Currency);
            if (!money.ok()) {
                error = QStringLiteral("Datoteka %1, list »%2«, vrstica %3, stolpec %4: znesek %5 je prevelik.")
                            .arg(path, sheetName)
                            .arg(a.row + 1)
                            .arg(columnName(a.col), amount);
                return false;
            }
            const vb::Currency z = money.value.currencyValue();
            if (z.raw > 0)
                out.push_back({strm, vsp, z});
        }
        return true;
    }

private:
    struct Amount {
        int row, col;
        QString text;
    };

    // The amounts of a passed row are kept only when its kind is a kind.
    void dropUnlessKind(int row)
    {
        const QString vsp = kinds_.value(row);
        if (vsp.size() == 4 && isNumber(vsp))
            return;
        while (!amounts_.empty() && amounts_.back().row == row)
            amounts_.pop_back();
    }

    int firstRow_ = -1, firstCol_ = -1;
    int lastRow_ = -1;
    bool inOrder_ = true;
    QHash<int, QString> centres_, kinds_;
    std::vector<Amount> amounts_;
};

class PlanSheets : public office::XlsCellSink {
public:
    explicit PlanSheets(const QString &path) : path_(path) {}
    void sheet(const QString &name) override
    {
        name_ = name;
        current_ = PlanSheet();
    }
    void cell(int row, int col, const vb::Variant &value) override { current_.cell(row, col, value); }
    void sheetEnd(int rows, int cols) override
    {
        if (error_.isEmpty() && !current_.rows(rows, cols, path_, name_, rows_, error_))
            rows_.clear();
        current_ = PlanSheet();
    }
    const QString &error() const { return error_; }
    std::vector<PlanRow> &rows() { return rows_; }

private:
    QString path_, name_, error_;
    PlanSheet current_;
    std::vector<PlanRow> rows_;
};

} // namespace

PlanWorkbook readPlanWorkbook(const QString &path, const std::function<bool()> &waiting)
{
    PlanWorkbook out;
    if (!QFileInfo::exists(path)) {
        out.error = QStringLiteral("Datoteka ") + path + QStringLiteral(" ne obstaja.");
        return out;
    }
    PlanSheets sheets(path);
    QString why;
    if (!office::readXls(path, sheets, &why, waiting)) {
        out.error = why;
        return out;
    }
    if (!sheets.error().isEmpty()) {
        out.error = sheets.error();
        return out;
    }
    out.rows = std::move(sheets.rows());
    if (out.rows.empty()) {
        out.error = QStringLiteral("V datoteki ") + path +
                    QStringLiteral(" ni nobene postavke plana (šifre vrst v stolpcu A, stroškovna mesta v prvi vrstici"
                                   " od stolpca C naprej).");
        return out;
    }
    out.ok = true;
    return out;
}

void replacePlan(const std::shared_ptr<db::Connection> &cn, const std::vector<PlanRow> &rows, bool bracketed,
                 const std::function<void()> &step)
{
    cn->BeginTrans();
    try {
        cn->Execute(bracketed ? QStringLiteral("delete from [plan]") : QStringLiteral("delete * from plan"));
        auto rs = std::make_shared<db::Recordset>();
        rs->setCursorLocation(db::adUseClient);
        rs->Open(bracketed ? QStringLiteral("Select * from [plan]") : QStringLiteral("Select * from plan"), cn,
                 db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
        const QStringList fields{QStringLiteral("Strm"), QStringLiteral("vsp"), QStringLiteral("znesek")};
        for (const PlanRow &r : rows) {
            rs->AddNew(fields, {vb::Variant(r.strm), vb::Variant(r.vsp), vb::Variant(r.znesek)});
            if (step)
                step();
        }
        rs->Close();
        cn->CommitTrans();
    } catch (...) {
        try {
            cn->RollbackTrans();
        } catch (const vb::Error &) {
        }
        throw;
    }
}

} // namespace oboledit

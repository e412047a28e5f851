#include "oboledit/planimport.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/office/xlsreader.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/numberread.h"

#include <QFileInfo>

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

PlanWorkbook readPlanWorkbook(const QString &path, const std::function<bool()> &waiting)
{
    PlanWorkbook out;
    if (!QFileInfo::exists(path)) {
        out.error = QStringLiteral("Datoteka ") + path + QStringLiteral(" ne obstaja.");
        return out;
    }
    office::XlsReader xls;
    QString why;
    if (!xls.open(path, &why, waiting)) {
        out.error = why;
        return out;
    }
    for (int sheet = 0; sheet < xls.sheetCount(); ++sheet) {
        if (!xls.selectSheet(sheet)) {
            out.error = QStringLiteral("Lista ") + QString::number(sheet + 1) + QStringLiteral(" datoteke ") + path +
                        QStringLiteral(" ni mogoče prebrati.");
            return out;
        }
        // The used range, as the spreadsheet counts it: from its first used row and column to its
        // last; its rows and columns are then visited from the sheet's first row and column.
        int firstRow = -1, firstCol = -1;
        for (int r = 0; r < xls.rowCount(); ++r)
            for (int c = 0; c < xls.columnCount(); ++c)
                if (!xls.cell(r, c).isEmpty()) {
                    if (firstRow < 0)
                        firstRow = r;
                    if (firstCol < 0 || c < firstCol)
                        firstCol = c;
                }
        if (firstRow < 0)
            continue;
        const int rows = xls.rowCount() - firstRow;
        const int cols = xls.columnCount() - firstCol;
        for (int r = 0; r < rows; ++r) {
            const QString vsp = cellText(xls.cell(r, 0)).trimmed();
            if (vsp.size() != 4 || !isNumber(vsp))
                continue;
            for (int k = 2; k < cols; ++k) {
                const QString strm = cellText(xls.cell(0, k)).trimmed();
                if (strm.size() < 4 || !isNumber(strm))
                    continue;
                const QString amount = cellText(xls.cell(r, k)).trimmed();
                // Only an amount above 0 is taken; one that is, or one no number holds ("1E400",
                // "NaN"), but that does not fit an amount of money refuses the whole workbook.
                const vb::NumberRead value = vb::readNumber(amount, vb::NumberType::Double);
                if (value.fault == vb::NumberFault::NotNumber || (value.ok() && !(value.number() > 0)))
                    continue;
                const vb::NumberRead money = vb::readNumber(amount, vb::NumberType::Currency);
                if (!money.ok()) {
                    out.rows.clear();
                    out.error = QStringLiteral("Datoteka %1, list »%2«, vrstica %3, stolpec %4: znesek %5 je prevelik.")
                                    .arg(path, xls.sheetName(sheet))
                                    .arg(r + 1)
                                    .arg(columnName(k), amount);
                    return out;
                }
                const vb::Currency z = money.value.currencyValue();
                if (z.raw > 0)
                    out.rows.push_back({strm, vsp, z});
            }
        }
    }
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

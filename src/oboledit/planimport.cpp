#include "oboledit/planimport.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/office/xlsreader.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"

#include <QDir>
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
                if (!isNumber(amount))
                    continue;
                // Only an amount above 0 is taken; one that is, but does not fit an amount of
                // money, refuses the whole workbook.
                double value = 0;
                try {
                    value = vb::CDbl(vb::Variant(amount));
                } catch (const vb::Error &) {
                    continue;
                }
                if (!(value > 0))
                    continue;
                vb::Currency z;
                try {
                    z = vb::CCur(vb::Variant(amount));
                } catch (const vb::Error &) {
                    out.rows.clear();
                    out.error = QStringLiteral("Datoteka %1, list »%2«, vrstica %3, stolpec %4: znesek %5 je prevelik.")
                                    .arg(path, xls.sheetName(sheet))
                                    .arg(r + 1)
                                    .arg(columnName(k), amount);
                    return out;
                }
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

#include "report/xlsxexport.h"

#include "report/csvexport.h"
#include "report/definition.h"
#include "report/expression.h"
#include "report/handover.h"
#include "report/sections.h"

#include "core/export.h"
#include "core/globals.h"
#include "core/registry.h"
#include "core/tols.h"
#include "platform/db/recordset.h"
#include "platform/office/opener.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace report {

namespace {

QString key(const char *prefix, int i, const char *suffix = "")
{
    return QLatin1String(prefix) + QString::number(i) + QLatin1String(suffix);
}

// The cell of column i in the current item row.
void writeItemCell(EngineState &st, int n, int i, const ExportCaller &caller, SheetExport &sheet)
{
    QString rest = defValue(st, key("POLJA", n), key("P", i, "D"));
    const QString expression = core::NextToken(rest);
    if (n == 1 && caller.DOKBREZPOSTAVK) {
        if (!core::isBlank(rest))
            core::NextToken(rest);
        exportSum(st, i, rspolje(st, expression), rest);
        return;
    }
    const vb::Variant value = rspolje(st, expression);
    office::WorkbookCell &cell = sheet.workbook.cell(st.excelRow, i);
    if (rest.isEmpty()) {
        cell.numberFormat = QStringLiteral("@");
        cell.value = value;
    } else {
        const QString format = core::NextToken(rest);
        QString text;
        QString last = format.trimmed();
        if (last.toUpper() == QLatin1String("BOOL")) {
            text = core::NextToken(rest);
            if (!value.isNull() && !value.toBool())
                text = core::NextToken(rest);
            last = text;
        } else {
            text = vb::Format(value, last);
        }
        if (vb::IsNumeric(vb::Variant(text))) {
            cell.value = value;
            cell.numberFormat = last;
        } else {
            cell.value = vb::Variant(text);
        }
        if (st.yield)
            st.yield();
    }
    exportSum(st, i, value, rest);
}

void writeItemRow(EngineState &st, int n, const ExportCaller &caller, SheetExport &sheet)
{
    ++st.excelRow;
    for (int i = 1; i <= st.columnCount(); ++i)
        writeItemCell(st, n, i, caller, sheet);
}

// A file name that is new in the export folder, from the title.
QString freshWorkbookFile(const QString &title)
{
    const QString folder = core::exportFolder();
    QDir().mkpath(folder);
    QString base;
    for (const QChar c : title.left(40)) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            base += c;
        else if (c == QLatin1Char(' ') && !base.endsWith(QLatin1Char('_')))
            base += QLatin1Char('_');
    }
    if (base.isEmpty())
        base = QStringLiteral("Izvoz");
    base += QLatin1Char('_') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString path = folder + QLatin1Char('/') + base + QStringLiteral(".xlsx");
    for (int k = 2; QFileInfo::exists(path); ++k)
        path = folder + QLatin1Char('/') + base + QLatin1Char('_') + QString::number(k) + QStringLiteral(".xlsx");
    return path;
}

} // namespace

void xdokPolja(EngineState &st, SheetExport &sheet)
{
    const int np = st.columnCount();
    if (np == 0)
        return;
    ++st.excelRow;
    for (int i = 1; i <= np; ++i) {
        office::WorkbookCell &c = sheet.workbook.cell(st.excelRow, i);
        c.value = vb::Variant(st.columnHeaders[size_t(i)]);
        c.bold = true;
        if (i >= 2)
            sheet.workbook.autoFit(i);
    }
    sheet.workbook.cell(1, 1).bold = true;
}

void XDOKtelo(EngineState &st, const ExportCaller &caller, SheetExport &sheet)
{
    st.inGroup = false;
    const int last = defCount(st, QStringLiteral("TELO"), QStringLiteral("NRS"));
    XSEKCIJA(st, QStringLiteral("TELO"));
    st.bodyCopies = 1;
    for (int n = 1; n <= last; ++n) {
        st.bodyLevel = n;
        exportColumns(st, key("POLJA", n), QStringLiteral("\n"));
        XSEKCIJA(st, key("ZACETEK", n));
        xdokPolja(st, sheet);
        const int k = int(vb::Val(defValue(st, key("TELO", n), QStringLiteral("RS"))));
        if (k > 0 && k < kRecordsetSlots) {
            XSEKCIJA(st, key("ZAC_STANJE", n));
            auto rs = st.recordsets[size_t(k)];
            if (rs && !(rs->BOF() && rs->EOF())) {
                rs->MoveFirst();
                if (!st.progressHidden && st.showProgress)
                    st.showProgress(QStringLiteral("Stran: %1").arg(st.pageNumber));
                while (!rs->EOF() && !core::runState().stopRequested) {
                    XSEKCIJA(st, key("TELO_INIT", n));
                    if (exportLabelPrompt(st, caller))
                        return;
                    XSEKCIJA(st, key("TELO_VSTOP", n));
                    bool line = true;
                    for (int c = 0; c < st.bodyCopies; ++c)
                        XSEKCIJA(st, key("TELO", n), line);
                    if (line) {
                        const QString grupa = defValue(st, key("TELO", n), QStringLiteral("GRUPA1"));
                        if (!core::isBlank(grupa)) {
                            st.groupRecordset = std::dynamic_pointer_cast<db::Recordset>(rs->Fields(grupa).Value().objectValue());
                            st.inGroup = true;
                            if (!defValue(st, QStringLiteral("GRUPA1"), QStringLiteral("NT")).isEmpty()) {
                                for (auto &g = st.groupRecordset; g && !g->EOF(); g->MoveNext())
                                    XSEKCIJA(st, QStringLiteral("GRUPA1"));
                                st.inGroup = false;
                            }
                        }
                        if (st.inGroup) {
                            for (auto g = st.groupRecordset; g && !g->EOF(); g->MoveNext())
                                writeItemRow(st, n, caller, sheet);
                            st.inGroup = false;
                        } else {
                            writeItemRow(st, n, caller, sheet);
                        }
                        XSEKCIJA(st, QStringLiteral("KONEC_GRUPE1"));
                    }
                    XSEKCIJA(st, key("TELO_KONEC", n));
                    rs->MoveNext();
                    if (st.yield)
                        st.yield();
                }
                XSEKCIJA(st, key("VSOTA", n));
            }
        }
        XSEKCIJA(st, key("KONEC_INIT", n));
        XSEKCIJA(st, key("KONEC", n));
        for (int i = 2; i <= st.columnCount(); ++i)
            sheet.workbook.autoFit(i);
    }
    XSEKCIJA(st, QStringLiteral("KONEC_STRANI"));
}

SpreadsheetResult XGumb_Click(EngineState &st, const ExportCaller &caller, const QString &title,
                              ui::Prompter &prompter)
{
    SpreadsheetResult result;
    const QString settings = QStringLiteral("NASTAVITVE");
    const QString csv = st.definitionFile.isEmpty() ? QString() : defValue(st, settings, QStringLiteral("CSV"));
    if (!core::isBlank(csv)) {
        st.codePage = defValue(st, settings, QStringLiteral("CP"));
        result.file = QFileInfo(csv).isAbsolute() ? csv : QDir::current().absoluteFilePath(csv);
        csv_izpis(st, caller, result.file, prompter);
        result.closeWindow = false;
        return result;
    }
    const bool debug = !st.definitionFile.isEmpty() && !defValue(st, settings, QStringLiteral("DEBUG")).isEmpty();
    auto sheet = std::make_shared<SheetExport>();
    const auto previous = st.excelApp;
    st.excelApp = sheet;
    try {
        XDOKtisk(st, caller, QString(), [&sheet](EngineState &s, const ExportCaller &c) { XDOKtelo(s, c, *sheet); });
    } catch (const vb::Error &e) {
        // A run that failed writes no workbook: half a report would pass for the whole one.
        st.excelApp = previous;
        if (debug)
            throw;
        prompter.msgBox(QStringLiteral("MED TISKOM JE PRIŠLO DO NAPAKE! ") + e.description(), ui::vbOKOnly);
        return result;
    }
    st.excelApp = previous;
    bool written = false;
    for (const auto &s : sheet->workbook.sheets())
        written = written || !s.cells.isEmpty();
    if (!written) {
        // A definition without data or without rows and texts to export (a letter of formatted
        // text): an empty workbook would pass for the report.
        prompter.msgBox(QStringLiteral("Izpis nima ničesar, kar bi šlo v preglednico (ne glave ne vrstic s podatki), "
                                       "zato delovni zvezek ni zapisan."),
                        ui::vbInformation, QStringLiteral("Izvoz"));
        return result;
    }
    sheet->workbook.nameActiveSheet(title.left(31));
    const QString path = freshWorkbookFile(title);
    QString error;
    if (!sheet->workbook.save(path, &error)) {
        prompter.msgBox(QStringLiteral("Delovnega zvezka %1 ni mogoče zapisati: %2").arg(QDir::toNativeSeparators(path), error),
                        ui::vbExclamation);
        return result;
    }
    result.file = path;
    core::openExportedFile(path, &prompter);
    return result;
}

} // namespace report

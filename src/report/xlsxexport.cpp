/*
 * Builds the spreadsheet form of a report in memory and saves it only when the run has succeeded
 * and left something worth saving. XGumb_Click installs a fresh sheet as the state's export sink
 * and starts the document run, which calls back into XDOKtelo for the body. There SheetRows turns
 * the steps of the shared body loop into cells. Captions and value lines share one row counter in
 * the state, st.excelRow, which is advanced before a row is filled and so stands on the row last
 * begun.
 */
#include "report/xlsxexport.h"

#include "report/csvexport.h"
#include "report/definition.h"
#include "report/exportbody.h"

#include "core/export.h"
#include "core/globals.h"
#include "core/ledgersums.h"
#include "core/registry.h"
#include "core/tols.h"
#include "platform/db/recordset.h"
#include "platform/office/opener.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"

#include <QDir>
#include <QFileInfo>

namespace report {

namespace {

// The cell of a value line in the current item row.
void writeItemCell(EngineState &st, int column, const ExportCell &cell, SheetExport &sheet)
{
    // Returns before the workbook is asked for the cell, so a left-out value does not touch the
    // sheet.
    if (cell.kind == ExportCell::Kind::LeftOut)
        return;
    office::WorkbookCell &c = sheet.workbook.cell(st.excelRow, column);
    if (cell.kind == ExportCell::Kind::Plain) {
        // "@" is the spreadsheet's text format: the value is shown as it stands, not read as a
        // number or a date.
        c.numberFormat = QStringLiteral("@");
        c.value = cell.value;
        return;
    }
    // The test reads the cell's text, but a numeric one stores the typed value with its format, so
    // the sheet can calculate with it. Other text goes in as text, without a format.
    if (vb::IsNumeric(vb::Variant(cell.text))) {
        c.value = cell.value;
        c.numberFormat = cell.format;
    } else {
        c.value = vb::Variant(cell.text);
    }
    if (st.yield)
        st.yield();
}

// The sheet's rows: a value line is a row of typed cells; a level ends with its columns fitted.
class SheetRows : public ExportRowWriter {
public:
    explicit SheetRows(SheetExport &sheet) : sheet_(sheet) { closingSections = true; }
    void setColumns(EngineState &st, const QString &se) override { xDOKPostaviSirine(st, se); }
    void writeCaptions(EngineState &st) override { xdokPolja(st, sheet_, headColumn); }
    QString progressLabel(const EngineState &st) const override { return QStringLiteral("Stran: %1").arg(st.pageNumber); }
    void beginRow(EngineState &st) override { ++st.excelRow; }
    void writeHead(EngineState &st, const QString &head) override
    {
        ExportCell cell;
        cell.value = vb::Variant(head);
        writeItemCell(st, 1, cell, sheet_);
    }
    void writeCell(EngineState &st, int column, const ExportCell &cell) override
    {
        // Body columns count from 1; a head column takes sheet column 1 and moves them right, so
        // body column 3 lands in sheet column 4.
        writeItemCell(st, column + (headColumn ? 1 : 0), cell, sheet_);
    }
    void endRow(EngineState &) override {}
    bool countsRows() const override { return true; }
    void endLevel(EngineState &st) override
    {
        // Column 1 is not fitted, as the header texts written there would stretch it. Five columns
        // with a head column fit 2 to 6.
        for (int i = 2; i <= st.columnCount() + (headColumn ? 1 : 0); ++i)
            sheet_.workbook.autoFit(i);
    }

private:
    SheetExport &sheet_;
};

} // namespace

void xdokPolja(EngineState &st, SheetExport &sheet, bool headColumn)
{
    const int np = st.columnCount();
    // A level without columns leaves before the counter moves, so it uses up no row.
    if (np == 0)
        return;
    ++st.excelRow;
    const int shift = headColumn ? 1 : 0;
    if (headColumn) {
        office::WorkbookCell &c = sheet.workbook.cell(st.excelRow, 1);
        c.value = vb::Variant(kHeadCaption);
        c.bold = true;
    }
    // Headers are read from element 1 on, in step with the column numbers.
    for (int i = 1; i <= np; ++i) {
        office::WorkbookCell &c = sheet.workbook.cell(st.excelRow, i + shift);
        c.value = vb::Variant(st.columnHeaders[size_t(i)]);
        c.bold = true;
        if (i + shift >= 2)
            sheet.workbook.autoFit(i + shift);
    }
    sheet.workbook.cell(1, 1).bold = true;
}

void xDOKPostaviSirine(EngineState &st, const QString &se)
{
    exportColumns(st, se, QStringLiteral("\n"));
}

void XDOKtelo(EngineState &st, const ExportCaller &caller, SheetExport &sheet)
{
    SheetRows rows(sheet);
    exportBody(st, caller, rows);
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
    // Held here as well as in the state, so the workbook outlives the sink's replacement below and
    // can still be checked and saved.
    auto sheet = std::make_shared<SheetExport>();
    const auto previous = st.excelApp;
    st.excelApp = sheet;
    st.exportValueRows = st.exportFilledCells = 0;
    try {
        XDOKtisk(st, caller, QString(), [&sheet](EngineState &s, const ExportCaller &c) { XDOKtelo(s, c, *sheet); });
    } catch (const vb::Error &e) {
        // A run that failed writes no workbook: half a report would pass for the whole one.
        st.excelApp = previous;
        // Stored amounts that cannot all be added are named by their column and rows.
        if (core::tellSumNotHeld(e, prompter))
            return result;
        // The previous sink is already back in place when the error goes on to the caller.
        if (debug)
            throw;
        prompter.msgBox(QStringLiteral("MED TISKOM JE PRIŠLO DO NAPAKE! ") + e.description(), ui::vbOKOnly);
        return result;
    }
    st.excelApp = previous;
    // A sheet can have been added without receiving a cell, so cells are looked for, not sheets.
    bool written = false;
    for (const auto &s : sheet->workbook.sheets())
        written = written || !s.cells.isEmpty();
    if (written && exportHoldsNoFigure(st)) {
        prompter.msgBox(noFigureMessage(QStringLiteral("delovni zvezek ni zapisan")), ui::vbInformation,
                        QStringLiteral("Izvoz"));
        return result;
    }
    if (!written) {
        // A definition without data or without rows and texts to export (a letter of formatted
        // text): an empty workbook would pass for the report.
        prompter.msgBox(QStringLiteral("Izpis nima ničesar, kar bi šlo v preglednico (ne glave ne vrstic s podatki), "
                                       "zato delovni zvezek ni zapisan."),
                        ui::vbInformation, QStringLiteral("Izvoz"));
        return result;
    }
    // Spreadsheet programs such as Excel allow at most 31 characters in a sheet name.
    sheet->workbook.nameActiveSheet(title.left(31));
    const QString path = core::newExportFile(title, QStringLiteral(".xlsx"), &prompter);
    if (path.isEmpty())
        return result;
    QString error;
    if (!sheet->workbook.save(path, &error)) {
        core::exportFailed(path, error, &prompter);
        return result;
    }
    // Set only after a successful save, so an empty name tells the caller that no workbook was
    // written.
    result.file = path;
    core::openExportedFile(path, &prompter);
    return result;
}

} // namespace report

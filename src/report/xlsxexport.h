#pragma once
// The spreadsheet export of a report definition: header texts down column A of a sheet added per
// header, per level a bold caption row and one row of typed cells per record, written as an
// .xlsx workbook and opened in the spreadsheet program.
#include "report/exportrun.h"

#include "platform/office/workbook.h"

#include <QString>

namespace ui {
class Prompter;
}

namespace report {

// The export channel into a workbook built in memory.
class SheetExport : public ExportSink {
public:
    office::Workbook workbook;
    void writeCsvLine(const QString &) override {}
    void addSheet() override { workbook.addSheet(); }
    void writeCell(int row, const QString &text) override { workbook.cell(row, 1).value = vb::Variant(text); }
};

// The spreadsheet body run of one document (XDOKtelo).
void XDOKtelo(EngineState &st, const ExportCaller &caller, SheetExport &sheet);
// The columns of a level from section `se`, the lines of a caption joined with a line feed
// (xDOKPostaviSirine).
void xDOKPostaviSirine(EngineState &st, const QString &se);
// The bold caption row of the current level (xdokPolja).
void xdokPolja(EngineState &st, SheetExport &sheet, bool headColumn = false);

struct SpreadsheetResult {
    QString file;             // the workbook or CSV file written ("" when none)
    bool closeWindow = true;  // false after a definition's own CSV file
};

// The spreadsheet button (XGumb). A definition whose "CSV" of "NASTAVITVE" names a file writes
// that file instead (a name without a folder lands in the working folder) and the window stays
// open. Otherwise the definition goes into a new workbook whose active sheet is named with the
// first 31 characters of `title`; the workbook is written into the export folder and opened. An
// error of the run is named ("MED TISKOM JE PRIŠLO DO NAPAKE! " and its cause) and no workbook
// is written; so is a run that exported nothing (no data, or a letter without rows and texts).
SpreadsheetResult XGumb_Click(EngineState &st, const ExportCaller &caller, const QString &title,
                              ui::Prompter &prompter);

} // namespace report

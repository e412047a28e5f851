#pragma once
// Handing a list to the spreadsheet or the word processor: the list's columns (in their order,
// with their captions) and the rows of its recordset go into a new .xlsx workbook or .rtf
// document in the export folder, which is then opened in the desktop's application for it.
//
// The spreadsheet gets the stored values (numbers, money, dates and texts as such) of a copy of
// the list's recordset with the list's filter and sort, so the rows come in the order the list
// shows them and the list does not move.
// The word processor gets the texts the list shows, putting the list's own recordset on each of
// its rows in turn (sort included; the rows fixed when the export starts, so that the user's
// clicks in the list meanwhile do not move the export) as tab-separated lines under bold
// captions, with tab stops from the column widths and alignments; the list stands on its first
// record afterwards. A list read anew during the export gives no document and says so.
//
// A user limited to some cost centres is told in every export of a list limited to them whose
// cost centres it holds (userCentresCaption): the spreadsheet has the line in a row of its own under the captions, in
// the widest column (the description as a rule), the rows following; the word processor's
// document has it on the line under the title.
//
// An empty list gives the spreadsheet its captions. An export folder that cannot be used, or a
// file that cannot be written, is told in one message ("Izvoz") with the folder or file and the
// cause, and nothing is left under the file's name; a desktop that cannot open the file is told
// where the file is (openExportedFile). A list longer than a worksheet is refused in words, never
// cut. An export is long work (core/longwork.h): one asked for while another export or other long
// work lets window events through is refused in words.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Recordset;
}

namespace grid {
class DataGrid;
}

namespace vb {
class Variant;
}

namespace ui {
class Prompter;
}

namespace office {
class XlsxWriter;
}

namespace core {

// A column of the list as the exports need it.
struct ExportColumn {
    QString dataField;    // the bound field; empty for a column without one
    QString caption;
    int width = 1500;     // twips
    int alignment = 0;    // 0 left, 1 right, 2 centre, 3 general
    QString numberFormat; // a VB Format pattern for the shown text (empty: the value as text)
    bool yesNo = false;   // the list shows its values as two words ("DA"/"NE")
    // The text the list shows for a value (set for the columns of a data grid). The spreadsheet
    // writes it for yes/no columns and yes/no values; without it a yes/no value is "DA"/"NE".
    std::function<QString(const vb::Variant &)> shownText;
};

// The text the list shows in column `column` for the recordset's current row. Without one the
// exports use the field's value with the column's number format.
using CellText = std::function<QString(int column)>;

// The columns of a data grid, in its order, and the texts its columns show for the current row.
std::vector<ExportColumn> exportColumnsOf(grid::DataGrid &grid);
CellText cellTextOf(grid::DataGrid &grid);

// The recordset the last export walked (the spreadsheet's copy or the list's own); kept until
// the next export.
std::shared_ptr<db::Recordset> exportRecordset();

// Whether the list holds the user's cost centres only (its rows limited by the user's condition),
// so that a limited user's export says whose they are; a list of other codes (partners, postal
// codes) holds no cost centre's figures and says nothing of them.
enum class ListCentres { NotLimited, UsersOnly };

// `headLines` say what the list holds beyond its rows (its period, its cost centre), as its
// printout's header does: each on a row of its own under the captions, in the widest column,
// above a limited user's line.
void ExportToExcel(const std::shared_ptr<db::Recordset> &rs, const QString &sheetName,
                   const std::vector<ExportColumn> &columns, ListCentres centres = ListCentres::NotLimited,
                   const QStringList &headLines = {});
void ExportToWord(const std::shared_ptr<db::Recordset> &rs, const QString &title,
                  const std::vector<ExportColumn> &columns, const CellText &cellText = {},
                  ListCentres centres = ListCentres::NotLimited);

// The line of a limited user's workbook that says whose cost centres it holds, written into the
// cell at `row`, `col` (below the captions). False, and nothing written, for a user who may see
// every cost centre. Every workbook of a list the program exports writes it so.
bool writeUserCentresLine(office::XlsxWriter &sheet, int row, int col);

// Opens a written export file in the desktop's application for it. When nothing opened it, one
// information message ("Izvoz") names the file; every export of the program says it so.
// False then.
bool openExportedFile(const QString &path, ui::Prompter *prompter = nullptr);

// The tab stops of the word processor's caption line: for each column but the last, the stop
// that begins the next column, as a position in points and a kind (0 left, 1 centre, 2 right).
struct ExportTabStop {
    float position = 0;
    int kind = 0;
    bool operator==(const ExportTabStop &) const = default;
};
std::vector<ExportTabStop> exportTabStops(const std::vector<ExportColumn> &columns);

// The export folder, made when missing, ready for a new file. When it cannot be used (it cannot
// be made, a file stands in its place, nothing may be written into it) one message ("Izvoz")
// names the folder and the cause, and the result is empty. Every export of the program writes
// its file into the folder it gives.
QString usableExportFolder(ui::Prompter *prompter = nullptr);

// A new file of the usable export folder for an export titled `title`
// ("<title>_<date>_<time><suffix>"); empty, after the message, when the folder cannot be used.
QString newExportFile(const QString &title, const QString &suffix, ui::Prompter *prompter = nullptr);

// The message of an export whose file `path` could not be written, for the cause `why`.
void exportFailed(const QString &path, const QString &why, ui::Prompter *prompter = nullptr);

// The folder the exported files are written to: unless set, "ZEV-izvoz" in the user's documents
// folder, created for the user alone (mode 0700) when missing; the files written there are the
// user's alone too (0600). An empty text restores the default.
QString exportFolder();
QString defaultExportFolder();
void setExportFolder(const QString &folder);

} // namespace core

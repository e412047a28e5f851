#pragma once
// The grid printer's work, apart from its window: a list printed as a table on the printer,
// with a page header (the logo text, date and page number, the title, captions between two
// rules) on every page. Column widths come from the captions in bold and from every value.
//
// The window (frmtisk.h) holds the print state and calls these procedures under their own
// names: SETFONT, PostaviSirine, glava, PisiVrstico.
#include "platform/db/recordset.h"
#include "platform/print/printfont.h"

#include <QString>

#include <memory>
#include <vector>

namespace grid {
class DataGrid;
}
namespace print {
class PrintSurface;
}

namespace dialogs {

// A printed column: what the grid gives of its column.
struct GridPrintColumn {
    QString caption;
    QString dataField;
    QString format; // a VB Format pattern; empty: the plain text
};

// The columns of a data grid in their order.
std::vector<GridPrintColumn> gridPrintColumns(grid::DataGrid &grid);

// The print state of the grid printer.
struct GridPrintState {
    print::FontSpec font;   // the chosen font
    QString logo;           // the text of logo.TXT read at the last print
    std::vector<int> widths; // one per column, whole twips
    int gap = 0;            // between columns
    int tableWidth = 0;     // the sum of width + gap over the columns
    int pageNumber = 0;

    GridPrintState() { resetFont(); }
    // "Arial CE" 10, as after every load.
    void resetFont();
};

class GridPrinter {
public:
    GridPrinter(print::PrintSurface &printer, GridPrintState &state,
                std::vector<GridPrintColumn> columns, db::Recordset &rows, QString title);

    // The printer's font becomes the chosen font (character set 238).
    void SETFONT();
    // Column widths, the gap and the table width, measured on the printer.
    void PostaviSirine();
    // The page header: logo, date, page number, title, rules and captions.
    void glava();
    // The current row of the recordset as one line of the table.
    void PisiVrstico();

    // The text of column `col` in the current row: empty for Null, else formatted with the
    // column's format, or the plain text when it cannot be formatted.
    QString cellText(int col);
    // Whether the table is wider than the printable width; when it is, the table width
    // becomes the printable width.
    bool fitTableToPage();
    // The document: the header, every row with a page break before a row that leaves no room
    // for two letters "H", and the end of the document.
    void printRows();

private:
    int fieldOf(int col);

    print::PrintSurface &p_;
    GridPrintState &s_;
    std::vector<GridPrintColumn> columns_;
    db::Recordset &rs_;
    QString title_;
    std::vector<int> fields_;
};

// Reads logo.TXT from the program folder (its name in any letter case, Windows-1250); false,
// leaving `logo` as it was, when it is missing or cannot be read.
bool readLogo(QString &logo);

} // namespace dialogs

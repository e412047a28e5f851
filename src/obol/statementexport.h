#pragma once
// What the statement window reads back from its grid: the selection sums and the spreadsheet
// transfer.
#include "obol/gridfigures.h"
#include "obol/obolsql.h"
#include "platform/vb/variant.h"

#include <QString>

#include <memory>

namespace grid {
class FlexGrid;
}
namespace office {
class XlsxWriter;
}

namespace obol {

struct SelectionSums {
    vb::Currency row; // "Vsota (VS):" over the selected columns of the current row
    vb::Currency col; // "Vsota (STRM):" over the selected rows of the current column
};

// The sums of the user's selection. A column counts in the row sum by its header and the level
// (or always with `zbirni`, the hidden "Upoštevanje zbirnih podatkov").
SelectionSums selectionSums(const grid::FlexGrid &g, Level level, bool zbirni);

// A cell text as an amount (Mccur): 0 when the text is no number.
vb::Currency cellAmount(const QString &text);

// Writes the grid into the sheet: each row whose description is not blank, texts in the first
// two columns and the header row, amounts elsewhere (the figures of `figures` where the grid
// shows less); columns fitted to their contents. A limited user's sheet says whose cost centres
// it holds on a row of its own under the header row, in the description's column.
void prenosxls(const grid::FlexGrid &g, office::XlsxWriter &sheet, const GridFigures *figures = nullptr);

} // namespace obol

namespace db {
class Recordset;
}

namespace obol {

// The print recordsets take the figures of the cells: those of `figures` where the grid shows
// less, else the cells' amounts.
//
// The print recordset by cost centres: VSP, Opis and Z1..Zn from n columns starting at `s`
// (n cut at the first column whose header is above `maxstrm`). `n` comes back as used.
std::shared_ptr<db::Recordset> printRecordset(const grid::FlexGrid &g, int s, int &n, const QString &maxstrm,
                                              const GridFigures *figures = nullptr);

// The print recordset of the comparison grid: VSP, Opis, Z1, P1, I1 (and p2, I2 with both boxes).
std::shared_ptr<db::Recordset> printRecordsetP(const grid::FlexGrid &g, bool both, const GridFigures *figures = nullptr);

// kreiraj_RS of both windows: the print recordset of one sheet of at most n cost-centre columns,
// starting at the list's current cost centre (`listPosition`, from 1; 0 when the list stands on
// none, which gives no amount columns). With the total column current the sheet is that column
// alone. The grid is scrolled to the sheet and left on the column after it; the list stays.
std::shared_ptr<db::Recordset> kreirajRS(grid::FlexGrid &g, long listPosition, int &n, const QString &maxstrm,
                                         const GridFigures *figures = nullptr);

// The list follows the grid's current column (a cost-centre column: its row; the total column:
// the last row); other columns and an empty list leave it where it is.
void followColumn(const grid::FlexGrid &g, db::Recordset *list);

} // namespace obol

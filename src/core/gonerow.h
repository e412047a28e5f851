#pragma once
// A grid's row written or deleted after another window, firm entry or user deleted it (or
// changed its key) since the grid's rows were read: the database finds no such row
// (db::dberr::RowNotFound). Nothing of the row is written; the user is told which row is gone
// and why, once, and the grid's rows are read again when the handler that met it is done.
#include "platform/vb/error.h"

#include <QString>

namespace grid {
class DataGrid;
}

namespace core {

// True for the error of a row no longer in its table.
bool isGoneRowError(long number);
// Tells the user that the current row of `grid` is gone (named by its first column as read),
// that the change (or, `deleting`, the delete) is not needed or not saved, and reads the grid's
// rows again once no handler is working through them. A second call for the same row before
// that tells nothing.
void tellGoneRow(grid::DataGrid &grid, const QString &title, bool deleting);
// Reads the rows of `grid` again (what was typed into its current row dropped) once no handler is
// working through them.
void rereadGridLater(grid::DataGrid &grid);

} // namespace core

#pragma once
// What a list window hands to the shared data dialogs before it shows them: the grid and the
// recordset (or data control) the find, filter and print dialogs work on. The list that opened
// a dialog last owns them.
#include <QPointer>

#include <memory>

namespace db {
class Recordset;
}
namespace grid {
class DataControl;
class DataGrid;
} // namespace grid

namespace dialogs {

struct Targets {
    // The find dialog: the list's grid (its current column is searched) and its recordset.
    QPointer<grid::DataGrid> findGrid;
    std::shared_ptr<db::Recordset> findRecordset;
    // The filter dialog: the list's grid and its data control (whose recordset is filtered).
    QPointer<grid::DataGrid> filterGrid;
    QPointer<grid::DataControl> filterDataControl;
    // The grid printer: the list's grid and a clone of its recordset.
    QPointer<grid::DataGrid> printGrid;
    std::shared_ptr<db::Recordset> printRecordset;
};

Targets &targets();

} // namespace dialogs

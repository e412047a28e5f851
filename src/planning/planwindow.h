#pragma once
// The parts the plan windows build and run alike: placing controls in twips, the plan list's
// toolbar, columns and commands, the project picker, and the save, cancel and delete steps of
// the plan header. Each window keeps what is its own (layout, bound boxes, what follows a move).
#include "platform/grid/twips.h"

#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStyle;
class QWidget;

namespace codelists {
class DropDownCombo;
}
namespace db {
class Recordset;
}
namespace grid {
class BoundFields;
class DataControl;
class DataGrid;
class ImageList;
class Toolbar;
} // namespace grid

namespace planning {

namespace form {

// A one-line caption (255 twips high), bold when asked.
QLabel *label(QWidget *parent, const QString &text, int left, int top, int width, bool bold = false);

} // namespace form

// The list stands on a row (open, neither before the first nor past the last).
bool hasCurrentRow(const db::Recordset &rs);

// The toolbar's pictures; `withReload` adds the thirteenth (reload).
void fillPlanImages(grid::ImageList &images, QStyle *style, bool withReload);

// What the plan list's toolbar buttons run. The exports read the list through `list` when clicked.
struct PlanToolbarCommands {
    std::function<void()> print, add, find, sort, filter, remove, report, readWrite;
    std::function<std::shared_ptr<db::Recordset>()> list;
};
// The plan list's buttons, in order, and their commands. `listGrid` is the list itself (the
// exports read its columns), created before.
void setUpPlanToolbar(grid::Toolbar *bar, grid::DataGrid *listGrid, const QString &title, const PlanToolbarCommands &run);

// A change of the plan's boxes is written by "Shrani" only: the list does not leave a row with a
// change pending unless the change was made in the list itself (editable, with the focus there).
void holdRowWhileChanged(grid::DataGrid *listGrid);

// The grid printer over a plan list or a plan's lines, in landscape (dialogs::printList); the
// title of a user limited to some cost centres says whose cost centres they are.
void printPlanGrid(grid::DataGrid *grid, const std::shared_ptr<db::Recordset> &rs, const QString &title);

// The plan list's six columns with their widths in twips; the list is read-only.
void addPlanListColumns(grid::DataGrid *listGrid, const int (&widths)[6]);

// The list bound again and drawn again.
void rebindList(grid::DataGrid *listGrid);

// "Čitanje-pisanje": the list between read-only and editable, the button's picture with it.
void toggleListEditing(grid::Toolbar *bar, grid::DataGrid *listGrid, db::Recordset &rs);

// The find dialog over the list.
void openListFind(grid::DataGrid *listGrid, grid::DataControl *source);
// The list sorted by the current column; `sortField` keeps it.
void sortListByColumn(grid::DataGrid *listGrid, db::Recordset &rs, QString &sortField);
// The filter dialog over the list, started from the current cell's value. With
// `skipEmptyText` a value whose text is empty starts nothing.
void openListFilter(grid::DataGrid *listGrid, grid::DataControl *source, const QString &sortField, bool skipEmptyText);

// The project picker under the project box, over the open cost centres from the typed text.
void openProjectPicker(QWidget *window, codelists::DropDownCombo *box, const std::shared_ptr<db::Recordset> &rsNalogi,
                       const QString &title);
// Leaving the project box checks it with `check`, unless the focus goes to a control that does
// not make the field being left check its value. `refused`, when given, keeps whether the last
// check kept the focus in the box.
void validateProjectBox(codelists::DropDownCombo *box, const std::function<bool()> &check, bool *refused = nullptr);

// Enter typed into a box goes on to the next control, as Tab does; true when the key was Enter.
bool enterAsTab(int &ascii);
// A key typed into an amount box: only digits and the signs below them, Enter goes on to the
// next control, a point becomes the decimal comma.
void amountBoxKey(int &ascii);

// The box's text selected once the box's own handling of the focus is done (a click places the
// cursor first).
void selectWhenFocused(QLineEdit *box);

// The cost-centre code list shown, standing on `project` (or on its last row).
void showProjectInCodeList(const QString &project);

// An unsaved row of the list dropped; then `rebindFields` binds the boxes again.
void cancelPendingRow(db::Recordset &rs, grid::DataGrid *listGrid, const std::function<void()> &rebindFields);
// "Opusti": the changed boxes forgotten, the unsaved row dropped, an empty list read again.
void cancelPlanEdit(grid::BoundFields &fields, QPushButton *cancelButton, db::Recordset &rs, grid::DataGrid *listGrid,
                    const std::function<void()> &rebindFields);
// "Shrani": the check, then the row written; the focus back in the list.
void savePlanHeader(db::Recordset &rs, const std::function<bool()> &check, grid::DataGrid *listGrid, const QString &title);
// Entering the list with an unsaved row: the warning, the focus on "Opusti" (true).
bool guardPendingRow(const std::shared_ptr<db::Recordset> &rs, QPushButton *cancelButton);
// Closing the window (a change pending has kept it open with the warning): what is left of an
// edit is dropped.
void dropUnsavedEdit(grid::BoundFields &fields, const std::shared_ptr<db::Recordset> &rs);
// Before a plan is deleted: the user's level, a current row, no pending change (a pending one
// is dropped instead) and the user's yes. True when the delete may go on.
bool confirmPlanDelete(const std::shared_ptr<db::Recordset> &rs, grid::BoundFields &fields, grid::DataGrid *listGrid,
                       const std::function<void()> &cancelPending);
// The plan's row deleted and the delete written; a list left with two rows or fewer is read
// again. `remember` runs first, for what the window keeps of the list's position (an error there
// leaves the row as it is). While another user holds the database the user is asked to try
// again (under `title`); a cancelled or refused delete keeps the plan in the list (false).
bool deletePlanRow(db::Recordset &rs, grid::DataGrid *listGrid, const std::function<void()> &remember,
                   const QString &title);
// The list after a plan's delete: with no plan left it is drawn again and `newEntry` starts a
// new one; else `backOnRow` puts it back on a row, it is drawn again and `shown` follows.
void showListAfterDelete(db::Recordset &rs, grid::DataGrid *listGrid, const std::function<void()> &newEntry,
                         const std::function<void()> &backOnRow, const std::function<void()> &shown = {});

} // namespace planning

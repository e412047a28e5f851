#pragma once
// Form memory: what the user last typed or chose in a window, and the layout of its grid, kept
// in ZE_FORME.INI (the program code followed by "_FORME.INI", in the Windows folder) with a
// section per window (its object name).
//
// Remembered controls, found by object name (a member of a control array is already named
// "name(i)"): text boxes (QLineEdit, QPlainTextEdit, QTextEdit), combo boxes, masked date
// boxes (their formatted text), option buttons ("True"/"False") and check boxes (0, 1, 2 for
// greyed). Labels, lists, grids and date pickers are not remembered, nor the line edits inside
// combo boxes and spin boxes.
//
// Entries come back only when they were saved today (or when asked to come back whatever the
// date, as a double click on a report dialog's background does); a value that is blank is not
// restored, so a field emptied before saving keeps the window's own value. Restoring an option
// button or check box emits toggled/stateChanged, which runs the window's own logic for it.
// Grid layouts (row height, column widths, in twips) come back whatever the date.
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace core {

// The name of the file: programCode + "_FORME.INI".
QString formMemoryFile();

void SaveFormEntries(QWidget &form);
void RestoreFormEntries(QWidget &form, bool always);
// The same for text boxes, combo boxes and masked date boxes only.
void RestoreFormTextEntries(QWidget &form, bool always);

// A double click on the window's own background restores its entries whatever the date
// (RestoreFormEntries, or RestoreFormTextEntries when textOnly).
void restoreEntriesOnDoubleClick(QWidget &form, bool textOnly = false);

// The layout of a grid, in twips, for SaveGridLayout/RestoreGridLayout.
class GridLayoutAccess {
public:
    virtual ~GridLayoutAccess() = default;
    virtual int columnCount() const = 0;
    virtual double rowHeight() const = 0;
    virtual void setRowHeight(double twips) = 0;
    virtual double columnWidth(int column) const = 0;
    virtual void setColumnWidth(int column, double twips) = 0;
};
// Gives the layout access of a grid it knows, or null. Adapters added later are asked first;
// the data grid and a plain QTableView (15 twips to the pixel) are known without one.
using GridLayoutAdapter = std::function<std::unique_ptr<GridLayoutAccess>(QWidget &grid)>;
void addGridLayoutAdapter(GridLayoutAdapter adapter);

// Writes TabelaDatum (today), <grid>RH and <grid>CW(i) into the window's section.
void SaveGridLayout(QWidget &form, QWidget &grid);
// Puts the remembered row height and widths back into the grid's current columns.
void RestoreGridLayout(QWidget &form, QWidget &grid);

} // namespace core

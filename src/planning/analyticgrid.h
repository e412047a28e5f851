#pragma once
// The behaviour of one line grid of the analytic plan: the value of a line kept equal to
// quantity times price, the sums refreshed after a written line, a line refused without a date
// or a project, the grid's data errors in a box of its own, Enter, Insert and Down, typed
// characters (upper case, decimal comma, field length), the defaults of a new line, the column
// checks and the cell-button lookups. The window makes one per grid and gives it its hooks.
#include "planning/analytic.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace grid {
class DataGrid;
}

namespace planning {

class LineGrid : public QObject {
public:
    LineGrid(const LineKind &kind, grid::DataGrid *grid, QObject *parent = nullptr);

    const LineKind &kind() const { return kind_; }
    grid::DataGrid *grid() const { return grid_; }

    // Hooks of the window.
    const AnalyticLookups *lookups = nullptr;
    std::function<bool()> deleting;                // a plan or a line is being deleted
    std::function<vb::Variant()> currentProject;   // projekt of the plan list's current row, Null without one
    std::function<void()> refreshSum;              // PISIVSOTE<n>
    // Whether the sums (this kind's and the plan's total) still hold an amount when a line's
    // value goes from `before` to `after`.
    std::function<bool(vb::Currency before, vb::Currency after)> sumsHold;
    std::function<void()> newLine;                 // Novi<n>
    // The screen position (twips) the lookups are placed from: the window's left and top plus
    // the tab control's left and top plus the grid's left and top.
    std::function<QPoint()> gridOrigin;
    std::function<int()> rightLimit;               // the window's left plus its width, twips

    // The cell-button lookup of a column (also Down in an edited code or unit cell).
    void lookup(int col);

    // The reactions, public for the window's tests.
    void beforeColUpdate(int col, int &cancel);
    void afterColUpdate(int col);
    void beforeUpdate(int &cancel);
    void afterUpdate();
    void error(int number, int &response);
    void keyDown(int &keyCode, int shift);
    void keyPress(int &keyAscii);
    void onAddNew();

    // Shows a data error as the grid's box: "Napaka pri vnosu!  <n>", CR LF and the text,
    // titled "Tabela"; 7011 and 7007 show nothing.
    static void showGridError(int number, const QString &text);

private:
    // The value a typed quantity, price or value would give the line; false when it, its product
    // or the sums it goes into cannot be held (the caller refuses the cell by its caption).
    bool valueFits(int col);

    const LineKind &kind_;
    QPointer<grid::DataGrid> grid_;
};

} // namespace planning

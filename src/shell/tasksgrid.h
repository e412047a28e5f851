#pragma once
// The tasks list of the main window: the grid "Tabela" over the unconfirmed rows of the table
// opravila of the code-list database. Rows can be added and changed; a row is written when the
// cursor leaves it, on a double click and when the focus leaves the grid. The grid's empty
// last row adds a task.
#include "platform/db/recordset.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <array>
#include <functional>
#include <memory>

namespace shell {

class TasksModel : public QAbstractTableModel {
public:
    explicit TasksModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setRecordset(std::shared_ptr<db::Recordset> rs);
    const std::shared_ptr<db::Recordset> &recordset() const { return rs_; }

    // Rows of the table (without the empty row for a new task).
    int taskCount() const { return int(rows_.size()); }
    bool isNewRow(int row) const { return row == taskCount(); }

    // A row is being edited (a changed field not yet written).
    bool editing() const;
    // Writes the row in edit, with its defaults; true when nothing is left pending. A failed
    // write is shown once; a second call while its error box is open does nothing.
    bool saveRow();
    // Drops a new row that was never written, with every cell typed into it. True when there
    // was one.
    bool cancelNewRow();
    // Reads the table again (after writing what is pending).
    void requery();
    // The text shown in a cell.
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // An empty od of the row in edit becomes the user's name (after a column update and on a
    // cell button).
    void fillOd();

    static const QStringList &columnNames();

private:
    void reload();
    void applyRowDefaults();
    bool startEdit(int row);

    std::shared_ptr<db::Recordset> rs_;
    std::vector<std::vector<vb::Variant>> rows_;
    int editRow_ = -1; // model row of the row in edit (taskCount() for a new one)
    bool saving_ = false;
};

// What the cell lookup of column "ZA" hands to the lookup list of a grid cell.
struct CellLookupRequest {
    QTableView *tgrid = nullptr;
    int tgridcol = 0;
    QString Xfield;
    std::shared_ptr<db::Recordset> rs;
    int Top = 0, Left = 0, maxw = 0, maxh = 0; // twips
};
// Set by the subsystem that owns the lookup list; without it no list opens.
void setCellLookup(std::function<void(const CellLookupRequest &)> open);

class TasksGrid : public QTableView {
public:
    explicit TasksGrid(QWidget *parent = nullptr);
    TasksModel *tasks() const { return model_; }

    // The "ZA" lookup for a cell (also the cell button of column 0). Returns the request it made
    // (rs empty when nothing opens).
    CellLookupRequest openLookup(int column);
    // Cell button of a column: fills od, and in column 0 opens the lookup.
    void cellButton(int column);
    // A cell editor is open.
    bool editingCell() const { return state() == QAbstractItemView::EditingState; }
    // The text of an open cell editor goes into its row, as when the cell is left.
    void commitOpenCell();
    // Whatever is typed is written: the open cell, then its row. Before the window closes or
    // the connections are closed for a switch.
    bool saveTyped();
    // The open cell of the date column holds a date or nothing; otherwise the column is named
    // in a message and the cell keeps the typed text and the focus (false).
    bool openDateAccepted();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    // The columns fill the grid at every size (see fitColumns).
    void resizeEvent(QResizeEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    // Esc in a cell of a new row that was never written drops the row.
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool viewportEvent(QEvent *e) override;

private:
    void fitColumns();

    TasksModel *model_;
    std::array<int, 5> preferred_{}; // column widths in pixels: the design's, or as the user dragged them
    bool fitting_ = false;
    bool refusing_ = false; // a wrong date is being refused: its message is due or showing
};

} // namespace shell

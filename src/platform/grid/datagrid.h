#pragma once
// The data grid of the list windows: a table bound to a Recordset.
//
// The grid shows the rows of the recordset's view (its filter and sort) and follows it: every
// move of the recordset moves the grid's current row, and a filter, sort, requery, added or
// deleted row is shown at once. The grid's current row is always the recordset's current
// record; moving in the grid moves the recordset.
//
// Columns are designed (data field, caption, width in twips, alignment, number format,
// visibility, a cell button) or, after ClearFields, made from the recordset's fields when it is
// bound. Cells are edited in place: a changed cell is checked (BeforeColUpdate) and written to
// the recordset's field when the cursor leaves it; the row is written to the database
// (BeforeUpdate, Update) when the cursor leaves the row. With AllowAddNew an empty last row
// adds a record: typing in it starts AddNew on the recordset (OnAddNew).
//
//   grid->ClearFields();
//   grid->setRecordset(rs);
//   grid->Columns(1).setWidth(5000);
//   QObject::connect(grid, &grid::DataGrid::BeforeColUpdate, [](int col, const vb::Variant &old, int &cancel) {...});
#include "platform/db/recordset.h"
#include "platform/vb/variant.h"

#include <QPointer>
#include <QStringList>
#include <QTableView>

#include <memory>
#include <vector>

class QLineEdit;

namespace grid {

class DataControl;
class DataGrid;
class RecordsetModel;

// Column alignment.
enum : int { dbgLeft = 0, dbgRight = 1, dbgCenter = 2, dbgGeneral = 3 };
// AddNewMode: no addition; the current cell is on the empty last row; a new row is pending.
enum : int { dbgNoAddNew = 0, dbgAddNewCurrent = 1, dbgAddNewPending = 2 };

// One column of a data grid: its layout, and the cell of the current row.
class Column {
public:
    Column(DataGrid *grid, int index) : grid_(grid), index_(index) {}

    int ColIndex() const { return index_; }
    const QString &DataField() const { return dataField_; }
    void setDataField(const QString &field);
    const QString &Caption() const { return caption_; }
    void setCaption(const QString &caption);
    // Width in twips.
    int Width() const;
    void setWidth(int twips);
    // The column's left edge in twips from the grid's left edge, as the grid is scrolled.
    int Left() const;
    int Alignment() const { return alignment_; }
    void setAlignment(int alignment);
    // A VB Format pattern ("###,###,##0.00", "dd.mm.yyyy"); empty: the value as text.
    const QString &NumberFormat() const { return numberFormat_; }
    void setNumberFormat(const QString &pattern);
    const QString &DataFormat() const { return numberFormat_; }
    void setDataFormat(const QString &pattern) { setNumberFormat(pattern); }
    bool Visible() const { return visible_; }
    void setVisible(bool visible);
    // A button shown in the current cell; a click raises the grid's ButtonClick.
    bool Button() const { return button_; }
    void setButton(bool button);
    // A locked column cannot be edited.
    bool Locked() const { return locked_; }
    void setLocked(bool locked) { locked_ = locked; }
    // The most characters typed into a cell of the column: by default the declared length of
    // its text field; a window whose check allows fewer sets that (0: back to the default).
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int characters) { maxLength_ = characters; }
    // A yes/no column shown with two words ("DA", "NE"); typing a word, or its first letter, in
    // any letter case stores True or False, an empty cell Null, anything else is a data error.
    // A Null value shows `null` (blank unless given).
    void setBooleanTexts(const QString &yes, const QString &no, const QString &null = {});
    bool hasBooleanTexts() const { return !yes_.isEmpty(); }
    // The value a typed text stands for in a yes/no column (raises error 13 for another text).
    vb::Variant booleanOf(const QString &text) const;

    // The current row's cell: its text as shown (the text being typed while it is edited)
    // and its value (the typed text while the cell is changed, else the field's value).
    // Setting either changes the cell as typing would: in the current column the cell stays
    // changed until the cursor leaves it (and BeforeColUpdate runs then); in another column
    // the field is set at once.
    QString Text() const;
    void setText(const QString &text);
    vb::Variant Value() const;
    void setValue(const vb::Variant &value);

    // The cell of any row by its 1-based position in the recordset's view.
    vb::Variant valueAt(long position) const;
    QString textAt(long position) const;
    // The text this column shows for a value.
    QString formatValue(const vb::Variant &value) const;
    // Where the text of a value stands in the cell.
    Qt::Alignment alignmentFor(const vb::Variant &value) const;
    // The recordset's field index of DataField, -1 when unbound or unknown.
    int fieldIndex() const { return field_; }

private:
    friend class DataGrid;
    friend class Columns;
    DataGrid *grid_;
    int index_;
    QString dataField_;
    QString caption_;
    int width_ = 1500; // twips
    int alignment_ = dbgGeneral;
    QString numberFormat_;
    bool visible_ = true;
    bool button_ = false;
    bool locked_ = false;
    int maxLength_ = 0;
    QString yes_, no_, null_;
    int field_ = -1;
};

// The columns of a grid.
class Columns {
public:
    explicit Columns(DataGrid *grid) : grid_(grid) {}
    int Count() const;
    Column &Item(int index) const;          // error 9 when out of range
    Column &operator()(int index) const { return Item(index); }
    Column &operator[](int index) const { return Item(index); }
    // The column bound to a field (any letter case), or nullptr.
    Column *byField(const QString &dataField) const;
    // A new unbound column at `index` (the end when out of range).
    Column &Add(int index);
    void Remove(int index);

private:
    DataGrid *grid_;
};

class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // --- binding ---
    void setRecordset(std::shared_ptr<db::Recordset> rs);
    const std::shared_ptr<db::Recordset> &Recordset() const;
    // Binds to a data control's recordset and follows it when the control gets another.
    void setDataSource(DataControl *control);
    DataControl *DataSource() const;
    // Forgets the column layout: the columns are made afresh from the recordset's fields (now,
    // when one is bound, and at every later binding until columns are designed again).
    void ClearFields();
    // Binds the columns to the recordset's fields again (and, without designed columns, makes
    // them afresh), then reads the rows again.
    void ReBind();
    // Reads the rows again and repaints.
    void Refresh();

    // --- columns ---
    grid::Columns Columns() { return grid::Columns(this); }
    Column &Columns(int index) { return grid::Columns(this).Item(index); }
    int columnCountOf() const { return static_cast<int>(columns_.size()); }

    // --- current cell and scrolling ---
    // Index of the current column, -1 when there is none.
    int Col() const;
    void setCol(int col);
    // The current row counted from the first row shown (0); -1 without a current row.
    int Row() const;
    void setRow(int row);
    // The recordset's bookmark of the current row (Null on the empty last row).
    vb::Variant Bookmark() const;
    void setBookmark(const vb::Variant &bookmark);
    // The first column shown (the leftmost scrolled column).
    int LeftCol() const;
    void setLeftCol(int col);
    // The rows and columns shown, whole or in part (never more than there are).
    int VisibleRows() const;
    int VisibleCols() const;
    // The rows the grid would show (whole or in part, never more than there are) at a height in
    // twips, from its first row.
    int VisibleRowsFor(int heightTwips) const;
    // Row height in twips (every row has the same).
    int RowHeight() const;
    void setRowHeight(int twips);
    // The top of a shown row in twips from the grid's top edge.
    int RowTop(int row) const;
    // Records of the recordset.
    long ApproxCount() const;
    // Selected columns (the header's selection); -1 when none.
    int SelStartCol() const { return selStartCol_; }
    void setSelStartCol(int col);
    int SelEndCol() const { return selEndCol_; }
    void setSelEndCol(int col);
    // Makes the current cell visible.
    void scrollToCurrent();

    // --- editing ---
    bool AllowUpdate() const { return allowUpdate_; }
    void setAllowUpdate(bool allow);
    bool AllowAddNew() const { return allowAddNew_; }
    void setAllowAddNew(bool allow);
    bool AllowDelete() const { return allowDelete_; }
    void setAllowDelete(bool allow) { allowDelete_ = allow; }
    int AddNewMode() const;
    // A cell is being edited. Setting it opens the current cell for editing (or closes it,
    // writing what was typed).
    bool EditActive() const;
    void setEditActive(bool active);
    // Writes what is being edited as leaving it would: the changed cell through its checks,
    // then the current row (BeforeUpdate, Update). False when a check or the write refused;
    // the refused cell stays open with what was typed.
    bool commitEdit();
    // Writes the cell being typed into its field as leaving it would (the row is not written);
    // true with no cell being typed. False when a check refused: the cell stays open.
    bool commitOpenCell();
    // Before its window closes: what was typed in the grid (the cell being typed, a row it
    // changed or added and has not written) is written as leaving it would write it; when a check
    // or the write refuses, the user chooses between staying (false) and closing without it.
    // Edits of the recordset made outside the grid are not its to write. Every grid does this on
    // its own whatever way its window is closed.
    bool settleBeforeClose();
    // Before a new row is started (a window's "Novi", Insert): the row being typed is written as
    // leaving it would write it; when a check or the write refuses, the user chooses between
    // staying in it (false: the refused cell stays current) and dropping it for the new row. So
    // what is typed next never lands in a row that was left half typed.
    bool settleBeforeNewRow();
    // The current cell was changed and not yet written to the field.
    bool CurrentCellModified() const { return cellModified_; }
    void setCurrentCellModified(bool modified);
    // The current row has changes not yet written to the database. Setting False drops them.
    bool DataChanged() const;
    void setDataChanged(bool changed);
    // The description of the last data error.
    const QString &ErrorText() const { return errorText_; }
    // The current cell's text.
    QString Text() const;
    // The characters selected in the open cell (0 when no cell is open): a typed character
    // replaces them, so it makes the text no longer by them.
    int SelLength() const;
    void setText(const QString &text);

    // --- for the model and the columns ---
    Column &column(int index) { return *columns_.at(static_cast<size_t>(index)); }
    const Column &column(int index) const { return *columns_.at(static_cast<size_t>(index)); }
    bool isAddRow(int row) const;
    int recordRows() const;
    // The row of the view that is the recordset's current record (or the empty last row).
    int currentModelRow() const;
    // The record position (1-based) of a row of the grid: a long list's grid lists a window of
    // its records (RecordsetModel::windowStart).
    long recordPosition(int row) const;
    bool cellPending(int row, int col) const;
    const QString &pendingText() const { return pendingText_; }
    void columnLayoutChanged(int col);
    void columnWidthChanged(int col);
    void writeCellOfOtherColumn(int col, const vb::Variant &value);
    void setCurrentCellText(const QString &text);
    void setCurrentCellValue(const vb::Variant &value);
    // The most characters a cell of the column takes while typed (0: no limit).
    int typingLimit(int col) const;

Q_SIGNALS:
    // The cell of column colIndex is about to be written to its field; the typed value is the
    // column's Value and Text. cancel = 1 keeps the cell open with what was typed. A handler
    // that sets the column's Value gives the cell that value in place of the typed text: the
    // field takes it, and with cancel = 1 the cursor stays on the cell (no AfterColUpdate).
    void BeforeColUpdate(int colIndex, const vb::Variant &oldValue, int &cancel);
    void AfterColUpdate(int colIndex);
    // The current row is about to be written to the database; cancel = 1 keeps it in edit.
    void BeforeUpdate(int &cancel);
    void AfterUpdate();
    // The user began a new row on the empty last row; the recordset stands on the new record.
    void OnAddNew();
    void BeforeDelete(int &cancel);
    void AfterDelete();
    void ButtonClick(int colIndex);
    // A data error (its number; ErrorText holds its description). response = 0 keeps the
    // grid from showing its own message. A typed value the column cannot take (grid/fieldcheck.h)
    // is no data error: the grid refuses it itself, in the words that name the column and why, as
    // every box refuses it.
    void Error(int dataError, int &response);
    // The current cell moved to another row or column.
    void RowColChange(const vb::Variant &lastRow, int lastCol);
    // keyCode = 0 drops the key; keyAscii = 0 drops the character, another code replaces it.
    void KeyDown(int &keyCode, int shift);
    void KeyPress(int &keyAscii);
    void Click();
    void DblClick();
    void HeadClick(int colIndex);
    void GotFocus();
    void LostFocus();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void commitData(QWidget *editor) override;

private:
    friend class Column;
    friend class Columns;
    friend class CellDelegate;
    friend class RecordsetModel;

    // Key handling shared by the grid and its open cell: true when the key was dealt with.
    bool handleKey(QKeyEvent *e, bool inEditor);
    bool fireKeyEvents(QKeyEvent *e, int &ascii);
    // A key the view moves the current cell with.
    void moveByKey(QKeyEvent *e);
    // Moves the cursor to a cell, writing the cell and the row it leaves; false when a check
    // or a write refused to let it go.
    bool requestCell(int row, int col);
    bool commitCell();
    void cancelCell();
    // After a refused cell: the highlight on the current cell only, the open cell's text
    // selected and the focus in it.
    void stayOnRefusedCell();
    // What was typed and not written is written; refused, the user is asked `question` (Yes drops it).
    bool settlePending(const QString &question);
    bool leaveRow();
    bool beginAddNew();
    void openEditor(const QString &text, bool selectAll);
    QLineEdit *openEditorWidget() const;
    void closeOpenEditor();
    void deleteSelectedRow();
    // Reports a data error through the Error event (and, unless the handler says not to, the
    // grid's own message).
    void dataError(const vb::Error &e);
    void dataError(int number, const QString &description);
    // The refusal of a typed value in its own words (the one box of every grid, whatever window).
    void refuseTyped(const QString &words);
    void setCurrentGuarded(int row, int col);
    void followRecordset(int reason);
    void rowsReset();
    void applyColumnLayout();
    void makeColumnsFromFields();
    void bindColumns();
    // The columns made or bound anew to the recordset's fields, shown with the added row as allowed.
    void rebindColumns();
    int defaultWidthOf(int field) const;
    void updateRecordSelector();
    QRect buttonRect(const QModelIndex &index) const;
    void bindToSource();
    bool editable(int row, int col) const;
    bool withinGrid(const QWidget *w) const;
    void focusEntered();
    void focusLeft();
    void editorEdited(const QString &text);
    int firstShownRow() const;

    RecordsetModel *model_;
    QPointer<DataControl> source_;
    std::vector<std::unique_ptr<Column>> columns_;
    bool autoColumns_ = true;
    bool allowUpdate_ = true;
    bool allowAddNew_ = false;
    bool allowDelete_ = false;
    // The current cell's change: the text typed (or set) and not yet written to the field.
    bool cellModified_ = false;
    bool ownRowEdit_ = false; // the recordset's pending edit was begun by typing in this grid
    QString pendingText_;
    int pendingCol_ = -1;
    bool editorOpen_ = false;
    QString errorText_;
    int selStartCol_ = -1;
    int selEndCol_ = -1;
    int rowHeight_ = 0; // twips; 0 until set
    int guard_ = 0;     // the grid itself moves the current cell or the recordset
    bool committing_ = false;
    // The value a BeforeColUpdate handler gave the cell being checked (Columns(col).setValue).
    vb::Variant checkedValue_;
    bool hasCheckedValue_ = false;
    bool openingEditor_ = false;
    bool focusInside_ = false;
    bool applyingLayout_ = false;
    int lastRow_ = -1, lastCol_ = -1;
    int keptCol_ = -1; // the last current column, kept while there is no current row
    QModelIndex pressedButton_;
    QPointer<QLineEdit> editor_;
    bool refused_ = false;      // a check refused to let the current cell go
    bool ignoredPress_ = false; // the mouse press was spent: its moves and release do nothing
};

} // namespace grid

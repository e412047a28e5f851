/*
 * Shows a recordset as an editable table and keeps the view's current cell and the recordset's
 * current record in step. A move by the user arrives through currentChanged and requestCell, which
 * writes the cell and the row being left before moving the recordset; a move by code arrives
 * through the model's signals and followRecordset. guard_ is raised while the grid sets either
 * position itself, so that the resulting signal is not taken for a new move. Keys go through
 * handleKey whether the editor or the view has the focus.
 */
#include "platform/grid/datagrid.h"

#include "platform/grid/closeguard.h"

#include "platform/db/ado.h"
#include "platform/db/dberror.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/fieldcheck.h"
#include "platform/grid/keypreview.h"
#include "platform/grid/recordsetmodel.h"
#include "platform/grid/twips.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>

namespace grid {

namespace {

const QString kSource = QStringLiteral("DataGrid");

// Decides in defaultWidthOf whether a field's defined size says anything about its width on
// screen.
bool isTextType(int adoType)
{
    switch (adoType) {
    case db::adVarWChar: case db::adLongVarWChar: case db::adChar: case db::adWChar:
    case db::adVarChar: case db::adLongVarChar: case db::adBSTR:
        return true;
    default:
        return false;
    }
}

} // namespace

// The cell editor and the cell button of the current cell.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(DataGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("cellEditor"));
        // The grid keeps the pointer because it, and not the view, decides when the open cell is
        // written or closed.
        grid_->editor_ = e;
        e->setFrame(false);
        e->setAlignment(grid_->column(index.column()).alignmentFor(vb::Variant()) | Qt::AlignVCenter);
        // textEdited is not emitted by setText, so filling the editor in setEditorData does not
        // mark the cell as changed.
        QObject::connect(e, &QLineEdit::textEdited, grid_, [g = grid_](const QString &t) { g->editorEdited(t); });
        return e;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *e = qobject_cast<QLineEdit *>(editor))
            e->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override
    {
        // The grid writes the cell itself, with its checks (DataGrid::commitCell).
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QRect r = option.rect;
        // Leaves room for the square cell button, whose side is the row height: in a cell 100
        // pixels wide and 20 high the editor gets 80.
        if (grid_->column(index.column()).Button())
            r.setRight(r.right() - r.height());
        editor->setGeometry(r);
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // The button is drawn with the same buttonRect that the mouse handlers test, so the drawn
        // area and the area that reacts cannot drift apart.
        if (index.column() < grid_->columnCountOf() && grid_->column(index.column()).Button()
            && index == grid_->currentIndex()) {
            const QRect b = grid_->buttonRect(index);
            QStyleOptionButton opt;
            opt.rect = b;
            opt.state = QStyle::State_Enabled | QStyle::State_Raised;
            grid_->style()->drawControl(QStyle::CE_PushButton, &opt, painter, grid_);
            QStyleOption arrow;
            arrow.rect = b.adjusted(3, 3, -3, -3);
            arrow.state = QStyle::State_Enabled;
            grid_->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, grid_);
        }
    }

protected:
    // The base class would commit or close the editor by itself on Enter, Tab, Escape or loss of
    // focus. For a widget its filter is therefore bypassed and the grid decides. Returning true
    // consumes the event, false lets the line edit have it.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        switch (event->type()) {
        case QEvent::KeyPress:
            return grid_->handleKey(static_cast<QKeyEvent *>(event), true);
        case QEvent::ShortcutOverride: {
            // Keys the grid handles itself must not start a shortcut of the window.
            const int k = static_cast<QKeyEvent *>(event)->key();
            if (k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter) {
                event->accept();
                return true;
            }
            return false;
        }
        case QEvent::FocusIn:
            grid_->focusEntered();
            return false;
        case QEvent::FocusOut:
            if (!grid_->withinGrid(QApplication::focusWidget()))
                grid_->focusLeft();
            return false; // the editor stays open until the grid closes it
        default:
            return editor ? false : QStyledItemDelegate::eventFilter(object, event);
        }
    }

private:
    DataGrid *grid_;
};

// ---- DataGrid ---------------------------------------------------------------------------------

DataGrid::DataGrid(QWidget *parent) : QTableView(parent), model_(new RecordsetModel(this))
{
    setModel(model_);
    setItemDelegate(new CellDelegate(this));
    // The view never opens an editor on its own; cells are opened by the grid's key and mouse
    // handlers, which test editable first.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Scrolling to the current cell is done explicitly, in setCurrentGuarded and scrollToCurrent.
    setAutoScroll(false);

    QHeaderView *h = horizontalHeader();
    h->setSectionsMovable(false);
    h->setHighlightSections(false);
    h->setStretchLastSection(false);
    h->setMinimumSectionSize(0);
    // A click on a caption is the HeadClick event; it selects nothing.
    disconnect(h, SIGNAL(sectionPressed(int)), this, SLOT(selectColumn(int)));
    disconnect(h, SIGNAL(sectionEntered(int)), this, SLOT(_q_selectColumn(int)));
    connect(h, &QHeaderView::sectionClicked, this, [this](int col) { Q_EMIT HeadClick(col); });
    // A resize is stored in the column only when it does not come from the grid's own layout code.
    // Otherwise applying a stored width would write it back after a trip through whole pixels and
    // could change it.
    connect(h, &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (!applyingLayout_ && col < columnCountOf())
            column(col).width_ = toTwips(size);
    });

    QHeaderView *v = verticalHeader();
    v->setSectionResizeMode(QHeaderView::Fixed);
    v->setHighlightSections(false);
    v->setMinimumSectionSize(1);
    v->setDefaultAlignment(Qt::AlignCenter);
    v->setFixedWidth(fontMetrics().horizontalAdvance(QLatin1Char('W')) + 6);
    v->setDefaultSectionSize(fontMetrics().height() + 6);

    // With guard_ raised the move is the grid's own: requestCell has already written the cell, or
    // setRecordset has dropped its text.
    connect(model_, &RecordsetModel::willMove, this, [this](int) {
        // The recordset is moved by code while a cell is changed: write the cell first.
        if (guard_ == 0 && cellModified_)
            commitCell();
    });
    // Both slots run in the order they are connected. followRecordset ignores moves made under
    // guard_, while the reset of ownRowEdit_ has no such test and also applies to the grid's own
    // moves.
    connect(model_, &RecordsetModel::moved, this, [this](int reason) { followRecordset(reason); });
    // A row left is written or dropped: its edit is no longer the grid's to write.
    connect(model_, &RecordsetModel::moved, this, [this](int) { ownRowEdit_ = false; });
    guardWindowClose(this, [this] { return settleBeforeClose(); });
    connect(model_, &RecordsetModel::recordChanged, this, [this](int) { updateRecordSelector(); });
}

DataGrid::~DataGrid()
{
    // The model goes with the grid and takes its listener off the recordset.
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
}

// ---- binding ----------------------------------------------------------------------------------

const std::shared_ptr<db::Recordset> &DataGrid::Recordset() const
{
    return model_->recordset();
}

void DataGrid::setRecordset(std::shared_ptr<db::Recordset> rs)
{
    // The editor and the typed text belong to the old recordset, so they are given up before the
    // model changes under them.
    closeOpenEditor();
    cellModified_ = false;
    ownRowEdit_ = false;
    pendingCol_ = -1;
    pendingText_.clear();
    // Resetting the model and its columns disturbs the view's current index. Under guard_ that is
    // passed to the base class and not treated as a move of the user's.
    ++guard_;
    model_->setRecordset(std::move(rs));
    rebindColumns();
    --guard_;
    lastRow_ = -1;
    lastCol_ = -1;
    const int row = model_->currentRow();
    setCurrentGuarded(row, columnCountOf() > 0 ? 0 : -1);
    // Read back from the view instead of copied from row, because setCurrentGuarded clears the
    // current cell when there is no row or column to show. requestCell later takes these two as
    // the cell being left. Binding raises no RowColChange.
    lastRow_ = currentIndex().isValid() ? currentIndex().row() : -1;
    lastCol_ = currentIndex().isValid() ? currentIndex().column() : -1;
}

void DataGrid::setDataSource(DataControl *control)
{
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = control;
    if (source_)
        connect(source_, &DataControl::recordsetChanged, this, [this] { bindToSource(); });
    // recordsetChanged tells only of later changes, so the recordset the control holds now is
    // bound here. A null control unbinds the grid.
    bindToSource();
}

DataControl *DataGrid::DataSource() const
{
    return source_.data();
}

void DataGrid::bindToSource()
{
    setRecordset(source_ ? source_->Recordset() : nullptr);
}

void DataGrid::ClearFields()
{
    closeOpenEditor();
    cellModified_ = false;
    pendingCol_ = -1;
    columns_.clear();
    // From here on each rebindColumns makes one column per field again, until something turns
    // autoColumns_ off.
    autoColumns_ = true;
    if (model_->bound())
        makeColumnsFromFields();
    model_->columnsChanged();
    applyColumnLayout();
    setCurrentGuarded(model_->currentRow(), columnCountOf() > 0 ? 0 : -1);
}

void DataGrid::rebindColumns()
{
    // Automatic columns are rebuilt from the fields and lose changed captions and widths; columns
    // set up by hand are kept and only matched to the fields by name.
    if (autoColumns_)
        makeColumnsFromFields();
    else
        bindColumns();
    // The model must announce its new columns before the layout is applied, since widths and
    // visibility are set on header sections that have to exist first.
    model_->columnsChanged();
    model_->setAddRowShown(allowAddNew_);
    applyColumnLayout();
}

void DataGrid::ReBind()
{
    // Taken before the columns are rebuilt, which can lose the current cell. If column 5 was
    // current and only 3 columns remain, the cursor goes to column 0.
    const int col = Col();
    closeOpenEditor();
    cellModified_ = false;
    pendingCol_ = -1;
    rebindColumns();
    setCurrentGuarded(model_->currentRow(), col >= 0 && col < columnCountOf() ? col : (columnCountOf() > 0 ? 0 : -1));
    scrollToCurrent();
}

void DataGrid::Refresh()
{
    // Lighter than ReBind: the columns keep their layout and the editor is not closed here. The
    // model is synced first because the row set below is read from it.
    model_->sync();
    bindColumns();
    const int col = Col();
    setCurrentGuarded(model_->currentRow(), col >= 0 ? col : (columnCountOf() > 0 ? 0 : -1));
    viewport()->update();
}

void DataGrid::makeColumnsFromFields()
{
    columns_.clear();
    const auto &rs = Recordset();
    if (!rs || rs->State() != db::adStateOpen)
        return;
    const int n = rs->fieldCount();
    for (int f = 0; f < n; ++f) {
        // Here the column's place and its field index are the same number. Columns matched by
        // bindColumns can differ, so recordset access has to go through field_ and not through the
        // column number.
        auto c = std::make_unique<Column>(this, f);
        c->dataField_ = rs->fieldDef(f).name;
        c->caption_ = c->dataField_;
        c->field_ = f;
        c->width_ = defaultWidthOf(f);
        columns_.push_back(std::move(c));
    }
}

void DataGrid::bindColumns()
{
    const auto &rs = Recordset();
    const bool open = rs && rs->State() == db::adStateOpen;
    // A field_ of -1 marks a column with nothing to show, either because the recordset is not open
    // or because no field name is set. followRecordset repeats the lookup, so a change in the
    // order of fields is picked up.
    for (auto &c : columns_)
        c->field_ = open && !c->dataField_.isEmpty() ? rs->fieldIndex(c->dataField_) : -1;
}

// Needs an open recordset, which makeColumnsFromFields has checked before it calls this.
int DataGrid::defaultWidthOf(int field) const
{
    const auto &rs = Recordset();
    const db::ColumnDef &def = rs->fieldDef(field);
    int chars;
    switch (def.type) {
    case db::adBoolean: chars = 6; break;
    case db::adDate: case db::adDBDate: case db::adDBTimeStamp: chars = 10; break;
    case db::adSmallInt: case db::adTinyInt: case db::adUnsignedTinyInt: chars = 6; break;
    case db::adInteger: chars = 10; break;
    case db::adCurrency: case db::adDouble: case db::adSingle: case db::adNumeric: case db::adDecimal: chars = 14; break;
    // Text widths are held between 4 and 30 characters: a defined size of 2 counts as 4, one of 50
    // as 30.
    default: chars = isTextType(def.type) ? std::clamp(static_cast<int>(def.definedSize), 4, 30) : 12; break;
    }
    const QFontMetrics fm(font());
    // The width is that of so many zeros, or of the field name where that is wider, so a short
    // field such as a boolean still shows its caption in full.
    const int px = std::max(fm.horizontalAdvance(QString(chars, QLatin1Char('0'))),
                            fm.horizontalAdvance(def.name)) + 10;
    return toTwips(px);
}

void DataGrid::columnLayoutChanged(int col)
{
    if (col < 0 || col >= columnCountOf())
        return;
    applyingLayout_ = true;
    const Column &c = column(col);
    // Setting the size before hiding matters for a hidden column too: the header keeps the size
    // and uses it when the section is shown again.
    horizontalHeader()->resizeSection(col, toPixels(c.width_));
    setColumnHidden(col, !c.visible_);
    applyingLayout_ = false;
    Q_EMIT model_->headerDataChanged(Qt::Horizontal, col, col);
    viewport()->update();
}

void DataGrid::columnWidthChanged(int col)
{
    columnLayoutChanged(col);
}

void DataGrid::applyColumnLayout()
{
    applyingLayout_ = true;
    for (int i = 0; i < columnCountOf(); ++i) {
        horizontalHeader()->resizeSection(i, toPixels(column(i).width_));
        setColumnHidden(i, !column(i).visible_);
    }
    applyingLayout_ = false;
}

// ---- current cell -----------------------------------------------------------------------------

bool DataGrid::isAddRow(int row) const
{
    return model_->isAddRow(row);
}

int DataGrid::recordRows() const
{
    return model_->recordRows();
}

long DataGrid::recordPosition(int row) const
{
    return model_->positionOf(row);
}

int DataGrid::currentModelRow() const
{
    return model_->currentRow();
}

bool DataGrid::cellPending(int row, int col) const
{
    // Only the column of the typed text is stored; its row is taken to be the current one. Any
    // change of row must therefore write or drop the text first, or it would show up in another
    // record.
    return cellModified_ && col == pendingCol_ && row == currentIndex().row();
}

int DataGrid::Col() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void DataGrid::setCol(int col)
{
    if (col < 0 || col >= columnCountOf())
        throw vb::Error(vb::err::SubscriptOutOfRange, kSource, QStringLiteral("Stolpca %1 ni v mreži.").arg(col));
    const int row = currentIndex().isValid() ? currentIndex().row() : model_->currentRow();
    // With no current row there is no cell to move to, so the column is only remembered;
    // followRecordset uses keptCol_ once a record becomes current. Otherwise the move goes through
    // requestCell and may be refused without an exception.
    if (row < 0) {
        lastCol_ = col;
        keptCol_ = col;
        return;
    }
    requestCell(row, col);
}

int DataGrid::firstShownRow() const
{
    // rowAt gives -1 when no row lies at the top of the viewport; 0 is used instead so that
    // callers can add and subtract it.
    const int r = rowAt(0);
    return r < 0 ? 0 : r;
}

int DataGrid::Row() const
{
    // Rows are numbered from the first one shown, so the value changes with scrolling: current row
    // 25 with row 20 on top gives 5, and setRow(5) leads back to 25. A current row scrolled out
    // above gives a negative number.
    return currentIndex().isValid() ? currentIndex().row() - firstShownRow() : -1;
}

void DataGrid::setRow(int row)
{
    const int target = firstShownRow() + row;
    if (row < 0 || target >= model_->rowCount())
        throw vb::Error(vb::err::SubscriptOutOfRange, kSource, QStringLiteral("Vrstice %1 ni v mreži.").arg(row));
    // Goes through the same checks as a click. When the cell or row being left is refused, the
    // cursor stays and the caller is not told; only a row outside the grid throws.
    requestCell(target, Col() >= 0 ? Col() : 0);
}

vb::Variant DataGrid::Bookmark() const
{
    const auto &rs = Recordset();
    // The bound test comes first because rs may be null. Past either end there is no record to
    // mark, so the result is Null.
    if (!model_->bound() || rs->EOF() || rs->BOF())
        return vb::Variant::null();
    try {
        return rs->Bookmark();
    } catch (const vb::Error &) {
        return vb::Variant::null();
    }
}

void DataGrid::setBookmark(const vb::Variant &bookmark)
{
    if (!model_->bound())
        return;
    // Only the recordset is moved. guard_ stays down, so the current cell follows through the
    // model's moved signal, and errors reach the caller.
    Recordset()->setBookmark(bookmark);
}

int DataGrid::LeftCol() const
{
    const int c = columnAt(0);
    return c < 0 ? 0 : c;
}

void DataGrid::setLeftCol(int col)
{
    if (col < 0 || col >= columnCountOf())
        return;
    // A section position is in pixels and can be used as a scroll value only because the
    // constructor sets horizontal scrolling to ScrollPerPixel.
    horizontalScrollBar()->setValue(horizontalHeader()->sectionPosition(col));
}

int DataGrid::VisibleRows() const
{
    const int rows = model_->rowCount();
    if (rows == 0)
        return 0;
    const int first = firstShownRow();
    const int h = viewport()->height();
    int n = 0;
    for (int r = first; r < rows; ++r) {
        // A row counts as soon as its top lies inside the viewport, so a last row cut off at the
        // bottom is included.
        if (rowViewportPosition(r) >= h)
            break;
        ++n;
    }
    return n;
}

int DataGrid::VisibleRowsFor(int heightTwips) const
{
    const int header = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sizeHint().height();
    const int room = toPixels(heightTwips) - 2 * frameWidth() - header;
    const int rowPx = std::max(1, verticalHeader()->defaultSectionSize());
    if (room <= 0)
        return 0;
    // Works out the row count for a height the grid does not have yet. Rounding up counts a
    // cut-off row, as VisibleRows does: 100 pixels of room and rows of 24 give (100 + 23) / 24 =
    // 5. The result never exceeds the rows there are.
    return std::min(model_->rowCount(), (room + rowPx - 1) / rowPx);
}

int DataGrid::VisibleCols() const
{
    const int w = viewport()->width();
    int n = 0;
    for (int c = LeftCol(); c < columnCountOf(); ++c) {
        // Hidden columns take no space and are not counted; a column cut off at the right edge is.
        if (isColumnHidden(c))
            continue;
        if (columnViewportPosition(c) >= w)
            break;
        ++n;
    }
    return n;
}

int DataGrid::RowHeight() const
{
    // The height as it was set is returned in twips, without the rounding to whole pixels.
    // rowHeight_ of 0 or less means none was set, and the header's default is converted.
    return rowHeight_ > 0 ? rowHeight_ : toTwips(verticalHeader()->defaultSectionSize());
}

void DataGrid::setRowHeight(int twips)
{
    // The lower bound keeps a zero or negative height from being stored, so a positive rowHeight_
    // keeps meaning that a height was set.
    rowHeight_ = std::max(15, twips);
    verticalHeader()->setDefaultSectionSize(toPixels(rowHeight_));
}

int DataGrid::RowTop(int row) const
{
    const int top = frameWidth() + (horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0);
    const int r = firstShownRow() + row;
    // The result is measured from the grid's outer top edge, frame and header included. Past the
    // last row there is no position to ask for, so it is worked out from the default height: row 3
    // at 20 pixels lies 60 below the header.
    const int y = r < model_->rowCount() ? rowViewportPosition(r) : row * verticalHeader()->defaultSectionSize();
    return toTwips(top + y);
}

long DataGrid::ApproxCount() const
{
    return model_->bound() ? Recordset()->RecordCount() : 0;
}

void DataGrid::setSelStartCol(int col)
{
    // Any column from 0 up is only stored; a negative one also clears the selection in the view.
    selStartCol_ = col;
    if (col < 0)
        selectionModel()->clearSelection();
}

void DataGrid::setSelEndCol(int col)
{
    selEndCol_ = col;
    if (col < 0)
        selectionModel()->clearSelection();
}

void DataGrid::scrollToCurrent()
{
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

void DataGrid::setCurrentGuarded(int row, int col)
{
    ++guard_;
    // Places the cell without checks or events. A row of -1, which stands for no current record,
    // ends up here and clears the cell; keptCol_ is left alone in that case.
    if (row < 0 || row >= model_->rowCount() || col < 0 || col >= columnCountOf()) {
        selectionModel()->clearCurrentIndex();
        selectionModel()->clearSelection();
    } else {
        const QModelIndex ix = model_->index(row, col);
        // Lets the column survive a spell without a current cell: if column 3 was current when the
        // recordset ran past its end, followRecordset finds Col() at -1 later and returns to 3.
        keptCol_ = col;
        // Setting the same index again would replace the selection for nothing, for instance a
        // whole selected row.
        if (currentIndex() != ix)
            selectionModel()->setCurrentIndex(ix, QItemSelectionModel::ClearAndSelect);
        if (isVisible())
            scrollTo(ix);
    }
    --guard_;
    updateRecordSelector();
}

void DataGrid::updateRecordSelector()
{
    // Only the headers in view are refreshed. The end is cut to the last row because the sum can
    // point past it: with 10 rows, row 6 on top and 4 visible it gives 10, cut to 9.
    if (model_->rowCount() > 0)
        Q_EMIT model_->headerDataChanged(Qt::Vertical, std::max(0, firstShownRow()),
                                         std::min(model_->rowCount() - 1, firstShownRow() + VisibleRows()));
}

void DataGrid::followRecordset(int)
{
    // The grid's own moves set the cell themselves once they are complete; following them here
    // would place it halfway through.
    if (guard_ > 0)
        return;
    // The recordset moved by code (or was filtered, sorted, requeried): the grid follows.
    if (editorOpen_ && !cellModified_)
        closeOpenEditor();
    bindColumns();
    const int row = model_->currentRow();
    // The column stays while the recordset passes through its ends (no current row).
    int col = Col() >= 0 ? Col() : keptCol_;
    if (col < 0 || col >= columnCountOf())
        col = columnCountOf() > 0 ? 0 : -1;
    // Kept for the event below, since lastRow_ and lastCol_ are overwritten before it is raised.
    const int oldRow = lastRow_;
    const int oldCol = lastCol_;
    const vb::Variant lastBookmark = vb::Variant::null();
    // The willMove handler tries to write the cell before the recordset moves, so text still
    // pending here was not taken. If the row is the same, the text is kept.
    if (cellModified_ && row != currentIndex().row()) {
        // What was typed cannot follow the recordset to another row.
        cellModified_ = false;
        pendingCol_ = -1;
        closeOpenEditor();
    }
    setCurrentGuarded(row, col);
    lastRow_ = currentIndex().isValid() ? currentIndex().row() : -1;
    lastCol_ = currentIndex().isValid() ? currentIndex().column() : -1;
    // A recordset signal that leaves the cell where it was, such as a move to the same record,
    // raises no event.
    if (lastRow_ != oldRow || lastCol_ != oldCol)
        Q_EMIT RowColChange(lastBookmark, oldCol);
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (guard_ > 0) {
        QTableView::currentChanged(current, previous);
        return;
    }
    // A move of the user's (a click, a key of the view): it is made only when the cell and the
    // row it leaves can be written.
    if (!current.isValid()) {
        QTableView::currentChanged(current, previous);
        return;
    }
    // The selection model has already made the new index current when this runs, so requestCell
    // takes the cell being left from lastRow_ and lastCol_ and not from currentIndex(). After a
    // refusal it has put the old cell back, and the base class is not told of the move.
    if (requestCell(current.row(), current.column()))
        QTableView::currentChanged(current, previous);
}

// Makes a move in a fixed order: write the cell, leave the row, move the recordset, place the
// cell, raise RowColChange. Any of the first three can refuse, which returns the cursor to the
// cell it came from and gives false. A target outside the grid gives false and changes nothing.
bool DataGrid::requestCell(int row, int col)
{
    if (row < 0 || row >= model_->rowCount() || col < 0 || col >= columnCountOf())
        return false;
    const int fromRow = lastRow_;
    const int fromCol = lastCol_;
    auto refuse = [&] {
        setCurrentGuarded(fromRow, fromCol);
        stayOnRefusedCell();
        return false;
    };
    // A request for the cell already current skips the write, so typed text stays pending.
    if (row != fromRow || col != fromCol) {
        // The cell being left is checked where it stands: a refusal reopens it there, not on the
        // cell the user moved to.
        if (cellModified_ && fromRow >= 0 && fromCol >= 0 && currentIndex() != model_->index(fromRow, fromCol))
            setCurrentGuarded(fromRow, fromCol);
        if (!commitCell())
            return refuse();
    }
    // Moving within a row writes the cell but leaves the row's edit open: from row 3 column 1 to
    // column 2 only commitCell runs, to row 4 leaveRow runs as well.
    if (row != fromRow) {
        if (!leaveRow())
            return refuse();
        // Move the recordset to the row (the empty last row stands after the last record).
        const auto &rs = Recordset();
        if (model_->bound()) {
            // Keeps followRecordset out while the recordset moves but the view has not caught up.
            // guard_ is a counter, so both the normal and the failing path must lower it; left
            // raised, it would make the grid ignore later moves.
            ++guard_;
            try {
                // One step past the last record is EOF, where the empty row stands; no move is
                // made if the recordset is there already. For an ordinary row the position is set
                // only if it differs, so choosing the current record again moves nothing.
                if (model_->isAddRow(row)) {
                    if (!rs->EOF() || rs->BOF())
                        rs->Move(1, vb::Variant::lng(db::adBookmarkLast));
                } else if (rs->AbsolutePosition() != model_->positionOf(row)) {
                    rs->setAbsolutePosition(model_->positionOf(row));
                }
            } catch (const vb::Error &e) {
                --guard_;
                dataError(e);
                return refuse();
            }
            --guard_;
            // A move may have changed the rows (a pending new row written and sorted), or moved
            // the window of a long list's rows the model lists.
            if (model_->windowed() && model_->currentRow() >= 0)
                row = model_->currentRow();
            // Rows can disappear while the old row is left: a request for row 10 when rows 0 to 9
            // remain goes to 9.
            if (row >= model_->rowCount())
                row = model_->rowCount() - 1;
        }
    }
    const vb::Variant lastBookmark = vb::Variant::null();
    setCurrentGuarded(row, col);
    lastRow_ = row;
    lastCol_ = col;
    // Raised last, when the view, the recordset and lastRow_ and lastCol_ agree, so a handler that
    // reads the position gets the new one. Refused moves never come this far.
    if (row != fromRow || col != fromCol)
        Q_EMIT RowColChange(lastBookmark, fromCol);
    return true;
}

// ---- keys, mouse and focus --------------------------------------------------------------------

bool DataGrid::fireKeyEvents(QKeyEvent *e, int &ascii)
{
    // Handlers get the codes by reference and may change them. KeyDown comes first; setting its
    // code to 0 swallows the key, so KeyPress is not raised. Setting the character to 0 does the
    // same one step later. On true, ascii holds the character as the handlers left it.
    int code = vbKeyCode(*e);
    if (code != 0) {
        Q_EMIT KeyDown(code, vbShift(*e));
        if (code == 0)
            return false;
    }
    ascii = vbKeyAscii(*e);
    if (ascii != 0) {
        Q_EMIT KeyPress(ascii);
        if (ascii == 0)
            return false;
    }
    return true;
}

bool DataGrid::handleKey(QKeyEvent *e, bool inEditor)
{
    int ascii = 0;
    // Taken before the handlers run, so that a replaced character can be recognised: if 97 (a) is
    // typed and KeyPress makes it 65 (A), the two differ and the key itself must not be typed any
    // more.
    const int typed = vbKeyAscii(*e);
    if (!fireKeyEvents(e, ascii)) {
        e->accept();
        return true;
    }
    if (ascii != typed) {
        // A handler replaced the character: the grid (or the open cell) gets the new one.
        QKeyEvent replaced = withAscii(*e, ascii);
        if (inEditor) {
            if (QLineEdit *ed = openEditorWidget()) {
                ed->insert(QString(QChar(ascii)));
                editorEdited(ed->text());
            }
            return true;
        }
        // The replacement opens the cell just as a typed character would, and only if it is
        // printable. editorEdited is called explicitly because text given at opening is not typed
        // into the editor.
        if (ascii >= 32 && currentIndex().isValid() && editable(currentIndex().row(), currentIndex().column())) {
            openEditor(QString(QChar(ascii)), false);
            editorEdited(QString(QChar(ascii)));
        }
        return true;
    }
    const int key = e->key();
    if (inEditor) {
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            commitCell();
            return true;
        case Qt::Key_Escape:
            cancelCell();
            return true;
        // These keys leave the cell even while it is being edited. Left, Right, Home and End are
        // not listed, so they stay with the line edit and move its text cursor.
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            moveByKey(e);
            return true;
        default:
            return false; // the editor types it
        }
    }
    if (e->matches(QKeySequence::Paste)) {
        // A paste onto a selected cell opens it with the clipboard's first line, as typing it
        // would; the cell's check takes or refuses it when the cell is left.
        const QString pasted = QGuiApplication::clipboard()->text().section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r'));
        if (!pasted.isEmpty() && currentIndex().isValid() && editable(currentIndex().row(), currentIndex().column())) {
            openEditor(pasted, false);
            editorEdited(pasted);
        }
        e->accept();
        return true;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        e->accept();
        return true;
    case Qt::Key_Escape:
        // Escape works in two stages: with the editor open it cancels the cell, and here, outside
        // the editor, it gives up the unsaved edit of the row if there is one.
        if (model_->bound() && Recordset()->EditMode() != db::adEditNone)
            setDataChanged(false);
        e->accept();
        return true;
    case Qt::Key_F2:
        setEditActive(true);
        return true;
    case Qt::Key_Delete:
        // Delete acts on a record only when its whole row is selected and deleting is allowed;
        // with a single cell selected the key is consumed without effect.
        if (allowDelete_ && currentIndex().isValid() && selectionModel()->isRowSelected(currentIndex().row(), {}))
            deleteSelectedRow();
        return true;
    default:
        break;
    }
    if (ascii >= 32 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // A typed character opens the cell with it (the cell's text is replaced).
        if (currentIndex().isValid() && editable(currentIndex().row(), currentIndex().column())) {
            openEditor(QString(QChar(ascii)), false);
            editorEdited(QString(QChar(ascii)));
        }
        e->accept();
        return true;
    }
    // Characters that open no cell end here, so the view's own keyboard handling does not see
    // them; keys without a character go on to moveByKey.
    if (ascii != 0) {
        e->accept();
        return true;
    }
    moveByKey(e);
    return true;
}

void DataGrid::moveByKey(QKeyEvent *e)
{
    // Ctrl+End and Ctrl+Home of a long list whose grid lists a window of its records: the cell
    // and the row are left as any move leaves them, and the list's last or first record becomes
    // current, the window following it; at the end the key then goes where it goes in a short
    // list (the empty row for a new record, where there is one).
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // True only if the last record lies outside the window. A window starting at 200 with 100 rows
    // of 1000 records ends at 300, so MoveLast is needed; one starting at 900 already reaches the
    // end and the view handles the key.
    const bool toEnd = ctrl && e->key() == Qt::Key_End && model_->windowed()
        && model_->windowStart() + model_->recordRows() < Recordset()->RecordCount();
    const bool toTop = ctrl && e->key() == Qt::Key_Home && model_->windowed() && model_->windowStart() > 0;
    if (toEnd || toTop) {
        if (!commitCell() || !leaveRow()) {
            stayOnRefusedCell();
            return;
        }
        // guard_ is not raised, so followRecordset places the cell on the new record.
        try {
            if (toEnd)
                Recordset()->MoveLast();
            else
                Recordset()->MoveFirst();
        } catch (const vb::Error &err) {
            dataError(err);
            return;
        }
        if (!toEnd)
            return;
    }
    // Cleared first, so that its value afterwards speaks of this key alone: the base class reaches
    // requestCell through currentChanged before it returns. mousePressEvent uses the flag the same
    // way.
    refused_ = false;
    QTableView::keyPressEvent(e);
    // The view selected the cell it moved to before the move was refused.
    if (refused_)
        stayOnRefusedCell();
}

void DataGrid::keyPressEvent(QKeyEvent *e)
{
    handleKey(e, false);
}

QRect DataGrid::buttonRect(const QModelIndex &index) const
{
    const QRect r = visualRect(index);
    // A square at the cell's right end with the row height as its side; the + 1 is there because
    // right() is the last pixel inside. A right edge of 99 and a height of 20 give pixels 80 to
    // 99.
    return QRect(r.right() - r.height() + 1, r.top(), r.height(), r.height());
}

void DataGrid::mousePressEvent(QMouseEvent *e)
{
    ignoredPress_ = false;
    if (!withinGrid(QApplication::focusWidget()) && focusPolicy() != Qt::NoFocus && window()->isActiveWindow()) {
        // The press gave the grid the focus and a handler of GotFocus sent it elsewhere (a
        // warning about an unsaved change): the press is spent, as when a message box had
        // taken it.
        ignoredPress_ = true;
        e->accept();
        return;
    }
    const QModelIndex ix = indexAt(e->position().toPoint());
    // The button reacts only in the cell that is already current, the one it is drawn in. A press
    // at the same spot of another cell is an ordinary move to that cell.
    if (ix.isValid() && ix == currentIndex() && ix.column() < columnCountOf() && column(ix.column()).Button()
        && buttonRect(ix).contains(e->position().toPoint())) {
        pressedButton_ = ix;
        e->accept();
        return;
    }
    refused_ = false;
    QTableView::mousePressEvent(e);
    if (refused_) {
        // The view selected the cell pressed after its move was refused: the highlight goes back
        // to the refused cell, and the rest of the press (dragging, the release) is spent.
        ignoredPress_ = true;
        stayOnRefusedCell();
    }
}

void DataGrid::mouseMoveEvent(QMouseEvent *e)
{
    if (ignoredPress_) {
        e->accept();
        return;
    }
    QTableView::mouseMoveEvent(e);
}

void DataGrid::mouseReleaseEvent(QMouseEvent *e)
{
    // The release ends the spent press, so the flag is read and reset in one step and the next
    // press starts fresh.
    if (std::exchange(ignoredPress_, false)) {
        e->accept();
        return;
    }
    if (pressedButton_.isValid()) {
        const QModelIndex ix = pressedButton_;
        // Cleared before the event is raised, so a handler that opens a window or runs its own
        // event loop does not find a press still pending. Releasing outside the button raises
        // nothing.
        pressedButton_ = QModelIndex();
        if (buttonRect(ix).contains(e->position().toPoint()))
            Q_EMIT ButtonClick(ix.column());
        e->accept();
        return;
    }
    QTableView::mouseReleaseEvent(e);
    // A release over the empty area below or beside the cells is not a Click.
    if (indexAt(e->position().toPoint()).isValid())
        Q_EMIT Click();
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QModelIndex ix = indexAt(e->position().toPoint());
    // The second press of a quick double click on the button is dropped here, so it neither raises
    // DblClick nor opens the editor under the button.
    if (ix.isValid() && ix.column() < columnCountOf() && column(ix.column()).Button() && buttonRect(ix).contains(e->position().toPoint()))
        return;
    Q_EMIT DblClick();
    // Tested after DblClick was raised, because its handler may have moved to another cell or
    // opened the editor itself.
    if (ix.isValid() && ix == currentIndex() && !editorOpen_ && editable(ix.row(), ix.column()))
        openEditor(Text(), false);
}

bool DataGrid::withinGrid(const QWidget *w) const
{
    // Null, when no widget of the application has the focus, counts as outside. So does a widget
    // in a separate window, since isAncestorOf stops at window borders.
    return w && (w == this || isAncestorOf(w));
}

void DataGrid::focusEntered()
{
    // The view and the cell editor both report focus here; the flag reduces that to one GotFocus
    // for each entry into the grid.
    if (focusInside_)
        return;
    focusInside_ = true;
    Q_EMIT GotFocus();
}

void DataGrid::focusLeft()
{
    if (!focusInside_)
        return;
    // Cleared before LostFocus is raised, so a handler that sends the focus straight back produces
    // a new GotFocus.
    focusInside_ = false;
    // A changed cell stays changed while the focus is elsewhere (a lookup list may still write
    // into it); it is checked and written when the cursor leaves it.
    Q_EMIT LostFocus();
}

void DataGrid::focusInEvent(QFocusEvent *e)
{
    QTableView::focusInEvent(e);
    focusEntered();
}

void DataGrid::focusOutEvent(QFocusEvent *e)
{
    QTableView::focusOutEvent(e);
    // Qt has already set the new focus widget when this event arrives. Focus passing from the view
    // to its cell editor stays inside the grid and raises no LostFocus.
    if (!withinGrid(QApplication::focusWidget()))
        focusLeft();
}

} // namespace grid

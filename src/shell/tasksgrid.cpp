#include "shell/tasksgrid.h"

#include "core/globals.h"
#include "core/keys.h"
#include "core/lockretry.h"
#include "platform/db/ado.h"
#include "platform/db/sqlliteral.h"
#include "platform/grid/fieldcheck.h"
#include "platform/grid/twips.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace shell {
namespace {

std::function<void(const CellLookupRequest &)> g_cellLookup;
// The height the look-up list takes for its rows (its loaded grid, a header and a frame), in twips.
constexpr int kLookupHeight = 4035 + 350 + 300;


bool emptyValue(const vb::Variant &v)
{
    return v.isNull() || v.isEmpty() || v.toString().isEmpty();
}

int fieldIndexOf(const std::shared_ptr<db::Recordset> &rs, int column)
{
    return rs->fieldIndex(TasksModel::columnNames().at(column));
}

constexpr int kDateColumn = 3;

// The message naming the date column for a text that is no date; empty for a date or nothing.
QString wrongDateMessage(const QString &text)
{
    const QString t = text.trimmed();
    db::ColumnDef def;
    def.type = db::adDate;
    const grid::FieldFault fault = grid::checkTyped(t, def);
    return fault == grid::FieldFault::None ? QString() : grid::faultMessage(fault, QStringLiteral("Datum"), t, def);
}

// Design widths of the columns ZA, OD, Besedilo, Datum and Potrjeno, in twips.
constexpr int kColumnTwips[] = {1050, 1050, 1500, 1275, 900};
// No column of a narrow grid gets less.
constexpr int kMinColumnTwips = 360;

// Enter in a cell editor moves on to the next cell, as Tab does. The open editor is remembered,
// so that what is typed into it can be committed when the window closes.
class EnterMovesOn : public QStyledItemDelegate {
public:
    explicit EnterMovesOn(TasksGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        current = editor;
        currentColumn = index.column();
        return editor;
    }

    mutable QPointer<QWidget> current;
    mutable int currentColumn = -1;

protected:
    bool eventFilter(QObject *editor, QEvent *event) override
    {
        // A wrong date keeps its cell: every way of leaving it is checked first.
        if (editor == current && currentColumn == kDateColumn) {
            if (event->type() == QEvent::KeyPress) {
                switch (static_cast<QKeyEvent *>(event)->key()) {
                case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Return: case Qt::Key_Enter:
                case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
                    if (!grid_->openDateAccepted())
                        return true;
                    break;
                default:
                    break;
                }
            } else if (event->type() == QEvent::FocusOut) {
                const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
                if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
                    // Another window (a message box) takes the focus: a wrong date stays open as
                    // it is, unwritten and unannounced, for the user to mend on return.
                    auto *line = qobject_cast<QLineEdit *>(editor);
                    if (line && !wrongDateMessage(line->text()).isEmpty())
                        return true;
                } else if (!grid_->openDateAccepted()) {
                    return true;
                }
            }
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto *w = qobject_cast<QWidget *>(editor);
                Q_EMIT commitData(w);
                Q_EMIT closeEditor(w, QAbstractItemDelegate::EditNextItem);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }

private:
    TasksGrid *grid_;
};

} // namespace

void setCellLookup(std::function<void(const CellLookupRequest &)> open)
{
    g_cellLookup = std::move(open);
}

const QStringList &TasksModel::columnNames()
{
    static const QStringList names{QStringLiteral("za"), QStringLiteral("od"),
                                   QStringLiteral("Besedilo"), QStringLiteral("Datum"),
                                   QStringLiteral("potrjeno")};
    return names;
}

void TasksModel::setRecordset(std::shared_ptr<db::Recordset> rs)
{
    rs_ = std::move(rs);
    editRow_ = -1;
    reload();
}

void TasksModel::reload()
{
    beginResetModel();
    rows_.clear();
    if (rs_ && rs_->State() == db::adStateOpen) {
        try {
            auto reader = rs_->Clone();
            if (reader->RecordCount() > 0) reader->MoveFirst();
            while (!reader->EOF()) {
                std::vector<vb::Variant> row;
                for (int c = 0; c < columnNames().size(); ++c) {
                    const int i = fieldIndexOf(reader, c);
                    row.push_back(i < 0 ? vb::Variant() : reader->fieldValue(i));
                }
                rows_.push_back(std::move(row));
                reader->MoveNext();
            }
        } catch (const vb::Error &) {
        }
    }
    endResetModel();
}

bool TasksModel::editing() const
{
    return rs_ && rs_->State() == db::adStateOpen && rs_->EditMode() != db::adEditNone;
}

QString TasksModel::cellText(int row, int column) const
{
    vb::Variant v;
    if (row == editRow_ && editing()) {
        const int i = fieldIndexOf(rs_, column);
        if (i >= 0) v = rs_->fieldValue(i);
    } else if (row >= 0 && row < taskCount()) {
        v = rows_[row][column];
    }
    if (v.isNull() || v.isEmpty()) return {};
    if (v.type() == vb::VarType::Date) return vb::Format(v, QStringLiteral("dd.mm.yyyy"));
    return v.toString();
}

int TasksModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !rs_) return 0;
    return taskCount() + 1;
}

int TasksModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columnNames().size());
}

QVariant TasksModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole) return cellText(index.row(), index.column());
    return {};
}

QVariant TasksModel::headerData(int section, Qt::Orientation o, int role) const
{
    static const QStringList captions{QStringLiteral("ZA"), QStringLiteral("OD"),
                                      QStringLiteral("Besedilo"), QStringLiteral("Datum"),
                                      QStringLiteral("Potrjeno")};
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Horizontal) return captions.value(section);
    return isNewRow(section) ? QStringLiteral("*") : QString();
}

Qt::ItemFlags TasksModel::flags(const QModelIndex &index) const
{
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool TasksModel::startEdit(int row)
{
    if (row == editRow_ && editing()) return true;
    if (!saveRow()) return false;
    try {
        if (isNewRow(row)) {
            rs_->AddNew();
        } else {
            rs_->setAbsolutePosition(row + 1);
        }
        editRow_ = row;
        return true;
    } catch (const vb::Error &e) {
        ui::showErrorBox(e);
        return false;
    }
}

bool TasksModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !rs_) return false;
    const int row = index.row();
    const int col = index.column();
    const QString text = value.toString();
    if (text == cellText(row, col) && !(isNewRow(row) && !text.isEmpty())) return false;
    if (!startEdit(row)) return false;
    if (col == kDateColumn) {
        if (const QString wrong = wrongDateMessage(text); !wrong.isEmpty()) {
            ui::prompter().msgBox(wrong, ui::vbOKOnly | ui::vbExclamation, QStringLiteral("NAPAKA!"));
            return false;
        }
    }
    try {
        vb::Variant v(text);
        if (col == kDateColumn) {
            // The date the check read, never a second reading of the text ("15062026").
            db::ColumnDef def;
            def.type = db::adDate;
            v = grid::typedValue(text.trimmed(), def);
        }
        rs_->Fields(columnNames().at(col)).setValue(v);
        fillOd();
    } catch (const vb::Error &e) {
        ui::showErrorBox(e);
        return false;
    }
    Q_EMIT dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    return true;
}

void TasksModel::fillOd()
{
    if (!editing()) return;
    auto od = rs_->Fields(QStringLiteral("od"));
    if (emptyValue(od.Value())) od.setValue(core::user().userName);
}

void TasksModel::applyRowDefaults()
{
    auto datum = rs_->Fields(QStringLiteral("Datum"));
    if (emptyValue(datum.Value())) datum.setValue(vb::Variant(vb::Today()));
    auto od = rs_->Fields(QStringLiteral("od"));
    if (emptyValue(od.Value())) od.setValue(core::user().userName);
    auto potrjeno = rs_->Fields(QStringLiteral("potrjeno"));
    if (potrjeno.Value().isNull() || potrjeno.Value().isEmpty()) potrjeno.setValue(QString());
}

bool TasksModel::saveRow()
{
    if (!editing()) {
        editRow_ = -1;
        return true;
    }
    // The error box of a failed write takes the focus from the grid; that must not write (and
    // fail) a second time.
    if (saving_) return false;
    saving_ = true;
    // Another user's write may hold the database longer than the lock wait: the user may try
    // again or cancel, and the typed row stays in the grid.
    bool saved = false;
    try {
        applyRowDefaults();
        saved = core::retryWhileLocked([&] { rs_->Update(); }, QStringLiteral("OPRAVILA"));
    } catch (const vb::Error &e) {
        ui::showErrorBox(e);
    }
    saving_ = false;
    if (!saved)
        return false;
    editRow_ = -1;
    reload();
    return true;
}

bool TasksModel::cancelNewRow()
{
    if (!editing() || !isNewRow(editRow_)) return false;
    try {
        rs_->CancelUpdate();
    } catch (const vb::Error &) {
    }
    editRow_ = -1;
    reload();
    return true;
}

void TasksModel::requery()
{
    if (!rs_) return;
    // Whatever is typed is written before the rows are read again, so nothing is lost.
    saveRow();
    if (editing()) return;
    rs_->Requery();
    editRow_ = -1;
    reload();
}

// ---------------------------------------------------------------------------------------------

TasksGrid::TasksGrid(QWidget *parent) : QTableView(parent), model_(new TasksModel(this))
{
    setObjectName(QStringLiteral("Tabela"));
    setModel(model_);
    setItemDelegate(new EnterMovesOn(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setToolTip(QStringLiteral("OPRAVILA"));
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setSectionsClickable(false); // a click on a caption does nothing
    for (int i = 0; i < 5; ++i) {
        preferred_[size_t(i)] = grid::toPixels(kColumnTwips[i]);
        setColumnWidth(i, preferred_[size_t(i)]);
    }
    // A column the user drags keeps its new width through later resizes.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int i, int, int size) {
        if (fitting_ || !(QApplication::mouseButtons() & Qt::LeftButton) || i < 0 || i >= 5) return;
        preferred_[size_t(i)] = size;
        fitColumns();
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { fitColumns(); });
}

void TasksGrid::commitOpenCell()
{
    if (!editingCell()) return;
    auto *delegate = static_cast<EnterMovesOn *>(itemDelegate());
    QWidget *editor = delegate->current;
    if (!editor) return;
    commitData(editor);
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool TasksGrid::openDateAccepted()
{
    auto *delegate = static_cast<EnterMovesOn *>(itemDelegate());
    auto *editor = qobject_cast<QLineEdit *>(delegate->current.data());
    if (!editingCell() || !editor || delegate->currentColumn != kDateColumn)
        return true;
    if (refusing_)
        return false;
    const QString wrong = wrongDateMessage(editor->text());
    if (wrong.isEmpty())
        return true;
    // The key, click or focus change that tried to leave is refused now; the message comes once
    // that event is over, outside any handler, and the cell gets the focus back after it.
    refusing_ = true;
    QApplication::beep();
    QTimer::singleShot(0, this, [this, wrong, editor = QPointer<QLineEdit>(editor)] {
        ui::prompter().msgBox(wrong, ui::vbOKOnly | ui::vbExclamation, QStringLiteral("NAPAKA!"));
        refusing_ = false;
        if (editor) {
            editor->setFocus();
            editor->selectAll();
        }
    });
    return false;
}

void TasksGrid::mousePressEvent(QMouseEvent *e)
{
    if (editingCell() && !openDateAccepted()) {
        e->accept();
        return;
    }
    QTableView::mousePressEvent(e);
}

bool TasksGrid::saveTyped()
{
    commitOpenCell();
    return model_->saveRow();
}

void TasksGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    const int row = currentIndex().row();
    const int col = currentIndex().column();
    QTableView::closeEditor(editor, hint);
    if (hint == QAbstractItemDelegate::RevertModelCache && model_->isNewRow(row) && model_->cancelNewRow())
        setCurrentIndex(model_->index(model_->taskCount(), qMax(col, 0)));
}

void TasksGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Leaving a row writes it, as the grid of the tasks list always did.
    if (previous.isValid() && current.row() != previous.row() && model_->editing()) {
        const int col = current.column();
        const int targetRow = current.row();
        const bool wasNew = model_->isNewRow(previous.row());
        if (model_->saveRow()) {
            int row = targetRow;
            if (wasNew && row > model_->taskCount()) row = model_->taskCount();
            setCurrentIndex(model_->index(qMin(row, model_->rowCount() - 1), col));
        }
    }
}

CellLookupRequest TasksGrid::openLookup(int column)
{
    CellLookupRequest req;
    auto &cnTol = core::connections().cnTol;
    QString cellText;
    try {
        cellText = currentIndex().isValid() ? model_->cellText(currentIndex().row(), column) : QString();
    } catch (...) {
    }
    if (!cnTol) return req;
    auto rs = std::make_shared<db::Recordset>();
    try {
        rs->setCursorLocation(db::adUseClient);
        rs->Open(QStringLiteral("Select distinct Za from opravila "), cnTol, db::adOpenStatic,
                 db::adLockReadOnly);
        if (rs->RecordCount() == 0) return req;
        rs->setFilter(QString());
        rs->setSort(QStringLiteral("za"));
        rs->MoveFirst();
        const vb::Variant first = rs->Bookmark();
        rs->Find(QStringLiteral("za >=") + db::sqlQuoted(cellText.trimmed()));
        if (rs->EOF()) rs->setBookmark(first);
    } catch (const vb::Error &) {
        return req;
    }
    QWidget *main = window();
    const QRect cell = visualRect(model_->index(qMax(currentIndex().row(), 0), column));
    req.tgrid = this;
    req.tgridcol = column;
    req.Xfield = QStringLiteral("ZA");
    req.rs = rs;
    // The list opens under the row being edited, on the screen: its inner area begins below the
    // row by the height of a title bar (that of the main window), so its frame never covers the
    // row. It may reach past the main window down to the screen's bottom, so that it shows the
    // rows it is sized for; where the room below the row is too small for that, it opens above
    // the row.
    const QPoint below = viewport()->mapToGlobal(QPoint(cell.left(), cell.bottom() + 1));
    const QPoint above = viewport()->mapToGlobal(QPoint(cell.left(), cell.top()));
    const int titleBar = std::max(0, main->geometry().top() - main->frameGeometry().top());
    const QScreen *screen = main->screen();
    const QRect area = screen ? screen->availableGeometry() : main->frameGeometry();
    const int room = area.bottom() + 1 - (below.y() + titleBar);
    const int listHeight = grid::toPixels(kLookupHeight);
    const bool openAbove = room < listHeight && above.y() - area.top() > room;
    req.Top = grid::toTwips(openAbove ? std::max(area.top(), above.y() - listHeight) : below.y() + titleBar);
    req.Left = grid::toTwips(below.x());
    req.maxw = grid::toTwips(mapToGlobal(QPoint(width(), 0)).x()) - 350;
    req.maxh = grid::toTwips(openAbove ? above.y() : area.bottom() + 1);
    if (g_cellLookup) g_cellLookup(req);
    return req;
}

void TasksGrid::cellButton(int column)
{
    model_->fillOd();
    if (column == 0) openLookup(column);
}

void TasksGrid::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        core::SendKeysSafe(QStringLiteral("{tab}"));
        return;
    }
    if (e->key() == Qt::Key_Down && currentIndex().column() == 0 &&
        (model_->editing() || editingCell() || model_->isNewRow(currentIndex().row())) &&
        model_->recordset() && model_->recordset()->RecordCount() > 0) {
        // The text typed into the open cell is the text the lookup starts from.
        if (editingCell()) {
            QWidget *editor = QApplication::focusWidget();
            if (editor && viewport()->isAncestorOf(editor)) commitData(editor);
        }
        openLookup(0);
        return;
    }
    if (e->key() == Qt::Key_Escape && currentIndex().isValid() && model_->isNewRow(currentIndex().row())) {
        const int col = currentIndex().column();
        if (model_->cancelNewRow()) setCurrentIndex(model_->index(model_->taskCount(), col));
        return;
    }
    if (e->key() == Qt::Key_F4 && currentIndex().isValid()) {
        cellButton(currentIndex().column());
        return;
    }
    QTableView::keyPressEvent(e);
}

void TasksGrid::resizeEvent(QResizeEvent *e)
{
    QTableView::resizeEvent(e);
    fitColumns();
}

bool TasksGrid::viewportEvent(QEvent *e)
{
    // The viewport also changes size without the grid doing so (a scroll bar comes or goes).
    if (e->type() == QEvent::Resize) fitColumns();
    return QTableView::viewportEvent(e);
}

void TasksGrid::fitColumns()
{
    // On every resize the columns fill the grid: a grid wider than the columns gives the room
    // to the text column, and takes it back when it narrows again (a maximised window
    // restored); a grid narrower than the columns shrinks them all alike, so that Datum and
    // Potrjeno stay in view.
    if (fitting_) return;
    const int inner = viewport()->width();
    if (inner <= 0) return;
    fitting_ = true;
    std::array<int, 5> width = preferred_;
    int total = 0;
    for (int w : preferred_)
        total += w;
    if (inner >= total) {
        width[2] += inner - total;
    } else {
        const int least = grid::toPixels(kMinColumnTwips);
        int sum = 0;
        for (size_t i = 0; i < width.size(); ++i) {
            width[i] = qMax(least, preferred_[i] * inner / total);
            sum += width[i];
        }
        width[2] = qMax(least, width[2] + inner - sum);
    }
    for (int i = 0; i < 5; ++i)
        if (columnWidth(i) != width[size_t(i)]) setColumnWidth(i, width[size_t(i)]);
    fitting_ = false;
}

void TasksGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    model_->saveRow();
    QTableView::mouseDoubleClickEvent(e);
}

void TasksGrid::focusOutEvent(QFocusEvent *e)
{
    QTableView::focusOutEvent(e);
    // An open cell editor takes the focus from the grid; that is not leaving it.
    QWidget *f = QApplication::focusWidget();
    if (f && isAncestorOf(f)) return;
    if (model_->editing()) model_->saveRow();
}

} // namespace shell

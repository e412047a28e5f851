#include "platform/grid/recordsetmodel.h"

#include "platform/grid/datagrid.h"

#include <algorithm>

namespace grid {

RecordsetModel::RecordsetModel(DataGrid *grid) : QAbstractTableModel(grid), grid_(grid) {}

RecordsetModel::~RecordsetModel()
{
    detach();
}

void RecordsetModel::detach()
{
    if (rs_)
        rs_->removeListener(this);
}

bool RecordsetModel::bound() const
{
    return rs_ && rs_->State() == db::adStateOpen;
}

bool RecordsetModel::windowed() const
{
    return bound() && rs_->windowed() && rs_->RecordCount() > kWindowRows;
}

long RecordsetModel::wantedStart() const
{
    if (!windowed())
        return 0;
    const long total = rs_->RecordCount();
    const long last = total - kWindowRows;
    const long p = rs_->AbsolutePosition();
    const long at = p >= 1 ? p - 1 : p == db::adPosEOF ? total : p == db::adPosBOF ? 0 : base_;
    // The window stays while the record is well inside it (or it already reaches the list's end
    // on that side), so that paging and stepping through the rows do not shift it at every row.
    const long margin = kWindowRows / 10;
    const bool fromTop = at >= base_ + margin || (base_ == 0 && at >= 0);
    const bool fromEnd = at < base_ + kWindowRows - margin || base_ >= last;
    if (fromTop && fromEnd && base_ <= last)
        return base_;
    return std::clamp(at - kWindowRows / 2, 0L, last);
}

int RecordsetModel::recordsFrom(long start) const
{
    if (!bound())
        return 0;
    const long total = rs_->RecordCount();
    return static_cast<int>(windowed() ? std::min<long>(total - start, kWindowRows) : total);
}

void RecordsetModel::setRecordset(std::shared_ptr<db::Recordset> rs)
{
    beginResetModel();
    detach();
    rs_ = std::move(rs);
    if (rs_)
        rs_->addListener(this);
    base_ = 0;
    base_ = wantedStart();
    records_ = recordsFrom(base_);
    addRow_ = wantAddRow_ && bound() && rs_->LockType() != db::adLockReadOnly && base_ + records_ >= rs_->RecordCount();
    stamp_ = rs_ ? rs_->viewStamp() : 0;
    columns_ = grid_->columnCountOf();
    endResetModel();
}

void RecordsetModel::setAddRowShown(bool shown)
{
    wantAddRow_ = shown;
    sync();
}

int RecordsetModel::currentRow() const
{
    if (!bound())
        return -1;
    const long p = rs_->AbsolutePosition();
    if (p >= 1)
        return p - 1 >= base_ && p - 1 - base_ < records_ ? static_cast<int>(p - 1 - base_) : -1;
    if (p == db::adPosEOF && addRow_)
        return records_;
    if (p == db::adPosUnknown && addRow_ && rs_->RecordCount() == 0 && !rs_->BOF())
        return records_;
    return -1;
}

bool RecordsetModel::shapeChanged() const
{
    const long start = wantedStart();
    const int records = recordsFrom(start);
    const bool add = wantAddRow_ && bound() && rs_->LockType() != db::adLockReadOnly && start + records >= rs_->RecordCount();
    return start != base_ || records != records_ || add != addRow_ || (rs_ && rs_->viewStamp() != stamp_);
}

void RecordsetModel::sync()
{
    const long start = wantedStart();
    base_ = start;
    const int records = recordsFrom(start);
    const bool add = wantAddRow_ && bound() && rs_->LockType() != db::adLockReadOnly && start + records >= rs_->RecordCount();
    const int before = records_ + (addRow_ ? 1 : 0);
    const int after = records + (add ? 1 : 0);
    // The rows are read in place, so a changed view needs only the new count and a repaint.
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        records_ = records;
        addRow_ = add;
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, before, after - 1);
        records_ = records;
        addRow_ = add;
        endInsertRows();
    }
    records_ = records;
    addRow_ = add;
    stamp_ = rs_ ? rs_->viewStamp() : 0;
    repaintAll();
}

void RecordsetModel::repaintAll()
{
    // The record selectors of the rows shown are repainted by the grid (a header change over
    // every row of a long list would cost a pass over all of them).
    const int rows = rowCount();
    if (rows > 0 && columns_ > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, columns_ - 1));
}

void RecordsetModel::rowChanged(int row)
{
    if (row < 0 || row >= rowCount() || columns_ == 0)
        return;
    Q_EMIT dataChanged(index(row, 0), index(row, columns_ - 1));
    Q_EMIT headerDataChanged(Qt::Vertical, row, row);
}

void RecordsetModel::columnsChanged()
{
    beginResetModel();
    columns_ = grid_->columnCountOf();
    base_ = wantedStart();
    records_ = recordsFrom(base_);
    addRow_ = wantAddRow_ && bound() && rs_->LockType() != db::adLockReadOnly && (!bound() || base_ + records_ >= rs_->RecordCount());
    stamp_ = rs_ ? rs_->viewStamp() : 0;
    endResetModel();
}

int RecordsetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : records_ + (addRow_ ? 1 : 0);
}

int RecordsetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columns_;
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= grid_->columnCountOf())
        return {};
    const Column &c = grid_->column(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (grid_->cellPending(index.row(), index.column()))
            return grid_->pendingText();
        if (index.row() >= records_)
            return QString();
        return c.textAt(positionOf(index.row()));
    }
    case Qt::TextAlignmentRole: {
        if (index.row() >= records_ || c.Alignment() != dbgGeneral)
            return QVariant::fromValue(c.alignmentFor(vb::Variant()));
        return QVariant::fromValue(c.alignmentFor(c.valueAt(positionOf(index.row()))));
    }
    default:
        return {};
    }
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < grid_->columnCountOf() ? grid_->column(section).Caption() : QString();
    // The record selectors: the current row, the row being edited and the empty last row.
    if (isAddRow(section))
        return QStringLiteral("*");
    if (section == currentRow())
        return grid_->DataChanged() || grid_->CurrentCellModified() ? QStringLiteral("\u270E") : QStringLiteral("\u25B6");
    return QString();
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Whether a cell may really be edited is the grid's rule (DataGrid::editable).
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void RecordsetModel::WillMove(int reason, int &, db::Recordset &)
{
    Q_EMIT willMove(reason);
}

void RecordsetModel::MoveComplete(int reason, const vb::Error *, int &, db::Recordset &)
{
    if (shapeChanged()) {
        // The recordset already stands on its new row. The view moves its current cell off the
        // rows it loses; that is no move of the user's, and the grid follows the recordset after.
        ++grid_->guard_;
        struct Release {
            int &guard;
            ~Release() { --guard; }
        } release{grid_->guard_};
        sync();
    }
    Q_EMIT moved(reason);
}

void RecordsetModel::RecordChangeComplete(int reason, long, const vb::Error *, int &, db::Recordset &)
{
    if (shapeChanged())
        sync();
    else
        rowChanged(currentRow());
    Q_EMIT recordChanged(reason);
}

} // namespace grid

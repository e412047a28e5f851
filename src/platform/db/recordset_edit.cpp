// Editing a recordset: AddNew, Update, Delete and the batch, and the rows written back.
#include "platform/db/recordset_p.h"

#include "platform/db/connection.h"

namespace db {

using namespace recordsetimpl;

// ---- editing -------------------------------------------------------------------------------

int Recordset::Status() const
{
    // The flags are tested in a fixed order, so a row that carries RowPendingNew reports adRecNew
    // whatever else is set on it. RowAdding gives the same answer while the new row has not yet
    // been through Update.
    const size_t row = currentRow();
    const uint8_t f = shared_->flags[row];
    if (f & (RowPendingNew | RowAdding))
        return adRecNew;
    if (f & RowPendingChange)
        return adRecModified;
    if (f & RowPendingDelete)
        return adRecDeleted;
    return adRecUnmodified;
}

// Opens a new row for editing: a row is appended to the shared rows at once, but its values stay
// in editValues_ until writeEdit copies them over. Ends with editMode_ at adEditAdd and the new
// row current.
void Recordset::AddNew()
{
    requireOpen();
    if (lockType_ == adLockReadOnly)
        raiseError(adoerr::NotSupported, kSource, QStringLiteral("Nabor zapisov je samo za branje; zapisa ni mogoče dodati."));
    // The old row has to be left before editRow_, editValues_ and editChanged_ are taken over for
    // the new one.
    leaveRow(adRsnMove);
    if (!fireWillChangeRecord(adRsnAddNew, 1))
        raiseError(adoerr::OperationCancelled, kSource, QStringLiteral("Dogodek je preklical dodajanje zapisa."));
    // Remembers the shared row number rather than the position in the view, so CancelUpdate can
    // find the row again even if the view has been reordered. -1 means there was no current row.
    addedFrom_ = hasCurrentRow() ? static_cast<long>(view_[pos_]) : -1;
    const size_t row = shared_->appendRow();
    editRow_ = row;
    editMode_ = adEditAdd;
    const size_t n = shared_->data.columns.size();
    // Every cell starts as Null and unchanged, so an insert names just the columns that were set
    // and the database fills in the rest.
    editValues_.assign(n, vb::Variant::null());
    editChanged_.assign(n, false);
    // The row goes at the end of this recordset's view only; the other members receive it in
    // writeEdit, once it has been stored.
    view_.push_back(row);
    ++viewStamp_;
    pos_ = static_cast<long>(view_.size()) - 1;
    onDeleted_ = false;
    fireMoveComplete(adRsnMove);
}

// Adds and stores a row in one call. Names and values are paired by position, and the surplus of
// the longer list is ignored.
void Recordset::AddNew(const QStringList &fieldNames, const std::vector<vb::Variant> &values)
{
    AddNew();
    try {
        for (int i = 0; i < fieldNames.size() && i < static_cast<int>(values.size()); ++i)
            Fields(fieldNames[i]).setValue(values[i]);
        Update();
    } catch (...) {
        // A failed Update leaves editMode_ at adEditAdd, so the half-made row must be withdrawn
        // here before the error is passed on. If the edit had already ended, CancelUpdate returns
        // without doing anything.
        CancelUpdate();
        throw;
    }
}

// Sets the paired fields and then stores the row. Unlike the AddNew that takes values, nothing
// here cancels the edit when a step throws.
void Recordset::Update(const QStringList &fieldNames, const std::vector<vb::Variant> &values)
{
    for (int i = 0; i < fieldNames.size() && i < static_cast<int>(values.size()); ++i)
        Fields(fieldNames[i]).setValue(values[i]);
    Update();
}

namespace {
// The cells of one row by column: an array of its own, or a row of the shared rows read in place.
struct RowCells {
    RowCells(const vb::Variant *cells) : array(cells) {}
    RowCells(const RowData &d, size_t r) : data(&d), row(r) {}
    // By value: a stored cell is made into a value when it is read.
    vb::Variant operator[](size_t c) const { return array ? array[c] : data->at(row, c); }

    // When this is null the cells come from data and row instead. Neither pointer owns anything,
    // so the source must outlive the RowCells.
    const vb::Variant *array = nullptr;
    const RowData *data = nullptr;
    size_t row = 0;
};
} // namespace

// Builds the writes that store one row: an insert, an update of the changed columns, or a delete.
// `values` and `original` hold a cell per column; `changed` is not looked at for a delete.
static std::vector<RowWrite> rowWrites(const detail::SharedRows &s, RowWrite::Kind kind, RowCells values,
                                       RowCells original, const std::vector<bool> &changed)
{
    const RowData &d = s.data;
    // Kept in order of first use and without duplicates, because each entry becomes at most one
    // write.
    std::vector<int> tables; // indexes into s.baseTables
    auto addTable = [&](int t) {
        if (std::find(tables.begin(), tables.end(), t) == tables.end())
            tables.push_back(t);
    };
    for (size_t c = 0; c < d.columns.size(); ++c) {
        const ColumnDef &def = d.columns[c];
        if (def.hidden)
            continue;
        if (kind == RowWrite::Delete) {
            // A deleted row of a join is removed from its first table only, as ADO's client
            // cursor does: the table of the first column that has one.
            if (s.tableOfColumn[c] >= 0) {
                addTable(s.tableOfColumn[c]);
                break;
            }
            continue;
        }
        // This test must stay behind the delete branch, since deletes pass an empty vector for
        // `changed`.
        if (!changed[c])
            continue;
        // A changed column that belongs to no table, such as a computed one, stops the whole save
        // rather than being dropped silently.
        if (s.tableOfColumn[c] < 0)
            raiseError(adoerr::NotSupported, kSource,
                       QStringLiteral("Polja %1 ni mogoče shraniti: ni stolpec nobene tabele.").arg(def.name));
        addTable(s.tableOfColumn[c]);
    }
    if (tables.empty()) {
        // Nothing changed: an insert still needs its table (the only one of the result).
        for (size_t c = 0; c < d.columns.size(); ++c)
            if (s.tableOfColumn[c] >= 0) {
                addTable(s.tableOfColumn[c]);
                break;
            }
        // An update without a table is let through: the list of writes is then empty and there is
        // nothing to store. An insert or a delete cannot be expressed without a table.
        if (tables.empty() && kind != RowWrite::Update)
            raiseError(adoerr::NotSupported, kSource,
                       QStringLiteral("Zapisa ni mogoče shraniti: poizvedba nima osnovne tabele."));
    }
    std::vector<RowWrite> writes;
    for (const int t : tables) {
        const detail::TableKey &table = s.baseTables[t];
        RowWrite w;
        w.kind = kind;
        w.schema = table.schema;
        w.table = table.table;
        if (kind != RowWrite::Delete) {
            for (size_t c = 0; c < d.columns.size(); ++c) {
                const ColumnDef &def = d.columns[c];
                // In a join each write takes just the columns of its own table. If columns of
                // tables 0 and 1 were both changed, two writes result, each with its own part.
                if (def.hidden || !changed[c] || s.tableOfColumn[c] != t)
                    continue;
                // The same base column can appear twice in a result, but a statement may set it
                // once. The first changed occurrence supplies the value.
                if (w.setColumns.contains(def.baseColumn, Qt::CaseInsensitive))
                    continue;
                w.setColumns << def.baseColumn;
                w.setValues.push_back(values[c]);
                w.setTypes.push_back(def.type);
            }
        }
        // Identity is taken from `original`, not `values`: when a key column itself was edited,
        // the database still holds the old key, and the row has to be looked up by that.
        if (kind != RowWrite::Insert) {
            // The row's identity in the table: its rowid when the row has one, else the columns
            // worked out when the rows were read.
            const detail::TableIdentity &id = s.identities[t];
            bool byRowid = false;
            // The first rowid column that holds a value decides; a Null one cannot identify a row
            // and is passed over.
            for (const int c : id.rowidColumns)
                if (!original[c].isNull()) {
                    w.whereIsRowid = true;
                    w.whereColumns = QStringList{QStringLiteral("rowid")};
                    w.whereValues = {original[c]};
                    w.whereTypes = {adInteger};
                    byRowid = true;
                    break;
                }
            if (!byRowid) {
                w.whereColumns = id.names;
                w.whereTypes = id.types;
                w.whereValues.reserve(id.columns.size());
                for (const int c : id.columns)
                    w.whereValues.push_back(original[c]);
                // The row is found by its key columns here, and the rowid seen when the row was
                // read travels along with the write.
                if (id.queryRowid >= 0)
                    w.rowidAsRead = original[id.queryRowid];
            }
            // Without any condition the write would not be tied to one row, so it is refused.
            if (w.whereColumns.isEmpty())
                raiseError(adoerr::NotSupported, kSource,
                           QStringLiteral("Zapisa tabele %1 ni mogoče najti za spremembo: nima ključa.").arg(table.table));
        }
        // Reached when nothing was changed: the fallback above still picked a table, but an update
        // with no columns to set has no meaning.
        if (kind == RowWrite::Update && w.setColumns.isEmpty())
            continue;
        writes.push_back(std::move(w));
    }
    return writes;
}

// Stores the edit in progress, from AddNew or from a changed field, and ends it. Depending on the
// mode the row is kept in memory, marked for the batch or written at once. The shared cells and
// editMode_ are touched only after the write has succeeded, so an error leaves the edit open.
void Recordset::writeEdit()
{
    detail::SharedRows &s = *shared_;
    RowData &d = s.data;
    const size_t row = editRow_;
    const size_t n = d.columns.size();
    const bool isNew = editMode_ == adEditAdd;
    // Cells lie row after row in one flat vector: with 4 columns, row 2 takes cells 8 to 11. The
    // copy holds the stored values from before this edit.
    std::vector<vb::Variant> original(d.cells.begin() + row * n, d.cells.begin() + (row + 1) * n);

    if (s.disconnected) {
        // In memory only.
    } else if (lockType_ == adLockBatchOptimistic) {
        // Only the first change since the last batch saves the original, because later edits start
        // from values the database has never seen. A row still pending as new has no stored
        // original to keep.
        if (!isNew && !(s.flags[row] & RowPendingNew) && !s.originals.count(row))
            s.originals.emplace(row, original);
        s.flags[row] |= isNew ? RowPendingNew : 0;
        // Editing a row that is itself still pending as new leaves it an insert; marking it
        // changed as well would describe a row the database does not have.
        if (!isNew && !(s.flags[row] & RowPendingNew))
            s.flags[row] |= RowPendingChange;
    } else {
        const auto writes = rowWrites(s, isNew ? RowWrite::Insert : RowWrite::Update, editValues_.data(), original.data(), editChanged_);
        connection_->refuseWriteOfAnotherTask();
        const auto results = connection_->backend().writeRows(writes);
        if (isNew) {
            // Read back what the database filled in (autonumbers, defaults).
            for (size_t i = 0; i < writes.size(); ++i) {
                QStringList cols;
                std::vector<size_t> idx;
                bool complete = true; // every column of the table written, none filled by the database
                for (size_t c = 0; c < n; ++c) {
                    const ColumnDef &def = d.columns[c];
                    if (def.baseTable.compare(writes[i].table, Qt::CaseInsensitive) == 0
                        && def.baseSchema.compare(writes[i].schema, Qt::CaseInsensitive) == 0) {
                        cols << def.baseColumn;
                        idx.push_back(c);
                        // A visible column that was not set may have received a default, and an
                        // autoincrement column is numbered by the database, so either one forces a
                        // read back.
                        if (!def.hidden && (!editChanged_[c] || def.autoIncrement))
                            complete = false;
                    }
                }
                if (complete) {
                    // Nothing to read back but the new row's identity.
                    const long long id = results[i].rowid;
                    // Hidden columns of the table take the new rowid. It is stored as a 32-bit
                    // integer when it fits and otherwise as a double: 3000000000 is above
                    // 2147483647, so it becomes a double.
                    for (size_t k = 0; k < idx.size(); ++k)
                        if (d.columns[idx[k]].hidden)
                            editValues_[idx[k]] = id >= INT32_MIN && id <= INT32_MAX ? vb::Variant::lng(static_cast<int32_t>(id))
                                                                                   : vb::Variant(static_cast<double>(id));
                    continue;
                }
                const auto values = connection_->backend().readRow(writes[i].schema, writes[i].table, results[i].rowid, cols);
                // The values come back in the order of cols, and idx maps each one to its column
                // in the recordset.
                for (size_t k = 0; k < values.size() && k < idx.size(); ++k)
                    editValues_[idx[k]] = values[k];
            }
        }
    }
    // From here on every recordset sharing these rows sees the new values.
    std::copy(editValues_.begin(), editValues_.end(), d.cells.begin() + row * n);
    s.flags[row] &= static_cast<uint8_t>(~RowAdding);
    editMode_ = adEditNone;
    // This recordset got the row in AddNew, so adding it here again would show it twice.
    if (isNew)
        for (Recordset *m : s.members)
            if (m != this && m->open_) {
                m->view_.push_back(row);
                ++m->viewStamp_;
            }
    // A view kept in index order takes the row to its place at once (so a Seek need not sort the
    // whole view again); any other view is ordered anew when it next needs its order.
    for (Recordset *m : s.members) {
        // placeRow searches by halves and so needs a view that is already in index order. A stale
        // order, a sort or a filter rules that out, and the view is marked for reordering instead.
        if (m->open_ && !m->orderStale_ && m->sort_.isEmpty() && !m->indexColumns_.isEmpty() && m->filterText_.isEmpty()
            && m->filterGroup_ == adFilterNone)
            m->placeRow(row);
        else
            m->orderStale_ = true;
    }
}

// Moves one row to its place in an index-ordered view and keeps the current position on the same
// row as before.
void Recordset::placeRow(size_t row)
{
    std::vector<int> cols;
    for (const QString &name : indexColumns_) {
        const int f = fieldIndex(name);
        if (f >= 0)
            cols.push_back(shared_->fieldColumns[f]);
    }
    // A row just added stands last, so the end is tried before the whole view is searched.
    auto it = view_.empty() || view_.back() != row ? std::find(view_.begin(), view_.end(), row) : view_.end() - 1;
    if (it == view_.end())
        return;
    const long at = static_cast<long>(it - view_.begin());
    const bool wasCurrent = pos_ == at;
    view_.erase(it);
    // The row is taken out and put back, and pos_ is corrected at both steps. With view 7, 3, 9
    // and pos_ 2 on row 9, taking out row 3 makes pos_ 1; putting it back at the front makes it 2,
    // again row 9.
    if (pos_ > at)
        --pos_;
    // The order sortView gives: the index columns, then the row's number.
    const RowData &d = shared_->data;
    auto before = [&](size_t other) {
        for (int c : cols) {
            const int r = compareForSort(d.at(other, c), d.at(row, c));
            if (r != 0)
                return r < 0;
        }
        // Equal keys fall back to the row number, which gives each row exactly one place.
        return other < row;
    };
    // Finds the first remaining row that does not sort before this one. The moved row had to be
    // erased first, as its changed key could break the order the search relies on.
    const long to = static_cast<long>(std::partition_point(view_.begin(), view_.end(), before) - view_.begin());
    view_.insert(view_.begin() + to, row);
    if (wasCurrent)
        pos_ = to;
    else if (pos_ >= to)
        ++pos_;
    ++viewStamp_;
}

// Stores the edit in progress and reports it through the events; without an edit it returns
// quietly. When the write fails the edit stays open, so the caller can correct the values and try
// again or call CancelUpdate.
void Recordset::Update()
{
    if (win_) { // the rows a grid read apart may hold the row written, which may lack a value
        win_->shownStart = -1;
        win_->nulls.clear();
    }
    requireOpen();
    if (editMode_ == adEditNone)
        return;
    const int reason = editMode_ == adEditAdd ? adRsnAddNew : adRsnUpdate;
    if (!fireWillChangeRecord(adRsnUpdate, 1))
        raiseError(adoerr::OperationCancelled, kSource, QStringLiteral("Dogodek je preklical shranjevanje zapisa."));
    try {
        writeEdit();
    } catch (const vb::Error &e) {
        fireRecordChangeComplete(reason, 1, &e);
        throw;
    }
    fireRecordChangeComplete(reason, 1, nullptr);
}

// Drops the edit in progress. For a changed row ending the edit mode is enough, because the new
// values never left editValues_; an added row must also be taken out of the view.
void Recordset::CancelUpdate()
{
    requireOpen();
    if (editMode_ == adEditNone)
        return;
    const bool wasAdd = editMode_ == adEditAdd;
    const size_t row = editRow_;
    editMode_ = adEditNone;
    if (wasAdd) {
        // The row is flagged and not erased from the shared rows: flags, cells and views all refer
        // to rows by number, and erasing one would shift those after it.
        shared_->flags[row] = RowDeleted;
        const auto it = std::find(view_.begin(), view_.end(), row);
        if (it != view_.end())
            view_.erase(it);
        ++viewStamp_;
        // Back to the row that was current before AddNew.
        const auto back = std::find(view_.begin(), view_.end(), static_cast<size_t>(addedFrom_));
        // If the earlier row is gone, or there was none, the position goes past the last row. With
        // rows 0, 1, 2 and row 1 current, cancelling an AddNew returns to position 1.
        pos_ = addedFrom_ >= 0 && back != view_.end() ? static_cast<long>(back - view_.begin())
                                                        : static_cast<long>(view_.size());
        onDeleted_ = false;
        fireMoveComplete(adRsnUndoAddNew);
    }
    fireRecordChangeComplete(wasAdd ? adRsnUndoAddNew : adRsnUndoUpdate, 1, nullptr);
}

// Takes a deleted row out of this recordset's view. Delete and CancelBatch call it on each member,
// so a deletion through one recordset shows in the others; a view without the row is left as it
// is.
void Recordset::rowRemoved(size_t row)
{
    // The removed row is most often the current one.
    const bool current = pos_ >= 0 && static_cast<size_t>(pos_) < view_.size() && view_[pos_] == row;
    const auto it = current ? view_.begin() + pos_ : std::find(view_.begin(), view_.end(), row);
    if (it == view_.end())
        return;
    const long idx = static_cast<long>(it - view_.begin());
    view_.erase(it);
    ++viewStamp_;
    // An edit on the removed row has nothing left to be stored into, so it ends here.
    if (editMode_ != adEditNone && editRow_ == row)
        editMode_ = adEditNone;
    // When the current row itself goes, pos_ keeps its number and onDeleted_ is set. With rows 4,
    // 5, 6 and pos_ 1, removing row 5 leaves 4, 6, and pos_ 1 now points at row 6 although the
    // recordset stands on a deleted row.
    if (pos_ > idx)
        --pos_;
    else if (pos_ == idx)
        onDeleted_ = true;
}

// Deletes the current row: in memory, as a mark for the batch, or in the database at once. The
// views are changed only after that step has succeeded, so a refused delete leaves the row
// visible.
void Recordset::Delete(int affectRecords)
{
    if (win_) // the rows a grid read apart may hold the row written
        win_->shownStart = -1;
    requireOpen();
    if (affectRecords != adAffectCurrent)
        raiseError(adoerr::NotSupported, kSource, QStringLiteral("Brisati je mogoče le trenutni zapis."));
    if (lockType_ == adLockReadOnly)
        raiseError(adoerr::NotSupported, kSource, QStringLiteral("Nabor zapisov je samo za branje; zapisa ni mogoče izbrisati."));
    // The row being added has not been stored, so deleting it amounts to cancelling the AddNew.
    if (editMode_ == adEditAdd) {
        CancelUpdate();
        return;
    }
    const size_t row = currentRow();
    if (!fireWillChangeRecord(adRsnDelete, 1))
        raiseError(adoerr::OperationCancelled, kSource, QStringLiteral("Dogodek je preklical brisanje zapisa."));
    // Unsaved field changes are given up before the write, and a failing delete does not bring
    // them back.
    editMode_ = adEditNone;
    detail::SharedRows &s = *shared_;
    const size_t n = s.data.columns.size();
    try {
        if (s.disconnected) {
            s.flags[row] |= RowDeleted;
        } else if (lockType_ == adLockBatchOptimistic) {
            if (s.flags[row] & RowPendingNew) {
                // The database has never seen this row, so it is simply dropped and UpdateBatch
                // has nothing to send for it.
                s.flags[row] = RowDeleted;
            } else {
                // An original saved by an earlier edit is kept, as it holds the values the
                // database still has and by which the row must be found.
                if (!s.originals.count(row))
                    s.originals.emplace(row, std::vector<vb::Variant>(s.data.cells.begin() + row * n, s.data.cells.begin() + (row + 1) * n));
                s.flags[row] |= RowPendingDelete;
            }
        } else {
            // The row's cells are read where they stand: a delete changes none of them.
            const RowCells original(s.data, row);
            connection_->refuseWriteOfAnotherTask();
            connection_->backend().writeRows(rowWrites(s, RowWrite::Delete, original, original, {}));
            s.flags[row] |= RowDeleted;
        }
    } catch (const vb::Error &e) {
        fireRecordChangeComplete(adRsnDelete, 1, &e);
        throw;
    }
    const auto members = s.members;
    for (Recordset *m : members)
        m->rowRemoved(row);
    fireRecordChangeComplete(adRsnDelete, 1, nullptr);
}

// Rows with work waiting for the batch, in ascending row number. Rows already flagged RowDeleted
// are left out.
std::vector<size_t> Recordset::pendingRows() const
{
    std::vector<size_t> out;
    for (size_t r = 0; r < shared_->flags.size(); ++r)
        if (shared_->flags[r] & (RowPendingNew | RowPendingChange | RowPendingDelete))
            if (!(shared_->flags[r] & RowDeleted))
                out.push_back(r);
    return out;
}

// Sends all pending rows in one writeRows call and then clears their marks. If that call fails,
// flags and originals are untouched and the batch can be sent again or cancelled. The argument is
// not used.
void Recordset::UpdateBatch(int)
{
    requireOpen();
    // The open edit must be finished first, or its row would not yet be among the pending ones.
    finishEditBeforeMove();
    detail::SharedRows &s = *shared_;
    if (s.disconnected || lockType_ != adLockBatchOptimistic)
        return;
    RowData &d = s.data;
    const size_t n = d.columns.size();
    const auto rows = pendingRows();
    if (rows.empty())
        return;
    if (!fireWillChangeRecord(adRsnUpdate, static_cast<long>(rows.size())))
        raiseError(adoerr::OperationCancelled, kSource, QStringLiteral("Dogodek je preklical shranjevanje zapisov."));
    std::vector<RowWrite> writes;
    std::vector<std::pair<size_t, size_t>> inserts; // (row, index in writes)
    for (size_t row : rows) {
        const std::vector<vb::Variant> current(d.cells.begin() + row * n, d.cells.begin() + (row + 1) * n);
        const uint8_t f = s.flags[row];
        if (f & RowPendingDelete) {
            // An original is present for every pending delete and change, because Delete and
            // writeEdit save it before they set the flag.
            const auto &orig = s.originals.at(row);
            for (auto &w : rowWrites(s, RowWrite::Delete, orig.data(), orig.data(), {}))
                writes.push_back(std::move(w));
        } else if (f & RowPendingNew) {
            std::vector<bool> changed(n, false);
            // Which fields were set is no longer known by now, so the cells that are not Null
            // count as changed. A Null cell is left out of the insert and the read back below
            // fetches what the database put there.
            for (size_t c = 0; c < n; ++c)
                changed[c] = !d.columns[c].hidden && !current[c].isNull() && !d.columns[c].baseTable.isEmpty();
            for (auto &w : rowWrites(s, RowWrite::Insert, current.data(), current.data(), changed)) {
                // The index must be noted before the push, since it is the place the write is
                // about to take. An insert into two tables gives two entries for the same row.
                inserts.push_back({row, writes.size()});
                writes.push_back(std::move(w));
            }
        } else {
            const auto &orig = s.originals.at(row);
            std::vector<bool> changed(n, false);
            // Compares with the stored original, so a field changed from 5 to 6 and back to 5 is
            // not written. If no column differs, the row yields no write at all but still loses
            // its mark below.
            for (size_t c = 0; c < n; ++c)
                changed[c] = !d.columns[c].hidden && !current[c].sameAs(orig[c]);
            for (auto &w : rowWrites(s, RowWrite::Update, current.data(), orig.data(), changed))
                writes.push_back(std::move(w));
        }
    }
    std::vector<RowWriteResult> results;
    try {
        connection_->refuseWriteOfAnotherTask();
        results = connection_->backend().writeRows(writes);
    } catch (const vb::Error &e) {
        fireRecordChangeComplete(adRsnUpdate, static_cast<long>(rows.size()), &e);
        throw;
    }
    // Reads the inserted rows back from the database, including autonumbers and defaults, straight
    // into the shared cells.
    for (const auto &[row, wi] : inserts) {
        const RowWrite &w = writes[wi];
        QStringList cols;
        std::vector<size_t> idx;
        for (size_t c = 0; c < n; ++c)
            if (d.columns[c].baseTable.compare(w.table, Qt::CaseInsensitive) == 0
                && d.columns[c].baseSchema.compare(w.schema, Qt::CaseInsensitive) == 0) {
                cols << d.columns[c].baseColumn;
                idx.push_back(c);
            }
        const auto values = connection_->backend().readRow(w.schema, w.table, results[wi].rowid, cols);
        for (size_t k = 0; k < values.size() && k < idx.size(); ++k)
            d.at(row, idx[k]) = values[k];
    }
    for (size_t row : rows) {
        // A deleted row keeps its number and is just flagged, while the others become unmodified
        // rows.
        if (s.flags[row] & RowPendingDelete)
            s.flags[row] = RowDeleted;
        else
            s.flags[row] &= static_cast<uint8_t>(~(RowPendingNew | RowPendingChange));
        // The cells now match the database, so the next edit must save a fresh original.
        s.originals.erase(row);
    }
    fireRecordChangeComplete(adRsnUpdate, static_cast<long>(rows.size()), nullptr);
}

// Undoes everything waiting for the batch: new rows are dropped, and changed or deleted ones get
// their original cells back. Nothing is sent to the database.
void Recordset::CancelBatch(int)
{
    requireOpen();
    // The open edit goes first, so that an unfinished new row is already flagged as deleted when
    // the pending rows are collected.
    if (editMode_ != adEditNone)
        CancelUpdate();
    detail::SharedRows &s = *shared_;
    const size_t n = s.data.columns.size();
    bool restored = false;
    for (size_t row : pendingRows()) {
        if (s.flags[row] & RowPendingNew) {
            s.flags[row] = RowDeleted;
            for (Recordset *m : s.members)
                m->rowRemoved(row);
            continue;
        }
        const auto it = s.originals.find(row);
        if (it != s.originals.end()) {
            std::copy(it->second.begin(), it->second.end(), s.data.cells.begin() + row * n);
            s.originals.erase(it);
        }
        if (s.flags[row] & RowPendingDelete)
            restored = true;
        s.flags[row] &= static_cast<uint8_t>(~(RowPendingChange | RowPendingDelete));
    }
    // Delete had taken these rows out of the views, so clearing the flag is not enough to show
    // them again; each member's view has to be rebuilt.
    if (restored) {
        for (Recordset *m : s.members) {
            const bool had = m->hasCurrentRow();
            // The row number is kept because positions change in the rebuild. A member whose row
            // is not found afterwards, or that had none, goes to position 0.
            const size_t keep = had ? m->view_[m->pos_] : 0;
            m->rebuildView();
            const auto it = std::find(m->view_.begin(), m->view_.end(), keep);
            m->pos_ = had && it != m->view_.end() ? static_cast<long>(it - m->view_.begin()) : 0;
            m->onDeleted_ = false;
        }
    }
}
} // namespace db

// The view of a recordset: its rows filtered and sorted, Find, and Index and Seek.
#include "platform/db/recordset_p.h"

#include "platform/db/connection.h"

namespace db {

using namespace recordsetimpl;

// ---- view: filter and sort ------------------------------------------------------------------

namespace {

// Orders rows by the values of the columns (descending where asked), equal rows by their
// number. Each row's keys are read once, in row order, and travel with it through the sort,
// so that the comparisons touch neither the rows nor their variants. The first K columns
// travel with the row; any further ones (rarely used) are read from the rows on a tie.
template <size_t K>
void sortByKeys(std::vector<size_t> &rows, const RowData &d, const std::vector<int> &cols, const std::vector<char> &desc)
{
    // K is fixed at compile time, so the keys lie inside the entry itself and no separate key list
    // is allocated per row.
    struct Entry {
        SortKeyValue keys[K];
        size_t row;
    };
    // sortView picks K to match the number of columns up to four. With five columns K is 4, k is
    // 4, and the fifth column is left to the tie loop in the comparison.
    const size_t k = std::min(K, cols.size());
    std::vector<Entry> entries(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        entries[i].row = rows[i];
        for (size_t j = 0; j < k; ++j)
            entries[i].keys[j] = SortKeyValue(d.at(rows[i], cols[j]));
    }
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        for (size_t j = 0; j < k; ++j) {
            const int c = compareSortKeys(a.keys[j], b.keys[j]);
            if (c != 0)
                return desc[j] ? c > 0 : c < 0;
        }
        // Reached when the first k keys are all equal. With two columns and K = 2 this loop runs
        // zero times.
        for (size_t j = k; j < cols.size(); ++j) {
            const int c = compareForSort(d.at(a.row, cols[j]), d.at(b.row, cols[j]));
            if (c != 0)
                return desc[j] ? c > 0 : c < 0;
        }
        // The last resort is the row number, ascending even when the columns are descending. No
        // two entries compare equal, so the result does not depend on the order the view had
        // before.
        return a.row < b.row;
    });
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = entries[i].row;
}

} // namespace

// Rebuilds view_, the list of row numbers in display order, from the flags, the filter and the
// sort. It does not touch pos_, which is a place in view_ and may now mean another row, so both
// setFilter methods call arriveAt right after it.
void Recordset::rebuildView()
{
    requireOpen();
    const detail::SharedRows &s = *shared_;
    const size_t n = s.rowCount();
    const bool adding = editMode_ == adEditAdd;
    if (win_) {
        // The database filtered and ordered the rows held.
        view_.clear();
        for (size_t r = 0; r < n; ++r)
            if (s.visibleTo(r, this, editRow_, adding))
                view_.push_back(r);
        // The stamp marks the view as changed: windowShownValue compares it with the stamp of the
        // rows it read for display and reads them again when the two differ.
        ++viewStamp_;
        return;
    }
    // Stays empty when there is no filter text, and the loop below then skips matching. Otherwise
    // it is bound once to the fields and the same row view is moved from row to row.
    FilterExpression expr;
    SharedRowView rowView(s, 0);
    if (!filterText_.isEmpty())
        expr = FilterExpression::parse(filterText_).bound(rowView);
    // Collected aside and moved into view_ at the end, so that an error raised while a row is
    // matched leaves the previous view whole.
    std::vector<size_t> v;
    v.reserve(n);
    for (size_t r = 0; r < n; ++r) {
        if (!s.visibleTo(r, this, editRow_, adding))
            continue;
        // Rows with a pending delete do not get this far, since visibleTo has already turned them
        // away; this group therefore shows pending additions and changes.
        if (filterGroup_ == adFilterPendingRecords && !(s.flags[r] & (RowPendingNew | RowPendingChange)))
            continue;
        // No row flag records a conflict, so this group gives an empty view.
        if (filterGroup_ == adFilterConflictingRecords)
            continue;
        if (!expr.isEmpty()) {
            rowView.setRow(r);
            if (!expr.matches(rowView))
                continue;
        }
        v.push_back(r);
    }
    view_ = std::move(v);
    ++viewStamp_;
    // The rows were gathered in ascending row number. Without a Sort or an index, sortView finds
    // them in order and leaves them so.
    sortView();
}

// Orders view_ by the Sort text if there is one, else by the columns of the current index, else by
// row number. The fields are looked up before any row moves, so an unknown field raises with view_
// as it was. Rows change places while pos_ stays, which is why setSort and Seek remember the
// current row's number and look it up again afterwards.
void Recordset::sortView()
{
    // Raised even for a windowed list, where nothing is sorted here, so that rows read for display
    // under the old stamp are not used again.
    ++viewStamp_;
    if (win_)
        return;
    std::vector<int> cols;
    std::vector<char> desc;
    if (!sort_.trimmed().isEmpty()) {
        for (const SortKey &k : parseSort(sort_)) {
            const int f = fieldIndex(k.field);
            if (f < 0)
                raiseError(adoerr::ItemNotFound, kSource, QStringLiteral("Polja %1 ni v zbirki polj.").arg(k.field));
            // Fields count the visible columns, while cells are addressed by all columns. With a
            // hidden column at 0 and a visible one at 1, field 0 is column 1.
            cols.push_back(shared_->fieldColumns[f]);
            desc.push_back(k.descending);
        }
    } else {
        for (const QString &c : indexColumns_) {
            const int f = fieldIndex(c);
            // An index column that is not among the fields is passed over, unlike an unknown Sort
            // field, which raises.
            if (f >= 0) {
                cols.push_back(shared_->fieldColumns[f]);
                desc.push_back(false);
            }
        }
    }
    if (cols.empty()) {
        // The check is one linear pass and spares the sort when the view was just rebuilt. The
        // sort is needed when a Sort or an index has been taken away.
        if (!std::is_sorted(view_.begin(), view_.end()))
            std::sort(view_.begin(), view_.end());
        return;
    }
    switch (cols.size()) {
    case 1: sortByKeys<1>(view_, shared_->data, cols, desc); break;
    case 2: sortByKeys<2>(view_, shared_->data, cols, desc); break;
    case 3: sortByKeys<3>(view_, shared_->data, cols, desc); break;
    default: sortByKeys<4>(view_, shared_->data, cols, desc); break;
    }
}

// At most one of the group and the text is in force, since each setFilter clears the other.
// Affected and fetched groups read back as adFilterNone, because that is what gets stored for
// them.
vb::Variant Recordset::Filter() const
{
    if (filterGroup_ != adFilterNone)
        return vb::Variant::lng(filterGroup_);
    if (filterText_.isEmpty())
        return vb::Variant::lng(adFilterNone);
    return vb::Variant(filterText_);
}

void Recordset::setFilter(const QString &filter)
{
    requireOpen();
    leaveRow(adRsnMove);
    const QString text = filter.trimmed();
    if (!text.isEmpty()) {
        // Refuse a bad filter before anything changes.
        SharedRowView probe(*shared_, 0);
        FilterExpression::parse(text).bound(probe);
    }
    if (win_) {
        windowFilter(text);
        return;
    }
    filterText_ = text;
    filterGroup_ = adFilterNone;
    rebuildView();
    arriveAt(0, adRsnMove);
}

void Recordset::setFilter(int filterGroup)
{
    requireOpen();
    leaveRow(adRsnMove);
    if (filterGroup != adFilterNone && filterGroup != adFilterPendingRecords && filterGroup != adFilterAffectedRecords
        && filterGroup != adFilterFetchedRecords && filterGroup != adFilterConflictingRecords)
        raiseError(adoerr::BadArguments, kSource, QStringLiteral("Neveljavna vrednost filtra: %1").arg(filterGroup));
    if (win_) {
        // A windowed list holds no pending rows: every group shows the rows as they are.
        windowFilter(QString());
        return;
    }
    filterText_.clear();
    // Affected and fetched records are accepted but shown as no filter at all; pending and
    // conflicting records keep their group for rebuildView.
    filterGroup_ = filterGroup == adFilterAffectedRecords || filterGroup == adFilterFetchedRecords ? adFilterNone : filterGroup;
    rebuildView();
    arriveAt(0, adRsnMove);
}

void Recordset::setSort(const QString &sort)
{
    if (!open_) { // kept for the open, as ADO allows
        // Stored without being parsed or checked against the fields.
        sort_ = sort.trimmed();
        return;
    }
    leaveRow(adRsnMove);
    if (win_) {
        windowSort(sort);
        return;
    }
    const QString old = sort_;
    const bool had = hasCurrentRow();
    // The row number outlasts the sort, the position does not. With view_ 4, 0, 2 and pos_ 1, row
    // 0 is kept; if the new order is 0, 2, 4, it is found at position 0.
    const size_t keep = had ? view_[pos_] : 0;
    sort_ = sort.trimmed();
    try {
        sortView();
    } catch (...) {
        // The old text must be back before sorting again, or the same error would be raised a
        // second time from here. The caller then gets the original error.
        sort_ = old;
        sortView();
        throw;
    }
    long p = 0;
    if (had) {
        const auto it = std::find(view_.begin(), view_.end(), keep);
        p = it == view_.end() ? 0 : static_cast<long>(it - view_.begin());
    }
    arriveAt(p, adRsnMove);
}

// ---- Find ----------------------------------------------------------------------------------

long Recordset::findFrom(long startViewPos, long step, const FindCriterion &criterion) const
{
    // The field's cells read in place (as they are stored: a deferred value is not made).
    const RowData &data = shared_->data;
    const size_t c = static_cast<size_t>(shared_->fieldColumns[criterion.boundIndex()]);
    const long n = static_cast<long>(view_.size());
    // A start outside the view ends the loop at once and counts as not found. With five rows a
    // failed search gives 5 going forward and -1 going backward, the places just past either end.
    for (long p = startViewPos; p >= 0 && p < n; p += step)
        if (criterion.matchesValue(data.at(view_[p], c)))
            return p;
    return step > 0 ? n : -1;
}

// Keeps criteria parsed and bound, so that repeated searches with the same text skip both steps.
// The key is the exact text: a difference in case or blanks makes another entry. A kept criterion
// carries a field index, so it holds only for the field layout it was bound to.
FindCriterion Recordset::findCriterion(const QString &criteria)
{
    if (!findCache_)
        findCache_ = std::make_unique<FindCache>();
    QHash<QString, FindCriterion> &cache = findCache_->bound;
    const auto hit = cache.constFind(criteria);
    if (hit != cache.constEnd())
        return *hit;
    SharedRowView probe(*shared_, 0);
    FindCriterion crit = FindCriterion::parse(criteria).bound(probe); // errors are not kept
    if (!crit.readsAlike())
        return crit;
    // The cache is emptied whole, not entry by entry: the 513th different text finds 512 entries,
    // clears them and becomes the first. The criterion returned is a copy, which clearing does not
    // affect.
    if (cache.size() >= FindCache::kLimit)
        cache.clear();
    cache.insert(criteria, crit);
    return crit;
}

void Recordset::Find(const QString &criteria, long skipRows, int searchDirection, const vb::Variant &start)
{
    requireOpen();
    leaveRow(adRsnMove);
    const FindCriterion crit = findCriterion(criteria);
    if (win_) {
        windowFind(crit, skipRows, searchDirection, start);
        return;
    }
    // Any direction other than adSearchBackward searches forward.
    const long step = searchDirection == adSearchBackward ? -1 : 1;
    const long n = static_cast<long>(view_.size());
    long from;
    if (start.isEmpty()) {
        // On a deleted row the forward start is one place earlier, so that skipping one row does
        // not pass over the row now at pos_. With pos_ 3 and skipRows 1, a forward search begins
        // at 3 and a backward one at 2.
        if (onDeleted_)
            from = step > 0 ? pos_ - 1 : pos_;
        else
            from = pos_;
        // An empty view is let through: findFrom then finds nothing and the position goes to an
        // end.
        if (!onDeleted_ && (pos_ < 0 || pos_ >= n) && n > 0) {
            // Without a current row ADO refuses to search.
            noCurrentRecord();
        }
    } else if (isBookmarkEnum(start)) {
        // A Long or Integer is read as one of the ADO bookmark constants, not as a row's bookmark;
        // a value other than first or last means the current position.
        const long e = static_cast<long>(start.intValue());
        from = e == adBookmarkFirst ? 0 : e == adBookmarkLast ? n - 1 : pos_;
    } else {
        // A row's bookmark is its row number plus one, whatever the sort. With view_ 7, 4, 1,
        // bookmark 5 means row 4, found at position 1. A row the filter hides is not in view_, so
        // its bookmark is refused.
        const double d = start.toDouble();
        const auto it = std::find(view_.begin(), view_.end(), static_cast<size_t>(d - 1.0));
        if (d < 1 || it == view_.end())
            raiseError(adoerr::BadArguments, kSource, QStringLiteral("Zaznamek ne kaže na zapis tega nabora zapisov."));
        from = static_cast<long>(it - view_.begin());
    }
    // skipRows counts in the direction of the search: from 10 with a skip of 1, a backward search
    // begins at 9.
    arriveAt(findFrom(from + skipRows * step, step, crit), adRsnMove);
}

// ---- Index and Seek ------------------------------------------------------------------------

void Recordset::setIndex(const QString &indexName)
{
    requireOpen();
    // A blank name drops the index, and the rows go back to the Sort order or, without one, to row
    // number order.
    if (indexName.trimmed().isEmpty()) {
        index_.clear();
        indexColumns_.clear();
        sortView();
        return;
    }
    if (!tableDirect_ || !connection_ || !connection_->backend().supportsSeek())
        raiseError(adoerr::NotSupported, kSource,
                   QStringLiteral("Indeks je mogoč le pri neposrednem odpiranju tabele (adCmdTableDirect)."));
    const auto indexes = connection_->backend().indexes(table_);
    for (const CatalogIndexInfo &ix : indexes) {
        if (ix.name.compare(indexName.trimmed(), Qt::CaseInsensitive) == 0) {
            leaveRow(adRsnMove);
            // The name is kept as the catalog spells it, and the columns in index order, which
            // Seek relies on to match its key parts one to one.
            index_ = ix.name;
            indexColumns_ = ix.columns;
            sortView();
            arriveAt(0, adRsnMove);
            return;
        }
    }
    // Reached when no index has that name; the previous index is still in force.
    raiseError(adoerr::ItemNotFound, kSource,
               QStringLiteral("Indeksa %1 tabele %2 ni v podatkovni bazi.").arg(indexName, table_));
}

void Recordset::Seek(const vb::Variant &keyValue, int seekOption)
{
    Seek(std::vector<vb::Variant>{keyValue}, seekOption);
}

void Recordset::Seek(const std::vector<vb::Variant> &keyValues, int seekOption)
{
    requireOpen();
    if (index_.isEmpty() || indexColumns_.isEmpty())
        raiseError(adoerr::NotSupported, kSource, QStringLiteral("Iskanje po indeksu (Seek) zahteva nastavljen indeks."));
    // Fewer values than index columns are allowed and match on the leading columns. For an index
    // on two columns, one value treats all rows with that first value as equal.
    if (keyValues.empty() || keyValues.size() > static_cast<size_t>(indexColumns_.size()))
        raiseError(adoerr::BadArguments, kSource, QStringLiteral("Ključ ima napačno število delov za indeks %1.").arg(index_));
    leaveRow(adRsnMove);
    std::vector<int> cols;
    std::vector<vb::Variant> keys;
    for (size_t i = 0; i < keyValues.size(); ++i) {
        const int f = fieldIndex(indexColumns_[static_cast<int>(i)]);
        if (f < 0)
            raiseError(adoerr::ItemNotFound, kSource, QStringLiteral("Polja %1 ni v zbirki polj.").arg(indexColumns_[static_cast<int>(i)]));
        const int c = shared_->fieldColumns[f];
        cols.push_back(c);
        // The key takes the column's type first, so that it is compared with the cells as a value
        // of their own kind.
        keys.push_back(coerceToFieldType(keyValues[i], shared_->data.columns[c].type));
    }
    // Rows added or changed since the view was ordered go to their place in the index first.
    if (orderStale_ && sort_.isEmpty()) {
        // Remembered by row number, because the sort moves rows under pos_. With a Sort set this
        // step is not needed: the index order is worked out afresh further down.
        const size_t keep = hasCurrentRow() ? view_[pos_] : 0;
        sortView();
        const auto it = std::find(view_.begin(), view_.end(), keep);
        if (it != view_.end())
            pos_ = static_cast<long>(it - view_.begin());
    }
    orderStale_ = false;
    // The rows in index order (the view itself unless a Sort reorders it).
    std::vector<long> order(view_.size());
    // These are positions in view_, not row numbers, because arriveAt takes a position.
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<long>(i);
    const RowData &d = shared_->data;
    // Negative when the row comes before the key, zero when it equals all the parts given. The
    // binary searches below need the rows ordered the same way, so compareForSort must agree with
    // the compareSortKeys that ordered the view.
    auto cmpRowKey = [&](size_t row) {
        for (size_t i = 0; i < cols.size(); ++i) {
            const int c = compareForSort(d.at(row, cols[i]), keys[i]);
            if (c != 0)
                return c;
        }
        return 0;
    };
    if (!sort_.isEmpty()) {
        std::vector<int> allCols;
        for (const QString &name : indexColumns_) {
            const int f = fieldIndex(name);
            if (f >= 0)
                allCols.push_back(shared_->fieldColumns[f]);
        }
        // Orders by all the index columns, not just those with a key value, and then by row number
        // as sortByKeys does, so rows equal in the index come in the same sequence with or without
        // a Sort.
        std::stable_sort(order.begin(), order.end(), [&](long a, long b) {
            for (int c : allCols) {
                const int r = compareForSort(d.at(view_[a], c), d.at(view_[b], c));
                if (r != 0)
                    return r < 0;
            }
            return view_[a] < view_[b];
        });
    }
    const long n = static_cast<long>(order.size());
    // lower: first with row >= key; upper: first with row > key.
    const long lower = std::partition_point(order.begin(), order.end(), [&](long p) { return cmpRowKey(view_[p]) < 0; }) - order.begin();
    const long upper = std::partition_point(order.begin(), order.end(), [&](long p) { return cmpRowKey(view_[p]) <= 0; }) - order.begin();
    long hit = -1;
    // For values 10, 20, 20, 30 and key 20, lower is 1 and upper is 3: FirstEQ gives 1, LastEQ 2,
    // AfterEQ 1, After 3, BeforeEQ 2, Before 0. For key 25 both are 3, so the EQ options miss,
    // AfterEQ gives 3 and BeforeEQ 2. The two Before options reach -1 by themselves when no row
    // lies before.
    switch (seekOption) {
    case adSeekFirstEQ: hit = lower < upper ? lower : -1; break;
    case adSeekLastEQ: hit = lower < upper ? upper - 1 : -1; break;
    case adSeekAfterEQ: hit = lower < n ? lower : -1; break;
    case adSeekAfter: hit = upper < n ? upper : -1; break;
    case adSeekBeforeEQ: hit = upper - 1; break;
    case adSeekBefore: hit = lower - 1; break;
    default:
        raiseError(adoerr::BadArguments, kSource, QStringLiteral("Neveljavna možnost iskanja: %1").arg(seekOption));
    }
    // hit is a place in index order, and order turns it back into a view position. A miss goes
    // past the last row for every option, the Before ones included.
    arriveAt(hit >= 0 ? order[hit] : n, adRsnMove);
}

bool Recordset::Supports(long cursorOptions) const
{
    if (!open_)
        return false;
    long supported = adHoldRecords | adMovePrevious | adBookmark | adApproxPosition | adFind | adNotify;
    if (lockType_ != adLockReadOnly)
        supported |= adAddNew | adDelete | adUpdate;
    if (lockType_ == adLockBatchOptimistic)
        supported |= adUpdateBatch;
    if (!shared_->disconnected)
        supported |= adResync;
    if (tableDirect_ && connection_ && connection_->State() == adStateOpen && connection_->backend().supportsSeek())
        supported |= adIndex | adSeek;
    // True only when all the options asked for are supported: adAddNew with adFind fails on a
    // read-only recordset, though adFind alone passes. Zero is true for any open recordset.
    return (cursorOptions & supported) == cursorOptions;
}
} // namespace db

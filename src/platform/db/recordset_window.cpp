// A recordset over a list that may hold more rows than memory would: the rows are read a window
// at a time, as the list is moved through, and the database filters, sorts, searches and counts.
#include "platform/db/recordset_p.h"

#include "platform/db/backend.h"
#include "platform/db/connection.h"
#include "platform/db/sqlliteral.h"
#include "platform/vb/error.h"

#include <algorithm>
#include <optional>

namespace db {

using namespace recordsetimpl;

namespace {

// A name without the brackets the user or the caller may have written around it.
QString unbracketed(const QString &name)
{
    const QString n = name.trimmed();
    return n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')) ? n.mid(1, n.size() - 2) : n;
}

// Jet's brackets around a name.
QString bracketed(const QString &name) { return QLatin1Char('[') + unbracketed(name) + QLatin1Char(']'); }

// Where `field` stands among the fields of an order (-1: not there).
qsizetype orderFieldIndex(const QStringList &fields, const QString &field)
{
    const QString name = unbracketed(field);
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

void Recordset::OpenWindowed(const QString &table, const QString &condition,
                             const std::shared_ptr<Connection> &connection, int lockType)
{
    if (open_)
        raiseError(adoerr::ObjectOpen, kSource, QStringLiteral("Nabor zapisov je že odprt."));
    if (!connection || connection->State() != adStateOpen)
        raiseError(adoerr::ObjectClosed, kSource, QStringLiteral("Povezava s podatkovno bazo ni odprta."));
    const QString cond = condition.trimmed();
    source_ = QStringLiteral("SELECT * FROM ") + bracketed(table)
        + (cond.isEmpty() ? QString() : QStringLiteral(" WHERE ") + cond);
    connection_ = connection;
    if (lockType != adLockUnspecified)
        lockType_ = lockType;
    cursorLocation_ = adUseClient;
    cursorType_ = adOpenStatic;
    options_ = adCmdText;
    editMode_ = adEditNone;
    onDeleted_ = false;
    index_.clear();
    indexColumns_.clear();
    tableDirect_ = false;
    table_.clear();
    win_ = std::make_unique<Window>();
    win_->table = bracketed(table);
    win_->condition = cond;
    try {
        for (const CatalogIndexInfo &ix : connection_->backendFor(source_).indexes(unbracketed(table)))
            win_->indexes.push_back(ix.columns);
    } catch (const vb::Error &) {
        // A table without indexes that can be told is ordered by its keys and rowids alone.
    }
    if (!connection_->backendFor(source_).queryWindow(windowSql(), 0, 0)) {
        // A database that reads no windows: the rows are read whole.
        win_.reset();
        Open(source_, connection_, adOpenStatic, lockType_, adCmdText);
        return;
    }
    try {
        windowReload(0);
    } catch (...) {
        win_.reset();
        detachShared();
        open_ = false;
        throw;
    }
    open_ = true;
    pos_ = 0;
    fireMoveComplete(adRsnMove);
}

QString Recordset::windowSql(const QString &items, bool ordered, const QString &also) const
{
    QString sql = QStringLiteral("SELECT ") + (items.isEmpty() ? QStringLiteral("*") : items) + QStringLiteral(" FROM ")
        + win_->table;
    QStringList where;
    if (!win_->condition.isEmpty())
        where << QLatin1Char('(') + win_->condition + QLatin1Char(')');
    if (!filterText_.isEmpty() && shared_) {
        // The literals read as the types of their fields, as the filter of rows in memory reads them.
        const SharedRowView fields(*shared_, 0);
        where << QLatin1Char('(') + FilterExpression::parse(filterText_).bound(fields).jetCondition() + QLatin1Char(')');
    }
    if (!also.isEmpty())
        where << QLatin1Char('(') + also + QLatin1Char(')');
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!sort_.isEmpty() && ordered) {
        windowNoteMoved();
        QStringList keys;
        for (const SortKey &k : parseSort(windowOrder(sort_)))
            keys << windowKey(k.field) + (k.descending ? QStringLiteral(" DESC") : QString());
        sql += QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
    }
    return sql;
}

void Recordset::windowReload(long long place, const QString &fromRow)
{
    const QString counting = windowSql(QStringLiteral("Count(*) AS n"), false);
    const RowData counted = connection_->backendFor(counting).query(counting);
    long long total = 0;
    if (counted.rowCount() > 0 && !counted.columns.empty()) {
        const vb::Variant n = counted.at(0, 0);
        total = n.isNull() ? 0 : static_cast<long long>(n.toDouble());
    }
    win_->outside = total;
    win_->start = 0;
    win_->nulls.clear();
    // Read again: every row at the place its values give it now.
    win_->moved.clear();
    win_->heldKeys.clear();
    view_.clear();
    windowLoad(place, fromRow);
}

void Recordset::windowLoad(long long place, const QString &fromRow)
{
    const long long total = win_->outside + static_cast<long long>(view_.size());
    // The window starts a little before the row wanted, so that a step back reads nothing; or,
    // given the condition of the rows from the wanted one on, at that row, picked by its values
    // instead of by counting the rows before it.
    long long first = fromRow.isEmpty()
        ? std::clamp(place - Window::kPage / 4, 0LL, std::max(0LL, total - Window::kPage))
        : place;
    // The rows right before or after those held are read by the values of the first or the last
    // row held, as the rows from a given one are.
    QString condition = fromRow;
    long long offset = fromRow.isEmpty() ? first : 0;
    long long counted = fromRow.isEmpty() ? total : total - place; // the rows meeting `condition`
    if (fromRow.isEmpty())
        if (const std::optional<WindowStep> next = windowNextTo(place, Window::kPage)) {
            condition = next->condition;
            first = next->first;
            offset = next->offset;
            counted = next->counted;
        }
    windowNoteMoved();
    const QString sql = windowSql({}, true, condition);
    std::optional<RowData> rows = connection_->backendFor(sql).queryWindow(sql, offset, Window::kPage, counted);
    if (!rows)
        raiseError(adoerr::NotSupported, kSource, QStringLiteral("Vrstic seznama ni mogoče brati po delih."), sql);
    const long long read = static_cast<long long>(rows->rowCount());
    auto shared = std::make_shared<detail::SharedRows>();
    shared->init(std::move(*rows));
    attachShared(std::move(shared));
    open_ = true;
    editMode_ = adEditNone;
    onDeleted_ = false;
    win_->start = first;
    win_->outside = std::max(0LL, std::max(total, first + read) - read);
    win_->shownStart = -1;
    rebuildView();
    windowKeepHeld();
}

std::optional<Recordset::WindowStep> Recordset::windowNextTo(long long place, long long page) const
{
    const long long held = static_cast<long long>(view_.size());
    if (held == 0 || editMode_ != adEditNone || onDeleted_ || static_cast<long long>(shared_->rowCount()) != held)
        return std::nullopt;
    const Window &w = *win_;
    if (place >= w.start + held && place < w.start + held + page) {
        const QString after = windowSide(view_[static_cast<size_t>(held - 1)], windowOrder(sort_), true, true);
        if (after.isEmpty())
            return std::nullopt;
        return WindowStep{after, w.start + held, 0, RecordCount() - (w.start + held)};
    }
    if (place < w.start && place >= w.start - page) {
        const QString before = windowSide(view_[0], windowOrder(sort_), false, false);
        if (before.isEmpty())
            return std::nullopt;
        const long long first = std::max(0LL, w.start - page);
        return WindowStep{before, first, first, w.start};
    }
    return std::nullopt;
}

long Recordset::windowPlace(long long place)
{
    const long long total = RecordCount();
    const long held = static_cast<long>(view_.size());
    if (place < 0) {
        if (win_->start != 0)
            windowLoad(0);
        return -1;
    }
    if (place >= total) {
        if (win_->start + held < total)
            windowLoad(total - 1);
        return static_cast<long>(view_.size());
    }
    if (place < win_->start || place >= win_->start + held)
        windowLoad(place);
    return static_cast<long>(std::clamp(place - win_->start, 0LL, static_cast<long long>(view_.size())));
}

// ---- the parts of the recordset's members for a windowed list --------------------------------

vb::Variant Recordset::windowShownValue(long long place, int column) const
{
    Window &w = *win_;
    const long long shown = static_cast<long long>(w.shown.rowCount());
    if (w.shownStart < 0 || w.shownStamp != viewStamp_ || place < w.shownStart || place >= w.shownStart + shown) {
        // Rows right before or after those held are read by the values of the first or last row
        // held (no counting up to them), as the held rows' own windows are.
        long long first = std::max(0LL, place - Window::kShown / 2);
        QString condition;
        long long offset = first, counted = RecordCount();
        if (const std::optional<WindowStep> next = windowNextTo(place, Window::kShown)) {
            condition = next->condition;
            first = next->first;
            offset = next->offset;
            counted = next->counted;
        }
        const QString sql = windowSql({}, true, condition);
        std::optional<RowData> rows = connection_->backendFor(sql).queryWindow(sql, offset, Window::kShown, counted);
        w.shown = rows ? std::move(*rows) : RowData{};
        w.shownStart = first;
        w.shownStamp = viewStamp_;
    }
    const long long row = place - w.shownStart;
    if (row < 0 || row >= static_cast<long long>(w.shown.rowCount())
        || static_cast<size_t>(column) >= w.shown.columns.size())
        noCurrentRecord();
    const size_t i = static_cast<size_t>(row) * w.shown.columns.size() + static_cast<size_t>(column);
    vb::Variant cell = w.shown.cells.value(i);
    if (cell.isObject())
        if (auto *deferred = dynamic_cast<DeferredValue *>(cell.objectValue().get())) {
            cell = deferred->resolve();
            w.shown.cells.set(i, cell);
        }
    return cell;
}

void Recordset::windowFind(const FindCriterion &crit, long skipRows, int searchDirection, const vb::Variant &start)
{
    const long long step = searchDirection == adSearchBackward ? -1 : 1;
    const long long n = RecordCount();
    long long from;
    if (start.isEmpty()) {
        const long long here = win_->start + pos_;
        if (onDeleted_)
            from = step > 0 ? here - 1 : here;
        else
            from = here;
        if (!onDeleted_ && (pos_ < 0 || pos_ >= static_cast<long>(view_.size())) && n > 0)
            noCurrentRecord();
    } else if (isBookmarkEnum(start)) {
        const long e = static_cast<long>(start.intValue());
        from = e == adBookmarkFirst ? 0 : e == adBookmarkLast ? n - 1 : win_->start + pos_;
    } else {
        const double d = start.toDouble();
        if (d < 1 || d > static_cast<double>(n))
            raiseError(adoerr::BadArguments, kSource, QStringLiteral("Zaznamek ne kaže na zapis tega nabora zapisov."));
        from = static_cast<long long>(d) - 1;
    }
    from += skipRows * step;
    long long found = -1;
    if (from >= 0 && from < n) {
        const QString sql = windowSql(QStringLiteral("IIf(") + crit.jetCondition() + QStringLiteral(", 1, 0) AS found"));
        found = connection_->backendFor(sql).findRow(sql, from, step < 0).value_or(-1);
    }
    const long long place = found >= 0 ? found : step > 0 ? n : -1;
    arriveAt(static_cast<long>(place - win_->start), adRsnMove);
}

QString Recordset::windowBefore(size_t row, const QString &sort, bool orEqual) const
{
    // Key by key from the last: before on this key, or equal on it and before on the rest; the
    // rowid last. Null comes first in an ascending order, last in a descending one.
    QString before;
    const auto &cols = shared_->data.columns;
    for (size_t c = 0; c < cols.size(); ++c)
        if (cols[c].rowidOfQuery) {
            const vb::Variant v = shared_->data.at(row, static_cast<int>(c));
            if (!v.isNull())
                before = QStringLiteral("rowid ") + (orEqual ? QStringLiteral("<= ") : QStringLiteral("< "))
                    + QString::number(static_cast<long long>(v.toDouble()));
        }
    if (before.isEmpty())
        return {};
    windowNoteMoved();
    const std::vector<SortKey> keys = parseSort(sort);
    for (size_t i = keys.size(); i-- > 0;) {
        const int field = fieldIndex(keys[i].field);
        if (field < 0)
            return {};
        const QString f = windowKey(keys[i].field);
        const vb::Variant v = windowKeyValue(row, keys[i].field);
        const bool null = v.isNull() || v.isEmpty();
        // Each part true or false, never Null, so that the rows after are exactly the others.
        const QString notNull = f + QStringLiteral(" IS NOT NULL AND ") + f;
        QString less;
        if (keys[i].descending)
            less = null ? f + QStringLiteral(" IS NOT NULL") : QLatin1Char('(') + notNull + QStringLiteral(" > ") + jetLiteral(v) + QLatin1Char(')');
        else
            less = null ? QStringLiteral("1 = 0")
                        : QLatin1Char('(') + f + QStringLiteral(" IS NULL OR (") + notNull + QStringLiteral(" < ") + jetLiteral(v) + QStringLiteral("))");
        const QString equal = null ? f + QStringLiteral(" IS NULL") : QLatin1Char('(') + notNull + QStringLiteral(" = ") + jetLiteral(v) + QLatin1Char(')');
        before = QLatin1Char('(') + less + QStringLiteral(" OR (") + equal + QStringLiteral(" AND ") + before + QStringLiteral("))");
    }
    return before;
}

QString Recordset::windowOrder(const QString &sort) const
{
    // An order whose keys lead an index of the table (all ascending or all descending) goes on
    // by the index's further columns, so that the database reads it along the index, from
    // anywhere in it, without ordering rows: rows equal in the keys come in the order of those
    // columns, then in the order they were written.
    const std::vector<SortKey> keys = parseSort(sort);
    if (keys.empty())
        return sort;
    for (const SortKey &k : keys)
        if (k.descending != keys[0].descending)
            return sort;
    for (const QStringList &index : win_->indexes) {
        if (index.size() <= static_cast<qsizetype>(keys.size()))
            continue;
        bool leads = true;
        for (size_t i = 0; i < keys.size() && leads; ++i) {
            QString name = keys[i].field.trimmed();
            if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
                name = name.mid(1, name.size() - 2);
            leads = name.compare(index[static_cast<qsizetype>(i)], Qt::CaseInsensitive) == 0;
        }
        if (!leads)
            continue;
        QStringList out;
        for (const QString &c : index)
            out << bracketed(c) + (keys[0].descending ? QStringLiteral(" DESC") : QString());
        return out.join(QStringLiteral(", "));
    }
    return sort;
}

QString Recordset::windowSide(size_t row, const QString &sort, bool after, bool orEqual) const
{
    const QString before = windowBefore(row, sort, orEqual);
    if (before.isEmpty())
        return {};
    const QString side = after ? QStringLiteral("NOT ") + before : before;
    // A bound on the first key of the order besides, which the database can seek an index to:
    // the rows on the side of the row's value, and the rows without a value where they are on
    // that side too (first in an ascending order, last in a descending one), unless there are none.
    const std::vector<SortKey> keys = parseSort(sort);
    if (keys.empty())
        return {}; // the order of the rowids: counting the rows is no slower there
    const int field = fieldIndex(keys[0].field);
    if (field < 0 || !win_->moved.empty())
        return side; // rows kept at their places are ordered by their values as read: no index serves
    const vb::Variant v = shared_->data.at(row, shared_->fieldColumns[field]);
    if (v.isNull() || v.isEmpty())
        return side;
    const QString f = bracketed(keys[0].field);
    const bool upward = after != keys[0].descending; // the side holds the larger values
    if (upward)
        return QLatin1Char('(') + f + QStringLiteral(" >= ") + jetLiteral(v) + QStringLiteral(") AND ") + side;
    auto &nulls = win_->nulls;
    const QString key = keys[0].field.trimmed().toUpper();
    if (!nulls.contains(key)) {
        const QString probe = QStringLiteral("SELECT TOP 1 ") + f + QStringLiteral(" FROM ") + win_->table + QStringLiteral(" WHERE ")
            + f + QStringLiteral(" IS NULL");
        nulls.insert(key, connection_->backendFor(probe).query(probe).rowCount() > 0);
    }
    if (nulls.value(key))
        return side;
    return QLatin1Char('(') + f + QStringLiteral(" <= ") + jetLiteral(v) + QStringLiteral(") AND ") + side;
}

// ---- rows changed in place keep their places ----------------------------------------------------
//
// A list read whole keeps a row that was changed where it stood until its rows are read again; a
// windowed list does the same. The values of the order's keys of the rows held are kept as they
// were read; a row whose values have changed since is ordered by those values (in the statements
// that read the rows next to the held ones, find a row and count them) until the list is read
// again (a new order, a filter, a requery).

long long Recordset::windowRowid(size_t row) const
{
    const auto &cols = shared_->data.columns;
    for (size_t c = 0; c < cols.size(); ++c)
        if (cols[c].rowidOfQuery) {
            const vb::Variant v = shared_->data.at(row, static_cast<int>(c));
            return v.isNull() || v.isEmpty() ? -1 : static_cast<long long>(v.toDouble());
        }
    return -1;
}

std::vector<vb::Variant> Recordset::windowKeyValues(size_t row) const
{
    std::vector<vb::Variant> out;
    for (const QString &name : win_->keyFields) {
        const int field = fieldIndex(name);
        out.push_back(field < 0 ? vb::Variant::null() : shared_->data.at(row, shared_->fieldColumns[field]));
    }
    return out;
}

void Recordset::windowKeepHeld()
{
    Window &w = *win_;
    w.keyFields.clear();
    for (const SortKey &k : parseSort(windowOrder(sort_)))
        w.keyFields << unbracketed(k.field);
    w.heldKeys.clear();
    if (w.keyFields.isEmpty() || !shared_ || w.outside + static_cast<long long>(view_.size()) > Window::kKeepPlacesUpTo)
        return;
    for (size_t row = 0, n = shared_->rowCount(); row < n; ++row) {
        const long long id = windowRowid(row);
        if (id >= 0)
            w.heldKeys.insert(id, windowKeyValues(row));
    }
}

void Recordset::windowNoteMoved() const
{
    Window &w = *win_;
    if (w.heldKeys.isEmpty() || !shared_)
        return;
    for (size_t row = 0, n = shared_->rowCount(); row < n; ++row) {
        const long long id = windowRowid(row);
        const auto held = w.heldKeys.constFind(id);
        if (id < 0 || held == w.heldKeys.constEnd() || w.moved.count(id))
            continue;
        const std::vector<vb::Variant> now = windowKeyValues(row);
        for (size_t k = 0; k < now.size(); ++k)
            if (now[k].isNull() != held->at(k).isNull() || compareForSort(now[k], held->at(k)) != 0) {
                w.moved.emplace(id, *held);
                break;
            }
    }
}

QString Recordset::windowKey(const QString &field) const
{
    const Window &w = *win_;
    const QString f = bracketed(field);
    const qsizetype k = orderFieldIndex(w.keyFields, field);
    if (k < 0 || w.moved.empty())
        return f;
    QString key = f;
    for (const auto &[id, values] : w.moved)
        key = QStringLiteral("IIf(rowid = %1, %2, %3)").arg(QString::number(id), jetLiteral(values[size_t(k)]), key);
    return key;
}

vb::Variant Recordset::windowKeyValue(size_t row, const QString &field) const
{
    const Window &w = *win_;
    const qsizetype k = orderFieldIndex(w.keyFields, field);
    if (k >= 0 && !w.moved.empty()) {
        const auto kept = w.moved.find(windowRowid(row));
        if (kept != w.moved.end())
            return kept->second[size_t(k)];
    }
    const int f = fieldIndex(field);
    return f < 0 ? vb::Variant::null() : shared_->data.at(row, shared_->fieldColumns[f]);
}

void Recordset::windowSort(const QString &sort)
{
    for (const SortKey &k : parseSort(sort))
        if (fieldIndex(k.field) < 0)
            raiseError(adoerr::ItemNotFound, kSource, QStringLiteral("Polja %1 ni v zbirki polj.").arg(k.field));
    // The current row stays current: its place in the new order is the number of rows before it
    // there (a count, which needs no ordering of the rows). A row being added has no values yet.
    const bool current = hasCurrentRow() && editMode_ == adEditNone;
    // The rows are read again in the new order, every row at the place its values give it.
    win_->moved.clear();
    win_->heldKeys.clear();
    const QString before = current ? windowSide(view_[pos_], windowOrder(sort), false, false) : QString();
    const QString fromRow = current ? windowSide(view_[pos_], windowOrder(sort), true, false) : QString();
    const long long was = hasCurrentRow() ? win_->start + pos_ : 0;
    const QString old = sort_;
    sort_ = sort.trimmed();
    long long place = 0;
    try {
        if (!before.isEmpty()) {
            const QString counting = windowSql(QStringLiteral("Count(*) AS n"), false, before);
            const RowData counted = connection_->backendFor(counting).query(counting);
            if (counted.rowCount() > 0 && !counted.columns.empty() && !counted.at(0, 0).isNull())
                place = static_cast<long long>(counted.at(0, 0).toDouble());
        }
        // The rows from the current one on are read by their values: no counting up to it.
        windowReload(place, before.isEmpty() ? QString() : fromRow);
    } catch (...) {
        // The order as it was, and the row where it was.
        sort_ = old;
        windowReload(was);
        pos_ = windowPlace(was);
        throw;
    }
    arriveAt(static_cast<long>(place - win_->start), adRsnMove);
}

void Recordset::windowFilter(const QString &text)
{
    const QString old = filterText_;
    filterText_ = text;
    filterGroup_ = adFilterNone;
    try {
        windowReload(0);
    } catch (...) {
        filterText_ = old;
        windowReload(0);
        throw;
    }
    arriveAt(0, adRsnMove);
}

} // namespace db

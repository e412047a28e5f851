#pragma once
// The ADO Recordset stand-in: a client-side static cursor over rows read at open.
// Rows are shared by clones; each recordset (and each clone) has its own position, filter and
// sort. Edits are written back to the base table of the edited columns through the table's
// primary key, its rowid, or (failing both) the row's original values.
//
//   auto rs = std::make_shared<db::Recordset>();
//   rs->setCursorLocation(db::adUseClient);
//   rs->Open("SELECT * FROM KONTI ORDER BY KONTO", cn, db::adOpenStatic, db::adLockOptimistic);
//   while (!rs->EOF()) { QString k = rs->Fields("konto").Value().toString(); rs->MoveNext(); }
#include "platform/db/ado.h"
#include "platform/db/rowdata.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// <cstdio> may define EOF as a macro; the ADO member of that name must stay usable.
#ifdef EOF
#undef EOF
#endif

namespace db {

class Connection;
class Recordset;
class FindCriterion;

namespace detail {
struct SharedRows;
// The part of the rows shared by clones that the accessors read in line.
struct RowsCore {
    RowData data;
    std::vector<int> fieldColumns; // field index -> column index (hidden columns skipped)
    // Differs between any two sets of fields ever opened in the process, so that a caller that
    // kept a field's index by its name knows when to look it up again.
    uint64_t fieldLayout = 0;
};
}

// The recordset events with ADO's arguments. Setting `status` to adStatusCancel in a Will…
// event vetoes the operation (the method that caused it then raises error 3712).
class RecordsetEvents {
public:
    virtual ~RecordsetEvents() = default;
    virtual void WillMove(int reason, int &status, Recordset &rs) {}
    virtual void MoveComplete(int reason, const vb::Error *error, int &status, Recordset &rs) {}
    virtual void WillChangeRecord(int reason, long records, int &status, Recordset &rs) {}
    virtual void RecordChangeComplete(int reason, long records, const vb::Error *error, int &status,
                                      Recordset &rs) {}
    virtual void WillChangeField(long fields, int &status, Recordset &rs) {}
    virtual void FieldChangeComplete(long fields, const vb::Error *error, int &status, Recordset &rs) {}
};

// One field of the current row (a light handle; valid while its recordset is open).
class Field {
public:
    Field(Recordset *rs, int index) : rs_(rs), index_(index) {}

    QString Name() const;
    int Type() const;            // ADO type number
    long DefinedSize() const;
    long ActualSize() const;
    long Attributes() const;
    int Index() const { return index_; }
    // The value of the current row (the edited value while an edit is in progress).
    vb::Variant Value() const;
    // Assigning starts an edit of the current row (EditMode becomes adEditInProgress).
    void setValue(const vb::Variant &value);
    // The value as read from the database (or as last written back).
    vb::Variant OriginalValue() const;
    vb::Variant UnderlyingValue() const { return OriginalValue(); }
    const ColumnDef &definition() const;

private:
    Recordset *rs_;
    int index_;
};

class Fields {
public:
    explicit Fields(Recordset *rs) : rs_(rs) {}
    int Count() const;
    Field Item(int index) const;              // 3265 when out of range
    Field Item(const QString &name) const;    // any letter case; 3265 when unknown
    Field operator[](int index) const { return Item(index); }
    Field operator[](const QString &name) const { return Item(name); }
    Field operator()(int index) const { return Item(index); }
    Field operator()(const QString &name) const { return Item(name); }
    // -1 when there is no field of that name.
    int indexOf(const QString &name) const;
    // ADO Fields.Append on a closed recordset without a source: a field of an in-memory
    // recordset that Open() (with no source and no connection) then opens empty.
    void Append(const QString &name, int type, long definedSize = 0);

private:
    Recordset *rs_;
};

class Recordset : public vb::Object {
public:
    Recordset();
    ~Recordset() override;
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    // A disconnected client recordset on given columns and rows (the data-shaping provider,
    // computed lists). Edits change the rows in memory only.
    static std::shared_ptr<Recordset> fromRows(std::vector<ColumnDef> columns,
                                               std::vector<std::vector<vb::Variant>> rows);
    static std::shared_ptr<Recordset> fromRowData(RowData data);
    // The same on a connection: edits of columns that come from a table are written back to
    // it (the data-shaping provider's parents and chapters).
    static std::shared_ptr<Recordset> fromRowData(RowData data, const std::shared_ptr<Connection> &connection,
                                                  int lockType = adLockOptimistic);

    // --- opening and closing ---
    // source: Jet SQL text, a table name (adCmdTable, adCmdTableDirect, or any text without
    // blanks), or a SHAPE command on a data-shaping connection. A closed connection raises 3704.
    void Open(const QString &source, const std::shared_ptr<Connection> &connection,
              int cursorType = adOpenUnspecified, int lockType = adLockUnspecified,
              long options = adCmdUnspecified);
    // Opens the rows of one table (those meeting `condition`, a Jet SQL condition, when it is not
    // empty) for a list that shows them as they are scrolled to: only the rows around the current
    // one are held, a few hundred at a time, and the list may hold more rows than memory would.
    // Filter, Sort, Find and the count are the database's; positions, edits, additions and
    // deletions behave as in a recordset read whole (a row added stays where it was added until
    // the rows are read again), and so do the errors. Where the connection's database reads no
    // windows, the rows are read whole as Open reads them.
    void OpenWindowed(const QString &table, const QString &condition, const std::shared_ptr<Connection> &connection,
                      int lockType = adLockOptimistic);
    // The rows are read as they are shown (OpenWindowed on a database that reads windows).
    bool windowed() const { return win_ != nullptr; }
    // Opens on Source() and ActiveConnection(); without either, opens the fields appended
    // with Fields().Append as an empty in-memory recordset.
    void Open();
    void Close();
    int State() const;
    // Reads the rows again with the same source; position to the first row.
    void Requery(long options = -1);
    std::shared_ptr<Recordset> Clone(int lockType = adLockUnspecified);

    std::shared_ptr<Connection> ActiveConnection() const { return connection_; }
    void setActiveConnection(const std::shared_ptr<Connection> &cn) { connection_ = cn; }
    QString Source() const { return source_; }
    void setSource(const QString &source) { source_ = source; }
    int CursorLocation() const { return cursorLocation_; }
    void setCursorLocation(int location) { cursorLocation_ = location; }
    int CursorType() const { return cursorType_; }
    void setCursorType(int type) { cursorType_ = type; }
    int LockType() const { return lockType_; }
    void setLockType(int type) { lockType_ = type; }
    long CacheSize() const { return cacheSize_; }
    void setCacheSize(long n) { cacheSize_ = n; }

    // --- fields ---
    db::Fields Fields() { return db::Fields(this); }
    Field Fields(const QString &name) { return db::Fields(this).Item(name); }
    Field Fields(int index) { return db::Fields(this).Item(index); }
    Field operator()(const QString &name) { return Fields(name); }

    // --- position ---
    bool EOF() const
    {
        requireOpen();
        if (onDeleted_) // the deleted row stays current until the next move
            return false;
        return view_.empty() || pos_ >= static_cast<long>(view_.size());
    }
    bool BOF() const
    {
        requireOpen();
        if (onDeleted_)
            return false;
        return view_.empty() || pos_ < 0;
    }
    long RecordCount() const;     // rows visible under the filter
    // 1-based position; adPosBOF, adPosEOF or adPosUnknown when there is no current row.
    long AbsolutePosition() const;
    void setAbsolutePosition(long position);
    void MoveFirst();
    void MoveLast();
    void MoveNext()
    {
        // The walk's step made in line when nothing else happens on a move: no edit to finish,
        // no listener to tell, a current row to leave.
        if (open_ && !onDeleted_ && editMode_ == adEditNone && listeners_.empty() && rows_ && !win_
            && pos_ < static_cast<long>(view_.size())) {
            ++pos_;
            return;
        }
        moveNextChecked();
    }
    void MovePrevious();
    // Moves `records` rows from the current row, or from `start` (a bookmark, or
    // adBookmarkFirst / adBookmarkLast).
    void Move(long records, const vb::Variant &start = vb::Variant());
    // The current row's bookmark (stable under Sort and Filter, shared with clones).
    vb::Variant Bookmark() const;
    void setBookmark(const vb::Variant &bookmark);
    // -1, 0 or 1 as ADO's CompareBookmarks (1 less, 2 equal, 3 greater are returned as
    // -1, 0, 1).
    static int compareBookmarks(const vb::Variant &a, const vb::Variant &b);

    // --- searching, filtering, sorting ---
    // Searches for the first row meeting "col op literal", starting `skipRows` rows from the
    // current row (or from `start`), forward or backward. Not found: EOF (forward) or BOF.
    void Find(const QString &criteria, long skipRows = 0, int searchDirection = adSearchForward,
              const vb::Variant &start = vb::Variant());
    // A filter text (ADO grammar; "" clears) or a FilterGroupEnum number. Moves to the first row.
    vb::Variant Filter() const;
    void setFilter(const QString &filter);
    void setFilter(int filterGroup);
    QString Sort() const { return sort_; }
    void setSort(const QString &sort); // "a ASC, b DESC"; "" restores the read order

    // --- table-direct opens ---
    // The Jet index name (any letter case) of a table-direct open; orders the rows by it.
    QString Index() const { return index_; }
    void setIndex(const QString &indexName);
    // A table-direct open of the rows whose leading columns of the index `indexName` equal
    // `keyPrefix` (a month of a table keyed by month, say), with that index set: Seek works on
    // those rows as on the whole table; rows added are written to the table as usual.
    void OpenIndexRange(const QString &table, const std::shared_ptr<Connection> &connection, const QString &indexName,
                        const std::vector<vb::Variant> &keyPrefix, int cursorType = adOpenStatic,
                        int lockType = adLockOptimistic);
    // Positions on a row by the index's key (one value, or a list for several key columns).
    // Not found: EOF.
    void Seek(const std::vector<vb::Variant> &keyValues, int seekOption = adSeekFirstEQ);
    void Seek(const vb::Variant &keyValue, int seekOption = adSeekFirstEQ);
    bool Supports(long cursorOptions) const;

    // --- editing ---
    void AddNew();
    void AddNew(const QStringList &fieldNames, const std::vector<vb::Variant> &values);
    void Update();
    void Update(const QStringList &fieldNames, const std::vector<vb::Variant> &values);
    void CancelUpdate();
    void Delete(int affectRecords = adAffectCurrent);
    void UpdateBatch(int affectRecords = adAffectAll);
    void CancelBatch(int affectRecords = adAffectAll);
    int EditMode() const { return editMode_; }
    // RecordStatusEnum of the current row (adRecNew, adRecModified, adRecDeleted as pending
    // in a batch; adRecUnmodified otherwise).
    int Status() const;

    // --- events ---
    void addListener(RecordsetEvents *listener);
    void removeListener(RecordsetEvents *listener);

    // --- for the criteria, the grid and the data-shaping provider ---
    const std::vector<ColumnDef> &columnDefs() const;
    int fieldIndex(const QString &name) const; // -1 when unknown; hidden columns are not fields
    // The stamp of the fields as they are now (0 while closed): an index found by fieldIndex
    // stays the same field while the stamp stays the same.
    uint64_t fieldLayout() const { return open_ && rows_ ? rows_->fieldLayout : 0; }
    int fieldCount() const;
    vb::Variant fieldValue(int index) const;   // of the current row; 3021 without one
    // The same value without a copy when it was read before, for walks that read many rows; it
    // stays valid until the recordset moves, changes or closes, or the same field is read again.
    const vb::Variant &fieldValueRef(int index) const
    {
        // A stored cell of a row not being edited is handed out in line: a text as the store
        // keeps it, another value made into this field's slot; the rest as fieldValue.
        const detail::RowsCore *s = open_ ? rows_ : nullptr;
        if (s && index >= 0 && static_cast<size_t>(index) < refSlots_.size() && !onDeleted_ && pos_ >= 0
            && pos_ < static_cast<long>(view_.size()) && editMode_ == adEditNone) {
            const CellStore &cells = s->data.cells;
            const size_t i = view_[pos_] * s->data.columns.size() + static_cast<size_t>(s->fieldColumns[index]);
            if (cells.typeAt(i) != vb::VarType::Object) // an object may stand for a value still to be read
                return storedRef(cells, i, index);
        }
        return fieldValueRefChecked(index);
    }
    void setFieldValue(int index, const vb::Variant &value);
    vb::Variant originalFieldValue(int index) const;
    const ColumnDef &fieldDef(int index) const;
    // The value of a field in the row at a 1-based position of the view, read without moving
    // (the edit in progress included); 3021 when there is no such row. For grids.
    vb::Variant fieldValueAt(long position, int index) const;
    // Changes whenever the rows of the view change (filter, sort, requery, a row added or
    // removed), so that a grid knows to read its rows again.
    uint64_t viewStamp() const { return viewStamp_; }

private:
    friend struct detail::SharedRows;
    friend class Field;
    friend class Fields;

    void openOn(RowData data);
    void attachShared(std::shared_ptr<detail::SharedRows> shared);
    void detachShared();
    void requireOpen() const
    {
        if (!open_ || !rows_)
            raiseClosed();
    }
    [[noreturn]] static void raiseClosed();
    void moveNextChecked();
    const vb::Variant &fieldValueRefChecked(int index) const;
    // A stored cell as fieldValueRef hands it out: a text or an object as the store keeps it,
    // another value made into the field's slot.
    const vb::Variant &storedRef(const CellStore &cells, size_t i, int index) const
    {
        if (CellStore::isKept(cells.tagAt(i)))
            return cells.keptValue(i);
        vb::Variant &slot = refSlots_[static_cast<size_t>(index)];
        slot = cells.value(i);
        return slot;
    }
    size_t currentRow() const; // 3021 without a current row
    bool hasCurrentRow() const;
    int columnIndexOfField(int fieldIndex) const;
    void rebuildView();
    // Moves a row just written to its place in a view kept in index order.
    void placeRow(size_t row);
    void sortView();
    // A move: the listeners may refuse it (error 3712) before anything is written, then a
    // pending edit is written as the cursor leaves the row (leaveRow); the cursor is put on its
    // new row and the listeners told (arriveAt). moveTo is both.
    void moveTo(long viewPos, int reason);
    void leaveRow(int reason);
    void arriveAt(long viewPos, int reason);
    bool fireWillMove(int reason);
    void fireMoveComplete(int reason);
    bool fireWillChangeRecord(int reason, long records);
    void fireRecordChangeComplete(int reason, long records, const vb::Error *error);
    void beginEdit();
    void finishEditBeforeMove();
    void writeEdit();
    void rowRemoved(size_t row);
    long findFrom(long startViewPos, long step, const FindCriterion &criterion) const;
    // The criterion of a Find text, parsed and bound to the fields; kept for the next searches.
    FindCriterion findCriterion(const QString &criteria);
    void readSource();
    std::vector<size_t> pendingRows() const;

    std::shared_ptr<Connection> connection_;
    QString source_;
    int cursorLocation_ = adUseServer;
    int cursorType_ = adOpenForwardOnly;
    int lockType_ = adLockReadOnly;
    long options_ = adCmdUnspecified;
    long cacheSize_ = 1;
    bool open_ = false;
    bool tableDirect_ = false;
    QString table_;        // table-direct and table opens: the table

    std::shared_ptr<detail::SharedRows> shared_;
    detail::RowsCore *rows_ = nullptr; // shared_, as the accessors in line read it
    std::vector<size_t> view_; // row ids in view order
    uint64_t viewStamp_ = 0;   // counts changes of view_
    long pos_ = -1;            // index into view_; -1 BOF, view_.size() EOF
    bool onDeleted_ = false;   // the current row was deleted and the position stands after it

    QString filterText_;
    int filterGroup_ = adFilterNone;
    QString sort_;
    QString index_;
    QStringList indexColumns_;
    QStringList rangeColumns_;              // OpenIndexRange: the leading index columns
    std::vector<vb::Variant> rangeValues_;  // and their values
    bool orderStale_ = false;  // rows were added or changed since the view was put in index order

    int editMode_ = adEditNone;
    size_t editRow_ = 0;
    std::vector<vb::Variant> editValues_;
    std::vector<bool> editChanged_;
    long addedFrom_ = -1;      // the row current before AddNew (a row id), or -1

    std::vector<RecordsetEvents *> listeners_;
    // A windowed list (OpenWindowed): its table, condition and place of the rows held.
    struct Window;
    std::unique_ptr<Window> win_;
    // The Jet statement of a windowed list's rows (with `items` in place of every column when given),
    // its filter, the condition `also`, and (when `ordered`) its order.
    QString windowSql(const QString &items = {}, bool ordered = true, const QString &also = {}) const;
    // Counts the windowed list's rows and reads its rows from `place` (0-based) on.
    void windowReload(long long place, const QString &fromRow = {});
    // Reads the rows of the windowed list from `place` on (the count as it stands); `fromRow`,
    // when given, is the condition of the rows from the one at `place` on.
    void windowLoad(long long place, const QString &fromRow = {});
    // The view position of the list's row at `place` (0-based), reading its rows when they are not
    // held; -1 and the row count stand for BOF and EOF.
    long windowPlace(long long place);
    // A grid's value of a row not held (0-based place, column index).
    vb::Variant windowShownValue(long long place, int column) const;
    void windowFind(const FindCriterion &crit, long skipRows, int searchDirection, const vb::Variant &start);
    void windowSort(const QString &sort);
    void windowFilter(const QString &text);
    // The Jet condition of the rows before a row held (row id) in the order `sort` (with
    // `orEqual`, the row itself too); empty when it cannot be told.
    QString windowBefore(size_t row, const QString &sort, bool orEqual) const;
    // The rows before (or, with `after`, after) a row held in the order `sort` (with `orEqual`,
    // the row itself counted before), with a bound on the order's first key an index can serve.
    QString windowSide(size_t row, const QString &sort, bool after, bool orEqual) const;
    // The order a windowed list's rows are read in for the Sort text `sort`.
    QString windowOrder(const QString &sort) const;
    // A row changed in place keeps its place in a windowed list until the rows are read again:
    // the rowid of a held row (-1: none), the values of the order's fields of a held row, the
    // held rows' values kept as read, the rows changed since noted, and a field of the order (its
    // value of a held row) as the statements order the rows by it.
    long long windowRowid(size_t row) const;
    std::vector<vb::Variant> windowKeyValues(size_t row) const;
    void windowKeepHeld();
    void windowNoteMoved() const;
    QString windowKey(const QString &field) const;
    vb::Variant windowKeyValue(size_t row, const QString &field) const;
    // A read of the rows right after or before those held, at most `page` of them away from
    // them: by the values of the last or first row held (windowSide) instead of by counting the
    // rows before it. The condition, the list's row the read starts at, the read's offset among
    // the rows meeting the condition, and how many meet it. None when `place` is not next to the
    // rows held or they cannot be read so.
    struct WindowStep {
        QString condition;
        long long first = 0, offset = 0, counted = 0;
    };
    std::optional<WindowStep> windowNextTo(long long place, long long page) const;
    // The view position of the list's first row (the held rows' own numbering).
    long firstViewPos() const;
    // Find criteria already bound to the fields of shared_ (lookups search the same few texts
    // again and again); emptied when the recordset is attached to other rows.
    struct FindCache;
    std::unique_ptr<FindCache> findCache_;
    std::vector<ColumnDef> appended_; // Fields.Append before an open without a source
    // Per field, the value fieldValueRef last made of a cell that is not a text or an object.
    mutable std::vector<vb::Variant> refSlots_;
};

} // namespace db

// The recordset: its fields, its opening, its position and its events. Its view and its editing
// are in recordset_view.cpp and recordset_edit.cpp (see recordset_p.h).
#include "platform/db/recordset_p.h"

#include "platform/db/connection.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace db {

namespace recordsetimpl {

// Never returns, so a caller that has tested hasCurrentRow() can go straight on to use view_[pos_]
// after it.
[[noreturn]] void noCurrentRecord()
{
    raiseError(adoerr::NoCurrentRecord, kSource,
               QStringLiteral("Trenutni zapis ne obstaja: položaj je pred prvim ali za zadnjim zapisom ali pa je bil zapis izbrisan."));
}

// The field of a name, blanks around it, brackets and case aside (-1 when there is none).
// `byName` holds the upper-cased names. A name already in that form, as callers in walks
// mostly pass it, is found as it is, without making a trimmed and upper-cased copy.
int fieldOfName(const QHash<text::TextKey, int> &byName, const QString &name)
{
    // A miss here decides nothing: "konto" is not among the upper-cased names, so it falls through
    // to the slower lookup below, which finds KONTO.
    if (!name.isEmpty() && !name.front().isSpace() && !name.back().isSpace()
        && name.front() != QLatin1Char('[')) {
        const auto it = byName.constFind(name);
        if (it != byName.constEnd())
            return it.value();
    }
    // Blanks go before the brackets are tested: " [Konto] " becomes "[Konto]", then "Konto", and
    // is looked up as KONTO. Blanks inside the brackets are kept.
    QString n = name.trimmed();
    if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')))
        n = n.mid(1, n.size() - 2);
    return byName.value(n.toUpper(), -1);
}

} // namespace recordsetimpl

using namespace recordsetimpl;

// ---- Field and Fields ----------------------------------------------------------------------

QString Field::Name() const { return definition().name; }
int Field::Type() const { return definition().type; }
long Field::DefinedSize() const { return definition().definedSize; }
long Field::ActualSize() const
{
    // Goes through Value(), so it needs a current row and measures the edited value while an edit
    // is in progress. Text gives its length in characters, Null and Empty give 0, and other types
    // fall back to the defined size.
    const vb::Variant v = Value();
    if (v.isNull() || v.isEmpty())
        return 0;
    if (v.isString())
        return v.stringValue().size();
    return definition().definedSize;
}
long Field::Attributes() const
{
    const ColumnDef &c = definition();
    // The comparison yields 1 or 0 and is multiplied by the flag, so the two wide text types of
    // varying length get no adFldFixed.
    long a = adFldFixed * (c.type != adVarWChar && c.type != adLongVarWChar);
    if (!c.baseTable.isEmpty())
        a |= adFldUpdatable;
    if (c.nullable)
        a |= adFldIsNullable | adFldMayBeNull;
    if (c.type == adLongVarWChar)
        a |= adFldLong;
    if (c.key)
        a |= adFldKeyColumn;
    return a;
}
vb::Variant Field::Value() const { return rs_->fieldValue(index_); }
void Field::setValue(const vb::Variant &value) { rs_->setFieldValue(index_, value); }
vb::Variant Field::OriginalValue() const { return rs_->originalFieldValue(index_); }
const ColumnDef &Field::definition() const { return rs_->fieldDef(index_); }

int Fields::Count() const { return rs_->fieldCount(); }

Field Fields::Item(int index) const
{
    // Checked here so that a bad number is reported where it is asked for. The Field made below
    // holds just the pointer and the index, and reads the recordset anew at each use.
    if (index < 0 || index >= rs_->fieldCount())
        raiseError(adoerr::ItemNotFound, kSource,
                   QStringLiteral("Polja s številko %1 ni v zbirki polj.").arg(index));
    return Field(rs_, index);
}

Field Fields::Item(const QString &name) const
{
    const int i = rs_->fieldIndex(name);
    if (i < 0)
        raiseError(adoerr::ItemNotFound, kSource, QStringLiteral("Polja %1 ni v zbirki polj.").arg(name));
    return Field(rs_, i);
}

int Fields::indexOf(const QString &name) const { return rs_->fieldIndex(name); }

void Fields::Append(const QString &name, int type, long definedSize)
{
    // Open() copies the appended definitions into the rows it makes, so a field added after that
    // would not reach them.
    if (rs_->open_)
        raiseError(adoerr::ObjectOpen, kSource, QStringLiteral("Polj odprtega nabora zapisov ni mogoče dodajati."));
    ColumnDef c;
    c.name = name;
    c.type = type;
    // Without a positive size, text types get 255 and the others 8; a given 40 stays 40.
    c.definedSize = definedSize > 0 ? definedSize : (type == adVarWChar || type == adChar || type == adWChar ? 255 : 8);
    rs_->appended_.push_back(c);
}

// ---- construction ---------------------------------------------------------------------------

Recordset::Recordset() = default;

Recordset::~Recordset()
{
    // The shared rows keep a raw pointer to this recordset in their member list. Clones may keep
    // those rows alive, so the pointer has to be taken out before the object is gone.
    detachShared();
}

std::shared_ptr<Recordset> Recordset::fromRows(std::vector<ColumnDef> columns, std::vector<std::vector<vb::Variant>> rows)
{
    RowData d;
    d.columns = std::move(columns);
    d.cells.reserve(rows.size() * d.columns.size());
    for (auto &row : rows) {
        // The cells are stored flat, row after row: with 3 columns, row 2 column 1 is cell 2 * 3 +
        // 1 = 7. One row of another length would shift every cell after it, so it is refused.
        if (row.size() != d.columns.size())
            raiseError(adoerr::BadArguments, kSource, QStringLiteral("Vrstica nima toliko vrednosti, kolikor je stolpcev."));
        for (auto &v : row)
            d.cells.push_back(std::move(v));
    }
    return fromRowData(std::move(d));
}

std::shared_ptr<Recordset> Recordset::fromRowData(RowData data)
{
    auto rs = std::make_shared<Recordset>();
    rs->cursorLocation_ = adUseClient;
    rs->cursorType_ = adOpenStatic;
    rs->lockType_ = adLockBatchOptimistic;
    rs->openOn(std::move(data));
    // Can be set only after openOn, which makes shared_.
    rs->shared_->disconnected = true;
    return rs;
}

std::shared_ptr<Recordset> Recordset::fromRowData(RowData data, const std::shared_ptr<Connection> &connection, int lockType)
{
    auto rs = std::make_shared<Recordset>();
    rs->cursorLocation_ = adUseClient;
    rs->cursorType_ = adOpenStatic;
    rs->lockType_ = lockType;
    rs->connection_ = connection;
    rs->openOn(std::move(data));
    // A null connection is accepted and gives a disconnected recordset, though with the lock type
    // asked for.
    rs->shared_->disconnected = !connection;
    return rs;
}

void Recordset::attachShared(std::shared_ptr<detail::SharedRows> shared)
{
    // The rows are held by the argument while the old ones are let go, so attaching the set
    // already attached does not free it. shared_ and rows_ must change together: requireOpen and
    // the inline accessors look at rows_ alone.
    detachShared();
    shared_ = std::move(shared);
    rows_ = shared_.get();
    shared_->members.push_back(this);
}

void Recordset::detachShared()
{
    // Makes a second call harmless, as when the destructor follows Close.
    if (!shared_)
        return;
    auto &m = shared_->members;
    m.erase(std::remove(m.begin(), m.end(), this), m.end());
    shared_.reset();
    rows_ = nullptr;
    // The kept criteria are bound to the fields of the rows just left and would read wrong columns
    // in others.
    findCache_.reset();
}

void Recordset::openOn(RowData data)
{
    auto shared = std::make_shared<detail::SharedRows>();
    shared->init(std::move(data));
    attachShared(std::move(shared));
    open_ = true;
    editMode_ = adEditNone;
    onDeleted_ = false;
    rebuildView();
    pos_ = view_.empty() ? 0 : 0;
}

void Recordset::raiseClosed()
{
    raiseError(adoerr::ObjectClosed, kSource, QStringLiteral("Nabor zapisov ni odprt."));
}

// Reads source_ through the connection and attaches the rows, from a SHAPE command, a table or a
// statement. The view and the position are left to the callers. A statement without columns leaves
// open_ false, which is why Open and Requery test it before they go on.
void Recordset::readSource()
{
    if (!connection_)
        raiseError(adoerr::BadArguments, kSource, QStringLiteral("Nabor zapisov nima povezave s podatkovno bazo."));
    const QString src = source_.trimmed();
    Backend &b = connection_->backendFor(src);
    // adCmdUnspecified is -1 in ADO, with every bit set, and would pass any of these masks; hence
    // the separate test. The low byte holds the command type adCmdTable, while adCmdTableDirect
    // lies above it.
    const bool tableOpen = (options_ != adCmdUnspecified && (options_ & adCmdTableDirect) == adCmdTableDirect)
        || (options_ != adCmdUnspecified && (options_ & 0xff) == adCmdTable);
    tableDirect_ = options_ != adCmdUnspecified && (options_ & adCmdTableDirect) == adCmdTableDirect;
    if (connection_->isDataShaping() && src.startsWith(QLatin1String("SHAPE"), Qt::CaseInsensitive)) {
        const ShapeProvider &provider = Connection::shapeProvider();
        if (!provider)
            raiseError(adoerr::NotSupported, kSource,
                       QStringLiteral("Oblikovanje podatkov (SHAPE) v tej različici programa še ni na voljo."), src);
        std::shared_ptr<Recordset> shaped = provider(connection_, src);
        if (!shaped || !shaped->shared_)
            raiseError(adoerr::EngineError, kSource, QStringLiteral("Ukaz SHAPE ni vrnil zapisov."), src);
        // Takes over the rows and not the provider's recordset: shared ownership keeps them alive
        // here once that recordset goes.
        attachShared(shaped->shared_);
        open_ = true;
        return;
    }
    // A single word is a table name, also as command text (as the Jet provider takes it).
    const bool bareName = !src.isEmpty() && !src.contains(QLatin1Char(' ')) && !src.contains(QLatin1Char('\n'))
        && !src.contains(QLatin1Char('\t')) && !src.contains(QLatin1Char('(')) && options_ != adCmdStoredProc;
    RowData data;
    // "KONTI" and "[KONTI]" both open the table KONTI; "SELECT * FROM KONTI" has blanks and goes
    // to the database as a statement, unless the options ask for a table.
    if (tableOpen || bareName) {
        table_ = src;
        if (table_.startsWith(QLatin1Char('[')) && table_.endsWith(QLatin1Char(']')))
            table_ = table_.mid(1, table_.size() - 2);
        // The range is set by OpenIndexRange before it calls Open and kept until Close, so a
        // Requery reads the same part of the table again.
        data = rangeColumns_.isEmpty() ? b.openTable(table_) : b.openTableRange(table_, rangeColumns_, rangeValues_);
    } else {
        table_.clear();
        // A recordset that may write its rows reads them with their identity where it can.
        data = lockType_ == adLockReadOnly ? b.query(src) : b.queryForWriting(src);
        if (data.columns.empty()) { // a statement without rows: ADO leaves the recordset closed
            // On a Requery the rows read before are still attached and must go too.
            detachShared();
            open_ = false;
            return;
        }
    }
    auto shared = std::make_shared<detail::SharedRows>();
    shared->init(std::move(data));
    attachShared(std::move(shared));
    open_ = true;
}

void Recordset::Open(const QString &source, const std::shared_ptr<Connection> &connection, int cursorType,
                     int lockType, long options)
{
    if (open_)
        raiseError(adoerr::ObjectOpen, kSource, QStringLiteral("Nabor zapisov je že odprt."));
    // An empty source or a null connection keeps the one set earlier with setSource or
    // setActiveConnection.
    if (!source.isEmpty())
        source_ = source;
    if (connection)
        connection_ = connection;
    if (!connection_ || connection_->State() != adStateOpen)
        raiseError(adoerr::ObjectClosed, kSource, QStringLiteral("Povezava s podatkovno bazo ni odprta."));
    if (cursorType != adOpenUnspecified)
        cursorType_ = cursorType;
    if (lockType != adLockUnspecified)
        lockType_ = lockType;
    options_ = options;
    // The position and count methods take another path while win_ is set, so none may be left from
    // an earlier windowed open.
    win_.reset();
    // Client-side cursors are always static.
    cursorType_ = adOpenStatic;
    editMode_ = adEditNone;
    onDeleted_ = false;
    index_.clear();
    indexColumns_.clear();
    readSource();
    if (!open_)
        return;
    try {
        rebuildView();
    } catch (...) {
        // A sort set before the open that names no field: open in read order, then report it.
        filterText_.clear();
        sort_.clear();
        rebuildView();
        pos_ = 0;
        // The recordset stays open when the error reaches the caller, on its first row and with no
        // filter or sort; MoveComplete is not sent.
        throw;
    }
    pos_ = 0;
    fireMoveComplete(adRsnMove);
}

void Recordset::OpenIndexRange(const QString &table, const std::shared_ptr<Connection> &connection,
                               const QString &indexName, const std::vector<vb::Variant> &keyPrefix, int cursorType,
                               int lockType)
{
    if (open_)
        raiseError(adoerr::ObjectOpen, kSource, QStringLiteral("Nabor zapisov je že odprt."));
    if (!connection || connection->State() != adStateOpen)
        raiseError(adoerr::ObjectClosed, kSource, QStringLiteral("Povezava s podatkovno bazo ni odprta."));
    if (!connection->backend().supportsSeek())
        raiseError(adoerr::NotSupported, kSource,
                   QStringLiteral("Indeks je mogoč le pri neposrednem odpiranju tabele (adCmdTableDirect)."));
    QStringList columns;
    for (const CatalogIndexInfo &ix : connection->backend().indexes(table))
        if (ix.name.compare(indexName.trimmed(), Qt::CaseInsensitive) == 0)
            columns = ix.columns;
    // An index that is not found and one without columns end here alike. The name was compared
    // with blanks around it and letter case aside.
    if (columns.isEmpty())
        raiseError(adoerr::ItemNotFound, kSource, QStringLiteral("Indeksa %1 tabele %2 ni v podatkovni bazi.").arg(indexName, table));
    // A shorter key is allowed: for an index on A, B, C and two values, the range covers A and B.
    // An empty key leaves rangeColumns_ empty, and the whole table is read.
    if (keyPrefix.size() > static_cast<size_t>(columns.size()))
        raiseError(adoerr::BadArguments, kSource, QStringLiteral("Ključ ima napačno število delov za indeks %1.").arg(indexName));
    rangeColumns_ = columns.mid(0, static_cast<int>(keyPrefix.size()));
    rangeValues_ = keyPrefix;
    // The range has to be in place before Open, since readSource looks at it. If the open fails it
    // is cleared, or the next Open of a table would read just that range.
    try {
        Open(table, connection, cursorType, lockType, adCmdTableDirect);
    } catch (...) {
        rangeColumns_.clear();
        rangeValues_.clear();
        throw;
    }
    // Comes after Open, which clears the index.
    setIndex(indexName);
}

void Recordset::Open()
{
    // The in-memory case needs all three: no source, no connection and at least one appended
    // field. Otherwise the call goes to the full Open with the stored settings.
    if (source_.trimmed().isEmpty() && !connection_ && !appended_.empty()) {
        if (open_)
            raiseError(adoerr::ObjectOpen, kSource, QStringLiteral("Nabor zapisov je že odprt."));
        RowData d;
        // A copy, so that after Close the same fields can be opened empty again.
        d.columns = appended_;
        // Read-only is the lock type a recordset starts with, and setFieldValue refuses edits
        // under it; an empty in-memory recordset could then not be filled.
        if (lockType_ == adLockReadOnly)
            lockType_ = adLockBatchOptimistic;
        cursorType_ = adOpenStatic;
        openOn(std::move(d));
        shared_->disconnected = true;
        fireMoveComplete(adRsnMove);
        return;
    }
    Open(source_, connection_, cursorType_, lockType_, options_);
}

void Recordset::Close()
{
    if (!open_)
        raiseError(adoerr::ObjectClosed, kSource, QStringLiteral("Nabor zapisov ni odprt."));
    // An edit in progress is dropped, not written. Source, connection, lock type and appended
    // fields are kept, so Open() can follow.
    editMode_ = adEditNone;
    detachShared();
    open_ = false;
    win_.reset();
    view_.clear();
    // Tells a grid that compares viewStamp() that the rows it shows are gone.
    ++viewStamp_;
    pos_ = -1;
    filterText_.clear();
    filterGroup_ = adFilterNone;
    sort_.clear();
    index_.clear();
    indexColumns_.clear();
    rangeColumns_.clear();
    rangeValues_.clear();
}

int Recordset::State() const
{
    return open_ ? adStateOpen : adStateClosed;
}

void Recordset::Requery(long)
{
    requireOpen();
    if (!connection_ || source_.trimmed().isEmpty())
        raiseError(adoerr::NotSupported, kSource, QStringLiteral("Nabor zapisov brez povezave ni mogoče ponovno prebrati."));
    // Asked before anything is dropped: a listener that refuses leaves the rows, the position and
    // the edit in progress as they were.
    if (!fireWillMove(adRsnRequery))
        raiseError(adoerr::OperationCancelled, kSource, QStringLiteral("Dogodek je preklical operacijo."));
    // Unlike a move, which writes the edit through leaveRow, a requery discards it.
    editMode_ = adEditNone;
    onDeleted_ = false;
    if (win_) {
        windowReload(0);
        pos_ = 0;
        fireMoveComplete(adRsnRequery);
        return;
    }
    const auto keepOptions = options_;
    // Attaches a new set of rows to this recordset alone. Clones made earlier keep the old set
    // through their own shared_ and no longer share edits with it.
    readSource();
    options_ = keepOptions;
    if (!open_)
        return;
    // The view still names the rows read before, which the new ones may be fewer than; it is
    // made anew below, and the index is set on an empty one meanwhile.
    view_.clear();
    if (!index_.isEmpty()) {
        // A copy, because index_ is emptied before setIndex gets the name.
        const QString ix = index_;
        index_.clear();
        setIndex(ix);
    }
    try {
        rebuildView();
    } catch (...) {
        // A filter that cannot be applied to the new rows is dropped and the view built without
        // it. The error is not passed on, unlike in Open.
        filterText_.clear();
        rebuildView();
    }
    pos_ = 0;
    fireMoveComplete(adRsnRequery);
}

std::shared_ptr<Recordset> Recordset::Clone(int lockType)
{
    requireOpen();
    if (win_) {
        // A windowed list's clone reads its own windows of the same rows.
        auto rs = std::make_shared<Recordset>();
        rs->sort_ = sort_;
        rs->OpenWindowed(win_->table, win_->condition, connection_,
                         lockType == adLockReadOnly ? adLockReadOnly : lockType_);
        if (!filterText_.isEmpty())
            rs->setFilter(filterText_);
        return rs;
    }
    auto rs = std::make_shared<Recordset>();
    rs->connection_ = connection_;
    rs->source_ = source_;
    rs->cursorLocation_ = cursorLocation_;
    rs->cursorType_ = cursorType_;
    // Asking for read-only is honoured; any other lock type gives the clone that of the original.
    rs->lockType_ = lockType == adLockReadOnly ? adLockReadOnly : lockType_;
    rs->options_ = options_;
    rs->tableDirect_ = tableDirect_;
    rs->table_ = table_;
    // Both recordsets now own the same cells, so a written change shows in both. The edit in
    // progress, filter, sort, index and listeners are not carried over: the clone starts
    // unfiltered on its first row.
    rs->attachShared(shared_);
    rs->open_ = true;
    rs->rebuildView();
    rs->pos_ = 0;
    return rs;
}

// ---- fields --------------------------------------------------------------------------------

const std::vector<ColumnDef> &Recordset::columnDefs() const
{
    requireOpen();
    return shared_->data.columns;
}

int Recordset::fieldCount() const
{
    requireOpen();
    return static_cast<int>(shared_->fieldColumns.size());
}

int Recordset::fieldIndex(const QString &name) const
{
    requireOpen();
    return fieldOfName(shared_->fieldByName, name);
}

// Fields skip hidden columns: with columns ID (hidden), KONTO and NAZIV, fieldColumns is {1, 2}
// and field 0 is column 1. Cells, editValues_ and originals are indexed by column, so a field
// index has to pass through here first.
int Recordset::columnIndexOfField(int fieldIndex) const
{
    requireOpen();
    if (fieldIndex < 0 || fieldIndex >= static_cast<int>(shared_->fieldColumns.size()))
        raiseError(adoerr::ItemNotFound, kSource, QStringLiteral("Polja s številko %1 ni v zbirki polj.").arg(fieldIndex));
    return shared_->fieldColumns[fieldIndex];
}

const ColumnDef &Recordset::fieldDef(int index) const
{
    return shared_->data.columns[columnIndexOfField(index)];
}

bool Recordset::hasCurrentRow() const
{
    // Rules out BOF (-1) and EOF (the view's size) alike; in an empty view position 0 fails too,
    // as it is not below the size 0.
    return open_ && !onDeleted_ && pos_ >= 0 && pos_ < static_cast<long>(view_.size());
}

size_t Recordset::currentRow() const
{
    requireOpen();
    if (!hasCurrentRow())
        noCurrentRecord();
    // A row id, not a position: with view_ {4, 1, 7} and pos_ 2 this is row 7. The id stays the
    // same when a sort or filter reorders the view.
    return view_[pos_];
}

namespace {

// The cell's value; a deferred one is made now and kept in the cell.
vb::Variant cellValue(RowData &data, size_t row, int column)
{
    const size_t i = row * data.columns.size() + static_cast<size_t>(column);
    vb::Variant cell = data.cells.value(i);
    // Objects that are not deferred values fail the cast and are returned as they are. The
    // resolved value goes into the shared cell, so the work is done once for the clones as well.
    if (cell.isObject())
        if (auto *deferred = dynamic_cast<DeferredValue *>(cell.objectValue().get())) {
            vb::Variant value = deferred->resolve();
            data.cells.set(i, value);
            return value;
        }
    return cell;
}

} // namespace

vb::Variant Recordset::fieldValue(int index) const
{
    const int c = columnIndexOfField(index); // the recordset is open from here on
    if (!hasCurrentRow())
        noCurrentRecord();
    const size_t row = view_[pos_];
    // The edited values count just for the row under edit, told by its row id.
    if (editMode_ != adEditNone && editRow_ == row)
        return editValues_[c];
    return cellValue(shared_->data, row, c);
}

const vb::Variant &Recordset::fieldValueRefChecked(int index) const
{
    // The checks of fieldValue made in line; the errors are raised as there.
    const detail::SharedRows *s = open_ ? shared_.get() : nullptr;
    if (!s || index < 0 || index >= static_cast<int>(s->fieldColumns.size()) || onDeleted_ || pos_ < 0
        || pos_ >= static_cast<long>(view_.size())) {
        // Raises the error for a closed recordset or a bad index. If it returns, the test above
        // failed for want of a current row, and noCurrentRecord ends the call.
        columnIndexOfField(index);
        noCurrentRecord();
    }
    const int c = s->fieldColumns[index];
    const size_t row = view_[pos_];
    if (editMode_ != adEditNone && editRow_ == row)
        return editValues_[c];
    CellStore &cells = shared_->data.cells;
    const size_t i = row * shared_->data.columns.size() + static_cast<size_t>(c);
    // A deferred value is replaced in the cell before a reference is handed out; otherwise the
    // caller would get the placeholder object.
    if (cells.typeAt(i) == vb::VarType::Object) {
        if (auto *deferred = dynamic_cast<DeferredValue *>(cells.keptValue(i).objectValue().get()))
            cells.set(i, deferred->resolve());
    }
    // The inline path of fieldValueRef needs a slot for its field, so the first read comes here.
    // The slots are made for all fields at once: growing them one by one could move them and break
    // references given out for other fields.
    if (refSlots_.size() < s->fieldColumns.size())
        refSlots_.resize(s->fieldColumns.size());
    return storedRef(cells, i, index);
}

vb::Variant Recordset::fieldValueAt(long position, int index) const
{
    const int c = columnIndexOfField(index);
    if (win_) {
        // Turns the place in the list into one among the rows held. With a window starting at
        // place 200, position 251 gives 50, is rewritten to 51 and read below as view_[50].
        const long long held = position - 1 - win_->start;
        if (held < 0 || held >= static_cast<long long>(view_.size())) {
            if (position < 1 || position > RecordCount())
                noCurrentRecord();
            // The row is in the list but not held. Its value is fetched apart, so painting a grid
            // does not move the current row.
            return windowShownValue(position - 1, c);
        }
        position = static_cast<long>(held + 1);
    }
    if (position < 1 || position > static_cast<long>(view_.size()))
        noCurrentRecord();
    const size_t row = view_[position - 1];
    if (editMode_ != adEditNone && editRow_ == row)
        return editValues_[c];
    return cellValue(shared_->data, row, c);
}

vb::Variant Recordset::originalFieldValue(int index) const
{
    const int c = columnIndexOfField(index);
    const size_t row = currentRow();
    // A row with changed cells has its earlier values kept here. A new row has none and gives
    // Null. For the rest, the cell itself is the original, as an edit in progress lives in
    // editValues_ and not in the cells.
    const auto it = shared_->originals.find(row);
    if (it != shared_->originals.end())
        return it->second[c];
    if (shared_->flags[row] & (RowAdding | RowPendingNew))
        return vb::Variant::null();
    return shared_->data.at(row, c);
}

void Recordset::setFieldValue(int index, const vb::Variant &value)
{
    const int c = columnIndexOfField(index);
    // Called for its check: without a current row it raises here, before the value is looked at.
    currentRow();
    if (lockType_ == adLockReadOnly)
        raiseError(adoerr::NotSupported, kSource, QStringLiteral("Nabor zapisov je samo za branje; zapisov ni mogoče spreminjati."));
    const ColumnDef &def = shared_->data.columns[c];
    // Conversion and checks come before beginEdit, so a value that is refused neither starts an
    // edit nor reaches a listener.
    const vb::Variant v = coerceToFieldType(value, def.type);
    // Measured after conversion, in characters: a column of size 40 takes 40 and refuses 41.
    // Computed columns, which have no base table, are not limited.
    if (v.isString() && def.type == adVarWChar && def.definedSize > 0 && !def.baseTable.isEmpty()
        && v.stringValue().size() > def.definedSize)
        raiseError(dberr::FieldTooSmall, kSource,
                   QStringLiteral("Besedilo je predolgo za polje %1 (največ %2 znakov).").arg(def.name).arg(def.definedSize));
    if (v.isNull() && !def.nullable && !def.autoIncrement && !def.baseTable.isEmpty())
        raiseError(dberr::NullNotAllowed, kSource, QStringLiteral("Polje %1 ne sme biti prazno (Null).").arg(def.name));
    beginEdit();
    int status = adStatusOK;
    const auto ls = listeners_;
    for (RecordsetEvents *l : ls)
        l->WillChangeField(1, status, *this);
    // A veto leaves the field as it was, but the edit begun above stays open along with fields set
    // earlier.
    if (status == adStatusCancel)
        raiseError(adoerr::OperationCancelled, kSource, QStringLiteral("Dogodek je preklical spremembo polja."));
    editValues_[c] = v;
    editChanged_[c] = true;
    status = adStatusOK;
    for (RecordsetEvents *l : ls)
        l->FieldChangeComplete(1, nullptr, status, *this);
}

void Recordset::beginEdit()
{
    if (editMode_ != adEditNone)
        return;
    const size_t row = currentRow();
    if (!fireWillChangeRecord(adRsnFirstChange, 1))
        raiseError(adoerr::OperationCancelled, kSource, QStringLiteral("Dogodek je preklical spremembo zapisa."));
    editRow_ = row;
    const size_t n = shared_->data.columns.size();
    // Takes the whole row, hidden columns included: row 2 of 3 columns is cells 6 to 8. Changes
    // then touch the copy alone, and editChanged_ marks which columns were set.
    editValues_.assign(shared_->data.cells.begin() + row * n, shared_->data.cells.begin() + (row + 1) * n);
    editChanged_.assign(n, false);
    // Set last, so an error while copying leaves no half-begun edit.
    editMode_ = adEditInProgress;
}

// ---- position ------------------------------------------------------------------------------


long Recordset::RecordCount() const
{
    requireOpen();
    // Rows held plus rows not held: a list of 5000 with 300 held has 4700 outside.
    if (win_)
        return static_cast<long>(win_->outside + static_cast<long long>(view_.size()));
    return static_cast<long>(view_.size());
}

long Recordset::firstViewPos() const
{
    // For a window starting at place 200 the list's first row is at view position -200. Adding
    // this to a 0-based place gives a view position; subtracting it gives the place back.
    return win_ ? static_cast<long>(-win_->start) : 0;
}

long Recordset::AbsolutePosition() const
{
    requireOpen();
    if (view_.empty() || onDeleted_)
        return adPosUnknown;
    if (pos_ < 0)
        return adPosBOF;
    if (pos_ >= static_cast<long>(view_.size()))
        return adPosEOF;
    // With a window starting at 200 and pos_ 50 this is 50 + 1 + 200 = 251; without a window it is
    // pos_ + 1.
    return pos_ + 1 - firstViewPos();
}

void Recordset::setAbsolutePosition(long position)
{
    requireOpen();
    if (position < 1 || position > RecordCount())
        raiseError(adoerr::BadArguments, kSource, QStringLiteral("Položaj %1 ne obstaja v naboru zapisov.").arg(position));
    moveTo(position - 1 + firstViewPos(), adRsnMove);
}

bool Recordset::fireWillMove(int reason)
{
    if (listeners_.empty())
        return true;
    int status = adStatusOK;
    // A copy: a listener may add or remove listeners while it is told.
    const auto ls = listeners_;
    // One status passes through the listeners in turn, and what it holds after the last one
    // decides.
    for (RecordsetEvents *l : ls)
        l->WillMove(reason, status, *this);
    return status != adStatusCancel;
}

void Recordset::fireMoveComplete(int reason)
{
    if (listeners_.empty())
        return;
    int status = adStatusOK;
    const auto ls = listeners_;
    for (RecordsetEvents *l : ls)
        l->MoveComplete(reason, nullptr, status, *this);
}

bool Recordset::fireWillChangeRecord(int reason, long records)
{
    int status = adStatusOK;
    const auto ls = listeners_;
    for (RecordsetEvents *l : ls)
        l->WillChangeRecord(reason, records, status, *this);
    return status != adStatusCancel;
}

void Recordset::fireRecordChangeComplete(int reason, long records, const vb::Error *error)
{
    int status = error ? adStatusErrorsOccurred : adStatusOK;
    const auto ls = listeners_;
    for (RecordsetEvents *l : ls)
        l->RecordChangeComplete(reason, records, error, status, *this);
}

void Recordset::finishEditBeforeMove()
{
    if (editMode_ != adEditNone)
        Update();
}

void Recordset::leaveRow(int reason)
{
    // As ADO: WillMove comes first, so a listener that refuses the move keeps the edit unwritten.
    if (!fireWillMove(reason))
        raiseError(adoerr::OperationCancelled, kSource, QStringLiteral("Dogodek je preklical premik."));
    finishEditBeforeMove();
}

void Recordset::moveTo(long viewPos, int reason)
{
    // An error from a refusing listener or from writing the edit ends the move here, before
    // arriveAt changes the position.
    leaveRow(reason);
    arriveAt(viewPos, reason);
}

void Recordset::arriveAt(long viewPos, int reason)
{
    if (win_) {
        // Adding the start turns the view position into a place in the list. windowPlace may read
        // other rows for it, so the position it returns belongs to the rows held afterwards.
        pos_ = windowPlace(win_->start + viewPos);
        onDeleted_ = false;
        fireMoveComplete(reason);
        return;
    }
    const long n = static_cast<long>(view_.size());
    // Overshooting ends on the border instead of failing: with 10 rows, 25 becomes 10 (EOF) and -5
    // becomes -1 (BOF).
    pos_ = std::clamp(viewPos, -1L, n);
    onDeleted_ = false;
    fireMoveComplete(reason);
}

void Recordset::MoveFirst()
{
    requireOpen();
    moveTo(firstViewPos(), adRsnMoveFirst);
}

void Recordset::MoveLast()
{
    requireOpen();
    // For an empty recordset this is one before the first row, which means BOF.
    moveTo(RecordCount() - 1 + firstViewPos(), adRsnMoveLast);
}

void Recordset::moveNextChecked()
{
    requireOpen();
    if (EOF())
        noCurrentRecord();
    // After a deletion pos_ already names the row that followed the deleted one, so the step stays
    // there; adding 1 would skip a row.
    moveTo(onDeleted_ ? pos_ : pos_ + 1, adRsnMoveNext);
}

void Recordset::MovePrevious()
{
    requireOpen();
    if (BOF())
        noCurrentRecord();
    moveTo(pos_ - 1, adRsnMovePrevious);
}

void Recordset::Move(long records, const vb::Variant &start)
{
    requireOpen();
    long base;
    if (start.isEmpty()) {
        // Going further past an end is an error, while Move 0 and a move back into the rows are
        // allowed. On a deleted row neither end applies.
        if (records != 0 && (onDeleted_ ? false : (EOF() && records > 0) || (BOF() && records < 0)))
            noCurrentRecord();
        base = pos_;
        // The same allowance as in moveNextChecked: Move 1 from a deleted row lands on pos_.
        // Backward needs none, since pos_ - 1 is the row before the deleted one.
        if (onDeleted_ && records > 0)
            base = pos_ - 1;
    } else if (isBookmarkEnum(start)) {
        const long e = static_cast<long>(start.intValue());
        base = e == adBookmarkFirst ? firstViewPos() : e == adBookmarkLast ? RecordCount() - 1 + firstViewPos() : pos_;
    } else {
        // A full move of its own, with its events and the writing of an edit in progress; the step
        // by `records` is a second one.
        setBookmark(start); // validates
        base = pos_;
    }
    moveTo(base + records, adRsnMove);
}

vb::Variant Recordset::Bookmark() const
{
    // A windowed list's rows are told by their place in it.
    if (win_) {
        currentRow();
        return vb::Variant(static_cast<double>(pos_ - firstViewPos()) + 1.0);
    }
    // Row id plus one, not the position: row 4 has bookmark 5 wherever a sort puts it, and clones
    // on the same rows agree on it.
    return vb::Variant(static_cast<double>(currentRow()) + 1.0);
}

void Recordset::setBookmark(const vb::Variant &bookmark)
{
    requireOpen();
    // Stays -1 when the bookmark cannot be read as a number, so the range checks below refuse it.
    double d = -1;
    try {
        d = bookmark.toDouble();
    } catch (const vb::Error &) {
    }
    if (win_) {
        if (d < 1 || d > static_cast<double>(RecordCount()))
            raiseError(adoerr::BadArguments, kSource, QStringLiteral("Zaznamek ne kaže na zapis tega nabora zapisov."));
        moveTo(static_cast<long>(d) - 1 + firstViewPos(), adRsnMove);
        return;
    }
    // Bookmark 5 is looked up as row id 4 in the view, one row after another. A row hidden by the
    // filter is not found and raises the error.
    const auto it = std::find(view_.begin(), view_.end(), static_cast<size_t>(d - 1.0));
    if (d < 1 || it == view_.end())
        raiseError(adoerr::BadArguments, kSource, QStringLiteral("Zaznamek ne kaže na zapis tega nabora zapisov."));
    moveTo(static_cast<long>(it - view_.begin()), adRsnMove);
}

int Recordset::compareBookmarks(const vb::Variant &a, const vb::Variant &b)
{
    // Compares the numbers behind the bookmarks, so rows of a recordset read whole compare in read
    // order, whatever the sort. A bookmark that is not a number raises an error here, where
    // setBookmark catches it.
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : x > y ? 1 : 0;
}

// ---- events --------------------------------------------------------------------------------

void Recordset::addListener(RecordsetEvents *listener)
{
    // Null is ignored, and a listener added twice is told once. The pointer is not owned, so a
    // listener must be removed before it is destroyed.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void Recordset::removeListener(RecordsetEvents *listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

} // namespace db

#include "platform/db/recordset.h"

#include "platform/db/adofilter.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/text/textkey.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace db {

namespace {

const QString kSource = QStringLiteral("db.Recordset");

enum RowFlag : uint8_t {
    RowDeleted = 1,        // gone for good (written, or an abandoned AddNew)
    RowAdding = 2,         // AddNew in progress: seen only by the recordset that adds it
    RowPendingNew = 4,     // batch: added, not yet written
    RowPendingChange = 8,  // batch: changed, not yet written
    RowPendingDelete = 16, // batch: deleted, not yet written
};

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
    if (!name.isEmpty() && !name.front().isSpace() && !name.back().isSpace()
        && name.front() != QLatin1Char('[')) {
        const auto it = byName.constFind(name);
        if (it != byName.constEnd())
            return it.value();
    }
    QString n = name.trimmed();
    if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')))
        n = n.mid(1, n.size() - 2);
    return byName.value(n.toUpper(), -1);
}

} // namespace

namespace detail {

struct TableKey {
    QString schema, table;
    bool operator==(const TableKey &o) const
    {
        return schema.compare(o.schema, Qt::CaseInsensitive) == 0 && table.compare(o.table, Qt::CaseInsensitive) == 0;
    }
};

// How a row of one base table is found again for a write: by its rowid (a hidden column) when
// the row has one, else by the table's key columns, else by every column but the long texts.
// A query's rows carry their rowid beside those columns: a write looks there first.
struct TableIdentity {
    std::vector<int> rowidColumns; // hidden columns of the table
    int queryRowid = -1;           // the hidden rowid read with a query's rows
    std::vector<int> columns;      // the identifying columns
    QStringList names;             // their names in the table
    std::vector<int> types;        // their ADO types
};

struct SharedRows : RowsCore {
    std::vector<uint8_t> flags;
    std::unordered_map<size_t, std::vector<vb::Variant>> originals; // batch: values before the change
    QHash<text::TextKey, int> fieldByName; // upper-cased name -> field index
    std::vector<Recordset *> members;
    bool disconnected = false;
    // The base tables of the columns, numbered once: the writes of rows tell a column's table by
    // its number instead of comparing names.
    std::vector<TableKey> baseTables;
    std::vector<int> tableOfColumn; // per column: index into baseTables, -1 for an expression
    std::vector<TableIdentity> identities; // per base table

    void init(RowData d)
    {
        static std::atomic<uint64_t> layouts{0};
        data = std::move(d);
        flags.assign(data.rowCount(), 0);
        fieldLayout = ++layouts;
        fieldColumns.clear();
        fieldByName.clear();
        baseTables.clear();
        tableOfColumn.assign(data.columns.size(), -1);
        for (size_t c = 0; c < data.columns.size(); ++c) {
            const ColumnDef &def = data.columns[c];
            if (def.baseTable.isEmpty())
                continue;
            const TableKey t{def.baseSchema, def.baseTable};
            const auto it = std::find(baseTables.begin(), baseTables.end(), t);
            tableOfColumn[c] = static_cast<int>(it - baseTables.begin());
            if (it == baseTables.end())
                baseTables.push_back(t);
        }
        identities.assign(baseTables.size(), TableIdentity{});
        for (size_t t = 0; t < baseTables.size(); ++t) {
            TableIdentity &id = identities[t];
            for (size_t c = 0; c < data.columns.size(); ++c)
                if (data.columns[c].hidden && tableOfColumn[c] == static_cast<int>(t)) {
                    if (data.columns[c].rowidOfQuery)
                        id.queryRowid = static_cast<int>(c);
                    else
                        id.rowidColumns.push_back(static_cast<int>(c));
                }
            for (int pass = 0; pass < 2 && id.columns.empty(); ++pass) {
                for (size_t c = 0; c < data.columns.size(); ++c) {
                    const ColumnDef &def = data.columns[c];
                    if (def.hidden || tableOfColumn[c] != static_cast<int>(t))
                        continue;
                    if (pass == 0 && !def.key)
                        continue;
                    if (id.names.contains(def.baseColumn, Qt::CaseInsensitive))
                        continue;
                    // Long texts are left out of the identity: they rarely tell rows apart.
                    if (pass == 1 && def.type == adLongVarWChar)
                        continue;
                    id.columns.push_back(static_cast<int>(c));
                    id.names << def.baseColumn;
                    id.types.push_back(def.type);
                }
            }
        }
        // Columns of the same name from different tables (SELECT * over a join) are named
        // "table.column", as Jet names them; the bare name still reaches the first of them.
        QHash<QString, int> seen;
        for (const ColumnDef &c : data.columns)
            if (!c.hidden)
                ++seen[c.name.toUpper()];
        for (ColumnDef &c : data.columns) {
            if (c.hidden || seen.value(c.name.toUpper()) < 2 || c.baseTable.isEmpty())
                continue;
            const QString bare = c.name.toUpper();
            if (!fieldByName.contains(bare))
                fieldByName.insert(bare, -1 - static_cast<int>(&c - data.columns.data())); // resolved below
            c.name = c.baseTable + QLatin1Char('.') + c.name;
        }
        QHash<text::TextKey, int> bareFirst = fieldByName;
        fieldByName.clear();
        for (size_t c = 0; c < data.columns.size(); ++c) {
            if (data.columns[c].hidden)
                continue;
            const int f = static_cast<int>(fieldColumns.size());
            fieldColumns.push_back(static_cast<int>(c));
            const QString key = data.columns[c].name.toUpper();
            if (!fieldByName.contains(key))
                fieldByName.insert(key, f);
            for (auto it = bareFirst.begin(); it != bareFirst.end(); ++it)
                if (it.value() == -1 - static_cast<int>(c))
                    it.value() = f;
        }
        for (auto it = bareFirst.cbegin(); it != bareFirst.cend(); ++it)
            if (!fieldByName.contains(it.key()) && it.value() >= 0)
                fieldByName.insert(it.key(), it.value());
    }
    size_t rowCount() const { return data.rowCount(); }
    size_t appendRow()
    {
        for (size_t c = 0; c < data.columns.size(); ++c)
            data.cells.push_back(vb::Variant::null());
        flags.push_back(RowAdding);
        return flags.size() - 1;
    }
    bool visibleTo(size_t row, const Recordset *rs, size_t addingRow, bool adding) const
    {
        const uint8_t f = flags[row];
        if (f & (RowDeleted | RowPendingDelete))
            return false;
        if ((f & RowAdding) && !(adding && addingRow == row))
            return false;
        (void)rs;
        return true;
    }
};

} // namespace detail

namespace {

// A row of the shared rows as the criteria languages see it (with a recordset's edit overlay).
class SharedRowView : public RowView {
public:
    SharedRowView(const detail::SharedRows &s, size_t row, const std::vector<vb::Variant> *overlay = nullptr)
        : s_(s), row_(row), overlay_(overlay) {}
    void setRow(size_t row) { row_ = row; }
    int fieldIndex(const QString &name) const override { return fieldOfName(s_.fieldByName, name); }
    vb::Variant fieldValue(int index) const override
    {
        const int c = s_.fieldColumns[index];
        if (overlay_)
            return (*overlay_)[c];
        return s_.data.at(row_, c);
    }
    int fieldType(int index) const override { return s_.data.columns[s_.fieldColumns[index]].type; }

private:
    const detail::SharedRows &s_;
    size_t row_;
    const std::vector<vb::Variant> *overlay_;
};

bool isBookmarkEnum(const vb::Variant &v)
{
    return v.type() == vb::VarType::Long || v.type() == vb::VarType::Integer;
}

} // namespace

// ---- Field and Fields ----------------------------------------------------------------------

QString Field::Name() const { return definition().name; }
int Field::Type() const { return definition().type; }
long Field::DefinedSize() const { return definition().definedSize; }
long Field::ActualSize() const
{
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
    if (rs_->open_)
        raiseError(adoerr::ObjectOpen, kSource, QStringLiteral("Polj odprtega nabora zapisov ni mogoče dodajati."));
    ColumnDef c;
    c.name = name;
    c.type = type;
    c.definedSize = definedSize > 0 ? definedSize : (type == adVarWChar || type == adChar || type == adWChar ? 255 : 8);
    rs_->appended_.push_back(c);
}

// ---- construction ---------------------------------------------------------------------------

Recordset::Recordset() = default;

Recordset::~Recordset()
{
    detachShared();
}

std::shared_ptr<Recordset> Recordset::fromRows(std::vector<ColumnDef> columns, std::vector<std::vector<vb::Variant>> rows)
{
    RowData d;
    d.columns = std::move(columns);
    d.cells.reserve(rows.size() * d.columns.size());
    for (auto &row : rows) {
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
    rs->shared_->disconnected = !connection;
    return rs;
}

struct Recordset::FindCache {
    // A lookup table holds a few hundred codes at most; beyond that the cache starts over.
    static constexpr qsizetype kLimit = 512;
    QHash<QString, FindCriterion> bound;
};

void Recordset::attachShared(std::shared_ptr<detail::SharedRows> shared)
{
    detachShared();
    shared_ = std::move(shared);
    rows_ = shared_.get();
    shared_->members.push_back(this);
}

void Recordset::detachShared()
{
    if (!shared_)
        return;
    auto &m = shared_->members;
    m.erase(std::remove(m.begin(), m.end(), this), m.end());
    shared_.reset();
    rows_ = nullptr;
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

void Recordset::readSource()
{
    if (!connection_)
        raiseError(adoerr::BadArguments, kSource, QStringLiteral("Nabor zapisov nima povezave s podatkovno bazo."));
    const QString src = source_.trimmed();
    Backend &b = connection_->backendFor(src);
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
        attachShared(shaped->shared_);
        open_ = true;
        return;
    }
    // A single word is a table name, also as command text (as the Jet provider takes it).
    const bool bareName = !src.isEmpty() && !src.contains(QLatin1Char(' ')) && !src.contains(QLatin1Char('\n'))
        && !src.contains(QLatin1Char('\t')) && !src.contains(QLatin1Char('(')) && options_ != adCmdStoredProc;
    RowData data;
    if (tableOpen || bareName) {
        table_ = src;
        if (table_.startsWith(QLatin1Char('[')) && table_.endsWith(QLatin1Char(']')))
            table_ = table_.mid(1, table_.size() - 2);
        data = rangeColumns_.isEmpty() ? b.openTable(table_) : b.openTableRange(table_, rangeColumns_, rangeValues_);
    } else {
        table_.clear();
        // A recordset that may write its rows reads them with their identity where it can.
        data = lockType_ == adLockReadOnly ? b.query(src) : b.queryForWriting(src);
        if (data.columns.empty()) { // a statement without rows: ADO leaves the recordset closed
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
    if (columns.isEmpty())
        raiseError(adoerr::ItemNotFound, kSource, QStringLiteral("Indeksa %1 tabele %2 ni v podatkovni bazi.").arg(indexName, table));
    if (keyPrefix.size() > static_cast<size_t>(columns.size()))
        raiseError(adoerr::BadArguments, kSource, QStringLiteral("Ključ ima napačno število delov za indeks %1.").arg(indexName));
    rangeColumns_ = columns.mid(0, static_cast<int>(keyPrefix.size()));
    rangeValues_ = keyPrefix;
    try {
        Open(table, connection, cursorType, lockType, adCmdTableDirect);
    } catch (...) {
        rangeColumns_.clear();
        rangeValues_.clear();
        throw;
    }
    setIndex(indexName);
}

void Recordset::Open()
{
    if (source_.trimmed().isEmpty() && !connection_ && !appended_.empty()) {
        if (open_)
            raiseError(adoerr::ObjectOpen, kSource, QStringLiteral("Nabor zapisov je že odprt."));
        RowData d;
        d.columns = appended_;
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
    editMode_ = adEditNone;
    detachShared();
    open_ = false;
    view_.clear();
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
    if (!fireWillMove(adRsnRequery))
        raiseError(adoerr::OperationCancelled, kSource, QStringLiteral("Dogodek je preklical operacijo."));
    editMode_ = adEditNone;
    onDeleted_ = false;
    const auto keepOptions = options_;
    readSource();
    options_ = keepOptions;
    if (!open_)
        return;
    // The view still names the rows read before, which the new ones may be fewer than; it is
    // made anew below, and the index is set on an empty one meanwhile.
    view_.clear();
    if (!index_.isEmpty()) {
        const QString ix = index_;
        index_.clear();
        setIndex(ix);
    }
    try {
        rebuildView();
    } catch (...) {
        filterText_.clear();
        rebuildView();
    }
    pos_ = 0;
    fireMoveComplete(adRsnRequery);
}

std::shared_ptr<Recordset> Recordset::Clone(int lockType)
{
    requireOpen();
    auto rs = std::make_shared<Recordset>();
    rs->connection_ = connection_;
    rs->source_ = source_;
    rs->cursorLocation_ = cursorLocation_;
    rs->cursorType_ = cursorType_;
    rs->lockType_ = lockType == adLockReadOnly ? adLockReadOnly : lockType_;
    rs->options_ = options_;
    rs->tableDirect_ = tableDirect_;
    rs->table_ = table_;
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
    return open_ && !onDeleted_ && pos_ >= 0 && pos_ < static_cast<long>(view_.size());
}

size_t Recordset::currentRow() const
{
    requireOpen();
    if (!hasCurrentRow())
        noCurrentRecord();
    return view_[pos_];
}

namespace {

// The cell's value; a deferred one is made now and kept in the cell.
vb::Variant cellValue(RowData &data, size_t row, int column)
{
    vb::Variant &cell = data.at(row, static_cast<size_t>(column));
    if (cell.isObject())
        if (auto *deferred = dynamic_cast<DeferredValue *>(cell.objectValue().get())) {
            vb::Variant value = deferred->resolve();
            cell = value;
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
        columnIndexOfField(index);
        noCurrentRecord();
    }
    const int c = s->fieldColumns[index];
    const size_t row = view_[pos_];
    if (editMode_ != adEditNone && editRow_ == row)
        return editValues_[c];
    vb::Variant &cell = shared_->data.at(row, static_cast<size_t>(c));
    if (cell.isObject())
        if (auto *deferred = dynamic_cast<DeferredValue *>(cell.objectValue().get()))
            cell = deferred->resolve();
    return cell;
}

vb::Variant Recordset::fieldValueAt(long position, int index) const
{
    const int c = columnIndexOfField(index);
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
    currentRow();
    if (lockType_ == adLockReadOnly)
        raiseError(adoerr::NotSupported, kSource, QStringLiteral("Nabor zapisov je samo za branje; zapisov ni mogoče spreminjati."));
    const ColumnDef &def = shared_->data.columns[c];
    const vb::Variant v = coerceToFieldType(value, def.type);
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
    editValues_.assign(shared_->data.cells.begin() + row * n, shared_->data.cells.begin() + (row + 1) * n);
    editChanged_.assign(n, false);
    editMode_ = adEditInProgress;
}

// ---- position ------------------------------------------------------------------------------


long Recordset::RecordCount() const
{
    requireOpen();
    return static_cast<long>(view_.size());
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
    return pos_ + 1;
}

void Recordset::setAbsolutePosition(long position)
{
    requireOpen();
    if (position < 1 || position > static_cast<long>(view_.size()))
        raiseError(adoerr::BadArguments, kSource, QStringLiteral("Položaj %1 ne obstaja v naboru zapisov.").arg(position));
    moveTo(position - 1, adRsnMove);
}

bool Recordset::fireWillMove(int reason)
{
    if (listeners_.empty())
        return true;
    int status = adStatusOK;
    // A copy: a listener may add or remove listeners while it is told.
    const auto ls = listeners_;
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

void Recordset::moveTo(long viewPos, int reason)
{
    finishEditBeforeMove();
    if (!fireWillMove(reason))
        raiseError(adoerr::OperationCancelled, kSource, QStringLiteral("Dogodek je preklical premik."));
    const long n = static_cast<long>(view_.size());
    pos_ = std::clamp(viewPos, -1L, n);
    onDeleted_ = false;
    fireMoveComplete(reason);
}

void Recordset::MoveFirst()
{
    requireOpen();
    moveTo(0, adRsnMoveFirst);
}

void Recordset::MoveLast()
{
    requireOpen();
    moveTo(static_cast<long>(view_.size()) - 1, adRsnMoveLast);
}

void Recordset::moveNextChecked()
{
    requireOpen();
    if (EOF())
        noCurrentRecord();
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
        if (records != 0 && (onDeleted_ ? false : (EOF() && records > 0) || (BOF() && records < 0)))
            noCurrentRecord();
        base = pos_;
        if (onDeleted_ && records > 0)
            base = pos_ - 1;
    } else if (isBookmarkEnum(start)) {
        const long e = static_cast<long>(start.intValue());
        base = e == adBookmarkFirst ? 0 : e == adBookmarkLast ? static_cast<long>(view_.size()) - 1 : pos_;
    } else {
        setBookmark(start); // validates
        base = pos_;
    }
    moveTo(base + records, adRsnMove);
}

vb::Variant Recordset::Bookmark() const
{
    return vb::Variant(static_cast<double>(currentRow()) + 1.0);
}

void Recordset::setBookmark(const vb::Variant &bookmark)
{
    requireOpen();
    double d = -1;
    try {
        d = bookmark.toDouble();
    } catch (const vb::Error &) {
    }
    const auto it = std::find(view_.begin(), view_.end(), static_cast<size_t>(d - 1.0));
    if (d < 1 || it == view_.end())
        raiseError(adoerr::BadArguments, kSource, QStringLiteral("Zaznamek ne kaže na zapis tega nabora zapisov."));
    moveTo(static_cast<long>(it - view_.begin()), adRsnMove);
}

int Recordset::compareBookmarks(const vb::Variant &a, const vb::Variant &b)
{
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : x > y ? 1 : 0;
}

// ---- view: filter and sort ------------------------------------------------------------------

namespace {

// Orders rows by the values of the columns (descending where asked), equal rows by their
// number. Each row's keys are read once, in row order, and travel with it through the sort,
// so that the comparisons touch neither the rows nor their variants. The first K columns
// travel with the row; any further ones (rarely used) are read from the rows on a tie.
template <size_t K>
void sortByKeys(std::vector<size_t> &rows, const RowData &d, const std::vector<int> &cols, const std::vector<char> &desc)
{
    struct Entry {
        SortKeyValue keys[K];
        size_t row;
    };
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
        for (size_t j = k; j < cols.size(); ++j) {
            const int c = compareForSort(d.at(a.row, cols[j]), d.at(b.row, cols[j]));
            if (c != 0)
                return desc[j] ? c > 0 : c < 0;
        }
        return a.row < b.row;
    });
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = entries[i].row;
}

} // namespace

void Recordset::rebuildView()
{
    requireOpen();
    const detail::SharedRows &s = *shared_;
    const size_t n = s.rowCount();
    const bool adding = editMode_ == adEditAdd;
    FilterExpression expr;
    SharedRowView rowView(s, 0);
    if (!filterText_.isEmpty())
        expr = FilterExpression::parse(filterText_).bound(rowView);
    std::vector<size_t> v;
    v.reserve(n);
    for (size_t r = 0; r < n; ++r) {
        if (!s.visibleTo(r, this, editRow_, adding))
            continue;
        if (filterGroup_ == adFilterPendingRecords && !(s.flags[r] & (RowPendingNew | RowPendingChange)))
            continue;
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
    sortView();
}

void Recordset::sortView()
{
    ++viewStamp_;
    std::vector<int> cols;
    std::vector<char> desc;
    if (!sort_.trimmed().isEmpty()) {
        for (const SortKey &k : parseSort(sort_)) {
            const int f = fieldIndex(k.field);
            if (f < 0)
                raiseError(adoerr::ItemNotFound, kSource, QStringLiteral("Polja %1 ni v zbirki polj.").arg(k.field));
            cols.push_back(shared_->fieldColumns[f]);
            desc.push_back(k.descending);
        }
    } else {
        for (const QString &c : indexColumns_) {
            const int f = fieldIndex(c);
            if (f >= 0) {
                cols.push_back(shared_->fieldColumns[f]);
                desc.push_back(false);
            }
        }
    }
    if (cols.empty()) {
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
    finishEditBeforeMove();
    const QString text = filter.trimmed();
    if (!text.isEmpty()) {
        // Refuse a bad filter before anything changes.
        SharedRowView probe(*shared_, 0);
        FilterExpression::parse(text).bound(probe);
    }
    filterText_ = text;
    filterGroup_ = adFilterNone;
    rebuildView();
    moveTo(0, adRsnMove);
}

void Recordset::setFilter(int filterGroup)
{
    requireOpen();
    finishEditBeforeMove();
    if (filterGroup != adFilterNone && filterGroup != adFilterPendingRecords && filterGroup != adFilterAffectedRecords
        && filterGroup != adFilterFetchedRecords && filterGroup != adFilterConflictingRecords)
        raiseError(adoerr::BadArguments, kSource, QStringLiteral("Neveljavna vrednost filtra: %1").arg(filterGroup));
    filterText_.clear();
    filterGroup_ = filterGroup == adFilterAffectedRecords || filterGroup == adFilterFetchedRecords ? adFilterNone : filterGroup;
    rebuildView();
    moveTo(0, adRsnMove);
}

void Recordset::setSort(const QString &sort)
{
    if (!open_) { // kept for the open, as ADO allows
        sort_ = sort.trimmed();
        return;
    }
    finishEditBeforeMove();
    const QString old = sort_;
    const bool had = hasCurrentRow();
    const size_t keep = had ? view_[pos_] : 0;
    sort_ = sort.trimmed();
    try {
        sortView();
    } catch (...) {
        sort_ = old;
        sortView();
        throw;
    }
    long p = 0;
    if (had) {
        const auto it = std::find(view_.begin(), view_.end(), keep);
        p = it == view_.end() ? 0 : static_cast<long>(it - view_.begin());
    }
    moveTo(p, adRsnMove);
}

// ---- Find ----------------------------------------------------------------------------------

long Recordset::findFrom(long startViewPos, long step, const FindCriterion &criterion) const
{
    // The field's cells read in place (as they are stored: a deferred value is not made).
    const RowData &data = shared_->data;
    const size_t c = static_cast<size_t>(shared_->fieldColumns[criterion.boundIndex()]);
    const long n = static_cast<long>(view_.size());
    for (long p = startViewPos; p >= 0 && p < n; p += step)
        if (criterion.matchesValue(data.at(view_[p], c)))
            return p;
    return step > 0 ? n : -1;
}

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
    if (cache.size() >= FindCache::kLimit)
        cache.clear();
    cache.insert(criteria, crit);
    return crit;
}

void Recordset::Find(const QString &criteria, long skipRows, int searchDirection, const vb::Variant &start)
{
    requireOpen();
    finishEditBeforeMove();
    const FindCriterion crit = findCriterion(criteria);
    const long step = searchDirection == adSearchBackward ? -1 : 1;
    const long n = static_cast<long>(view_.size());
    long from;
    if (start.isEmpty()) {
        if (onDeleted_)
            from = step > 0 ? pos_ - 1 : pos_;
        else
            from = pos_;
        if (!onDeleted_ && (pos_ < 0 || pos_ >= n) && n > 0) {
            // Without a current row ADO refuses to search.
            noCurrentRecord();
        }
    } else if (isBookmarkEnum(start)) {
        const long e = static_cast<long>(start.intValue());
        from = e == adBookmarkFirst ? 0 : e == adBookmarkLast ? n - 1 : pos_;
    } else {
        const double d = start.toDouble();
        const auto it = std::find(view_.begin(), view_.end(), static_cast<size_t>(d - 1.0));
        if (d < 1 || it == view_.end())
            raiseError(adoerr::BadArguments, kSource, QStringLiteral("Zaznamek ne kaže na zapis tega nabora zapisov."));
        from = static_cast<long>(it - view_.begin());
    }
    moveTo(findFrom(from + skipRows * step, step, crit), adRsnMove);
}

// ---- Index and Seek ------------------------------------------------------------------------

void Recordset::setIndex(const QString &indexName)
{
    requireOpen();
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
            finishEditBeforeMove();
            index_ = ix.name;
            indexColumns_ = ix.columns;
            sortView();
            moveTo(0, adRsnMove);
            return;
        }
    }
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
    if (keyValues.empty() || keyValues.size() > static_cast<size_t>(indexColumns_.size()))
        raiseError(adoerr::BadArguments, kSource, QStringLiteral("Ključ ima napačno število delov za indeks %1.").arg(index_));
    finishEditBeforeMove();
    std::vector<int> cols;
    std::vector<vb::Variant> keys;
    for (size_t i = 0; i < keyValues.size(); ++i) {
        const int f = fieldIndex(indexColumns_[static_cast<int>(i)]);
        if (f < 0)
            raiseError(adoerr::ItemNotFound, kSource, QStringLiteral("Polja %1 ni v zbirki polj.").arg(indexColumns_[static_cast<int>(i)]));
        const int c = shared_->fieldColumns[f];
        cols.push_back(c);
        keys.push_back(coerceToFieldType(keyValues[i], shared_->data.columns[c].type));
    }
    // Rows added or changed since the view was ordered go to their place in the index first.
    if (orderStale_ && sort_.isEmpty()) {
        const size_t keep = hasCurrentRow() ? view_[pos_] : 0;
        sortView();
        const auto it = std::find(view_.begin(), view_.end(), keep);
        if (it != view_.end())
            pos_ = static_cast<long>(it - view_.begin());
    }
    orderStale_ = false;
    // The rows in index order (the view itself unless a Sort reorders it).
    std::vector<long> order(view_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<long>(i);
    const RowData &d = shared_->data;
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
    moveTo(hit >= 0 ? order[hit] : n, adRsnMove);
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
    return (cursorOptions & supported) == cursorOptions;
}

// ---- editing -------------------------------------------------------------------------------

int Recordset::Status() const
{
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

void Recordset::AddNew()
{
    requireOpen();
    if (lockType_ == adLockReadOnly)
        raiseError(adoerr::NotSupported, kSource, QStringLiteral("Nabor zapisov je samo za branje; zapisa ni mogoče dodati."));
    finishEditBeforeMove();
    if (!fireWillMove(adRsnMove))
        raiseError(adoerr::OperationCancelled, kSource, QStringLiteral("Dogodek je preklical premik."));
    if (!fireWillChangeRecord(adRsnAddNew, 1))
        raiseError(adoerr::OperationCancelled, kSource, QStringLiteral("Dogodek je preklical dodajanje zapisa."));
    addedFrom_ = hasCurrentRow() ? static_cast<long>(view_[pos_]) : -1;
    const size_t row = shared_->appendRow();
    editRow_ = row;
    editMode_ = adEditAdd;
    const size_t n = shared_->data.columns.size();
    editValues_.assign(n, vb::Variant::null());
    editChanged_.assign(n, false);
    view_.push_back(row);
    ++viewStamp_;
    pos_ = static_cast<long>(view_.size()) - 1;
    onDeleted_ = false;
    fireMoveComplete(adRsnMove);
}

void Recordset::AddNew(const QStringList &fieldNames, const std::vector<vb::Variant> &values)
{
    AddNew();
    try {
        for (int i = 0; i < fieldNames.size() && i < static_cast<int>(values.size()); ++i)
            Fields(fieldNames[i]).setValue(values[i]);
        Update();
    } catch (...) {
        CancelUpdate();
        throw;
    }
}

void Recordset::Update(const QStringList &fieldNames, const std::vector<vb::Variant> &values)
{
    for (int i = 0; i < fieldNames.size() && i < static_cast<int>(values.size()); ++i)
        Fields(fieldNames[i]).setValue(values[i]);
    Update();
}

// Builds the writes that store one row: an insert, an update of the changed columns, or a delete.
// `values` and `original` hold a cell per column; `changed` is not looked at for a delete.
static std::vector<RowWrite> rowWrites(const detail::SharedRows &s, RowWrite::Kind kind, const vb::Variant *values,
                                       const vb::Variant *original, const std::vector<bool> &changed)
{
    const RowData &d = s.data;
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
            if (s.tableOfColumn[c] >= 0)
                addTable(s.tableOfColumn[c]);
            continue;
        }
        if (!changed[c])
            continue;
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
        if (tables.empty() && kind != RowWrite::Update)
            raiseError(adoerr::NotSupported, kSource,
                       QStringLiteral("Zapisa ni mogoče shraniti: poizvedba nima osnovne tabele."));
    }
    // A deleted row of a join is removed from its first table only, as ADO's client cursor does.
    if (kind == RowWrite::Delete && tables.size() > 1)
        tables.resize(1);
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
                if (def.hidden || !changed[c] || s.tableOfColumn[c] != t)
                    continue;
                if (w.setColumns.contains(def.baseColumn, Qt::CaseInsensitive))
                    continue;
                w.setColumns << def.baseColumn;
                w.setValues.push_back(values[c]);
                w.setTypes.push_back(def.type);
            }
        }
        if (kind != RowWrite::Insert) {
            // The row's identity in the table: its rowid when the row has one, else the columns
            // worked out when the rows were read.
            const detail::TableIdentity &id = s.identities[t];
            bool byRowid = false;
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
                if (id.queryRowid >= 0)
                    w.rowidAsRead = original[id.queryRowid];
            }
            if (w.whereColumns.isEmpty())
                raiseError(adoerr::NotSupported, kSource,
                           QStringLiteral("Zapisa tabele %1 ni mogoče najti za spremembo: nima ključa.").arg(table.table));
        }
        if (kind == RowWrite::Update && w.setColumns.isEmpty())
            continue;
        writes.push_back(std::move(w));
    }
    return writes;
}

void Recordset::writeEdit()
{
    detail::SharedRows &s = *shared_;
    RowData &d = s.data;
    const size_t row = editRow_;
    const size_t n = d.columns.size();
    const bool isNew = editMode_ == adEditAdd;
    std::vector<vb::Variant> original(d.cells.begin() + row * n, d.cells.begin() + (row + 1) * n);

    if (s.disconnected) {
        // In memory only.
    } else if (lockType_ == adLockBatchOptimistic) {
        if (!isNew && !(s.flags[row] & RowPendingNew) && !s.originals.count(row))
            s.originals.emplace(row, original);
        s.flags[row] |= isNew ? RowPendingNew : 0;
        if (!isNew && !(s.flags[row] & RowPendingNew))
            s.flags[row] |= RowPendingChange;
    } else {
        const auto writes = rowWrites(s, isNew ? RowWrite::Insert : RowWrite::Update, editValues_.data(), original.data(), editChanged_);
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
                        if (!def.hidden && (!editChanged_[c] || def.autoIncrement))
                            complete = false;
                    }
                }
                if (complete) {
                    // Nothing to read back but the new row's identity.
                    const long long id = results[i].rowid;
                    for (size_t k = 0; k < idx.size(); ++k)
                        if (d.columns[idx[k]].hidden)
                            editValues_[idx[k]] = id >= INT32_MIN && id <= INT32_MAX ? vb::Variant::lng(static_cast<int32_t>(id))
                                                                                   : vb::Variant(static_cast<double>(id));
                    continue;
                }
                const auto values = connection_->backend().readRow(writes[i].schema, writes[i].table, results[i].rowid, cols);
                for (size_t k = 0; k < values.size() && k < idx.size(); ++k)
                    editValues_[idx[k]] = values[k];
            }
        }
    }
    std::copy(editValues_.begin(), editValues_.end(), d.cells.begin() + row * n);
    s.flags[row] &= static_cast<uint8_t>(~RowAdding);
    editMode_ = adEditNone;
    if (isNew)
        for (Recordset *m : s.members)
            if (m != this && m->open_) {
                m->view_.push_back(row);
                ++m->viewStamp_;
            }
    // A view kept in index order takes the row to its place at once (so a Seek need not sort the
    // whole view again); any other view is ordered anew when it next needs its order.
    for (Recordset *m : s.members) {
        if (m->open_ && !m->orderStale_ && m->sort_.isEmpty() && !m->indexColumns_.isEmpty() && m->filterText_.isEmpty()
            && m->filterGroup_ == adFilterNone)
            m->placeRow(row);
        else
            m->orderStale_ = true;
    }
}

void Recordset::placeRow(size_t row)
{
    std::vector<int> cols;
    for (const QString &name : indexColumns_) {
        const int f = fieldIndex(name);
        if (f >= 0)
            cols.push_back(shared_->fieldColumns[f]);
    }
    auto it = view_.empty() || view_.back() != row ? std::find(view_.begin(), view_.end(), row) : view_.end() - 1;
    if (it == view_.end())
        return;
    const long at = static_cast<long>(it - view_.begin());
    const bool wasCurrent = pos_ == at;
    view_.erase(it);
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
        return other < row;
    };
    const long to = static_cast<long>(std::partition_point(view_.begin(), view_.end(), before) - view_.begin());
    view_.insert(view_.begin() + to, row);
    if (wasCurrent)
        pos_ = to;
    else if (pos_ >= to)
        ++pos_;
    ++viewStamp_;
}

void Recordset::Update()
{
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

void Recordset::CancelUpdate()
{
    requireOpen();
    if (editMode_ == adEditNone)
        return;
    const bool wasAdd = editMode_ == adEditAdd;
    const size_t row = editRow_;
    editMode_ = adEditNone;
    if (wasAdd) {
        shared_->flags[row] = RowDeleted;
        const auto it = std::find(view_.begin(), view_.end(), row);
        if (it != view_.end())
            view_.erase(it);
        ++viewStamp_;
        // Back to the row that was current before AddNew.
        const auto back = std::find(view_.begin(), view_.end(), static_cast<size_t>(addedFrom_));
        pos_ = addedFrom_ >= 0 && back != view_.end() ? static_cast<long>(back - view_.begin())
                                                        : static_cast<long>(view_.size());
        onDeleted_ = false;
        fireMoveComplete(adRsnUndoAddNew);
    }
    fireRecordChangeComplete(wasAdd ? adRsnUndoAddNew : adRsnUndoUpdate, 1, nullptr);
}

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
    if (editMode_ != adEditNone && editRow_ == row)
        editMode_ = adEditNone;
    if (pos_ > idx)
        --pos_;
    else if (pos_ == idx)
        onDeleted_ = true;
}

void Recordset::Delete(int affectRecords)
{
    requireOpen();
    if (affectRecords != adAffectCurrent)
        raiseError(adoerr::NotSupported, kSource, QStringLiteral("Brisati je mogoče le trenutni zapis."));
    if (lockType_ == adLockReadOnly)
        raiseError(adoerr::NotSupported, kSource, QStringLiteral("Nabor zapisov je samo za branje; zapisa ni mogoče izbrisati."));
    if (editMode_ == adEditAdd) {
        CancelUpdate();
        return;
    }
    const size_t row = currentRow();
    if (!fireWillChangeRecord(adRsnDelete, 1))
        raiseError(adoerr::OperationCancelled, kSource, QStringLiteral("Dogodek je preklical brisanje zapisa."));
    editMode_ = adEditNone;
    detail::SharedRows &s = *shared_;
    const size_t n = s.data.columns.size();
    try {
        if (s.disconnected) {
            s.flags[row] |= RowDeleted;
        } else if (lockType_ == adLockBatchOptimistic) {
            if (s.flags[row] & RowPendingNew) {
                s.flags[row] = RowDeleted;
            } else {
                if (!s.originals.count(row))
                    s.originals.emplace(row, std::vector<vb::Variant>(s.data.cells.begin() + row * n, s.data.cells.begin() + (row + 1) * n));
                s.flags[row] |= RowPendingDelete;
            }
        } else {
            const std::vector<vb::Variant> values(s.data.cells.begin() + row * n, s.data.cells.begin() + (row + 1) * n);
            const vb::Variant *original = values.data();
            const auto writes = rowWrites(s, RowWrite::Delete, original, original, {});
            connection_->backend().writeRows(writes);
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

std::vector<size_t> Recordset::pendingRows() const
{
    std::vector<size_t> out;
    for (size_t r = 0; r < shared_->flags.size(); ++r)
        if (shared_->flags[r] & (RowPendingNew | RowPendingChange | RowPendingDelete))
            if (!(shared_->flags[r] & RowDeleted))
                out.push_back(r);
    return out;
}

void Recordset::UpdateBatch(int)
{
    requireOpen();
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
            const auto &orig = s.originals.at(row);
            for (auto &w : rowWrites(s, RowWrite::Delete, orig.data(), orig.data(), {}))
                writes.push_back(std::move(w));
        } else if (f & RowPendingNew) {
            std::vector<bool> changed(n, false);
            for (size_t c = 0; c < n; ++c)
                changed[c] = !d.columns[c].hidden && !current[c].isNull() && !d.columns[c].baseTable.isEmpty();
            for (auto &w : rowWrites(s, RowWrite::Insert, current.data(), current.data(), changed)) {
                inserts.push_back({row, writes.size()});
                writes.push_back(std::move(w));
            }
        } else {
            const auto &orig = s.originals.at(row);
            std::vector<bool> changed(n, false);
            for (size_t c = 0; c < n; ++c)
                changed[c] = !d.columns[c].hidden && !current[c].sameAs(orig[c]);
            for (auto &w : rowWrites(s, RowWrite::Update, current.data(), orig.data(), changed))
                writes.push_back(std::move(w));
        }
    }
    std::vector<RowWriteResult> results;
    try {
        results = connection_->backend().writeRows(writes);
    } catch (const vb::Error &e) {
        fireRecordChangeComplete(adRsnUpdate, static_cast<long>(rows.size()), &e);
        throw;
    }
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
        if (s.flags[row] & RowPendingDelete)
            s.flags[row] = RowDeleted;
        else
            s.flags[row] &= static_cast<uint8_t>(~(RowPendingNew | RowPendingChange));
        s.originals.erase(row);
    }
    fireRecordChangeComplete(adRsnUpdate, static_cast<long>(rows.size()), nullptr);
}

void Recordset::CancelBatch(int)
{
    requireOpen();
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
    if (restored) {
        for (Recordset *m : s.members) {
            const bool had = m->hasCurrentRow();
            const size_t keep = had ? m->view_[m->pos_] : 0;
            m->rebuildView();
            const auto it = std::find(m->view_.begin(), m->view_.end(), keep);
            m->pos_ = had && it != m->view_.end() ? static_cast<long>(it - m->view_.begin()) : 0;
            m->onDeleted_ = false;
        }
    }
}

// ---- events --------------------------------------------------------------------------------

void Recordset::addListener(RecordsetEvents *listener)
{
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void Recordset::removeListener(RecordsetEvents *listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

} // namespace db

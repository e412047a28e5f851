#pragma once
// What the files of the recordset share: the rows that recordsets opened on one result share,
// a row as the criteria languages see it, and the errors they raise alike. recordset.cpp
// (fields, construction, position, events), recordset_view.cpp (filter, sort, find, index and
// seek) and recordset_edit.cpp (editing and writing back). Only those files include this header.
#include "platform/db/recordset.h"

#include "platform/db/adofilter.h"
#include "platform/db/dberror.h"
#include "platform/text/textkey.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace db {

namespace recordsetimpl {

const QString kSource = QStringLiteral("db.Recordset");

enum RowFlag : uint8_t {
    RowDeleted = 1,        // gone for good (written, or an abandoned AddNew)
    RowAdding = 2,         // AddNew in progress: seen only by the recordset that adds it
    RowPendingNew = 4,     // batch: added, not yet written
    RowPendingChange = 8,  // batch: changed, not yet written
    RowPendingDelete = 16, // batch: deleted, not yet written
};

[[noreturn]] void noCurrentRecord();

// The field of a name, blanks around it, brackets and case aside (-1 when there is none).
// `byName` holds the upper-cased names.
int fieldOfName(const QHash<text::TextKey, int> &byName, const QString &name);

} // namespace recordsetimpl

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
        // Each name upper-cased once (a chapter of a shaped recordset makes this for its few rows).
        std::vector<QString> upper(data.columns.size());
        QHash<text::TextKey, int> seen;
        for (size_t c = 0; c < data.columns.size(); ++c)
            if (!data.columns[c].hidden) {
                upper[c] = data.columns[c].name.toUpper();
                ++seen[upper[c]];
            }
        for (size_t i = 0; i < data.columns.size(); ++i) {
            ColumnDef &c = data.columns[i];
            if (c.hidden || seen.value(upper[i]) < 2 || c.baseTable.isEmpty())
                continue;
            if (!fieldByName.contains(upper[i]))
                fieldByName.insert(upper[i], -1 - static_cast<int>(i)); // resolved below
            c.name = c.baseTable + QLatin1Char('.') + c.name;
            upper[i] = c.name.toUpper();
        }
        QHash<text::TextKey, int> bareFirst = fieldByName;
        fieldByName.clear();
        for (size_t c = 0; c < data.columns.size(); ++c) {
            if (data.columns[c].hidden)
                continue;
            const int f = static_cast<int>(fieldColumns.size());
            fieldColumns.push_back(static_cast<int>(c));
            const QString &key = upper[c];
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
        flags.push_back(recordsetimpl::RowAdding);
        return flags.size() - 1;
    }
    bool visibleTo(size_t row, const Recordset *rs, size_t addingRow, bool adding) const
    {
        const uint8_t f = flags[row];
        if (f & (recordsetimpl::RowDeleted | recordsetimpl::RowPendingDelete))
            return false;
        if ((f & recordsetimpl::RowAdding) && !(adding && addingRow == row))
            return false;
        (void)rs;
        return true;
    }
};


} // namespace detail

namespace recordsetimpl {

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

inline bool isBookmarkEnum(const vb::Variant &v)
{
    return v.type() == vb::VarType::Long || v.type() == vb::VarType::Integer;
}

} // namespace recordsetimpl

struct Recordset::Window {
    // Rows held around the current one, and rows read at a time for a grid's other rows.
    static constexpr long kPage = 400;
    static constexpr long kShown = 120;
    QString table;      // as the statements name it (bracketed)
    QString condition;  // Jet SQL; empty for every row
    long long start = 0;   // the place of the first row held in the whole list
    long long outside = 0; // rows of the list that are not held
    // Rows a grid showed apart from the ones held, read from `shownStart` on while the view
    // stamp stays `shownStamp` (-1: none read).
    RowData shown;
    long long shownStart = -1;
    uint64_t shownStamp = 0;
    // Per column of the order (upper-cased name): whether the table holds rows without a value in it.
    QHash<QString, bool> nulls;
    // The columns of the table's indexes, each in its order.
    std::vector<QStringList> indexes;
    // The fields of the order the rows are read in, the values of those fields of the rows held as
    // they were read (by rowid), and the rows changed in place since the list's rows were read
    // with those values: such a row keeps the place they give it until the rows are read again.
    // Past this many rows the list reads every row at the place its values give it: the database
    // then orders the rows by the values as read, which no index serves (a sort of the whole
    // list at every read away from the held rows).
    static constexpr long long kKeepPlacesUpTo = 200000;
    QStringList keyFields;
    QHash<long long, std::vector<vb::Variant>> heldKeys;
    std::map<long long, std::vector<vb::Variant>> moved;
};

struct Recordset::FindCache {
    // A lookup table holds a few hundred codes at most; beyond that the cache starts over.
    static constexpr qsizetype kLimit = 512;
    QHash<QString, FindCriterion> bound;
};

} // namespace db

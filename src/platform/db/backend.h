#pragma once
// The storage engine behind a Connection. The SQLite backend runs Jet SQL on database files;
// an ODBC backend (SQL Server) can sit beside it behind the same interface.
#include "platform/db/rowdata.h"
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace db {

// One row written back by a recordset: an insert, an update or a delete on a base table.
struct RowWrite {
    enum Kind { Insert, Update, Delete } kind = Update;
    QString schema;                 // "main" or an attached alias; empty: main
    QString table;
    QStringList setColumns;         // Insert and Update: the columns written
    std::vector<vb::Variant> setValues;
    std::vector<int> setTypes;      // ADO types of setColumns (decide how a value is stored)
    QStringList whereColumns;       // Update and Delete: the row's identity (key, rowid or every column)
    std::vector<vb::Variant> whereValues;
    std::vector<int> whereTypes;
    bool whereIsRowid = false;      // whereColumns holds one entry standing for the rowid
    // Update and Delete by whereColumns: the rowid the row was read with (null when unknown). The
    // row is looked for at that rowid first, still only while it holds whereValues, then by
    // whereValues alone.
    vb::Variant rowidAsRead;
};

// What a write reports back: for an insert the new row's identity, to re-read it.
struct RowWriteResult {
    long long rowid = 0;
    long affected = 0;
};

struct CatalogColumnInfo {
    QString name;
    int type = adVarWChar;     // ADO type number
    long definedSize = 0;
    bool nullable = true;
    bool autoIncrement = false;
    QString declaredType;      // as the database holds it
};

struct CatalogIndexInfo {
    QString name;              // the Jet name (stored name without the "<table>__" prefix)
    QString storedName;        // the name in the database
    bool unique = false;
    bool primaryKey = false;
    QStringList columns;       // in index order
};

struct CatalogTableInfo {
    QString name;
    QString type;              // "TABLE", "LINK", "VIEW"
    bool linked = false;
    QString linkSourceFile;    // linked tables: the source file as stored in _links
    QString linkSourceTable;
};

// Column definition for creating a table (ADOX Columns.Append name, type, size).
struct NewColumn {
    QString name;
    int type = adVarWChar;
    long definedSize = 0;
    bool autoIncrement = false;
    bool nullable = true;
};

// One aggregate of a grouped read: SUM, AVG, COUNT, MIN, MAX or ANY (the first value that is not
// Null) of a column of the query; COUNT with an empty column counts the rows.
struct GroupAggregate {
    QString function;
    QString column;
};

// A query read as groups: its columns (as a full read would describe them) and one row per group
// of equal `by` values (texts without regard to case), the groups in the order of those values.
struct GroupedRows {
    std::vector<ColumnDef> query;  // the query's columns
    std::vector<int> by;           // the grouping columns, as indexes into `query`
    std::vector<int> aggregated;   // per aggregate its column (-1: a count of rows)
    RowData groups;                // per group: the `by` values, then the aggregates
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual void close() = 0;
    virtual bool isSqlite() const = 0;

    // Jet SQL in, rows affected out.
    virtual long execute(const QString &jetSql) = 0;
    // Jet SQL in, a result out (every row read).
    virtual RowData query(const QString &jetSql) = 0;
    // The same for a recordset that may write its rows back: where the backend can tell it, each
    // row of one table without a primary key carries its identity there as a hidden column
    // (ColumnDef::rowidOfQuery).
    virtual RowData queryForWriting(const QString &jetSql) { return query(jetSql); }
    // Every column and row of a table, with the row identity as a hidden column when the table
    // has no primary key. `orderByIndex` (a stored index name) orders the rows by that index.
    virtual RowData openTable(const QString &table, const QString &orderByIndex = {}) = 0;
    // The same for the rows whose `columns` equal `values` (texts without regard to case).
    virtual RowData openTableRange(const QString &table, const QStringList &columns, const std::vector<vb::Variant> &values)
    {
        RowData d = openTable(table);
        keepRowsWhere(d, columns, values);
        return d;
    }

    // A window of a query's rows for a list that shows them as they are scrolled to: `limit` rows
    // from the `offset`-th (0-based), read as queryForWriting reads them. The rows come in the
    // statement's order, rows equal in it in the order they were written, so that windows read
    // one after another fit together. `rowsInAll`, when known (else -1), lets a window near the
    // end be read from there. No value when this backend reads no windows of this statement (a
    // query of more than one table, say): the caller then reads it whole.
    virtual std::optional<RowData> queryWindow(const QString &jetSql, long long offset, long limit,
                                               long long rowsInAll = -1)
    {
        (void)rowsInAll;
        (void)jetSql;
        (void)offset;
        (void)limit;
        return std::nullopt;
    }
    // The place (0-based) of a row of a query in the order queryWindow reads them: the first row
    // from `from` on (`backward`: the last row up to `from`) whose first column is true, or, with
    // `rowid` given, the row of that rowid. -1 when there is none; no value where queryWindow
    // gives none.
    virtual std::optional<long long> findRow(const QString &jetSql, long long from, bool backward,
                                             std::optional<long long> rowid = std::nullopt)
    {
        (void)jetSql;
        (void)from;
        (void)backward;
        (void)rowid;
        return std::nullopt;
    }

    // The groups of a query computed by the database; no value when this backend leaves the
    // grouping to the caller (or the query does not suit it).
    virtual std::optional<GroupedRows> groupedQuery(const QString &jetSql, const QStringList &by,
                                                    const std::vector<GroupAggregate> &aggregates)
    {
        (void)jetSql;
        (void)by;
        (void)aggregates;
        return std::nullopt;
    }

    virtual void beginTransaction() = 0;
    virtual void commitTransaction() = 0;
    virtual void rollbackTransaction() = 0;

    // Writes rows back, all or nothing (inside the open transaction, or one of its own).
    virtual std::vector<RowWriteResult> writeRows(const std::vector<RowWrite> &writes) = 0;
    // Re-reads one row of a table by its rowid (after an insert): values of `columns`.
    virtual std::vector<vb::Variant> readRow(const QString &schema, const QString &table,
                                             long long rowid, const QStringList &columns) = 0;

    // Catalogue.
    virtual std::vector<CatalogTableInfo> tables() = 0;
    virtual std::vector<CatalogColumnInfo> columns(const QString &table) = 0;
    virtual std::vector<CatalogIndexInfo> indexes(const QString &table) = 0;
    virtual void createTable(const QString &table, const std::vector<NewColumn> &columns) = 0;
    virtual void dropTable(const QString &table) = 0;
    virtual void createIndex(const QString &table, const CatalogIndexInfo &index) = 0;
    virtual vb::Variant dateCreated(const QString &table) = 0;

    // Table-direct opens with an index.
    virtual bool supportsSeek() const = 0;

    virtual void attachDatabase(const QString &alias, const QString &file) = 0;
    virtual void detachDatabase(const QString &alias) = 0;
    // Attaches the file when the connection is first used (finishOpening); a file that cannot
    // be attached then is passed over, and a statement that names it reports it.
    virtual void attachDatabaseWhenUsed(const QString &alias, const QString &file) { attachDatabase(alias, file); }
    // Does what the opening left for the first use of the connection: the SQLite backend
    // reaches the sources of its linked tables and attaches the files given for later only then,
    // so that the connections opened at the start and not used yet do not read their schemas.
    virtual void finishOpening() {}
    // Whether a statement (or a table's name) may read what finishOpening makes reachable; true
    // unless the backend can tell that it reads nothing of it.
    virtual bool needsFinishedOpening(const QString &) { return true; }

    virtual void setCommandTimeout(int seconds) = 0;
};

} // namespace db

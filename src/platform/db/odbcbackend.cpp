/*
 * Opens an ODBC connection and does all database work on it: running SQL, writing rows back,
 * describing tables, and creating or dropping them. Queries end in runQuery, which ties result
 * columns to their base table through the metadata that meta() reads once per table and keeps in
 * meta_. Statements that create, alter or drop clear that cache. writeRows passes edits to
 * runWrite inside a transaction and remembers each insert in inserted_, from which readRow later
 * finds the new row again. openOdbcBackend builds the object, and registerOdbcBackend must run
 * before Connection can reach it.
 */
#include "platform/db/odbcbackend.h"
#include "platform/db/odbc_p.h"

#include "platform/db/dberror.h"
#include "platform/db/odbc_connstr.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sql.h>
#include <sqlext.h>

#include <cmath>
#include <cstring>
#include <tuple>

namespace db {

using odbc::kSource;
using odbc::wide;
using odbc::wptr;
using odbc::fromWide;
using odbc::ok;
using odbc::Diagnostics;
using odbc::diagnostics;
using odbc::raiseOdbc;
using odbc::quoteName;
using odbc::qualifiedTable;
using odbc::splitQualified;
using odbc::adoTypeOf;
using odbc::currencyText;
using odbc::singleTableOf;
using odbc::Statement;
using odbc::Parameters;
using odbc::catalogText;
using odbc::catalogNumber;
using odbc::resolveDriver;

// The connection handle belongs to the environment handle, so it is allocated second and freed
// first. connected is kept apart from dbc because the handle exists before the connection is made,
// and only a connected one may be disconnected.
struct OdbcBackend::Handles {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
};

// ---- connection -------------------------------------------------------------------------------

OdbcBackend::OdbcBackend(const QString &odbcConnectionString, int commandTimeout, int loginTimeout)
    : h_(std::make_unique<Handles>()), timeout_(commandTimeout)
{
    if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h_->env)))
        raiseError(adoerr::ProviderNotFound, kSource, QStringLiteral("Gonilnika ODBC ni mogoče naložiti."));
    // The ODBC version has to be declared before a connection handle can be allocated from this
    // environment.
    SQLSetEnvAttr(h_->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!ok(SQLAllocHandle(SQL_HANDLE_DBC, h_->env, &h_->dbc))) {
        // A constructor that throws gets no destructor call for its own object, so the handles are
        // freed by hand before raising.
        close();
        raiseError(adoerr::ProviderNotFound, kSource, QStringLiteral("Povezave ODBC ni mogoče pripraviti."));
    }
    // The login timeout only works if it is set before connecting. Zero or a negative value leaves
    // the driver's own default.
    if (loginTimeout > 0)
        SQLSetConnectAttr(h_->dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeout)), 0);
    std::u16string w = wide(resolveDriver(h_->env, odbcConnectionString));
    SQLWCHAR out[1024];
    SQLSMALLINT outLen = 0;
    const SQLRETURN rc = SQLDriverConnectW(h_->dbc, nullptr, wptr(w), static_cast<SQLSMALLINT>(w.size()), out, 1023, &outLen,
                                           SQL_DRIVER_NOPROMPT);
    if (!ok(rc)) {
        // The diagnostics live on the connection handle, so they are copied out before close()
        // frees it.
        const Diagnostics d = diagnostics(SQL_HANDLE_DBC, h_->dbc);
        close();
        QString shown = odbcConnectionString;
        shown.replace(QRegularExpression(QStringLiteral("PWD=(\\{[^}]*\\}|[^;]*)"), QRegularExpression::CaseInsensitiveOption),
                      QStringLiteral("PWD=***"));
        raiseError(adoerr::ProviderNotFound, kSource,
                   QStringLiteral("Povezave s podatkovno bazo (ODBC) ni mogoče odpreti. %1").arg(d.text.section(QLatin1Char('\n'), 0, 0)),
                   d.text + QStringLiteral("\n") + shown);
    }
    // From here on close() must disconnect before it frees the handle.
    h_->connected = true;
    SQLWCHAR name[256] = {0};
    SQLSMALLINT len = 0;
    // SQLGetInfoW takes and returns its lengths in bytes, hence the division to get characters. If
    // the call fails dbms_ keeps its initial value, and the checks for SQLite depend on that text.
    if (ok(SQLGetInfoW(h_->dbc, SQL_DBMS_NAME, name, sizeof(name), &len)))
        dbms_ = fromWide(name, len / static_cast<SQLSMALLINT>(sizeof(SQLWCHAR)));
}

OdbcBackend::~OdbcBackend()
{
    close();
}

// May be called repeatedly: each handle is reset to null once freed, so a second call finds
// nothing to do. The constructor uses it on half-built objects, the destructor on whatever is
// left.
void OdbcBackend::close()
{
    if (!h_)
        return;
    if (h_->dbc) {
        if (h_->connected) {
            // ODBC refuses to disconnect while a transaction is open, so unfinished work is rolled
            // back first.
            if (inTransaction_)
                SQLEndTran(SQL_HANDLE_DBC, h_->dbc, SQL_ROLLBACK);
            SQLDisconnect(h_->dbc);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, h_->dbc);
        h_->dbc = SQL_NULL_HDBC;
    }
    if (h_->env) {
        SQLFreeHandle(SQL_HANDLE_ENV, h_->env);
        h_->env = SQL_NULL_HENV;
    }
    h_->connected = false;
    inTransaction_ = false;
}

// ---- statements -------------------------------------------------------------------------------

long OdbcBackend::execute(const QString &sql)
{
    // A change of a table's definition makes what is known of its columns and keys stale.
    static const QRegularExpression ddl(QStringLiteral("^\\s*(CREATE|ALTER|DROP)\\s"), QRegularExpression::CaseInsensitiveOption);
    // The whole cache goes, not just one table, because the statement is not parsed for the name
    // it changes. Clearing before the statement runs costs at most a fresh catalogue read if it
    // then fails.
    if (ddl.match(sql).hasMatch())
        meta_.clear();
    Statement st(h_->dbc, timeout_);
    st.execDirect(sql);
    return st.rowCount();
}

RowData OdbcBackend::query(const QString &sql)
{
    return runQuery(sql, {});
}

// Runs the SQL, describes each result column, then reads all rows into memory. knownTable names
// the source table when the caller is sure of it; when empty, singleTableOf tries to find it in
// the SQL. The column types found in the first pass decide how st.value reads each cell in the
// second.
RowData OdbcBackend::runQuery(const QString &sql, const QString &knownTable)
{
    Statement st(h_->dbc, timeout_);
    st.execDirect(sql);
    SQLSMALLINT n = 0;
    SQLNumResultCols(st.get(), &n);
    RowData data;
    // A statement that yields no result set returns RowData without columns or cells.
    if (n <= 0)
        return data;
    const QString guessedTable = knownTable.isEmpty() ? singleTableOf(sql) : knownTable;
    data.columns.resize(static_cast<size_t>(n));
    std::vector<int> types(static_cast<size_t>(n));
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(n); ++i) {
        ColumnDef &c = data.columns[i - 1];
        SQLWCHAR name[256] = {0};
        SQLSMALLINT nameLen = 0, sqlType = 0, decimals = 0, nullable = SQL_NULLABLE_UNKNOWN;
        SQLULEN size = 0;
        if (!ok(SQLDescribeColW(st.get(), i, name, 255, &nameLen, &sqlType, &size, &decimals, &nullable)))
            raiseOdbc(SQL_HANDLE_STMT, st.get(), QStringLiteral("Stolpcev rezultata ni mogoče prebrati."), sql);
        // The driver reports the full name length even when it had to cut the name to fit, so the
        // length is capped at what the buffer can hold.
        c.name = fromWide(name, std::min<SQLSMALLINT>(nameLen, 255));
        const auto [type, defined] = adoTypeOf(sqlType, size, decimals);
        c.type = type;
        c.definedSize = defined;
        // Unknown nullability counts as nullable; only a definite "no nulls" makes the column
        // required.
        c.nullable = nullable != SQL_NO_NULLS;
        types[i - 1] = type;
        auto attribute = [&](SQLUSMALLINT field) {
            SQLWCHAR buf[256] = {0};
            SQLSMALLINT len = 0;
            // The length comes back in bytes. A failed call or an empty attribute gives an empty
            // string, which the code below treats as "not told".
            if (!ok(SQLColAttributeW(st.get(), i, field, buf, sizeof(buf), &len, nullptr)) || len <= 0)
                return QString();
            return fromWide(buf, std::min<SQLSMALLINT>(len / static_cast<SQLSMALLINT>(sizeof(SQLWCHAR)), 255));
        };
        // Sources are tried in order of reliability: the base table, the table name as the query
        // shows it, and last the table guessed from the SQL.
        QString table = attribute(SQL_DESC_BASE_TABLE_NAME);
        if (table.isEmpty())
            table = attribute(SQL_DESC_TABLE_NAME);
        QString schema = table.isEmpty() ? QString() : attribute(SQL_DESC_SCHEMA_NAME);
        QString column = attribute(SQL_DESC_BASE_COLUMN_NAME);
        if (table.isEmpty() && !guessedTable.isEmpty())
            std::tie(schema, table) = splitQualified(guessedTable);
        if (!table.isEmpty()) {
            const TableMeta &m = meta(table);
            if (column.isEmpty())
                column = c.name;
            // A base column is recorded only if the table really has it. For SELECT COUNT(*) AS n
            // FROM T, the guess may say T, but unless T has a column n, the result column keeps no
            // base table and is not marked as a key.
            bool known = false;
            for (const QString &cn : m.columnNames)
                if (cn.compare(column, Qt::CaseInsensitive) == 0) {
                    // From here the catalogue's spelling replaces the one used in the query.
                    column = cn;
                    known = true;
                }
            if (known) {
                c.baseSchema = schema;
                c.baseTable = table;
                c.baseColumn = column;
                for (const QString &k : m.primaryKey)
                    if (k.compare(column, Qt::CaseInsensitive) == 0)
                        c.key = true;
                c.autoIncrement = m.identityColumn.compare(column, Qt::CaseInsensitive) == 0 && !column.isEmpty();
            }
        }
        // The driver's own flag is a second source for auto-numbering, for when the declared type
        // name did not show it. It is also stored in the table's metadata, so that a later insert
        // can find the column through identityColumnOf.
        SQLLEN autoUnique = SQL_FALSE;
        if (ok(SQLColAttributeW(st.get(), i, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr, &autoUnique)) && autoUnique == SQL_TRUE) {
            c.autoIncrement = true;
            if (!c.baseTable.isEmpty()) {
                TableMeta &m = meta_[c.baseTable.toUpper()];
                if (m.identityColumn.isEmpty())
                    m.identityColumn = c.baseColumn;
            }
        }
    }
    for (;;) {
        const SQLRETURN rc = SQLFetch(st.get());
        if (rc == SQL_NO_DATA)
            break;
        if (!ok(rc))
            raiseOdbc(SQL_HANDLE_STMT, st.get(), QStringLiteral("Zapisov rezultata ni mogoče prebrati."), sql);
        // Cells are stored row by row in one flat list: with 3 columns, row 1, column 2 (both from
        // 0) lands at 1 * 3 + 2 = 5. ODBC columns count from 1, the vectors from 0.
        for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(n); ++i)
            data.cells.push_back(st.value(i, types[i - 1]));
    }
    return data;
}

// Reads a whole table, sorted by the columns of the named index. The index may be given by its
// short or its stored name; one that is not found leaves the rows in whatever order the database
// returns.
RowData OdbcBackend::openTable(const QString &table, const QString &orderByIndex)
{
    QString sql = QStringLiteral("SELECT * FROM ") + qualifiedTable(splitQualified(table).first, splitQualified(table).second);
    if (!orderByIndex.isEmpty()) {
        for (const CatalogIndexInfo &ix : indexes(table)) {
            if (ix.name.compare(orderByIndex, Qt::CaseInsensitive) == 0 || ix.storedName.compare(orderByIndex, Qt::CaseInsensitive) == 0) {
                QStringList cols;
                for (const QString &c : ix.columns)
                    cols << quoteName(c);
                if (!cols.isEmpty())
                    sql += QStringLiteral(" ORDER BY ") + cols.join(QStringLiteral(", "));
                break;
            }
        }
    }
    // The table is passed on so that columns can be tied to it even if the driver does not name
    // their source.
    return runQuery(sql, table);
}


// ---- transactions -----------------------------------------------------------------------------

void OdbcBackend::beginTransaction()
{
    // ODBC has no explicit begin: with autocommit off, the next statement starts the transaction,
    // and it lasts until SQLEndTran.
    if (!ok(SQLSetConnectAttr(h_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
        raiseOdbc(SQL_HANDLE_DBC, h_->dbc, QStringLiteral("Transakcije ni mogoče začeti."));
    inTransaction_ = true;
}

void OdbcBackend::endTransaction(bool commit)
{
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, h_->dbc, commit ? SQL_COMMIT : SQL_ROLLBACK);
    // This must follow SQLEndTran, because switching autocommit back on commits whatever is still
    // open.
    SQLSetConnectAttr(h_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    // Cleared before any error is raised, so a failed commit does not leave the object believing a
    // transaction is still running.
    inTransaction_ = false;
    if (!ok(rc))
        raiseOdbc(SQL_HANDLE_DBC, h_->dbc,
                  commit ? QStringLiteral("Transakcije ni mogoče potrditi.") : QStringLiteral("Transakcije ni mogoče preklicati."));
}

void OdbcBackend::commitTransaction()
{
    endTransaction(true);
}

void OdbcBackend::rollbackTransaction()
{
    endTransaction(false);
}

// ---- writing back -----------------------------------------------------------------------------

const OdbcBackend::TableMeta &OdbcBackend::meta(const QString &table)
{
    // Keys are upper-cased so that different spellings of a table name share one entry. The
    // returned reference points into meta_ and must not be kept across anything that clears or
    // removes entries.
    TableMeta &m = meta_[table.toUpper()];
    if (m.read)
        return m;
    // Set before reading, so a table whose catalogue read fails is not tried again until its entry
    // is dropped. It then keeps whatever was gathered before the failure.
    m.read = true;
    try {
        for (const CatalogColumnInfo &c : columns(table)) {
            m.columnNames << c.name;
            if (c.autoIncrement && m.identityColumn.isEmpty())
                m.identityColumn = c.name;
        }
        Statement st(h_->dbc, timeout_);
        std::u16string t = wide(table);
        // If the driver cannot report primary keys, the key list just stays empty; this is not an
        // error.
        if (ok(SQLPrimaryKeysW(st.get(), nullptr, 0, nullptr, 0, wptr(t), static_cast<SQLSMALLINT>(t.size())))) {
            std::vector<std::pair<long, QString>> keys;
            while (ok(SQLFetch(st.get())))
                keys.push_back({catalogNumber(st, 5), catalogText(st, 4)});
            // Sorting by position within the key puts a composite key in its declared order: (2,
            // B), (1, A) becomes A, B. indexes() relies on that order when it compares column
            // lists.
            std::sort(keys.begin(), keys.end());
            for (const auto &k : keys)
                m.primaryKey << k.second;
        }
    } catch (const vb::Error &) {
        // A table the catalogue cannot describe is read, not written.
    }
    return m;
}

// The column the database numbers itself on an insert: the table's identity column, or a
// one-column primary key the insert leaves out (SQLite's row number, an identity key).
QString OdbcBackend::identityColumnOf(const RowWrite &w)
{
    const TableMeta &m = meta(w.table);
    if (!m.identityColumn.isEmpty())
        return m.identityColumn;
    // A key of several columns, or one whose value the insert supplies, gives an empty name, and
    // then no identity is asked for.
    if (m.primaryKey.size() == 1 && !w.setColumns.contains(m.primaryKey.first(), Qt::CaseInsensitive))
        return m.primaryKey.first();
    return {};
}

// Builds one parameterised statement from the row description, runs it and returns the affected
// row count. Markers are filled by position, so values must be added in the order their question
// marks appear in the text. Updates and deletes need at least one where column, or the SQL ends
// after WHERE and is rejected.
long OdbcBackend::runWrite(const RowWrite &w, long long *identity)
{
    const QString table = qualifiedTable(w.schema, w.table);
    QString sql;
    // This is the most that can be needed; null conditions use no parameter.
    Parameters params(w.setColumns.size() + w.whereColumns.size());
    auto whereClause = [&]() {
        QStringList conds;
        for (int i = 0; i < w.whereColumns.size(); ++i) {
            const vb::Variant &v = w.whereValues[static_cast<size_t>(i)];
            const QString col = w.whereIsRowid ? QStringLiteral("rowid") : quoteName(w.whereColumns[i]);
            // In SQL, a comparison with null never matches, so null and Empty values become IS
            // NULL without a marker. Columns A and B with values 5 and null give A = ? AND B IS
            // NULL, and one parameter.
            if (v.isNull() || v.isEmpty()) {
                conds << col + QStringLiteral(" IS NULL");
            } else {
                conds << col + QStringLiteral(" = ?");
                params.add(v, w.whereTypes.empty() ? adVariant : w.whereTypes[static_cast<size_t>(i)]);
            }
        }
        return conds.join(QStringLiteral(" AND "));
    };
    if (w.kind == RowWrite::Insert) {
        // An empty column list with VALUES () is not accepted by SQL Server or SQLite, so an
        // insert without values asks for the defaults.
        if (w.setColumns.isEmpty()) {
            sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES");
        } else {
            QStringList cols, marks;
            for (int i = 0; i < w.setColumns.size(); ++i) {
                cols << quoteName(w.setColumns[i]);
                marks << QStringLiteral("?");
                params.add(w.setValues[static_cast<size_t>(i)], w.setTypes.empty() ? adVariant : w.setTypes[static_cast<size_t>(i)]);
            }
            sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols.join(QStringLiteral(", "))
                + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
        }
    } else if (w.kind == RowWrite::Update) {
        QStringList sets;
        for (int i = 0; i < w.setColumns.size(); ++i) {
            sets << quoteName(w.setColumns[i]) + QStringLiteral(" = ?");
            params.add(w.setValues[static_cast<size_t>(i)], w.setTypes.empty() ? adVariant : w.setTypes[static_cast<size_t>(i)]);
        }
        // whereClause() adds its parameters as it runs, so it may only be called once the SET
        // values have been added.
        sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
            + QStringLiteral(" WHERE ") + whereClause();
    } else {
        sql = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + whereClause();
    }
    Statement st(h_->dbc, timeout_);
    params.bind(st.get(), sql);
    st.execDirect(sql);
    const long affected = st.rowCount();
    // Zero rows means that the row no longer matches the values it was looked up by. The exception
    // makes writeRows undo the batch if it opened the transaction itself.
    if (w.kind != RowWrite::Insert && affected == 0)
        raiseError(dberr::RowNotFound, kSource,
                   QStringLiteral("Zapisa v tabeli %1 ni več mogoče najti: medtem ga je spremenil ali izbrisal drug uporabnik.")
                       .arg(w.table),
                   sql);
    // The new number is known only to this connection and only until its next insert, so it is
    // fetched right away. It stays 0 if the table has no such column or the database returns null,
    // and writeRows takes 0 as "none".
    if (w.kind == RowWrite::Insert && identity) {
        *identity = 0;
        if (!identityColumnOf(w).isEmpty()) {
            const bool sqlite = dbms_.contains(QLatin1String("SQLite"), Qt::CaseInsensitive);
            const RowData id = runQuery(sqlite ? QStringLiteral("SELECT last_insert_rowid()") : QStringLiteral("SELECT @@IDENTITY"), {});
            if (id.rowCount() == 1 && !id.at(0, 0).isNull())
                *identity = static_cast<long long>(vb::CDbl(id.at(0, 0)));
        }
    }
    return affected;
}

// Applies the writes in order and returns one result for each. Without an open transaction it
// starts its own, so the batch succeeds or fails as a whole. Inside a caller's transaction it
// neither commits nor rolls back: after an error, that decision is the caller's.
std::vector<RowWriteResult> OdbcBackend::writeRows(const std::vector<RowWrite> &writes)
{
    std::vector<RowWriteResult> results;
    const bool own = !inTransaction_;
    if (own)
        beginTransaction();
    try {
        for (const RowWrite &w : writes) {
            RowWriteResult r;
            long long identity = 0;
            r.affected = runWrite(w, &identity);
            if (w.kind == RowWrite::Insert) {
                Inserted ins;
                ins.table = w.table;
                ins.columns = w.setColumns;
                ins.values = w.setValues;
                ins.types = w.setTypes;
                ins.identityColumn = identityColumnOf(w);
                if (!ins.identityColumn.isEmpty() && identity != 0)
                    ins.identity = vb::Variant(static_cast<double>(identity));
                // This number is a ticket from a running counter, not a row number in the
                // database. It only means something to readRow on this same object.
                r.rowid = ++insertCounter_;
                inserted_[r.rowid] = std::move(ins);
            }
            results.push_back(r);
        }
        if (own)
            commitTransaction();
    } catch (...) {
        // An error during the rollback is swallowed so that the caller sees the one that caused
        // it.
        if (own) {
            try {
                rollbackTransaction();
            } catch (...) {
            }
        }
        throw;
    }
    return results;
}

// Returns the current values of a row that writeRows inserted, in the order of columns. The result
// is filled in layers: nulls first, then the values as written, then, if the row can be found by
// its key, what the database holds, including defaults and generated numbers.
std::vector<vb::Variant> OdbcBackend::readRow(const QString &schema, const QString &table, long long rowid,
                                              const QStringList &columns)
{
    std::vector<vb::Variant> out(static_cast<size_t>(columns.size()), vb::Variant::null());
    const auto it = inserted_.find(rowid);
    if (it == inserted_.end())
        return out;
    // Copied because erasing destroys the entry. Each ticket works once: a second call with the
    // same rowid returns only nulls.
    const Inserted ins = it->second;
    inserted_.erase(it);
    // What was written, in case the row cannot be read back.
    for (int i = 0; i < columns.size(); ++i)
        for (int k = 0; k < ins.columns.size(); ++k)
            if (ins.columns[k].compare(columns[i], Qt::CaseInsensitive) == 0)
                out[static_cast<size_t>(i)] = ins.values[static_cast<size_t>(k)];
    // The row's identity: its identity column, else its primary key as written.
    QStringList keyCols;
    std::vector<vb::Variant> keyVals;
    std::vector<int> keyTypes;
    if (!ins.identityColumn.isEmpty() && !ins.identity.isNull()) {
        keyCols << ins.identityColumn;
        keyVals.push_back(ins.identity);
        keyTypes.push_back(adBigInt);
    } else {
        for (const QString &k : meta(table).primaryKey) {
            const int at = static_cast<int>(ins.columns.indexOf(QRegularExpression(QRegularExpression::escape(k),
                                                                                   QRegularExpression::CaseInsensitiveOption)));
            // A key with a missing or null part cannot pick out the row, so the parts found so far
            // are dropped and the written values are returned instead.
            if (at < 0 || ins.values[static_cast<size_t>(at)].isNull()) {
                keyCols.clear();
                break;
            }
            keyCols << k;
            keyVals.push_back(ins.values[static_cast<size_t>(at)]);
            keyTypes.push_back(ins.types.empty() ? adVariant : ins.types[static_cast<size_t>(at)]);
        }
    }
    // Without a key there is nothing to search by, and without columns nothing to select.
    if (keyCols.isEmpty() || columns.isEmpty())
        return out;
    QStringList cols, conds;
    for (const QString &c : columns)
        cols << quoteName(c);
    // From here keyCols, keyVals and keyTypes run in parallel: the entry at i in each describes
    // the same key column.
    Parameters params(static_cast<size_t>(keyCols.size()));
    for (int i = 0; i < keyCols.size(); ++i) {
        conds << quoteName(keyCols[i]) + QStringLiteral(" = ?");
        params.add(keyVals[static_cast<size_t>(i)], keyTypes[static_cast<size_t>(i)]);
    }
    const QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + qualifiedTable(schema, table) + QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    Statement st(h_->dbc, timeout_);
    params.bind(st.get(), sql);
    st.execDirect(sql);
    // Column types as the table describes them.
    std::vector<int> types(static_cast<size_t>(columns.size()), adVarWChar);
    // A column that cannot be described is read as text.
    for (int i = 0; i < columns.size(); ++i) {
        SQLSMALLINT sqlType = 0, decimals = 0, nullable = 0, nameLen = 0;
        SQLULEN size = 0;
        SQLWCHAR name[256];
        if (ok(SQLDescribeColW(st.get(), static_cast<SQLUSMALLINT>(i + 1), name, 255, &nameLen, &sqlType, &size, &decimals, &nullable)))
            types[static_cast<size_t>(i)] = adoTypeOf(sqlType, size, decimals).first;
    }
    // If no row comes back, the values as written stay in place.
    if (ok(SQLFetch(st.get())))
        for (int i = 0; i < columns.size(); ++i)
            out[static_cast<size_t>(i)] = st.value(static_cast<SQLUSMALLINT>(i + 1), types[static_cast<size_t>(i)]);
    return out;
}

// ---- catalogue --------------------------------------------------------------------------------

std::vector<CatalogTableInfo> OdbcBackend::tables()
{
    std::vector<CatalogTableInfo> out;
    Statement st(h_->dbc, timeout_);
    std::u16string types = wide(QStringLiteral("TABLE,VIEW"));
    // System tables are not requested by type, but system views still come through and are
    // filtered out by schema below.
    if (!ok(SQLTablesW(st.get(), nullptr, 0, nullptr, 0, nullptr, 0, wptr(types), static_cast<SQLSMALLINT>(types.size()))))
        raiseOdbc(SQL_HANDLE_STMT, st.get(), QStringLiteral("Seznama tabel ni mogoče prebrati."));
    // The column numbers are fixed by ODBC for SQLTables: 2 is the schema, 3 the name, 4 the type.
    while (ok(SQLFetch(st.get()))) {
        CatalogTableInfo t;
        const QString schema = catalogText(st, 2);
        t.name = catalogText(st, 3);
        // Whatever is not a view is reported as a table, so callers meet only these two words.
        t.type = catalogText(st, 4).toUpper() == QLatin1String("VIEW") ? QStringLiteral("VIEW") : QStringLiteral("TABLE");
        if (schema.compare(QLatin1String("sys"), Qt::CaseInsensitive) == 0
            || schema.compare(QLatin1String("INFORMATION_SCHEMA"), Qt::CaseInsensitive) == 0 || t.name.startsWith(QLatin1String("sqlite_")))
            continue;
        out.push_back(t);
    }
    return out;
}

// Describes a table from the driver's catalogue, one entry per column. meta() builds its column
// list and identity column from this result.
std::vector<CatalogColumnInfo> OdbcBackend::columns(const QString &table)
{
    std::vector<CatalogColumnInfo> out;
    Statement st(h_->dbc, timeout_);
    std::u16string t = wide(table);
    if (!ok(SQLColumnsW(st.get(), nullptr, 0, nullptr, 0, wptr(t), static_cast<SQLSMALLINT>(t.size()), nullptr, 0)))
        raiseOdbc(SQL_HANDLE_STMT, st.get(), QStringLiteral("Stolpcev tabele %1 ni mogoče prebrati.").arg(table));
    while (ok(SQLFetch(st.get()))) {
        CatalogColumnInfo c;
        c.name = catalogText(st, 4);
        const auto sqlType = static_cast<SQLSMALLINT>(catalogNumber(st, 5));
        c.declaredType = catalogText(st, 6);
        const auto size = static_cast<SQLULEN>(catalogNumber(st, 7));
        const auto decimals = static_cast<SQLSMALLINT>(catalogNumber(st, 9));
        c.nullable = catalogNumber(st, 11) != SQL_NO_NULLS;
        auto [type, defined] = adoTypeOf(sqlType, size, decimals);
        const QString declared = c.declaredType.toLower();
        // The declared name overrides the reported type, because money columns can arrive as plain
        // decimals. The match also covers smallmoney; a currency value takes 8 bytes.
        if (declared.contains(QLatin1String("money")))
            type = adCurrency, defined = 8;
        c.type = type;
        c.definedSize = defined;
        // Auto-numbering is recognised by the type name alone, as in "int identity".
        c.autoIncrement = declared.contains(QLatin1String("identity")) || declared.contains(QLatin1String("autoincrement"));
        out.push_back(c);
    }
    return out;
}

// Lists a table's indexes in two steps: the rows of SQLStatistics, one per index column, are
// grouped by index name, and then the primary key is matched to one of the groups or added as an
// entry of its own.
std::vector<CatalogIndexInfo> OdbcBackend::indexes(const QString &table)
{
    std::vector<CatalogIndexInfo> out;
    std::u16string t = wide(table);
    {
        // The inner block closes this statement before meta() below may open others on the same
        // connection.
        Statement st(h_->dbc, timeout_);
        if (!ok(SQLStatisticsW(st.get(), nullptr, 0, nullptr, 0, wptr(t), static_cast<SQLSMALLINT>(t.size()), SQL_INDEX_ALL,
                               SQL_QUICK)))
            raiseOdbc(SQL_HANDLE_STMT, st.get(), QStringLiteral("Indeksov tabele %1 ni mogoče prebrati.").arg(table));
        std::vector<std::tuple<QString, long, QString, bool>> rows; // index, position, column, unique
        while (ok(SQLFetch(st.get()))) {
            const long kind = catalogNumber(st, 7);
            // Such a row holds figures on the table itself and names no index.
            if (kind == SQL_TABLE_STAT)
                continue;
            const bool nonUnique = catalogNumber(st, 4) != 0;
            const QString name = catalogText(st, 6);
            const long pos = catalogNumber(st, 8);
            const QString col = catalogText(st, 9);
            if (!name.isEmpty())
                rows.emplace_back(name, pos, col, !nonUnique);
        }
        for (const auto &[name, pos, col, unique] : rows) {
            // A structured binding cannot be captured by a lambda in C++17, so the lambda uses
            // this plain reference.
            const QString &stored = name;
            auto it = std::find_if(out.begin(), out.end(), [&](const CatalogIndexInfo &ix) { return ix.storedName == stored; });
            if (it == out.end()) {
                CatalogIndexInfo ix;
                ix.storedName = name;
                ix.name = name;
                // Undoes the naming in createIndex: for table Orders, the stored name
                // Orders__ByDate is shown as ByDate. storedName keeps the full name, which is what
                // the database knows.
                const QString prefix = table + QStringLiteral("__");
                if (name.startsWith(prefix, Qt::CaseInsensitive))
                    ix.name = name.mid(prefix.size());
                ix.unique = unique;
                out.push_back(ix);
                it = out.end() - 1;
            }
            // Columns may arrive out of order, so gaps are filled with blanks. If position 3
            // arrives when one column is known, one blank is added and the column is appended as
            // third; position 2 later replaces the blank.
            if (it->columns.size() < pos)
                while (it->columns.size() < pos - 1)
                    it->columns << QString();
            if (pos >= 1 && pos <= it->columns.size())
                it->columns[pos - 1] = col;
            else
                it->columns << col;
        }
    }
    // An index stands for the primary key if it has the same columns in the same order, ignoring
    // case. Only the first such index is marked.
    const QStringList pk = meta(table).primaryKey;
    if (!pk.isEmpty()) {
        bool found = false;
        for (CatalogIndexInfo &ix : out) {
            if (ix.columns.size() == pk.size()) {
                bool same = true;
                for (int i = 0; i < pk.size(); ++i)
                    same = same && ix.columns[i].compare(pk[i], Qt::CaseInsensitive) == 0;
                if (same && !found) {
                    ix.primaryKey = true;
                    ix.unique = true;
                    found = true;
                }
            }
        }
        // Some keys have no index of their own, such as an INTEGER PRIMARY KEY in SQLite. The key
        // is then listed first under a name made up here, which the database does not know.
        if (!found) {
            CatalogIndexInfo ix;
            ix.name = QStringLiteral("PrimaryKey");
            ix.storedName = ix.name;
            ix.unique = true;
            ix.primaryKey = true;
            ix.columns = pk;
            out.insert(out.begin(), ix);
        }
    }
    return out;
}

namespace {

// Maps an ADO column type to a SQL Server type name. Types not listed become NVARCHAR text.
QString serverType(const NewColumn &c)
{
    switch (c.type) {
    case adCurrency:
        return QStringLiteral("MONEY");
    case adDate:
    case adDBDate:
    case adDBTimeStamp:
        return QStringLiteral("DATETIME");
    case adBoolean:
        return QStringLiteral("BIT");
    // SQL Server's TINYINT holds only 0 to 255, so signed bytes need the wider type; the unsigned
    // ones share it.
    case adSmallInt:
    case adTinyInt:
    case adUnsignedTinyInt:
        return QStringLiteral("SMALLINT");
    case adInteger:
        // autoIncrement takes effect only for this type; on others it is ignored.
        return c.autoIncrement ? QStringLiteral("INT IDENTITY(1,1)") : QStringLiteral("INT");
    case adBigInt:
        return QStringLiteral("BIGINT");
    case adSingle:
    case adDouble:
    case adNumeric:
    case adDecimal:
        return QStringLiteral("FLOAT");
    case adLongVarWChar:
    case adLongVarChar:
        return QStringLiteral("NTEXT");
    default:
        // Lengths from 1 to 4000, the most NVARCHAR(n) allows, are kept; others become 255. So 50
        // gives NVARCHAR(50), while 0 and 5000 both give NVARCHAR(255).
        return QStringLiteral("NVARCHAR(%1)").arg(c.definedSize > 0 && c.definedSize <= 4000 ? c.definedSize : 255);
    }
}

} // namespace

// Creates only the columns; keys and indexes are added afterwards through createIndex. SQL Server
// accepts a primary key only on NOT NULL columns, so a future key column must have nullable off
// here.
void OdbcBackend::createTable(const QString &table, const std::vector<NewColumn> &cols)
{
    QStringList defs;
    for (const NewColumn &c : cols)
        defs << quoteName(c.name) + QLatin1Char(' ') + serverType(c) + (c.nullable ? QString() : QStringLiteral(" NOT NULL"));
    execute(QStringLiteral("CREATE TABLE ") + quoteName(table) + QStringLiteral(" (") + defs.join(QStringLiteral(", ")) + QLatin1Char(')'));
    meta_.remove(table.toUpper());
}

void OdbcBackend::dropTable(const QString &table)
{
    execute(QStringLiteral("DROP TABLE ") + quoteName(table));
    meta_.remove(table.toUpper());
}

// Creates an index or, for a primary key, a table constraint. Only the constraint makes the driver
// report the columns as the primary key, which meta() needs for finding rows.
void OdbcBackend::createIndex(const QString &table, const CatalogIndexInfo &index)
{
    QStringList cols;
    for (const QString &c : index.columns)
        cols << quoteName(c);
    // Without a stored name, the table name is put in front: Orders and ByDate give
    // Orders__ByDate, which indexes() shortens again.
    const QString name = index.storedName.isEmpty() ? table + QStringLiteral("__") + index.name : index.storedName;
    if (index.primaryKey)
        execute(QStringLiteral("ALTER TABLE ") + quoteName(table) + QStringLiteral(" ADD CONSTRAINT ") + quoteName(name)
                + QStringLiteral(" PRIMARY KEY (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')'));
    else
        execute(QStringLiteral("CREATE ") + (index.unique ? QStringLiteral("UNIQUE ") : QString()) + QStringLiteral("INDEX ")
                + quoteName(name) + QStringLiteral(" ON ") + quoteName(table) + QStringLiteral(" (") + cols.join(QStringLiteral(", "))
                + QLatin1Char(')'));
    meta_.remove(table.toUpper());
}

// Gives the creation date where the server keeps one. The date is treated as optional: SQLite, a
// table that is not found and a failed query all give null, not an error.
vb::Variant OdbcBackend::dateCreated(const QString &table)
{
    if (dbms_.contains(QLatin1String("SQLite"), Qt::CaseInsensitive))
        return vb::Variant::null();
    try {
        Statement st(h_->dbc, timeout_);
        Parameters p(1);
        p.add(vb::Variant(table), adVarWChar);
        const QString sql = QStringLiteral("SELECT create_date FROM sys.tables WHERE name = ?");
        p.bind(st.get(), sql);
        st.execDirect(sql);
        if (ok(SQLFetch(st.get())))
            return st.value(1, adDate);
    } catch (const vb::Error &) {
    }
    return vb::Variant::null();
}

// Always raises NotSupported; detachDatabase ends here too, so both give the same message.
void OdbcBackend::attachDatabase(const QString &, const QString &)
{
    raiseError(adoerr::NotSupported, kSource,
               QStringLiteral("Pripenjanje datotek podatkovnih baz je mogoče le pri povezavi na datoteko, ne na strežnik SQL."));
}

void OdbcBackend::detachDatabase(const QString &alias)
{
    attachDatabase(alias, {});
}

// ---- registration -----------------------------------------------------------------------------

std::unique_ptr<Backend> openOdbcBackend(const ConnectionStringParts &parts, int commandTimeout)
{
    const QString connStr = odbcConnectionString(parts);
    int login = 15;
    const QString t = parts.value(QStringLiteral("Connect Timeout"));
    // Text that is not a number converts to 0 and keeps the default of 15 seconds, as do 0 and
    // negative values. A setting of 0 therefore does not mean waiting without limit.
    if (!t.isEmpty() && t.toInt() > 0)
        login = t.toInt();
    // Other kinds of source pass the constructor's error on unchanged; only SQL Server gets the
    // message below that names server and database.
    if (parts.kind != ConnectionStringParts::SqlServer)
        return std::make_unique<OdbcBackend>(connStr, commandTimeout, login);
    try {
        return std::make_unique<OdbcBackend>(connStr, commandTimeout, login);
    } catch (const vb::Error &e) {
        // The constructor raises this number when the driver cannot be loaded or the connection
        // fails. It is raised again with the same number and detail, so callers can still test for
        // it and the driver's text is kept.
        if (e.number() != adoerr::ProviderNotFound)
            throw;
        raiseError(e.number(), kSource,
                   QStringLiteral("Povezave s strežnikom SQL %1 (podatkovna baza %2) ni mogoče odpreti.")
                       .arg(parts.value(QStringLiteral("Data Source")).isEmpty() ? parts.value(QStringLiteral("Server"))
                                                                                 : parts.value(QStringLiteral("Data Source")),
                            parts.value(QStringLiteral("Initial Catalog")).isEmpty() ? parts.value(QStringLiteral("Database"))
                                                                                     : parts.value(QStringLiteral("Initial Catalog"))),
                   e.detail());
    }
}

// Only hands over the function; no driver is loaded and no connection made until Connection calls
// it.
void registerOdbcBackend()
{
    Connection::setOdbcBackendFactory(&openOdbcBackend);
}

} // namespace db

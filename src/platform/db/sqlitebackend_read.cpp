// The SQLite backend's reads: queries, a window of a query's rows, a row found in a query's order,
// a table opened whole or by the values of some of its columns.
#include "platform/db/sqlitebackend_p.h"

#include "platform/db/dberror.h"
#include "platform/db/jetsql.h"
#include "platform/vb/error.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace db {

using namespace sqliteimpl;

namespace {

// The hidden last column of a read that carries each row's rowid (isKeylessRowid), by which the
// rows are found again for their changes.
void markRowidColumn(ColumnDef &c, sqlite3_stmt *st, int column)
{
    c.hidden = true;
    c.rowidOfQuery = true;
    c.key = true;
    c.type = adInteger;
    c.definedSize = 4;
    c.baseTable = QString::fromUtf8(sqlite3_column_table_name(st, column));
    c.baseSchema = QString::fromUtf8(sqlite3_column_database_name(st, column));
    c.baseColumn = QStringLiteral("rowid");
}

} // namespace

RowData SqliteBackend::query(const QString &jetSql)
{
    return readQuery(jetSql, false);
}

RowData SqliteBackend::queryForWriting(const QString &jetSql)
{
    return readQuery(jetSql, true);
}

namespace {

// The place of a statement's own ORDER BY (-1 when it has none): the last one that no
// parenthesis closes after it (one of a subquery is followed by the parenthesis that closes it).
qsizetype topLevelOrderBy(const QString &sql)
{
    const qsizetype at = sql.lastIndexOf(QLatin1String(" ORDER BY "), -1, Qt::CaseInsensitive);
    if (at < 0)
        return -1;
    int depth = 0;
    for (qsizetype i = at; i < sql.size(); ++i) {
        if (sql[i] == u'(')
            ++depth;
        else if (sql[i] == u')' && --depth < 0)
            return -1;
    }
    return at;
}

// A statement of one table with the rows equal in its order put in the order they were
// written: ", rowid" after its ORDER BY, or an ORDER BY rowid of its own. Empty when its rows
// are limited (TOP), which a window read after the limit would not respect.
QString orderedByRowid(const QString &sql)
{
    if (sql.contains(QLatin1String(" LIMIT "), Qt::CaseInsensitive))
        return {};
    return sql + (topLevelOrderBy(sql) >= 0 ? QStringLiteral(", rowid") : QStringLiteral(" ORDER BY rowid"));
}

// The terms of an ORDER BY list, split at its commas outside parentheses and quotes.
QStringList orderTerms(const QString &list)
{
    QStringList out;
    int depth = 0;
    QChar quote;
    qsizetype from = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'[') {
            quote = u']';
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u',' && depth == 0) {
            out << list.mid(from, i - from).trimmed();
            from = i + 1;
        }
    }
    out << list.mid(from).trimmed();
    return out;
}

// An ORDER BY term in the other direction.
QString reversedTerm(const QString &term)
{
    if (term.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive))
        return term.left(term.size() - 5);
    if (term.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive))
        return term.left(term.size() - 4) + QStringLiteral(" DESC");
    return term + QStringLiteral(" DESC");
}

} // namespace

std::optional<RowData> SqliteBackend::queryWindow(const QString &jetSql, long long offset, long limit,
                                                  long long rowsInAll)
{
    const TranslatedSql t = translate(jetSql);
    if (t.kind != TranslatedSql::Select || !t.attach.isEmpty() || t.rowidSql.isEmpty()
        || t.rowidSql.contains(QLatin1String(" LIMIT "), Qt::CaseInsensitive))
        return std::nullopt;
    // The statement's columns and rows, and its order with the rowid last.
    const qsizetype orderAt = topLevelOrderBy(t.rowidSql);
    const QString body = orderAt >= 0 ? t.rowidSql.left(orderAt) : t.rowidSql;
    QStringList terms = orderAt >= 0 ? orderTerms(t.rowidSql.mid(orderAt + 10)) : QStringList();
    terms << QStringLiteral("rowid");
    // The rows of the window are picked by their rowids alone, so that what SQLite orders or steps
    // over is the order's values and the rowid, not whole rows; a window in the list's second
    // half is counted from its end, in the order reversed.
    const qsizetype fromAt = body.indexOf(QLatin1String(" FROM "), 0, Qt::CaseInsensitive);
    if (fromAt < 0)
        return std::nullopt;
    offset = std::max(0LL, offset);
    limit = std::max(0L, limit);
    QStringList pickTerms = terms;
    long long pickOffset = offset;
    if (rowsInAll > 0 && offset > rowsInAll / 2) {
        for (QString &term : pickTerms)
            term = reversedTerm(term);
        pickOffset = std::max(0LL, rowsInAll - offset - limit);
        limit = static_cast<long>(std::min<long long>(limit, rowsInAll - offset));
    }
    const QString pick = QStringLiteral("SELECT rowid") + body.mid(fromAt) + QStringLiteral(" ORDER BY ")
        + pickTerms.join(QStringLiteral(", ")) + QStringLiteral(" LIMIT %1 OFFSET %2").arg(limit).arg(pickOffset);
    // The rows themselves are looked up by their rowids, none through an index: SQLite would
    // otherwise walk an index of the order over the whole table to spare ordering the few rows.
    const qsizetype whereAt = body.indexOf(QLatin1String(" WHERE "), fromAt, Qt::CaseInsensitive);
    const QString restricted = whereAt >= 0
        ? body.left(whereAt) + QStringLiteral(" NOT INDEXED WHERE (") + body.mid(whereAt + 7) + QStringLiteral(") AND rowid IN (") + pick
            + QLatin1Char(')')
        : body + QStringLiteral(" NOT INDEXED WHERE rowid IN (") + pick + QLatin1Char(')');
    const QString sql = restricted + QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    startCommand();
    Stmt st(prepare(sql));
    const int last = sqlite3_column_count(st) - 1;
    if (last <= 0 || !isKeylessRowid(st, last))
        return std::nullopt;
    RowData data = readResult(st, sql, false, &t);
    markRowidColumn(data.columns[last], st, last);
    return data;
}

std::optional<long long> SqliteBackend::findRow(const QString &jetSql, long long from, bool backward,
                                                std::optional<long long> rowid)
{
    const TranslatedSql t = translate(jetSql);
    if (t.kind != TranslatedSql::Select || !t.attach.isEmpty() || (rowid && t.rowidSql.isEmpty()))
        return std::nullopt;
    QString sql = orderedByRowid(rowid ? t.rowidSql : t.sql);
    if (sql.isEmpty())
        return std::nullopt;
    from = std::max(0LL, from);
    // Forward from the row `from`; backward through the rows up to it, the last match kept.
    sql += backward ? QStringLiteral(" LIMIT %1").arg(from + 1) : QStringLiteral(" LIMIT -1 OFFSET %1").arg(from);
    startCommand();
    Stmt st(prepare(sql));
    const int column = rowid ? sqlite3_column_count(st) - 1 : 0;
    long long place = backward ? 0 : from, found = -1;
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            raiseSqliteError(db_, rc, kSource, sql);
        const bool match = rowid ? sqlite3_column_int64(st, column) == *rowid : sqlite3_column_int(st, column) != 0;
        if (match) {
            found = place;
            if (!backward)
                break;
        }
        ++place;
    }
    return found;
}

bool SqliteBackend::isKeylessRowid(sqlite3_stmt *stmt, int column)
{
    const char *table = sqlite3_column_table_name(stmt, column);
    const char *origin = sqlite3_column_origin_name(stmt, column);
    const char *schema = sqlite3_column_database_name(stmt, column);
    if (!table || !origin || !schema || qstricmp(origin, "rowid") != 0)
        return false;
    // An ordinary table (not a view, a virtual table or one without a rowid) whose "rowid" is
    // its rowid (no column of that name), without a primary key to find its rows by.
    sqlite3_stmt *st = nullptr;
    try {
        st = cachedStatement(QStringLiteral(
            "SELECT EXISTS (SELECT 1 FROM pragma_table_list(?1) WHERE schema = ?2 AND type = 'table' AND wr = 0)"
            " AND NOT EXISTS (SELECT 1 FROM pragma_table_info(?1, ?2) WHERE pk > 0 OR name = 'rowid' COLLATE SLNOCASE)"));
    } catch (const vb::Error &) {
        return false; // an SQLite without these pragmas: the rows are found by their values
    }
    struct Used {
        sqlite3_stmt *st;
        ~Used() { sqlite3_reset(st); }
    } used{st};
    sqlite3_bind_text(used.st, 1, table, -1, SQLITE_STATIC);
    sqlite3_bind_text(used.st, 2, schema, -1, SQLITE_STATIC);
    return sqlite3_step(used.st) == SQLITE_ROW && sqlite3_column_int(used.st, 0) == 1;
}

RowData SqliteBackend::readQuery(const QString &jetSql, bool withRowid)
{
    const TranslatedSql t = translate(jetSql);
    if (t.kind == TranslatedSql::Select && !t.attach.isEmpty()) {
        // The rows of a table of another file ("FROM t IN 'file'"): read with that file attached
        // for the read, as a query of rows of its own (not written back).
        startCommand();
        const QStringList attached = attachNamedFiles(t);
        RowData data;
        try {
            Stmt st(prepare(t.sql));
            data = readResult(st, t.sql, false, &t);
        } catch (...) {
            for (const QString &a : attached)
                detachAlias(a);
            throw;
        }
        for (const QString &a : attached)
            detachAlias(a);
        return data;
    }
    if (t.kind != TranslatedSql::Select) {
        execute(jetSql);
        return {};
    }
    startCommand();
    if (withRowid && !t.rowidSql.isEmpty()) {
        // The rows of one table without a primary key: read with the rowid of each as a last,
        // hidden column, which a write looks at first. Any other text is read as it stands.
        const QByteArray u = withoutTextIndexes(t.rowidSql).toUtf8();
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(db_, u.constData(), int(u.size()), &raw, nullptr) == SQLITE_OK) {
            Stmt st(raw);
            const int last = sqlite3_column_count(st) - 1;
            if (last > 0 && isKeylessRowid(st, last)) {
                RowData data = readResult(st, t.rowidSql, false, &t);
                markRowidColumn(data.columns[last], st, last);
                return data;
            }
        } else {
            sqlite3_finalize(raw);
        }
    }
    Stmt st(prepare(t.sql));
    return readResult(st, t.sql, false, &t);
}

RowData SqliteBackend::openTable(const QString &table, const QString &)
{
    const auto [schema, name] = resolveTable(table);
    if (!hasTable(schema, name))
        raiseError(dberr::UnknownTable, kSource,
                   QStringLiteral("Tabele ali poizvedbe ni mogoče najti: %1").arg(table));
    startCommand();
    // A view (a saved query) has no row identity of its own.
    bool view = false;
    {
        Stmt t(prepare(QStringLiteral("SELECT type FROM %1.sqlite_master WHERE name = ? COLLATE SLNOCASE")
                           .arg(quoteIdent(schema))));
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(t, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
        view = sqlite3_step(t) == SQLITE_ROW && columnText(t, 0) == QLatin1String("view");
    }
    const QString sql = (view ? QStringLiteral("SELECT * FROM %1") : QStringLiteral("SELECT rowid AS \"_rowid_\", * FROM %1"))
                            .arg(qualified(schema, name));
    Stmt st(prepare(sql));
    return readResult(st, sql, !view);
}

RowData SqliteBackend::openTableRange(const QString &table, const QStringList &columns,
                                      const std::vector<vb::Variant> &values)
{
    const auto [schema, name] = resolveTable(table);
    if (!hasTable(schema, name))
        raiseError(dberr::UnknownTable, kSource,
                   QStringLiteral("Tabele ali poizvedbe ni mogoče najti: %1").arg(table));
    // A view (a linked table is one) is read whole and narrowed in memory.
    {
        Stmt t(prepare(QStringLiteral("SELECT type FROM %1.sqlite_master WHERE name = ? COLLATE SLNOCASE")
                           .arg(quoteIdent(schema))));
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(t, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
        if (sqlite3_step(t) == SQLITE_ROW && columnText(t, 0) == QLatin1String("view"))
            return Backend::openTableRange(table, columns, values);
    }
    std::vector<int> types;
    QStringList where;
    const auto cols = this->columns(table);
    for (int i = 0; i < columns.size() && static_cast<size_t>(i) < values.size(); ++i) {
        int type = -1;
        for (const CatalogColumnInfo &c : cols)
            if (c.name.compare(columns[i], Qt::CaseInsensitive) == 0)
                type = c.type;
        types.push_back(type);
        where << quoteIdent(columns[i]) + QStringLiteral(" = ?");
    }
    startCommand();
    const QString sql = QStringLiteral("SELECT rowid AS \"_rowid_\", * FROM %1 WHERE %2")
                            .arg(qualified(schema, name), where.join(QStringLiteral(" AND ")));
    Stmt st(prepare(sql));
    for (size_t i = 0; i < types.size(); ++i)
        bindSqliteValue(st, static_cast<int>(i) + 1, values[i], types[i]);
    return readResult(st, sql, true);
}

} // namespace db

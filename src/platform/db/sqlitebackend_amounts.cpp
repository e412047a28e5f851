// The amounts the program's own statements store (INSERT … VALUES, INSERT … SELECT, UPDATE …
// SET): a computed amount its column cannot hold (money past the range of money, a floating
// value past the largest number of its type) is refused by the column and the row, and the
// statement leaves nothing behind.
//
// The table a statement writes is read from its text; the rows it stores are seen one by one
// before they are written (the pre-update hook), so that the statement's SELECT runs once. The
// hook cannot stop a statement: the statement runs to its end inside a savepoint of its own,
// which is rolled back when a row was refused.
//
// The declarations of the pre-update hook are given only when this is defined; the system's
// SQLite library is built with the hook.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1

#include "platform/db/sqlitebackend_p.h"

#include "platform/db/ado.h"
#include "platform/db/columnsums.h"
#include "platform/db/dberror.h"

#include <algorithm>
#include <cmath>

namespace db::sqliteimpl {

namespace {

// Reads the words and names of a statement's text.
struct Lexer {
    const QString &sql;
    int i = 0;
    void skipSpace()
    {
        while (i < sql.size() && sql[i].isSpace())
            ++i;
    }
    bool at(char c)
    {
        skipSpace();
        if (i < sql.size() && sql[i] == QLatin1Char(c)) {
            ++i;
            return true;
        }
        return false;
    }
    QString word()
    {
        skipSpace();
        const int s = i;
        while (i < sql.size() && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_')))
            ++i;
        return sql.mid(s, i - s).toUpper();
    }
    // A name, bare or quoted ("name", [name], `name`), without its quotes.
    QString name()
    {
        skipSpace();
        const int n = sql.size();
        if (i < n && (sql[i] == QLatin1Char('"') || sql[i] == QLatin1Char('[') || sql[i] == QLatin1Char('`'))) {
            const QChar close = sql[i] == QLatin1Char('[') ? QLatin1Char(']') : sql[i];
            QString out;
            for (++i; i < n; ++i) {
                if (sql[i] == close) {
                    if (close != QLatin1Char(']') && i + 1 < n && sql[i + 1] == close) {
                        out += close;
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += sql[i];
            }
            return out;
        }
        const int s = i;
        while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_')))
            ++i;
        return sql.mid(s, i - s);
    }
};

// What the text of an INSERT or UPDATE says of the table it writes.
struct WriteStatement {
    bool inserts = false;
    QString schema, table; // the schema empty when the statement names none
    QStringList columns;   // an INSERT's columns (empty: the table's, in their order)
    int selectStart = -1;  // an INSERT … SELECT: where its SELECT begins
};

std::optional<WriteStatement> parseWrite(const QString &sql)
{
    Lexer lx{sql};
    WriteStatement w;
    const QString first = lx.word();
    if (first == QLatin1String("INSERT") || first == QLatin1String("REPLACE")) {
        QString next = lx.word();
        if (next == QLatin1String("OR")) {
            lx.word();
            next = lx.word();
        }
        if (next != QLatin1String("INTO"))
            return std::nullopt;
        w.inserts = true;
    } else if (first == QLatin1String("UPDATE")) {
        const int save = lx.i;
        if (lx.word() == QLatin1String("OR"))
            lx.word();
        else
            lx.i = save;
    } else {
        return std::nullopt;
    }
    w.table = lx.name();
    if (lx.at('.')) {
        w.schema = w.table;
        w.table = lx.name();
    }
    if (w.table.isEmpty())
        return std::nullopt;
    if (!w.inserts)
        return w;
    if (lx.at('(')) {
        do {
            const QString c = lx.name();
            if (c.isEmpty())
                return w;
            w.columns << c;
        } while (lx.at(','));
        if (!lx.at(')'))
            return w;
    }
    lx.skipSpace();
    const int start = lx.i;
    if (lx.word() == QLatin1String("SELECT"))
        w.selectStart = start;
    return w;
}

bool held(sqlite3_value *v, int adoType)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
        if (adoType != adCurrency)
            return true;
        const sqlite3_int64 n = sqlite3_value_int64(v);
        return n <= 922337203685477LL && n >= -922337203685477LL;
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        return std::isfinite(d) && std::fabs(static_cast<long double>(d)) <= sumLimit(adoType);
    }
    default:
        return true; // no number: the column's reader says what it is
    }
}

long double magnitude(sqlite3_value *v)
{
    return std::fabs(static_cast<long double>(sqlite3_value_double(v)));
}

// The row a refused amount was to go into: its first texts, as the user knows the row.
QString rowText(sqlite3 *db, const WatchedTable &t, sqlite3_int64 rowid)
{
    QStringList parts;
    for (int k : t.texts) {
        sqlite3_value *v = nullptr;
        if (sqlite3_preupdate_new(db, k, &v) != SQLITE_OK || !v || sqlite3_value_type(v) == SQLITE_NULL)
            continue;
        const QString s = valueText(v).trimmed();
        if (!s.isEmpty())
            parts << s;
        if (parts.size() == 3)
            break;
    }
    return parts.isEmpty() ? QString::number(rowid) : parts.join(QLatin1Char('/'));
}

void beforeRowWritten(void *arg, sqlite3 *db, int op, const char *schema, const char *table, sqlite3_int64,
                      sqlite3_int64 newRowid)
{
    checkRowAgainstRule(db, op, schema, table);
    AmountWatch *w = *static_cast<AmountWatch **>(arg);
    if (!w || w->refused || op == SQLITE_DELETE)
        return;
    for (const WatchedTable &t : w->tables) {
        if (sqlite3_stricmp(table, t.table.constData()) != 0 ||
            (!t.schema.isEmpty() && sqlite3_stricmp(schema, t.schema.constData()) != 0))
            continue;
        if (sqlite3_preupdate_count(db) != t.columnCount)
            return; // the table changed under the statement: SQLite prepares it again
        for (const WatchedColumn &c : t.amounts) {
            sqlite3_value *v = nullptr;
            if (sqlite3_preupdate_new(db, c.index, &v) != SQLITE_OK || !v || held(v, c.adoType))
                continue;
            // A row already out of range may be mended and its other columns changed.
            sqlite3_value *old = nullptr;
            if (op == SQLITE_UPDATE && sqlite3_preupdate_old(db, c.index, &old) == SQLITE_OK && old &&
                !held(old, c.adoType) && !(magnitude(v) > magnitude(old)))
                continue;
            w->refused = true;
            w->column = c.name;
            w->row = rowText(db, t, newRowid);
            return;
        }
        return;
    }
}

// The words and names of a statement's text, in capitals, without its text literals.
QStringList wordsOf(const QString &sql)
{
    QStringList words;
    const int n = sql.size();
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            for (++i; i < n; ++i) {
                if (sql[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && sql[i + 1] == QLatin1Char('\'')) {
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
            }
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`') || c.isLetterOrNumber() ||
            c == QLatin1Char('_')) {
            Lexer lexer{sql, i};
            words << lexer.name().toUpper();
            i = std::max(lexer.i, i + 1);
            continue;
        }
        ++i;
    }
    return words;
}

// Whether the rows of a SELECT may come from more than one query joined (UNION, INTERSECT,
// EXCEPT), in its own text or in a view it reads: a column then has the declared type of the
// first query only, which says nothing of the values the others give.
bool joinsQueries(sqlite3 *db, const QString &select)
{
    const QStringList words = wordsOf(select);
    static const QStringList joining = {QStringLiteral("UNION"), QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT")};
    for (const QString &j : joining)
        if (words.contains(j))
            return true;
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type = 'view'", -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return true;
    }
    Stmt views(raw);
    while (sqlite3_step(views) == SQLITE_ROW) {
        if (!words.contains(columnText(views, 0).toUpper()))
            continue;
        const QStringList viewWords = wordsOf(columnText(views, 1));
        for (const QString &j : joining)
            if (viewWords.contains(j))
                return true;
    }
    return false;
}

// The columns an INSERT … SELECT fills with an amount copied as it is stored (a column of the
// same type read as it stands): a copy makes no amount its column could not hold before, and a
// row out of range that another program stored is named where its column is added up, not where
// it is copied (an upgrade copies every table). Empty for any other statement, and for a SELECT
// that joins queries, whose values the declared types do not tell.
QStringList copiedColumns(sqlite3 *db, const QString &sql, const WriteStatement &w, const WatchedTable &target)
{
    if (w.selectStart < 0 || joinsQueries(db, sql.mid(w.selectStart)))
        return {};
    const QByteArray select = sql.mid(w.selectStart).toUtf8();
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, select.constData(), int(select.size()), &raw, nullptr) != SQLITE_OK || !raw) {
        sqlite3_finalize(raw);
        return {};
    }
    Stmt sel(raw);
    QStringList copied;
    for (int k = 0; k < sqlite3_column_count(sel); ++k) {
        const char *decl = sqlite3_column_decltype(sel, k);
        if (!decl)
            continue; // computed
        const int type = adoTypeOfDeclared(QString::fromUtf8(decl)).first;
        for (const WatchedColumn &c : target.amounts) {
            const bool same = w.columns.isEmpty()
                                  ? c.index == k
                                  : k < w.columns.size() && w.columns[k].compare(c.name, Qt::CaseInsensitive) == 0;
            if (same && c.adoType == type)
                copied << c.name;
        }
    }
    return copied;
}

} // namespace

void watchWrittenAmounts(sqlite3 *db, AmountWatch **slot)
{
    sqlite3_preupdate_hook(db, beforeRowWritten, slot);
}

std::vector<WatchedTable> amountColumns(sqlite3 *db, const QString &statement)
{
    const std::optional<WriteStatement> w = parseWrite(statement);
    if (!w)
        return {};
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info(?1, ?2)", -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return {};
    }
    Stmt info(raw);
    const QByteArray t = w->table.toUtf8(), s = w->schema.toUtf8();
    sqlite3_bind_text(info, 1, t.constData(), int(t.size()), SQLITE_STATIC);
    if (s.isEmpty())
        sqlite3_bind_null(info, 2);
    else
        sqlite3_bind_text(info, 2, s.constData(), int(s.size()), SQLITE_STATIC);
    WatchedTable table{s, t, 0, {}, {}};
    while (sqlite3_step(info) == SQLITE_ROW) {
        const int type = adoTypeOfDeclared(columnText(info, 1)).first;
        if (guardsSums(type))
            table.amounts.push_back({table.columnCount, type, columnText(info, 0)});
        else if (type == adVarWChar || type == adWChar || type == adLongVarWChar)
            table.texts.push_back(table.columnCount);
        ++table.columnCount;
    }
    const QStringList copied = copiedColumns(db, statement, *w, table);
    table.amounts.erase(std::remove_if(table.amounts.begin(), table.amounts.end(),
                                       [&](const WatchedColumn &c) { return copied.contains(c.name); }),
                        table.amounts.end());
    if (table.amounts.empty())
        return {};
    return {std::move(table)};
}

void runWatched(sqlite3 *db, sqlite3_stmt *stmt, AmountWatch &watch, AmountWatch **slot, bool ownSavepoint,
                const QString &sql)
{
    const bool outermost = sqlite3_get_autocommit(db) != 0;
    if (ownSavepoint) {
        const int rc = sqlite3_exec(db, "SAVEPOINT zev_amounts", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            raiseSqliteError(db, rc, kSource, sql);
    }
    try {
        noteRuleTables(db);
        clearRuleRefusal(db);
        *slot = &watch;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        *slot = nullptr;
        raiseRuleRefusal(db, sql);
        if (rc != SQLITE_DONE)
            raiseSqliteError(db, rc, kSource, sql);
        if (watch.refused)
            throw AmountNotHeld(watch.column, watch.row);
        // Outside a transaction this is the statement's commit.
        if (ownSavepoint && (rc = sqlite3_exec(db, "RELEASE zev_amounts", nullptr, nullptr, nullptr)) != SQLITE_OK)
            raiseSqliteError(db, rc, kSource, sql);
    } catch (...) {
        // Without a savepoint of its own the statement is part of the caller's unit, which the
        // caller rolls back.
        *slot = nullptr;
        clearRuleRefusal(db);
        sqlite3_reset(stmt);
        if (ownSavepoint) {
            sqlite3_exec(db, "ROLLBACK TO zev_amounts", nullptr, nullptr, nullptr);
            sqlite3_exec(db, "RELEASE zev_amounts", nullptr, nullptr, nullptr);
            if (outermost && !sqlite3_get_autocommit(db)) // a commit another reader refused
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        throw;
    }
}

} // namespace db::sqliteimpl

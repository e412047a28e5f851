// The SQLite backend's files of an earlier version: their text order adopted on opening, or, when
// a file cannot be converted then, read without its text indexes and kept from every change
// until a later command converts it.
#include "platform/db/sqlitebackend_p.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/jetsql_tokenizer.h"
#include "platform/db/sqliteext.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QSet>

#include <sqlite3.h>

namespace db {

using namespace sqliteimpl;

// The authorizer of a handle with a file not converted (unconverted_): a change of its tables
// or schema is denied (SQLITE_AUTH, told in words by raiseSqliteError).
int refuseUnconvertedWrites(void *p, int action, const char *a1, const char *, const char *database, const char *)
{
    const auto *self = static_cast<const SqliteBackend *>(p);
    const char *schema = nullptr;
    switch (action) {
    case SQLITE_UPDATE:
        // The schema's own table is checked this way whenever a pragma is read as a table
        // (pragma_database_list …): no change of it, which its DDL actions would name.
        if (a1 && (qstricmp(a1, "sqlite_master") == 0 || qstricmp(a1, "sqlite_schema") == 0))
            return SQLITE_OK;
        schema = database;
        break;
    case SQLITE_INSERT:
    case SQLITE_DELETE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
        schema = database;
        break;
    case SQLITE_ALTER_TABLE:
        schema = a1;
        break;
    default:
        return SQLITE_OK;
    }
    return schema && self->unconverted_.contains(QByteArray(schema).toLower()) ? SQLITE_DENY : SQLITE_OK;
}

void SqliteBackend::adoptTextOrderOf(const char *schema, int busyAfter)
{
    // The conversion is not a command of the caller's: no command timeout breaks it off.
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    sqlite3_busy_timeout(db_, std::min(busyAfter, 1000));
    const bool converted = adoptTextOrder(db_, schema);
    sqlite3_busy_timeout(db_, busyAfter);
    sqlite3_progress_handler(db_, 10000, progressHandler, this);
    if (!converted) {
        registerFormerTextOrder(db_);
        // Read as it was written, and written not at all until a later opening converts it.
        unconverted_.insert(QByteArray(schema).toLower());
        noteTextIndexedTables(schema);
        if (!authorizerSet_) {
            sqlite3_set_authorizer(db_, refuseUnconvertedWrites, this);
            authorizerSet_ = true;
        }
    }
}

void SqliteBackend::noteTextIndexedTables(const char *schema)
{
    // A table whose text columns are declared in the former order, or with an index that names
    // it: every index of such a table may hold rows in either order.
    const QByteArray s = QByteArray(schema).toLower();
    const QByteArray sql = "SELECT DISTINCT tbl_name FROM " + quoteIdent(QString::fromUtf8(schema)).toUtf8()
                           + ".sqlite_master WHERE type IN ('table', 'index') AND sql LIKE '%NOCASE%'";
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return; // the schema's fault is told by the statement that reads it
    }
    Stmt st(raw);
    while (sqlite3_step(st) == SQLITE_ROW)
        textIndexed_.insert(s + '.' + columnText(st, 0).toUtf8().toLower());
    const char *name = sqlite3_db_filename(db_, schema);
    const QString file = name && *name ? QString::fromUtf8(name) : file_;
    Connection::tellNotice(
        file, QStringLiteral("Podatkovna baza %1 je zapisana v obliki starejše različice programa in je ob odprtju ni "
                             "bilo mogoče pretvoriti (je samo za branje ali jo je spreminjal drug uporabnik). Program "
                             "jo bere brez njenih kazal (počasneje) in je ne spreminja, dokler je ne bo mogoče "
                             "pretvoriti.")
                  .arg(QDir::toNativeSeparators(file)));
}

void SqliteBackend::forgetTextIndexedTables(const QByteArray &schema)
{
    const QByteArray prefix = schema.toLower() + '.';
    for (auto it = textIndexed_.begin(); it != textIndexed_.end();)
        it = it->startsWith(prefix) ? textIndexed_.erase(it) : std::next(it);
}

QString SqliteBackend::withoutTextIndexes(const QString &sql) const
{
    if (textIndexed_.isEmpty())
        return sql;
    std::vector<jetsql::Token> t;
    try {
        t = jetsql::tokenize(sql);
    } catch (const vb::Error &) {
        return sql; // SQLite tells what it cannot read
    }
    using jetsql::Token;
    auto isName = [&](size_t k) {
        static const QSet<QString> keywords = {
            QStringLiteral("ON"), QStringLiteral("USING"), QStringLiteral("WHERE"), QStringLiteral("GROUP"),
            QStringLiteral("ORDER"), QStringLiteral("HAVING"), QStringLiteral("LIMIT"), QStringLiteral("JOIN"),
            QStringLiteral("INNER"), QStringLiteral("LEFT"), QStringLiteral("RIGHT"), QStringLiteral("FULL"),
            QStringLiteral("CROSS"), QStringLiteral("NATURAL"), QStringLiteral("OUTER"), QStringLiteral("UNION"),
            QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"), QStringLiteral("WINDOW"), QStringLiteral("INDEXED"),
            QStringLiteral("NOT"), QStringLiteral("RETURNING"), QStringLiteral("SET"), QStringLiteral("SELECT"),
            QStringLiteral("VALUES"), QStringLiteral("AS"), QStringLiteral("OFFSET"), QStringLiteral("FROM")};
        return k < t.size()
               && (t[k].kind == Token::Bracketed || t[k].kind == Token::DqString
                   || (t[k].kind == Token::Word && !keywords.contains(t[k].upper)));
    };
    auto bare = [&](size_t k) {
        const QString &x = t[k].text;
        return t[k].kind == Token::Word ? x : x.mid(1, x.size() - 2);
    };
    auto endOf = [&](size_t k) { return t[k].position + int(t[k].text.size()); };
    // Whether a FROM clause is read at each depth of parentheses.
    std::vector<bool> inFrom{false};
    std::vector<int> inserts; // where " NOT INDEXED" goes
    bool expectTable = false;
    for (size_t i = 0; i < t.size(); ++i) {
        const Token &k = t[i];
        if (k.isSymbol("(")) {
            inFrom.push_back(false);
            // "(a JOIN b)": tables in parentheses; "(SELECT …)" begins with SELECT.
            if (expectTable)
                inFrom.back() = true;
            continue;
        }
        if (k.isSymbol(")")) {
            if (inFrom.size() > 1)
                inFrom.pop_back();
            expectTable = false;
            continue;
        }
        if (k.isWord("FROM") || k.isWord("JOIN")) {
            inFrom.back() = true;
            expectTable = true;
            continue;
        }
        // A join's condition: a comma at its depth names the next table of the FROM clause.
        if (k.isWord("ON") || k.isWord("USING")) {
            expectTable = false;
            continue;
        }
        if (k.isSymbol(",") && inFrom.back()) {
            expectTable = true;
            continue;
        }
        if (k.kind == Token::Word
            && (k.upper == QLatin1String("WHERE") || k.upper == QLatin1String("GROUP") || k.upper == QLatin1String("ORDER")
                || k.upper == QLatin1String("HAVING") || k.upper == QLatin1String("LIMIT") || k.upper == QLatin1String("UNION")
                || k.upper == QLatin1String("EXCEPT") || k.upper == QLatin1String("INTERSECT")
                || k.upper == QLatin1String("WINDOW") || k.upper == QLatin1String("SET") || k.upper == QLatin1String("RETURNING") || k.upper == QLatin1String("SELECT"))) {
            inFrom.back() = false;
            expectTable = false;
            continue;
        }
        if (!expectTable || !isName(i))
            continue;
        expectTable = false;
        // [schema.]table [[AS] alias]
        QString schema = QStringLiteral("main"), table = bare(i);
        size_t last = i;
        if (i + 2 < t.size() && t[i + 1].isSymbol(".") && isName(i + 2)) {
            schema = table;
            table = bare(i + 2);
            last = i + 2;
        }
        i = last;
        if (i + 1 < t.size() && t[i + 1].isSymbol("("))
            continue; // a table-valued function
        if (i + 2 < t.size() && t[i + 1].isWord("AS") && isName(i + 2))
            i += 2;
        else if (isName(i + 1))
            i += 1;
        if (i + 1 < t.size() && (t[i + 1].isWord("INDEXED") || t[i + 1].isWord("NOT")))
            continue;
        if (textIndexed_.contains((schema + QLatin1Char('.') + table).toUtf8().toLower()))
            inserts.push_back(endOf(i));
    }
    QString out = sql;
    for (auto it = inserts.rbegin(); it != inserts.rend(); ++it)
        out.insert(*it, QStringLiteral(" NOT INDEXED"));
    return out;
}

void SqliteBackend::convertLeft()
{
    // Not inside a transaction of this handle (the conversion is a transaction of its own), and
    // not a file this account cannot write: that one stays as it was written.
    if (!sqlite3_get_autocommit(db_))
        return;
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    sqlite3_busy_timeout(db_, 0);
    // The conversion itself writes the schema the authorizer keeps unchanged meanwhile.
    sqlite3_set_authorizer(db_, nullptr, nullptr);
    for (auto it = unconverted_.begin(); it != unconverted_.end();) {
        if (sqlite3_db_readonly(db_, it->constData()) == 0 && adoptTextOrder(db_, it->constData())) {
            forgetTextIndexedTables(*it);
            clearStatementCache(); // statements prepared to read without the indexes
            relinkViewsOf(*it);    // and the links read through its indexes again
            it = unconverted_.erase(it);
        } else
            ++it;
    }
    if (!unconverted_.isEmpty())
        sqlite3_set_authorizer(db_, refuseUnconvertedWrites, this);
    else
        authorizerSet_ = false;
    sqlite3_busy_timeout(db_, exclusive_ ? 0 : busyMilliseconds(timeout_));
    sqlite3_progress_handler(db_, 10000, progressHandler, this);
}

} // namespace db

// The SQLite backend: opening a file, statements and queries. Its other parts are in the
// sqlitebackend_*.cpp files beside this one (see sqlitebackend_p.h).
#include "platform/db/sqlitebackend_p.h"
#include "platform/db/writerule.h"

#include "platform/db/columnsums.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/jetsql.h"
#include "platform/db/jetsql_tokenizer.h"
#include "platform/db/readaheadvfs.h"
#include "platform/db/sqliteext.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"

#include <cmath>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace db {

namespace sqliteimpl {

QString quoteIdent(const QString &name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// "GK.t" as the translation names a table of another database: its schema and its own name.
QString schemaOf(const QString &name)
{
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : QStringLiteral("main");
}

QString unqualified(const QString &name)
{
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : name;
}

QString qualified(const QString &schema, const QString &table)
{
    return (schema.isEmpty() ? QStringLiteral("\"main\"") : quoteIdent(schema)) + QLatin1Char('.') + quoteIdent(table);
}

QString columnText(sqlite3_stmt *stmt, int i)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt, i)) : QString();
}

} // namespace sqliteimpl

using namespace sqliteimpl;

namespace {

// Finds the table an INSERT, UPDATE or DELETE statement writes to: [start, end) of its name in
// `sql`, or (-1, -1) when the statement is of another kind or names a schema.
std::pair<int, int> writeTarget(const QString &sql)
{
    int i = 0;
    const int n = sql.size();
    auto skipSpace = [&] {
        while (i < n) {
            if (sql[i].isSpace()) { ++i; continue; }
            if (sql.mid(i, 2) == QLatin1String("--")) { while (i < n && sql[i] != QLatin1Char('\n')) ++i; continue; }
            if (sql.mid(i, 2) == QLatin1String("/*")) { const int e = sql.indexOf(QLatin1String("*/"), i + 2); i = e < 0 ? n : e + 2; continue; }
            break;
        }
    };
    auto word = [&]() -> QString {
        skipSpace();
        const int s = i;
        while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_'))) ++i;
        return sql.mid(s, i - s).toUpper();
    };
    const QString first = word();
    if (first == QLatin1String("INSERT") || first == QLatin1String("REPLACE")) {
        int save = i;
        QString w = word();
        if (w == QLatin1String("OR")) { word(); save = i; w = word(); }
        if (w != QLatin1String("INTO")) { i = save; return {-1, -1}; }
    } else if (first == QLatin1String("UPDATE")) {
        const int save = i;
        if (word() == QLatin1String("OR")) word(); else i = save;
    } else if (first == QLatin1String("DELETE")) {
        if (word() != QLatin1String("FROM")) return {-1, -1};
    } else {
        return {-1, -1};
    }
    skipSpace();
    const int start = i;
    if (i < n && (sql[i] == QLatin1Char('"') || sql[i] == QLatin1Char('[') || sql[i] == QLatin1Char('`'))) {
        const QChar close = sql[i] == QLatin1Char('[') ? QLatin1Char(']') : sql[i];
        ++i;
        while (i < n) {
            if (sql[i] == close) {
                if (close != QLatin1Char(']') && i + 1 < n && sql[i + 1] == close) { i += 2; continue; }
                ++i;
                break;
            }
            ++i;
        }
    } else {
        while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_'))) ++i;
    }
    const int end = i;
    skipSpace();
    if (i < n && sql[i] == QLatin1Char('.'))
        return {-1, -1}; // schema-qualified: written where it says
    return {start, end};
}

QString unquoteIdent(const QString &t)
{
    if (t.size() >= 2 && (t.front() == QLatin1Char('"') || t.front() == QLatin1Char('`'))) {
        QString s = t.mid(1, t.size() - 2);
        s.replace(QString(2, t.front()), QString(t.front()));
        return s;
    }
    if (t.size() >= 2 && t.front() == QLatin1Char('['))
        return t.mid(1, t.size() - 2);
    return t;
}

// "INSERT INTO [schema.]table SELECT ..." without a column list: the target's schema and name
// and where the SELECT begins; nullopt for any other statement.
std::optional<InsertSelectTarget> insertSelect(const QString &sql)
{
    int i = 0;
    const int n = sql.size();
    auto skipSpace = [&] { while (i < n && sql[i].isSpace()) ++i; };
    auto word = [&]() -> QString {
        skipSpace();
        const int s = i;
        while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_'))) ++i;
        return sql.mid(s, i - s).toUpper();
    };
    auto name = [&]() -> QString {
        skipSpace();
        const int s = i;
        if (i < n && (sql[i] == QLatin1Char('"') || sql[i] == QLatin1Char('[') || sql[i] == QLatin1Char('`'))) {
            const QChar close = sql[i] == QLatin1Char('[') ? QLatin1Char(']') : sql[i];
            ++i;
            while (i < n && sql[i] != close) ++i;
            if (i < n) ++i;
        } else {
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_'))) ++i;
        }
        return unquoteIdent(sql.mid(s, i - s));
    };
    if (word() != QLatin1String("INSERT") || word() != QLatin1String("INTO"))
        return std::nullopt;
    InsertSelectTarget r;
    r.table = name();
    skipSpace();
    if (i < n && sql[i] == QLatin1Char('.')) {
        ++i;
        r.schema = r.table;
        r.table = name();
    }
    skipSpace();
    r.selectStart = i;
    const QString next = word();
    if (r.table.isEmpty() || next != QLatin1String("SELECT"))
        return std::nullopt;
    return r;
}

} // namespace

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

int progressHandler(void *p)
{
    auto *self = static_cast<SqliteBackend *>(p);
    if (self->timeout_ > 0 && std::chrono::steady_clock::now() > self->deadline_)
        return 1;
    return 0;
}

// ---------------------------------------------------------------------------------------------

SqliteBackend::SqliteBackend(const QString &file, bool exclusive, int commandTimeout)
    : file_(QFileInfo(file).absoluteFilePath()), exclusive_(exclusive), timeout_(commandTimeout)
{
    key_ = registryKey(file_);
    joinUsers(key_, file_, exclusive);
    const QByteArray path = file_.toUtf8();
    int rc = sqlite3_open_v2(path.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, readAheadVfsName());
    try {
        if (rc != SQLITE_OK)
            raiseError(dberr::FileNotFound, kSource,
                       QStringLiteral("Podatkovne baze %1 ni mogoče odpreti.").arg(QDir::toNativeSeparators(file_)),
                       QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)));
        sqlite3_extended_result_codes(db_, 1);
        // A double-quoted name that is no column is an error, never a text literal.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_busy_timeout(db_, exclusive ? 0 : busyMilliseconds(timeout_));
        sqlite3_progress_handler(db_, 10000, progressHandler, this);
        watchWrittenAmounts(db_, &amountWatch_);
        // SQLite's memory map, for the pages the connection reads again of a file on a disk of
        // this computer; the file layer decides (readaheadvfs.h).
        sqlite3_exec(db_, ("PRAGMA mmap_size=" + QByteArray::number(kMappedBytes)).constData(), nullptr, nullptr, nullptr);
        if (exclusive) {
            readSchema();
            rc = sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) {
                const QString detail = QString::fromUtf8(sqlite3_errmsg(db_));
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                raiseError(dberr::InUseExclusive, kSource,
                           QStringLiteral("Podatkovne baze %1 ni mogoče odpreti izključno, ker jo uporablja drug uporabnik.").arg(QDir::toNativeSeparators(file_)),
                           detail);
            }
            sqlite3_busy_timeout(db_, busyMilliseconds(timeout_));
        }
    } catch (...) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        leaveUsers(key_, exclusive);
        throw;
    }
    if (!exclusive) {
        // The schema and the links are read by the first statement: the start opens seven
        // connections and uses two of them before the main window shows.
        schemaLeft_ = true;
        openingLeft_ = true;
        return;
    }
    try {
        // An exclusive opening is for work on the whole file: its links are read now, so that a
        // fault of _links is reported by the opening; their sources are attached on first use.
        readLinksLeft();
    } catch (...) {
        close();
        throw;
    }
}

void SqliteBackend::readSchema()
{
    if (!extensionsRegistered_) {
        registerSqliteExtensions(db_);
        extensionsRegistered_ = true;
    }
    const int rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT)
        raiseError(dberr::NotDatabase, kSource,
                   QStringLiteral("Datoteka %1 ni veljavna podatkovna baza ali je poškodovana.").arg(QDir::toNativeSeparators(file_)),
                   QString::fromUtf8(sqlite3_errmsg(db_)));
    if (rc != SQLITE_OK)
        raiseSqliteError(db_, rc, kSource);
    adoptTextOrderOf("main", exclusive_ ? 0 : busyMilliseconds(timeout_));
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

void SqliteBackend::readLinksLeft()
{
    linksToReach_ = readLinks();
    openingLeft_ = !linksToReach_.empty() || !attachWhenUsed_.empty();
    namesNeedingOpeningRead_ = false;
}

void SqliteBackend::readSchemaLeft()
{
    if (!schemaLeft_)
        return;
    // A file that is no database, or is damaged, is reported by every statement until then.
    readSchema();
    readLinksLeft();
    schemaLeft_ = false;
}

void SqliteBackend::finishOpening()
{
    readSchemaLeft();
    if (!openingLeft_)
        return;
    openingLeft_ = false;
    namesNeedingOpening_.clear();
    namesWithSignsNeedingOpening_.clear();
    namesNeedingOpeningRead_ = false;
    std::vector<LinkInfo> links = std::move(linksToReach_);
    linksToReach_.clear();
    reachLinks(links);
    const auto attaches = std::move(attachWhenUsed_);
    attachWhenUsed_.clear();
    for (const auto &[alias, file] : attaches) {
        try {
            attachDatabase(alias, file);
        } catch (const vb::Error &) {
            // A statement naming that database reports it.
        }
    }
}

void SqliteBackend::attachDatabaseWhenUsed(const QString &alias, const QString &file)
{
    attachWhenUsed_.emplace_back(alias, file);
    openingLeft_ = true;
    namesNeedingOpeningRead_ = false;
}

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

} // namespace

bool SqliteBackend::needsFinishedOpening(const QString &statement)
{
    readSchemaLeft();
    if (!openingLeft_)
        return false;
    if (!namesNeedingOpeningRead_) {
        namesNeedingOpening_.clear();
        namesWithSignsNeedingOpening_.clear();
        QStringList names;
        for (const LinkInfo &l : linksToReach_)
            names << l.name.toUpper();
        for (const auto &[alias, file] : attachWhenUsed_)
            names << alias.toUpper();
        for (const QString &name : std::as_const(names)) {
            if (std::all_of(name.cbegin(), name.cend(), isWordChar))
                namesNeedingOpening_.insert(name);
            else
                namesWithSignsNeedingOpening_ << name; // in brackets or quotes: blanks, signs
        }
        namesNeedingOpeningRead_ = true;
    }
    // Every word of the statement is taken for a name: a word that is no name only finishes the
    // opening sooner.
    const qsizetype n = statement.size();
    for (qsizetype i = 0; i < n;) {
        if (!isWordChar(statement.at(i))) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && isWordChar(statement.at(j)))
            ++j;
        if (namesNeedingOpening_.contains(statement.mid(i, j - i).toUpper()))
            return true;
        i = j;
    }
    for (const QString &name : std::as_const(namesWithSignsNeedingOpening_))
        if (statement.contains(name, Qt::CaseInsensitive))
            return true;
    return false;
}

SqliteBackend::~SqliteBackend()
{
    close();
}

void SqliteBackend::close()
{
    if (!db_)
        return;
    clearStatementCache();
    forgetRuleTables(db_);
    if (inTransaction_ || !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    inTransaction_ = false;
    transactionDepth_ = 0;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    unconverted_.clear();
    textIndexed_.clear();
    authorizerSet_ = false;
    // The attached files go with the connection.
    for (auto it = attachedUsers_.cbegin(); it != attachedUsers_.cend(); ++it)
        leaveUsers(it.value(), false);
    attachedUsers_.clear();
    leaveUsers(key_, exclusive_);
}

void SqliteBackend::setCommandTimeout(int seconds)
{
    timeout_ = seconds;
    if (db_)
        sqlite3_busy_timeout(db_, busyMilliseconds(seconds));
}

void SqliteBackend::startCommand()
{
    if (!unconverted_.isEmpty())
        convertLeft();
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_ > 0 ? timeout_ : 0);
}

sqlite3_stmt *SqliteBackend::prepare(const QString &sql, const char **tail, const char *start)
{
    sqlite3_stmt *stmt = nullptr;
    int rc;
    if (start) {
        rc = sqlite3_prepare_v2(db_, start, -1, &stmt, tail);
    } else {
        const QByteArray u = withoutTextIndexes(sql).toUtf8();
        rc = sqlite3_prepare_v2(db_, u.constData(), u.size(), &stmt, nullptr);
    }
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        raiseSqliteError(db_, rc, kSource, sql);
    }
    return stmt;
}

sqlite3_stmt *SqliteBackend::cachedStatement(const QString &sql)
{
    const auto it = statementCache_.constFind(sql);
    if (it != statementCache_.constEnd()) {
        sqlite3_reset(it.value());
        sqlite3_clear_bindings(it.value());
        return it.value();
    }
    if (statementCache_.size() >= 64)
        clearStatementCache();
    sqlite3_stmt *st = prepare(sql);
    statementCache_.insert(sql, st);
    return st;
}

void SqliteBackend::clearStatementCache()
{
    writeShapes_.clear();
    for (sqlite3_stmt *st : std::as_const(statementCache_))
        sqlite3_finalize(st);
    statementCache_.clear();
}

void SqliteBackend::exec(const QString &sql)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK)
        raiseSqliteError(db_, rc, kSource, sql);
}

bool SqliteBackend::hasTable(const QString &schema, const QString &name)
{
    Stmt st(prepare(QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE SLNOCASE")
                        .arg(schema.isEmpty() ? QStringLiteral("main") : quoteIdent(schema))));
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        return true;
    // A schema that cannot be read (another program holding the database past the lock wait,
    // a damaged file) is that error, never a missing table.
    if (rc != SQLITE_DONE)
        raiseSqliteError(db_, rc, kSource);
    return false;
}

std::pair<QString, QString> SqliteBackend::resolveTable(const QString &table) const
{
    QString t = table.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        t = t.mid(1, t.size() - 2);
    const int dot = t.indexOf(QLatin1Char('.'));
    if (dot > 0 && !links_.count(t.toUpper()))
        return {t.left(dot), t.mid(dot + 1)};
    const auto it = links_.find(t.toUpper());
    if (it != links_.end() && !it->second.alias.isEmpty())
        return {it->second.alias, it->second.sourceTable};
    return {QStringLiteral("main"), t};
}

// ---- statements ----------------------------------------------------------------------------

QStringList SqliteBackend::attachNamedFiles(const TranslatedSql &t)
{
    QStringList attachedHere;
    for (const auto &a : t.attach) {
        Stmt st(prepare(QStringLiteral("SELECT 1 FROM pragma_database_list WHERE name = ? COLLATE SLNOCASE")));
        const QByteArray n = a.first.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            continue;
        // A file named in the statement is looked for in the current folder (as the Jet
        // engine does), then beside the database.
        QString file = vb::findFileNoCase(vb::mapWindowsPath(a.second.trimmed()));
        if (!QFileInfo(file).isFile())
            file = resolveLinkFile(a.second);
        attachDatabase(a.first, QFileInfo(file).isFile() ? QFileInfo(file).absoluteFilePath() : a.second);
        attachedHere << a.first;
    }
    return attachedHere;
}

long SqliteBackend::execute(const QString &jetSql)
{
    const TranslatedSql t = translate(jetSql);
    // DROP TABLE of a linked table removes the link, as Jet does; the source stays.
    if (t.kind == TranslatedSql::Ddl && !t.droppedTable.isEmpty() && links_.count(unquoteIdent(t.droppedTable).toUpper())
        && t.sql.trimmed().startsWith(QLatin1String("DROP TABLE"), Qt::CaseInsensitive)) {
        dropTable(unquoteIdent(t.droppedTable));
        return 0;
    }
    const QStringList attachedHere = attachNamedFiles(t);
    auto detachAll = [&] {
        for (const QString &a : attachedHere)
            detachAlias(a);
    };
    long affected = 0;
    try {
        affected = runTranslated(t.sql, t.kind == TranslatedSql::SelectInto, t.intoTable, &t);
        if (t.kind == TranslatedSql::Ddl) {
            if (!t.createdTable.isEmpty())
                recordCreated(schemaOf(t.createdTable), unqualified(t.createdTable));
            if (!t.droppedTable.isEmpty())
                forgetCreated(schemaOf(t.droppedTable), unqualified(t.droppedTable));
        }
    } catch (...) {
        detachAll();
        throw;
    }
    detachAll();
    return affected;
}

long SqliteBackend::runTranslated(const QString &sql, bool selectInto, const QString &intoTable,
                                  const TranslatedSql *translated)
{
    startCommand();
    const QByteArray u = sql.toUtf8();
    // Several statements, or a SELECT INTO, run as one unit: all or nothing.
    const bool unit = selectInto || sql.contains(QLatin1Char(';'));
    // A unit outside a transaction takes the write lock at its start: one that read first
    // could not upgrade its lock while another connection writes, and would fail at once.
    const bool ownTransaction = unit && sqlite3_get_autocommit(db_);
    if (ownTransaction)
        beginImmediate();
    if (unit)
        exec(QStringLiteral("SAVEPOINT zev_exec"));
    long affected = 0;
    try {
        if (selectInto) {
            Stmt sel(prepare(sql));
            const int n = sqlite3_column_count(sel);
            int rc = sqlite3_step(sel);
            QStringList defs, names, marks;
            // A computed amount the new column cannot hold (money past the range of money, a
            // floating sum past the doubles) is refused by its column, never stored.
            std::vector<ColumnDef> columns(static_cast<size_t>(n));
            std::vector<char> computed(size_t(n), kNotComputed);
            for (int i = 0; i < n; ++i) {
                const QString name = QString::fromUtf8(sqlite3_column_name(sel, i));
                const char *decl = sqlite3_column_decltype(sel, i);
                int type = -1;
                long size = 0;
                if (decl)
                    std::tie(type, size) = adoTypeOfDeclared(QString::fromUtf8(decl));
                else if (translated && (type = hintedType(*translated, name, i)) >= 0)
                    size = 8; // a date or money expression makes a column of that type
                columns[size_t(i)].name = name;
                if (!decl)
                    computed[size_t(i)] = type == adCurrency ? kComputedMoney : kComputedOther;
                if (type < 0) {
                    const int ct = rc == SQLITE_ROW ? sqlite3_column_type(sel, i) : SQLITE_NULL;
                    type = ct == SQLITE_INTEGER ? adInteger : ct == SQLITE_FLOAT ? adDouble : adVarWChar;
                    size = 255;
                }
                defs << quoteIdent(name) + QLatin1Char(' ') + declaredTypeOfAdo(type, size, false);
                names << quoteIdent(name);
                marks << QStringLiteral("?");
            }
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                raiseSqliteError(db_, rc, kSource, sql);
            // "GK.t", "jetin1.t": the new table goes into that database.
            const QString intoSchema = schemaOf(intoTable), intoName = unqualified(intoTable);
            const QString target = qualified(intoSchema, intoName);
            exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(target, defs.join(QStringLiteral(", "))));
            Stmt ins(prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(target, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))));
            noteRuleTables(db_);
            clearRuleRefusal(db_);
            while (rc == SQLITE_ROW) {
                refuseUnheldComputed(sel, columns, computed);
                for (int i = 0; i < n; ++i)
                    sqlite3_bind_value(ins, i + 1, sqlite3_column_value(sel, i));
                const int irc = sqlite3_step(ins);
                raiseRuleRefusal(db_, sql);
                if (irc != SQLITE_DONE)
                    raiseSqliteError(db_, irc, kSource, sql);
                sqlite3_reset(ins);
                ++affected;
                rc = sqlite3_step(sel);
            }
            if (rc != SQLITE_DONE)
                raiseSqliteError(db_, rc, kSource, sql);
            recordCreated(intoSchema, intoName);
        } else {
            const char *p = u.constData();
            while (p && *p) {
                const char *tail = nullptr;
                sqlite3_stmt *raw = nullptr;
                // A write to a linked table goes to its source table.
                const QString piece = QString::fromUtf8(p);
                const auto target = writeTarget(piece);
                QByteArray rewritten;
                if (target.first >= 0) {
                    const QString name = unquoteIdent(piece.mid(target.first, target.second - target.first));
                    const auto it = links_.find(name.toUpper());
                    if (it != links_.end() && !it->second.alias.isEmpty()) {
                        QString s = piece;
                        s.replace(target.first, target.second - target.first,
                                  qualified(it->second.alias, it->second.sourceTable));
                        rewritten = s.toUtf8();
                    }
                }
                // Jet appends the rows of INSERT INTO t SELECT ... by column name.
                if (rewritten.isEmpty()) {
                    const QString &stmt = piece;
                    if (const auto ins = insertSelect(stmt)) {
                        const QString named = namedInsert(*ins, stmt);
                        if (!named.isEmpty())
                            rewritten = named.toUtf8();
                    }
                }
                // A statement that reads a file left unconverted reads it without its text indexes:
                // this statement alone is rewritten, the rest of the text is found after it as before.
                if (!textIndexed_.isEmpty()) {
                    const QByteArray base = rewritten.isEmpty() ? QByteArray(p) : rewritten;
                    sqlite3_stmt *probe = nullptr;
                    const char *end = nullptr;
                    if (sqlite3_prepare_v2(db_, base.constData(), -1, &probe, &end) == SQLITE_OK && probe && end) {
                        const QString first = QString::fromUtf8(base.constData(), int(end - base.constData()));
                        const QString unindexed = withoutTextIndexes(first);
                        if (unindexed != first)
                            rewritten = unindexed.toUtf8() + QByteArray(end);
                    }
                    sqlite3_finalize(probe);
                }
                const char *src = rewritten.isEmpty() ? p : rewritten.constData();
                int rc = sqlite3_prepare_v2(db_, src, -1, &raw, &tail);
                if (rc != SQLITE_OK) {
                    sqlite3_finalize(raw);
                    raiseSqliteError(db_, rc, kSource, sql);
                }
                if (!raw) { // only blanks or a comment were left
                    break;
                }
                Stmt st(raw);
                const bool writes = !sqlite3_stmt_readonly(st);
                AmountWatch watch;
                if (writes)
                    watch.tables = amountColumns(db_, QString::fromUtf8(src, int(tail - src)));
                if (!watch.tables.empty() || (writes && sessionWriteRuleActive())) {
                    runWatched(db_, st, watch, &amountWatch_, !unit, sql);
                } else {
                    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                    }
                    if (rc != SQLITE_DONE)
                        raiseSqliteError(db_, rc, kSource, sql);
                }
                if (writes)
                    affected += sqlite3_changes(db_);
                // Continue after this statement in the original text.
                if (rewritten.isEmpty()) {
                    p = tail;
                } else {
                    const int consumed = static_cast<int>(tail - rewritten.constData());
                    const QString rest = QString::fromUtf8(rewritten.constData() + consumed);
                    // Find the same rest in the original (the rewrite only changed the name).
                    const QByteArray restU = rest.toUtf8();
                    p = u.constData() + (u.size() - restU.size());
                }
            }
        }
        if (unit)
            exec(QStringLiteral("RELEASE zev_exec"));
        if (ownTransaction && !sqlite3_get_autocommit(db_))
            exec(QStringLiteral("COMMIT"));
    } catch (...) {
        if (unit) {
            sqlite3_exec(db_, "ROLLBACK TO zev_exec", nullptr, nullptr, nullptr);
            sqlite3_exec(db_, "RELEASE zev_exec", nullptr, nullptr, nullptr);
        }
        if (ownTransaction && !sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return affected;
}

QString SqliteBackend::namedInsert(const InsertSelectTarget &target, const QString &statement)
{
    // The statement may be followed by others: the SELECT ends where SQLite's parse ends.
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    const QByteArray select = statement.mid(target.selectStart).toUtf8();
    if (sqlite3_prepare_v2(db_, select.constData(), select.size(), &raw, &tail) != SQLITE_OK || !raw) {
        sqlite3_finalize(raw);
        return {}; // let the engine report the fault on the whole statement
    }
    QStringList names;
    for (int c = 0; c < sqlite3_column_count(raw); ++c)
        names << QString::fromUtf8(sqlite3_column_name(raw, c));
    const int selectBytes = static_cast<int>(tail - select.constData());
    sqlite3_finalize(raw);
    const QString schema = target.schema.isEmpty() ? QStringLiteral("main") : target.schema;
    QStringList targetColumns;
    {
        Stmt st(prepare(QStringLiteral("PRAGMA %1.table_info(%2)").arg(quoteIdent(schema), quoteIdent(target.table))));
        while (sqlite3_step(st) == SQLITE_ROW)
            targetColumns << columnText(st, 1);
    }
    if (targetColumns.isEmpty())
        return {};
    QStringList cols;
    for (const QString &n : names) {
        const QString bare = n.section(QLatin1Char('.'), -1);
        bool found = false;
        for (const QString &t : targetColumns)
            if (t.compare(bare, Qt::CaseInsensitive) == 0) {
                cols << quoteIdent(t);
                found = true;
                break;
            }
        if (!found)
            raiseError(dberr::UnknownColumn, kSource,
                       QStringLiteral("Ciljna tabela %1 nima polja %2.").arg(target.table, bare), statement);
    }
    const QString selectText = QString::fromUtf8(select.constData(), selectBytes);
    const QString rest = QString::fromUtf8(select.constData() + selectBytes);
    return QStringLiteral("INSERT INTO %1 (%2) %3").arg(qualified(schema, target.table), cols.join(QStringLiteral(", ")), selectText) + rest;
}

ColumnKind SqliteBackend::columnKind(const QString &schema, const QString &table, const QString &column)
{
    const QByteArray t = table.toUtf8(), s = schema.toUtf8();
    auto bind = [&](sqlite3_stmt *st) {
        sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_STATIC);
        if (schema.isEmpty())
            sqlite3_bind_null(st, 2);
        else
            sqlite3_bind_text(st, 2, s.constData(), int(s.size()), SQLITE_STATIC);
    };
    sqlite3_stmt *raw = nullptr;
    // With the text of the view the name stands for, if it is one.
    const QByteArray infoSql =
        QStringLiteral("SELECT name, type, pk, (SELECT sql FROM %1.sqlite_master WHERE type = 'view' AND "
                       "upper(name) = upper(?1)) FROM pragma_table_info(?1, ?2)")
            .arg(schema.isEmpty() ? QStringLiteral("main") : quoteIdent(schema))
            .toUtf8();
    if (sqlite3_prepare_v2(db_, infoSql.constData(), int(infoSql.size()), &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return ColumnKind::Unknown;
    }
    Stmt info(raw);
    bind(info);
    int keys = 0;
    bool integerKey = false;
    bool unionView = false;
    QString viewSql;
    int position = -1; // the column's place among the view's
    std::optional<QString> declared;
    static const QRegularExpression unionWord(QStringLiteral("\\bUNION\\b"), QRegularExpression::CaseInsensitiveOption);
    for (int row = 0; sqlite3_step(info) == SQLITE_ROW; ++row) {
        const bool named = columnText(info, 0).compare(column, Qt::CaseInsensitive) == 0;
        if (named) {
            declared = columnText(info, 1);
            viewSql = columnText(info, 3);
            unionView = viewSql.contains(unionWord);
            position = row;
        }
        if (sqlite3_column_int(info, 2) > 0) {
            ++keys;
            integerKey = named && columnText(info, 1).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        }
    }
    // A column computed by a view has no declared type; a view joining queries by UNION
    // declares its first query's types, which the others' values need not have (numbers under a
    // column of texts): it is of a kind where every query's column declares that kind, else
    // what it holds is known from its values only.
    if (!declared || declared->isEmpty())
        return ColumnKind::Unknown;
    if (unionView)
        return unionViewColumnKind(schema, viewSql, position);
    // SQLite's rule of the row identity: the one column of the primary key, declared exactly
    // INTEGER, of a table with a rowid, unless declared "PRIMARY KEY DESC" on the column (which
    // leaves the key an index of its own). Both exceptions show as an index made for the key.
    if (keys == 1 && integerKey) {
        raw = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT 1 FROM pragma_index_list(?1, ?2) WHERE origin = 'pk'", -1, &raw, nullptr) != SQLITE_OK) {
            sqlite3_finalize(raw);
            return ColumnKind::Other;
        }
        Stmt indexes(raw);
        bind(indexes);
        if (sqlite3_step(indexes) == SQLITE_DONE)
            return ColumnKind::RowIdentity;
    }
    return kindOfDeclared(*declared);
}

ColumnKind SqliteBackend::kindOfDeclared(const QString &declared)
{
    if (declared.isEmpty())
        return ColumnKind::Unknown;
    if (adoTypeOfDeclared(declared).first == adDate)
        return ColumnKind::Date;
    // SQLite's affinity of a declared type: INT first, then CHAR, CLOB or TEXT for texts.
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("INT")))
        return ColumnKind::Other;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("TEXT")))
        return ColumnKind::Text;
    return ColumnKind::Other;
}

ColumnKind SqliteBackend::unionViewColumnKind(const QString &schema, const QString &viewSql, int position)
{
    // The view's queries name the tables of its own file: those of another file are not asked.
    if (!schema.isEmpty())
        return ColumnKind::Unknown;
    // The view's queries: its text after "AS", split at UNION outside parentheses.
    std::vector<jetsql::Token> tokens;
    try {
        tokens = jetsql::tokenize(viewSql);
    } catch (const vb::Error &) {
        return ColumnKind::Unknown;
    }
    QStringList parts;
    int depth = 0, start = -1;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const jetsql::Token &t = tokens[i];
        if (t.isSymbol("("))
            ++depth;
        else if (t.isSymbol(")"))
            --depth;
        else if (depth == 0 && start < 0 && t.isWord("AS"))
            start = t.position + 2;
        else if (depth == 0 && start >= 0 && t.isWord("UNION")) {
            parts << viewSql.mid(start, t.position - start);
            start = t.position + 5;
            if (i + 1 < tokens.size() && tokens[i + 1].isWord("ALL"))
                start = tokens[i + 1].position + 3;
        }
    }
    if (start < 0 || position < 0)
        return ColumnKind::Unknown;
    parts << viewSql.mid(start);
    std::optional<ColumnKind> kind;
    for (const QString &part : parts) {
        const QByteArray utf8 = part.trimmed().toUtf8();
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &raw, nullptr) != SQLITE_OK) {
            sqlite3_finalize(raw);
            return ColumnKind::Unknown;
        }
        Stmt st(raw);
        if (position >= sqlite3_column_count(st))
            return ColumnKind::Unknown;
        const char *type = sqlite3_column_decltype(st, position);
        const ColumnKind partKind = kindOfDeclared(type ? QString::fromUtf8(type) : QString());
        if (partKind == ColumnKind::Unknown || (kind && *kind != partKind))
            return ColumnKind::Unknown;
        kind = partKind;
    }
    return kind.value_or(ColumnKind::Unknown);
}

TranslatedSql SqliteBackend::translate(const QString &jetSql)
{
    return translateJetSql(jetSql, [this](const QString &schema, const QString &table, const QString &column) {
        return columnKind(schema, table, column);
    });
}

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

std::optional<GroupedRows> SqliteBackend::groupedQuery(const QString &jetSql, const QStringList &by,
                                                      const std::vector<GroupAggregate> &aggregates)
{
    TranslatedSql t;
    try {
        t = translate(jetSql);
    } catch (const vb::Error &) {
        return std::nullopt; // the full read reports it
    }
    if (t.kind != TranslatedSql::Select || !t.attach.isEmpty())
        return std::nullopt;
    startCommand();
    GroupedRows out;
    std::vector<int> types;
    {
        Stmt probe(prepare(t.sql));
        describeColumns(probe, false, &t, out.groups, types);
    }
    out.query = std::move(out.groups.columns);
    out.groups.columns.clear();
    // A column of the query by its name (any letter case); -1 when it is not there. A name the
    // query gives twice is its first column of that name, as SQLite reads the bare name.
    auto find = [&](QString name) {
        name = name.trimmed();
        if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
            name = name.mid(1, name.size() - 2);
        for (size_t i = 0; i < out.query.size(); ++i)
            if (out.query[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        return -1;
    };
    QStringList select, group;
    std::vector<int> summed;    // per aggregate: the query column of a SUM, -1 none
    std::vector<int> outTypes;     // per result column: the ADO type to read it as, -1 native
    std::vector<int> typeSource;   // per result column: the query column whose type it tells, -1 none
    for (const QString &b : by) {
        const int i = find(b);
        if (i < 0)
            return std::nullopt;
        out.by.push_back(i);
        const QString q = quoteIdent(out.query[i].name);
        select << q;
        group << q + QStringLiteral(" COLLATE SLNOCASE");
        outTypes.push_back(types[i]);
        typeSource.push_back(i);
    }
    for (const GroupAggregate &a : aggregates) {
        const QString fn = a.function.toUpper();
        int i = -1;
        if (!a.column.isEmpty()) {
            i = find(a.column);
            if (i < 0)
                return std::nullopt;
        } else if (fn != QLatin1String("COUNT")) {
            return std::nullopt;
        }
        out.aggregated.push_back(i);
        const QString q = i >= 0 ? quoteIdent(out.query[i].name) : QString();
        if (fn == QLatin1String("SUM") || fn == QLatin1String("AVG")) {
            select << fn.toLower() + QLatin1Char('(') + q + QLatin1Char(')');
        } else if (fn == QLatin1String("COUNT")) {
            select << (i >= 0 ? QStringLiteral("count(%1)").arg(q) : QStringLiteral("count(*)"));
        } else if (fn == QLatin1String("MIN") || fn == QLatin1String("MAX")) {
            select << QStringLiteral("%1(%2 COLLATE SLNOCASE)").arg(fn.toLower(), q);
        } else if (fn == QLatin1String("ANY")) {
            select << QStringLiteral("jet_first(%1) FILTER (WHERE %1 IS NOT NULL)").arg(q);
        } else {
            return std::nullopt;
        }
        const bool keepsType = fn == QLatin1String("MIN") || fn == QLatin1String("MAX") || fn == QLatin1String("ANY");
        outTypes.push_back(keepsType ? types[i] : -1);
        typeSource.push_back(keepsType ? i : -1);
        summed.push_back(fn == QLatin1String("SUM") && i >= 0 ? i : -1);
    }
    // Without groups the aggregates of all rows make the one row.
    const QString sql = group.isEmpty()
        ? QStringLiteral("SELECT %1 FROM (%2) AS zev_groups").arg(select.join(QStringLiteral(", ")), t.sql)
        : QStringLiteral("SELECT %1 FROM (%2) AS zev_groups GROUP BY %3 ORDER BY %3")
              .arg(select.join(QStringLiteral(", ")), t.sql, group.join(QStringLiteral(", ")));
    Stmt st(prepare(sql));
    const int n = sqlite3_column_count(st);
    out.groups.columns.resize(n);
    for (int c = 0; c < n; ++c)
        out.groups.columns[c].name = QString::fromUtf8(sqlite3_column_name(st, c));
    int rc;
    const int keys = static_cast<int>(out.by.size());
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // A group's sum its column cannot hold (money past the range of money, a floating sum past
        // the doubles) is refused by its column and the group's key.
        for (size_t a = 0; a < summed.size(); ++a) {
            if (summed[a] < 0)
                continue;
            sqlite3_value *v = sqlite3_column_value(st, keys + int(a));
            const double d = sqlite3_value_type(v) == SQLITE_NULL ? 0.0 : sqlite3_value_double(v);
            if (types[size_t(summed[a])] == adCurrency ? std::fabs(static_cast<long double>(d)) <= sumLimit(adCurrency)
                                                          : std::isfinite(d))
                continue;
            QStringList key;
            for (int k = 0; k < keys; ++k)
                key << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, k))).trimmed();
            throw SumNotHeld(out.query[size_t(summed[a])].name,
                             {key.isEmpty() ? QStringLiteral("vse") : key.join(QLatin1Char('/'))});
        }
        for (int c = 0; c < n; ++c) {
            sqlite3_value *v = sqlite3_column_value(st, c);
            const int ct = sqlite3_value_type(v);
            out.groups.cells.push_back(outTypes[c] < 0 ? nativeValue(v, ct) : readSqliteCell(v, outTypes[c], ct));
        }
    }
    if (rc != SQLITE_DONE)
        raiseSqliteError(db_, rc, kSource, sql);
    // Columns whose type only their values tell take it from the first value in the groups.
    const size_t rows = out.groups.rowCount();
    for (size_t i = 0; i < out.query.size(); ++i) {
        if (types[i] >= 0) {
            out.query[i].type = types[i];
            continue;
        }
        int type = adVarWChar;
        for (int c = 0; c < n && type == adVarWChar; ++c) {
            if (typeSource[c] != static_cast<int>(i))
                continue;
            for (size_t r = 0; r < rows; ++r) {
                const vb::Variant &v = out.groups.at(r, c);
                if (!v.isNull()) {
                    type = adoTypeOfValue(v);
                    break;
                }
            }
        }
        out.query[i].type = type;
        out.query[i].definedSize = definedSizeOf(type);
    }
    for (int c = 0; c < n; ++c)
        out.groups.columns[c].type = typeSource[c] >= 0 ? out.query[typeSource[c]].type : adVariant;
    return out;
}

} // namespace db

// The SQLite backend: opening a file, what a shared opening leaves to the first statement, the
// command's timeout, prepared statements. Its other parts are in the sqlitebackend_*.cpp files
// beside this one (see sqlitebackend_p.h).
#include "platform/db/sqlitebackend_p.h"

#include "platform/db/dberror.h"
#include "platform/db/readaheadvfs.h"
#include "platform/db/sqliteext.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>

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

} // namespace db

#pragma once
// Small SQLite database files built from SQL text, for the tests of every layer that reads
// databases. The files carry the Jet extensions' collation, so indexes on NOCASE columns are
// ordered as the program orders them. Header only: any test folder can include it.
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sqliteext.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace dbtest {

// The statements a connection runs while the object lives, as SQLite expands them.
class StatementLog {
public:
    explicit StatementLog(const std::shared_ptr<db::Connection> &cn) : db_(cn->sqliteHandle())
    {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementLog::onStatement, this);
    }
    ~StatementLog() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    StatementLog(const StatementLog &) = delete;
    StatementLog &operator=(const StatementLog &) = delete;
    QStringList statements;

private:
    static int onStatement(unsigned, void *self, void *stmt, void *)
    {
        char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt));
        static_cast<StatementLog *>(self)->statements << QString::fromUtf8(sql ? sql : "");
        sqlite3_free(sql);
        return 0;
    }
    sqlite3 *db_;
};

// The plan SQLite makes for a statement in its own dialect, one line (the detail) per step.
inline QStringList queryPlan(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8().constData(), -1, &st,
                                 nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db) << "\n" << sql.toStdString();
    QStringList out;
    while (st && sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return out;
}

// Creates (or replaces) the SQLite file `path` and runs `sql` on it (SQLite statements separated
// by ';'). Fails the current test (and throws std::runtime_error) when the SQL is refused.
inline QString makeDatabase(const QString &path, const QString &sql);

// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<file>" (with MSDataShape in front when asked).
inline QString jetConnectionString(const QString &file, bool dataShaping = false);
// The same without "Persist Security Info", as the program writes it for the files it makes.
inline QString shortJetConnectionString(const QString &file, bool dataShaping = false);

// A connection opened on the file through the Jet connection string.
inline std::shared_ptr<db::Connection> openJet(const QString &file, bool dataShaping = false);

// A table opened directly with `index` set (server cursor, keyset, adCmdTableDirect), as the
// windows open their lookup recordsets for Seek.
inline std::shared_ptr<db::Recordset> tableDirect(const std::shared_ptr<db::Connection> &cn, const QString &table,
                                                  const QString &index);

// A query opened with a client-side static cursor (adCmdText, optimistic locks), as the windows
// open their recordsets.
inline std::shared_ptr<db::Recordset> openQuery(const std::shared_ptr<db::Connection> &cn, const QString &sql);
inline QString sqliteTextRun(const std::shared_ptr<db::Connection> &cn, const QString &jetSql, const QString &table);

// Runs SQLite SQL directly on a file (for checking what a test wrote, outside the layer).
inline void runSql(const QString &path, const QString &sql);
// Runs SQL on a file with plain SQLite (without the Jet extensions), creating the file when it is
// missing; fails the current test when the file cannot be opened or the SQL is refused.
inline void runPlainSql(const QString &path, const char *sql);
// The first column of the first row of a query run directly on the file, as text ("" for Null,
// "<none>" without a row).
inline QString queryText(const QString &path, const QString &sql);

// A temporary folder holding the databases of one test.
class Fixture {
public:
    // Creates <folder>/<name> from SQL and returns its full path.
    QString create(const QString &name, const QString &sql) { return makeDatabase(dir.file(name), sql); }
    std::shared_ptr<db::Connection> open(const QString &name, bool dataShaping = false)
    {
        return openJet(dir.file(name), dataShaping);
    }
    QString path(const QString &name) const { return dir.file(name); }

    testsupport::TempDir dir;
};

namespace detail {

inline sqlite3 *openRaw(const QString &path, int flags)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        const std::string msg = db ? sqlite3_errmsg(db) : "open failed";
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << msg;
        throw std::runtime_error(msg);
    }
    db::registerSqliteExtensions(db);
    return db;
}

} // namespace detail

inline QString makeDatabase(const QString &path, const QString &sql)
{
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3 *db = detail::openRaw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    char *err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = err ? err : "error";
        sqlite3_free(err);
        sqlite3_close(db);
        ADD_FAILURE() << "fixture SQL refused: " << msg;
        throw std::runtime_error(msg);
    }
    sqlite3_close(db);
    return path;
}

inline void runSql(const QString &path, const QString &sql)
{
    sqlite3 *db = detail::openRaw(path, SQLITE_OPEN_READWRITE);
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    const std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        ADD_FAILURE() << "SQL refused: " << msg;
        throw std::runtime_error(msg);
    }
}

inline QString queryText(const QString &path, const QString &sql)
{
    sqlite3 *db = detail::openRaw(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt *st = nullptr;
    QString out = QStringLiteral("<none>");
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        out = t ? QString::fromUtf8(t) : QString();
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

inline void runPlainSql(const QString &path, const char *sql)
{
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
    char *msg = nullptr;
    const int rc = sqlite3_exec(h, sql, nullptr, nullptr, &msg);
    EXPECT_EQ(rc, SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(h);
}

inline QString shortJetConnectionString(const QString &file, bool dataShaping)
{
    const QString jet = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file;
    return dataShaping ? QStringLiteral("Provider=MSDataShape;Data ") + jet : jet;
}

inline QString jetConnectionString(const QString &file, bool dataShaping)
{
    return shortJetConnectionString(file, dataShaping) + QStringLiteral(";Persist Security Info=False");
}

inline std::shared_ptr<db::Connection> openJet(const QString &file, bool dataShaping)
{
    auto cn = db::Connection::create();
    cn->Open(jetConnectionString(file, dataShaping));
    return cn;
}

inline std::shared_ptr<db::Recordset> tableDirect(const std::shared_ptr<db::Connection> &cn, const QString &table,
                                                  const QString &index)
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseServer);
    rs->Open(table, cn, db::adOpenKeyset, db::adLockOptimistic, db::adCmdTableDirect);
    rs->setIndex(index);
    return rs;
}

inline std::shared_ptr<db::Recordset> openQuery(const std::shared_ptr<db::Connection> &cn, const QString &sql)
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(sql, cn, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
    return rs;
}

// The SQLite text a connection runs to read a Jet query: the last statement of the read that
// names `table` (the connection's own look-ups at its catalog left out).
inline QString sqliteTextRun(const std::shared_ptr<db::Connection> &cn, const QString &jetSql, const QString &table)
{
    StatementLog log(cn);
    openQuery(cn, jetSql);
    for (auto it = log.statements.crbegin(); it != log.statements.crend(); ++it)
        if (it->contains(table, Qt::CaseInsensitive) && !it->contains(QLatin1String("pragma_"), Qt::CaseInsensitive))
            return *it;
    ADD_FAILURE() << "no statement of " << table.toStdString() << " run for " << jetSql.toStdString();
    return {};
}

} // namespace dbtest

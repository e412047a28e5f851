#pragma once
// Small SQLite database files built from SQL text, for the tests of every layer that reads
// databases. The files carry the Jet extensions' collation, so indexes on NOCASE columns are
// ordered as the program orders them. Header only: any test folder can include it.
#include "platform/db/connection.h"
#include "platform/db/sqliteext.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace dbtest {

// Creates (or replaces) the SQLite file `path` and runs `sql` on it (SQLite statements separated
// by ';'). Fails the current test (and throws std::runtime_error) when the SQL is refused.
inline QString makeDatabase(const QString &path, const QString &sql);

// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<file>" (with MSDataShape in front when asked).
inline QString jetConnectionString(const QString &file, bool dataShaping = false);

// A connection opened on the file through the Jet connection string.
inline std::shared_ptr<db::Connection> openJet(const QString &file, bool dataShaping = false);

// Runs SQLite SQL directly on a file (for checking what a test wrote, outside the layer).
inline void runSql(const QString &path, const QString &sql);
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

inline QString jetConnectionString(const QString &file, bool dataShaping)
{
    const QString jet = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file + QStringLiteral(";Persist Security Info=False");
    return dataShaping ? QStringLiteral("Provider=MSDataShape;Data ") + jet : jet;
}

inline std::shared_ptr<db::Connection> openJet(const QString &file, bool dataShaping)
{
    auto cn = db::Connection::create();
    cn->Open(jetConnectionString(file, dataShaping));
    return cn;
}

} // namespace dbtest

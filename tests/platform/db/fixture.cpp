/*
 * Builds small SQLite files for tests, runs or reads SQL on them directly, and opens them through
 * a Jet connection string. The raw helpers all go in through openRaw, and each closes its own
 * handle before it returns. A file that cannot be opened, or building or changing SQL that is
 * refused, is recorded in the running test and also thrown, so the caller does not go on with a
 * half-made database.
 */
#include "platform/db/fixture.h"

#include "platform/db/connection.h"
#include "platform/db/sqliteext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>

namespace dbtest {

namespace {

sqlite3 *openRaw(const QString &path, int flags)
{
    sqlite3 *db = nullptr;
    // SQLite may hand back a handle even when opening fails. The message belongs to that handle,
    // so it is copied before the close.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        const std::string msg = db ? sqlite3_errmsg(db) : "open failed";
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << msg;
        throw std::runtime_error(msg);
    }
    db::registerSqliteExtensions(db);
    return db;
}

} // namespace

QString makeDatabase(const QString &path, const QString &sql)
{
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3 *db = openRaw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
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

void runSql(const QString &path, const QString &sql)
{
    // Without the create flag a missing file is a failure, not a new empty database.
    sqlite3 *db = openRaw(path, SQLITE_OPEN_READWRITE);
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

QString queryText(const QString &path, const QString &sql)
{
    sqlite3 *db = openRaw(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt *st = nullptr;
    QString out = QStringLiteral("<none>");
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        out = t ? QString::fromUtf8(t) : QString();
    }
    // Must come before the close, which SQLite refuses with SQLITE_BUSY while a statement is open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

QString jetConnectionString(const QString &file, bool dataShaping)
{
    const QString jet = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file + QStringLiteral(";Persist Security Info=False");
    // The prefix ends in "Data ", so the joined text reads "Provider=MSDataShape;Data
    // Provider=Microsoft.Jet.OLEDB.4.0;Data Source=...".
    return dataShaping ? QStringLiteral("Provider=MSDataShape;Data ") + jet : jet;
}

std::shared_ptr<db::Connection> openJet(const QString &file, bool dataShaping)
{
    auto cn = db::Connection::create();
    cn->Open(jetConnectionString(file, dataShaping));
    return cn;
}

} // namespace dbtest

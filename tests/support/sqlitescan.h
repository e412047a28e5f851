#pragma once
// The database files below a folder and their rows, read with SQLite itself (read-only, with the
// program's collations and functions): for tests that take the family of a rule from the files
// on disk rather than from the program's own lists.
#include "platform/db/sqliteext.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace testsupport {

inline bool isSqliteFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// Every SQLite file below `folder`, in a fixed order.
inline QStringList sqliteFilesBelow(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (isSqliteFile(path))
            out << path;
    }
    out.sort();
    return out;
}

// The first column of every row of a query, as text ("" for Null); false for a query SQLite
// refuses (no rows then).
inline bool sqliteRowsIfReadable(sqlite3 *db, const QString &sql, QStringList &out)
{
    out.clear();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        out << (t ? QString::fromUtf8(t) : QString());
    }
    sqlite3_finalize(st);
    return true;
}

// As sqliteRowsIfReadable; a refused query fails the test.
inline QStringList sqliteRows(sqlite3 *db, const QString &sql)
{
    QStringList out;
    if (!sqliteRowsIfReadable(db, sql, out))
        ADD_FAILURE() << sqlite3_errmsg(db) << ": " << sql.toStdString();
    return out;
}

// A file opened read-only for the life of the object.
class SqliteReader {
public:
    explicit SqliteReader(const QString &path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << path.toStdString();
        else
            db::registerSqliteExtensions(db_);
    }
    ~SqliteReader() { sqlite3_close(db_); }
    SqliteReader(const SqliteReader &) = delete;
    SqliteReader &operator=(const SqliteReader &) = delete;
    QStringList rows(const QString &sql) const { return sqliteRows(db_, sql); }
    QStringList tables() const { return rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")); }
    QStringList columns(const QString &table) const
    {
        return rows(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(QString(table).replace("'", "''")));
    }

private:
    sqlite3 *db_ = nullptr;
};

} // namespace testsupport

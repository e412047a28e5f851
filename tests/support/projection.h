#pragma once
// A user's projection of a firm: a copy of the firm's folder from which every row of every cost
// centre the user may not see is deleted. What a limited user is shown on the real firm must be
// what the director is shown on the projection; the rows are found from the files on disk (every
// table with a cost-centre column), not from the program's own lists.
#include "support/sqlitescan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace testsupport {

// Copies every file below `from` into `to` (over a file of the same name), writable by its owner.
inline void copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(path, target)) << path.toStdString();
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
}

// Deletes every row of every table of every database file below `folder` that names a cost
// centre (a column "strm" or "nalog") other than those of `own`; rows naming none stay.
inline void deleteOtherCentres(const QString &folder, const QStringList &own)
{
    QStringList literals;
    for (const QString &c : own)
        literals << QLatin1Char('\'') + QString(c).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    for (const QString &path : sqliteFilesBelow(folder)) {
        QStringList statements;
        {
            const SqliteReader db(path);
            for (const QString &table : db.tables())
                for (const QString &column : db.columns(table))
                    if (column.compare(QLatin1String("strm"), Qt::CaseInsensitive) == 0
                        || column.compare(QLatin1String("nalog"), Qt::CaseInsensitive) == 0)
                        statements << QStringLiteral("DELETE FROM \"%1\" WHERE trim(\"%2\")<>'' AND trim(\"%2\") NOT IN (%3);")
                                          .arg(table, column, literals.join(QLatin1Char(',')));
        }
        if (statements.isEmpty())
            continue;
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, statements.join(QLatin1Char('\n')).toUtf8().constData(), nullptr, nullptr, &error),
                  SQLITE_OK)
            << path.toStdString() << ": " << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
}

} // namespace testsupport

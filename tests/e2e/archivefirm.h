// A small installation with the year before the working one in its ledger archive (GKARH.MDB),
// written once for the program, and a few things the tests of the ledger reports do with it.
#pragma once

#include "lib/generator.h"
#include "support/testsupport.h"

#include <QDir>
#include <QList>
#include <QStringList>
#include <QString>

#include <sqlite3.h>

#include <stdexcept>

namespace archivefirm {

// The installation's folder; the working year is 2025, the archive holds 2024.
inline const QString &folder()
{
    static testsupport::TempDir dir;
    static const QString path = [] {
        demo::Options o;
        o.folder = dir.path();
        o.postings = 1500;
        o.year = 2025;
        o.archive = true;
        o.created = QDateTime(QDate(2025, 1, 2), QTime(8, 0));
        demo::generateInstallation(o);
        return QDir(dir.path()).absolutePath();
    }();
    return path;
}

// Runs `sql` on the database file `file` of the installation.
inline void exec(const QString &file, const QString &sql)
{
    sqlite3 *h = nullptr;
    const QByteArray path = QDir(folder()).filePath(file).toUtf8();
    if (sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        throw std::runtime_error("cannot open " + path.toStdString());
    }
    char *error = nullptr;
    const int rc = sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const std::string text = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(h);
    if (rc != SQLITE_OK)
        throw std::runtime_error(text + " in " + sql.toStdString());
}

// The rows of `sql` on the database file `file` of the installation, each as its columns' texts.
inline QList<QStringList> rows(const QString &file, const QString &sql)
{
    sqlite3 *h = nullptr;
    const QByteArray path = QDir(folder()).filePath(file).toUtf8();
    if (sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        throw std::runtime_error("cannot open " + path.toStdString());
    }
    QList<QStringList> out;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
        const std::string text = sqlite3_errmsg(h);
        sqlite3_close(h);
        throw std::runtime_error(text + " in " + sql.toStdString());
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
        QStringList r;
        for (int i = 0; i < sqlite3_column_count(s); ++i)
            r << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)));
        out << r;
    }
    sqlite3_finalize(s);
    sqlite3_close(h);
    return out;
}

} // namespace archivefirm

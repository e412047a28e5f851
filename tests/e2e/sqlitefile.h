// A database file of an installation read and written straight through SQLite, as a test
// prepares a firm (the program's own layer is the one under test).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <stdexcept>

namespace sqlitefile {

class File {
public:
    explicit File(const QString &path, bool write = true)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &h_, write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY,
                            nullptr) != SQLITE_OK) {
            sqlite3_close(h_);
            throw std::runtime_error("cannot open " + path.toStdString());
        }
    }
    ~File() { sqlite3_close(h_); }
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    // The rows of a query, each as its columns' texts.
    QList<QStringList> rows(const QString &sql) const
    {
        QList<QStringList> out;
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(h_, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(h_)) + " in " + sql.toStdString());
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList r;
            for (int i = 0; i < sqlite3_column_count(s); ++i)
                r << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)));
            out << r;
        }
        sqlite3_finalize(s);
        return out;
    }
    void exec(const QString &sql) const
    {
        char *error = nullptr;
        if (sqlite3_exec(h_, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string text = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(text + " in " + sql.toStdString());
        }
    }

private:
    sqlite3 *h_ = nullptr;
};

} // namespace sqlitefile

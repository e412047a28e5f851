#pragma once
// A demo installation generated once for the tests of this folder, and a small reader of its
// SQLite files.
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace demotest {

// One file opened read-only with the program's SQLite extensions.
class Db {
public:
    explicit Db(const QString &path);
    ~Db();
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;
    // Attaches another file of the installation under an alias.
    void attach(const QString &path, const QString &alias);
    QVariant scalar(const QString &sql) const;
    // Every row, columns joined by "|".
    QStringList rows(const QString &sql) const;
    sqlite3 *handle() const { return db_; }

private:
    // A prepared statement of the SQL; throws with SQLite's message when it is refused.
    sqlite3_stmt *prepare(const QString &sql) const;
    sqlite3 *db_ = nullptr;
};

// The folder of the installation made once per test run (small: 4,000 postings, year 2025).
const QString &installation();
QString file(const QString &name);
// A settings file of the installation (Windows-1250, one key a line): section -> key -> value.
QMap<QString, QMap<QString, QString>> settingsFile(const QString &name);

} // namespace demotest

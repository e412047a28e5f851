#pragma once
// A database file written by the generator: a raw SQLite handle with the program's own
// extensions, a statement runner and a prepared-insert helper that binds values the way the
// database layer reads them (ISO dates, money as units rounded to cents, booleans -1/0).
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>

struct sqlite3;
struct sqlite3_stmt;

namespace demo {

// Money in cents, so that sums stay exact while the generator adds amounts.
using Cents = std::int64_t;

class SqliteFile {
public:
    // Creates a new file (an existing one is removed first) or opens an existing one.
    enum Mode { Create, Open };
    SqliteFile(const QString &path, Mode mode);
    ~SqliteFile();
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    sqlite3 *handle() const { return db_; }
    const QString &path() const { return path_; }

    // Runs one or more statements; throws vb::Error on failure.
    void exec(const QString &sql);
    void begin() { exec(QStringLiteral("BEGIN")); }
    void commit() { exec(QStringLiteral("COMMIT")); }
    // The names of the user tables (metadata tables beginning with "_" left out).
    QStringList tables() const;

private:
    [[noreturn]] void fail(const QString &what) const;
    sqlite3 *db_ = nullptr;
    QString path_;
};

// INSERT INTO table (columns...) VALUES (?...), prepared once; values are bound in column order
// and row() writes the row.
class Insert {
public:
    Insert(SqliteFile &file, const QString &table, const QStringList &columns);
    ~Insert();
    Insert(const Insert &) = delete;
    Insert &operator=(const Insert &) = delete;

    Insert &text(const QString &v);
    Insert &null();
    Insert &money(Cents cents);
    Insert &number(double v);
    Insert &integer(std::int64_t v);
    Insert &date(const QDate &d);          // Null when invalid
    Insert &boolean(bool v);               // -1 / 0
    void row();

private:
    int next();
    SqliteFile &file_;
    sqlite3_stmt *stmt_ = nullptr;
    int index_ = 0;
    int count_ = 0;
};

// Text of an ISO date as the database layer stores it.
QString isoDate(const QDate &d);

} // namespace demo

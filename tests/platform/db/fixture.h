#pragma once
// Small SQLite database files built from SQL text, for the tests of every layer that reads
// databases. The files carry the Jet extensions' collation, so indexes on NOCASE columns are
// ordered as the program orders them.
#include "support/testsupport.h"

#include <QString>

#include <memory>

namespace db {
class Connection;
}

namespace dbtest {

// Creates (or replaces) the SQLite file `path` and runs `sql` on it (SQLite statements separated
// by ';'). Fails the current test (and throws std::runtime_error) when the SQL is refused.
QString makeDatabase(const QString &path, const QString &sql);

// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<file>" (with MSDataShape in front when asked).
QString jetConnectionString(const QString &file, bool dataShaping = false);

// A connection opened on the file through the Jet connection string.
std::shared_ptr<db::Connection> openJet(const QString &file, bool dataShaping = false);

// Runs SQLite SQL directly on a file (for checking what a test wrote, outside the layer).
void runSql(const QString &path, const QString &sql);
// The first column of the first row of a query run directly on the file, as text ("" for Null,
// "<none>" without a row).
QString queryText(const QString &path, const QString &sql);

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

} // namespace dbtest

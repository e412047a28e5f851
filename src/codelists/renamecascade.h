#pragma once
// A changed cost-centre code written into every database that holds it: the code list itself
// (the centre's own row, the allocation keys, the substitute codes), the program's own databases
// of every OBOL variant, sales and stock, the ledger, BL, the partners (the contracts' centres),
// the ledger's archive, the small inventory, and the databases of every firm of the settings
// file that keeps its cost centres in the same code list (the archive year's ledger and own
// database). In each database every column holding cost-centre codes takes the new code: a
// column counts by its name (nalog, strm, ...) or by its values (most of them codes of NALOGI).
// Data the program only reads from another program (the DOS folder's tables) is not written.
//
// The database files are attached to one connection and changed in one transaction; a server
// database gets a connection and a transaction of its own. Every statement of every database runs
// before anything is committed, so a database that refuses the rename (another user holding it,
// a read-only file) leaves all of them unchanged.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Connection;
}

namespace codelists {

struct CascadeDatabase {
    QString name;        // as the user is told ("šifranti", "prodaja in zaloge", "glavna knjiga", "BL")
    QString connStr;     // blank: the database is left out
    QStringList statements;
    // When set, the statements are made from the database's own tables once it is opened (see
    // ownStatements below).
    std::function<QStringList(const std::shared_ptr<db::Connection> &)> fromTables = {};
};

struct CascadeResult {
    QStringList changed;  // the databases committed, in order (empty after a refusal)
    QString failed;       // the database that refused or failed to commit ("" when none)
    QString error;        // its error
    long errorNumber = 0; // and its number (another user holding it: db::dberr::Locked)
};

// The connection strings of the databases a rename reaches.
struct RenameTargets {
    struct Other {
        QString name;    // as the user is told
        QString connStr; // a file that does not exist is left out
    };
    QString codeLists;   // NALOGI and the allocation keys
    QStringList own;     // the program's own databases: every OBOL variant's that exists
    QString sales, ledger, bl;
    // The partners, the ledger's archive, the small inventory, and the databases of the other
    // firms of the settings file whose code list is this one.
    QList<Other> others;
};
// The targets of the settings in force: the own database of every OBOL variant whose file
// exists (a server own database: the one in force), and the others above.
RenameTargets renameTargets();

// Where a database's connection string leads: the file (its real path) or the server string.
QString databaseIdentity(const QString &connStr);

// A column of a table that holds codes of a code list.
struct CodeColumn {
    QString table, column;
};
// The text columns of the connection's tables (attached tables and the column `skip` left out)
// that hold `code` in some row and whose values are codes of `codes`: at least half of the
// column's distinct values (up to 200 of them) are codes of the list and not all of those are
// of one or two characters (a short code alone is as likely a kind, a level or a number).
std::vector<CodeColumn> columnsHoldingCode(const std::shared_ptr<db::Connection> &cn, const QSet<QString> &codes,
                                           const QString &code, const CodeColumn &skip = {});

// True for a column of the program's own tables that holds a cost-centre code: the names under
// which the code is kept (nalog, strm, the overhead and productive centres of the allocation
// keys, a project, a substitute code), in any letter case.
bool holdsCostCentre(const QString &column);

// "update <table> set <column>='NEW' where <column>='OLD' " for every text column of every table
// of the connection's database that holds a cost-centre code (attached tables left out): by
// its name, or by its values when `codes` (the codes of NALOGI) is given.
QStringList ownStatements(const std::shared_ptr<db::Connection> &cn, const QString &oldCode, const QString &newCode,
                          const QSet<QString> &codes = {});

// The databases and their statements for a rename, quotes doubled: the code lists, the own
// databases, sales and stock, ledger, BL and the others, each file once; the statements are
// made from each database's tables when it is opened (the codes of NALOGI are read from the
// code lists, which are opened first).
QList<CascadeDatabase> cascadeDatabases(const RenameTargets &targets, const QString &oldCode, const QString &newCode);

// Runs the rename; `lockWait` is the seconds a database held by another user is waited for
// (0: the connections' own wait).
CascadeResult runCascade(const QList<CascadeDatabase> &databases, int lockWait = 0);

} // namespace codelists

#pragma once
// A changed cost-centre code written into every database that holds it: the code list itself
// (the centre's own row, the allocation keys, the substitute codes), the program's own databases
// (the OBOL rows, the direct postings, the annual plan, the indicators, the project plans and
// their lines), and the postings and documents of the sales and stock, the ledger and the BL
// databases.
//
// The database files are attached to one connection and changed in one transaction; a server
// database gets a connection and a transaction of its own. Every statement of every database runs
// before anything is committed, so a database that refuses the rename (another user holding it,
// a read-only file) leaves all of them unchanged.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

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
    QString codeLists;   // NALOGI and the allocation keys
    QStringList own;     // the program's own databases: every OBOL variant's that exists
    QString sales, ledger, bl;
};
// The targets of the settings in force: the own database of every OBOL variant whose file
// exists (a server own database: the one in force).
RenameTargets renameTargets();

// True for a column of the program's own tables that holds a cost-centre code: the names under
// which the code is kept (nalog, strm, the overhead and productive centres of the allocation
// keys, a project, a substitute code), in any letter case.
bool holdsCostCentre(const QString &column);

// "update <table> set <column>='NEW' where <column>='OLD' " for every text column of every table
// of the connection's database that holds a cost-centre code (attached tables left out).
QStringList ownStatements(const std::shared_ptr<db::Connection> &cn, const QString &oldCode, const QString &newCode);

// The databases and their statements for a rename, quotes doubled: the code lists and the own
// databases first (their statements made when they are opened), then sales and stock, ledger, BL.
QList<CascadeDatabase> cascadeDatabases(const RenameTargets &targets, const QString &oldCode, const QString &newCode);

// Runs the rename; `lockWait` is the seconds a database held by another user is waited for
// (0: the connections' own wait).
CascadeResult runCascade(const QList<CascadeDatabase> &databases, int lockWait = 0);

} // namespace codelists

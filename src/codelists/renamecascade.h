#pragma once
// A changed cost-centre code written into every database that holds it: the code list itself and
// every column the code-list catalogue (codecatalogue.h) names for the cost centres, in each
// database of the firm's settings (the own database of every OBOL variant, sales and stock, the
// ledger, BL, the partners, the ledger's archive, the small inventory) and in the databases of
// every firm of the settings file that keeps its cost centres in the same code list (the archive
// year's ledger and own database). Only the columns the catalogue names are written: a column of
// another list whose values look like cost centres (the sales kind `Poraba`) keeps its values.
// Data the program only reads from another program (the DOS folder's tables) is not written.
//
// The database files are attached to connections, at most ten to one connection, and changed in
// one transaction on each; a server database gets a connection and a transaction of its own.
// Every statement of every database runs before anything is committed, so a database that
// refuses the rename (another user holding it, a read-only file) leaves all of them unchanged.
// When a commit is refused after other connections committed (a program reading a file of a later
// connection at that moment), what this run committed is changed back: the run is all or nothing.
// A database an earlier run of the same rename committed (changedBefore) keeps the new code it had.
#include "codelists/codecatalogue.h"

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
    // catalogueStatements below).
    std::function<QStringList(const std::shared_ptr<db::Connection> &)> fromTables = {};
    // The statements that take the change back (the codes the other way round), made as
    // fromTables makes its own: run on the files already committed when a later commit fails.
    std::function<QStringList(const std::shared_ptr<db::Connection> &)> undoFromTables = {};
    CatalogueDb db = CatalogueDb::CodeLists; // what kind of database of a firm it is
    QString variant;                         // an own database's OBOL variant ("", "1".."3")
    // Committed by an earlier run of the same rename (one broken off between its commits): it
    // holds the new code already, and a refused commit of this run leaves it so.
    bool changedBefore = false;
};

struct CascadeResult {
    QStringList changed;  // the databases committed, in order (empty after a refusal)
    QString failed;       // the database that refused or failed to commit ("" when none)
    QString error;        // its error
    long errorNumber = 0; // and its number (another user holding it: db::dberr::Locked)
    // The databases a refused commit found committed by this run and changed back ("" when none
    // was); those an earlier run changed stay among `changed`.
    QStringList undone;
};

// The connection strings of the databases a rename or a use check reaches.
struct RenameTargets {
    struct Other {
        QString name;    // as the user is told
        QString connStr; // a file that does not exist is left out
        CatalogueDb db = CatalogueDb::Own;
    };
    QString codeLists;   // NALOGI and the allocation keys
    QStringList own;     // the program's own databases: every OBOL variant's that exists
    QString sales, ledger, bl;
    // The partners, the ledger's archive, the small inventory, and the databases of the other
    // firms of the settings file that share the list's database.
    QList<Other> others;
};
// The targets of the settings in force: the own database of every OBOL variant whose file
// exists (a server own database: the one in force), and the others above; the other firms are
// those whose database of the kind `home` is the one in force (the cost centres: the code lists).
RenameTargets renameTargets(CatalogueDb home = CatalogueDb::CodeLists);

// A key of a firm section of the settings file in force that holds a code (see settingsKeys()).
struct SettingsKeyUse {
    QString file;    // the settings file's name (ZEV.ini)
    QString section; // FIRMA1
    QString key;     // REZSTRM
    QString value;   // the code it holds, trimmed
};
// The keys of the settings file in force that hold `code` of the list (a null `code`: any code):
// in the firm section in force and in every section whose database of the list is the one in
// force.
QList<SettingsKeyUse> settingsKeyUses(const CatalogueList &list, const QString &code);

// Writes `newCode` into every key settingsKeyUses() finds holding `oldCode`; the settings in force
// follow the section in force. A file that cannot be written is told to the user.
void carrySettingsKeys(const CatalogueList &list, const QString &oldCode, const QString &newCode);

// Where a database's connection string leads: the file (its real path) or the server string.
QString databaseIdentity(const QString &connStr);

// The connection string in force of the database that keeps lists of the kind `home`.
QString listDatabaseConnStr(CatalogueDb home);

// The databases of `targets`, each once (by its file), with their kinds; the code lists first.
// Files that do not exist are left out where the settings name them for another firm.
QList<CascadeDatabase> reachedDatabases(const RenameTargets &targets);

// "update <table> set <column>='NEW' where <column>='OLD' " for every column the catalogue names
// for the list `list` in a database of the kind `db` (and OBOL variant `variant`) that the
// connection's database has (tables of its own; attached and linked tables left out), quotes
// doubled. In the list's own database the list's code column is among them.
QStringList catalogueStatements(const std::shared_ptr<db::Connection> &cn, const CatalogueList &list, CatalogueDb db,
                                const QString &variant, const QString &oldCode, const QString &newCode);

// The databases and their statements for a rename of a cost centre: the code lists, the own
// databases, sales and stock, ledger, BL and the others, each file once; the statements are
// made from each database's tables when it is opened.
QList<CascadeDatabase> cascadeDatabases(const RenameTargets &targets, const QString &oldCode, const QString &newCode);

// The most database files attached to one connection of the rename besides its own (SQLite's
// limit): more files are changed on further connections, each in a transaction of its own.
constexpr int kMaxAttachedFiles = 10;

// What a run tells its journal (renamejournal.h) between its commits.
struct CascadeCommits {
    // Every statement of every database has run and nothing is committed yet. A vb::Error thrown
    // here refuses the run: every database rolls back, and the result names "dnevnik preimenovanja".
    std::function<void()> beforeFirst;
    // One commit changed these databases (as the user is told); it must not throw.
    std::function<void(const QStringList &names)> committed;
};

// Runs the rename; `lockWait` is the seconds a database held by another user is waited for
// (0: the connections' own wait).
CascadeResult runCascade(const QList<CascadeDatabase> &databases, int lockWait = 0, const CascadeCommits &commits = {});

} // namespace codelists

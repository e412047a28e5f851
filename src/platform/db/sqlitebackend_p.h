#pragma once
// What the files of the SQLite backend share: names quoted for SQL, statement handles, the
// registry of the files this process has open, the users of a file across processes, and the
// reading of a value. sqlitebackend.cpp (opening, prepared statements), sqlitebackend_unconverted.cpp
// (files of an earlier version), sqlitebackend_statements.cpp (Jet SQL translated and run),
// sqlitebackend_read.cpp (queries, windows, tables opened), sqlitebackend_grouped.cpp (grouped
// reads), sqlitebackend_users.cpp (the users of a file, ExclusiveFileUse), sqlitebackend_values.cpp
// (types, values, results), sqlitebackend_write.cpp (transactions and writes),
// sqlitebackend_catalog.cpp (catalogue, attached databases and links), sqlitebackend_amounts.cpp
// (the amounts statements store). Only those files include this header.
#include "platform/db/sqlitebackend.h"
#include "platform/vb/variant.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace db {

// The handle's progress handler: breaks a command off past its timeout (sqlitebackend.cpp).
int progressHandler(void *p);
// The authorizer of a handle with a file left unconverted (sqlitebackend_unconverted.cpp).
int refuseUnconvertedWrites(void *p, int action, const char *a1, const char *, const char *database, const char *);

} // namespace db

namespace db::sqliteimpl {

const QString kSource = QStringLiteral("db.Connection");

QString quoteIdent(const QString &name);
// "GK.t" as the translation names a table of another database: its schema and its own name.
QString schemaOf(const QString &name);
QString unqualified(const QString &name);
QString qualified(const QString &schema, const QString &table);
QString columnText(sqlite3_stmt *stmt, int i);

// Statement handle that finalizes itself.
struct Stmt {
    sqlite3_stmt *s = nullptr;
    Stmt() = default;
    explicit Stmt(sqlite3_stmt *p) : s(p) {}
    ~Stmt() { sqlite3_finalize(s); }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    operator sqlite3_stmt *() const { return s; }
};

struct FileState {
    int count = 0;
    bool exclusive = false;
    int lockFd = -1;      // the lock file of the users of the database (one per process)
    QString lockFile;     // its path, as it was taken
    int fileLockFd = -1;  // the lock on the database file itself (see takeFileLock)
    bool useHeld = false; // this process holds the file for an ExclusiveFileUse
};

// The files this process has open, by their canonical path.
QMutex &registryMutex();
QHash<QString, FileState> &registry();
QString registryKey(const QString &file);

// The users of a database file across processes (sqlitebackend_users.cpp). The lock file is
// named after the file's canonical path: every path that reaches one file (a linked folder, a
// linked file) gives the same lock file.
QString userLockFile(const QString &databaseFile);
enum class UserLock {
    Taken,
    Busy,        // another process holds it in a way that conflicts
    NoFolder,    // the lock file cannot be made: a folder without write access (errno kept)
    NotWritable, // the lock file is there, nobody holds it, but this account cannot write-lock it
    NoLocks,     // the file system refuses record locks (errno kept)
};
UserLock takeUserLock(const QString &lockFile, const QString &databaseFile, bool exclusive, int &fd, int &error);
// Gives the lock up; removes the file when no other process holds it.
void releaseUserLock(const QString &lockFile, int fd);

// The users of a database file as the file itself knows them, whatever path, link or account
// reaches it: a record lock on one byte of the database file past SQLite's own lock bytes, held on
// an open file description of its own (so that no other descriptor's close in the process gives
// it up). A user holds it shared, also through a descriptor that may only read; an operation that
// replaces the file holds it exclusively. `fd` gets the descriptor (-1 when none is held: a file
// this account cannot open, or a file system without such locks); Busy when another holds it in
// the way refused.
UserLock takeFileLock(const QString &databaseFile, bool exclusive, int &fd);
void releaseFileLock(int fd);
// A file with several names (hasSeveralNames, hard links) gets no lock file beside any of them
// (the names would each get one of their own): its lock on itself alone tells its users.

// A connection that opens a database file, or attaches one, joins the users of the file in this
// process (the registry, by `key` = registryKey(file)): the first use of the process takes the
// file's user lock, shared, or exclusive for an exclusive opening. Refused (vb::Error 3356)
// while another connection of this process has the file open exclusively, while an exclusive
// opening finds it in use, and while another process holds the file for replacing it (or for
// itself alone). leaveUsers undoes one joinUsers; the last use gives the lock up.
void joinUsers(const QString &key, const QString &file, bool exclusive);
void leaveUsers(const QString &key, bool exclusive);

// Values (sqlitebackend_values.cpp).
long definedSizeOf(int type);
// A cell read through its value handle: one call into the statement per cell, the rest
// reads the value itself. `ct` is its storage class (sqlite3_value_type).
QString valueText(sqlite3_value *v);
vb::Variant nativeValue(sqlite3_value *v, int ct);
// The computed columns of a result (no declared type): an amount of money, or another value.
enum : char { kNotComputed, kComputedMoney, kComputedOther };
// The type of a computed column that may hold dates or not, which its values tell (a date less a
// value of a type the translation cannot know): a text in the stored form of a date is a date.
constexpr int kDateByValue = -2;
// Throws SumNotHeld when a computed value of the statement's current row cannot be held by its
// column: money past the range of money, a floating value no longer finite.
void refuseUnheldComputed(sqlite3_stmt *stmt, const std::vector<ColumnDef> &columns, const std::vector<char> &computed);

// Amounts the program's own statements store (sqlitebackend_amounts.cpp).
struct WatchedColumn {
    int index;   // in the table's row
    int adoType; // currency, double or single
    QString name;
};
// A written table's amount columns, and the texts that name a row to the user.
struct WatchedTable {
    QByteArray schema, table; // the schema empty when the statement names none
    int columnCount;
    std::vector<WatchedColumn> amounts;
    std::vector<int> texts;
};
// What the pre-update hook watches while a statement runs, and the first amount it refused.
struct AmountWatch {
    std::vector<WatchedTable> tables;
    bool refused = false;
    QString column, row;
};
// The amount columns of the table an INSERT or UPDATE (its text as prepared) writes, less the
// columns it fills with amounts copied as they are stored; nothing for another statement.
std::vector<WatchedTable> amountColumns(sqlite3 *db, const QString &statement);
// Installs the hook on the handle; `slot` points at the watch of the statement running, if any.
void watchWrittenAmounts(sqlite3 *db, AmountWatch **slot);
// Runs the prepared write to its end with `watch` in the slot. A row whose amount cannot be held
// makes it throw AmountNotHeld; with `ownSavepoint` the statement's changes are then undone here
// (a savepoint of its own, which is also its commit outside a transaction), without it the
// caller's unit is to be rolled back.
void runWatched(sqlite3 *db, sqlite3_stmt *stmt, AmountWatch &watch, AmountWatch **slot, bool ownSavepoint,
                const QString &sql);

// The session's write rule (sqlitebackend_writerule.cpp, writerule.h). noteRuleTables reads where
// the handle's guarded tables keep their centre (again only after a schema changed) and is called
// before a write is stepped; the pre-update hook calls checkRowAgainstRule for every row; after
// the step raiseRuleRefusal throws the first refusal (dberr::NotPermitted), so that the caller
// undoes the statement. clearRuleRefusal drops a refusal left by a statement that failed otherwise.
void noteRuleTables(sqlite3 *db);
void forgetRuleTables(sqlite3 *db);
void checkRowAgainstRule(sqlite3 *db, int op, const char *schema, const char *table);
void clearRuleRefusal(sqlite3 *db);
void raiseRuleRefusal(sqlite3 *db, const QString &sql);

// A lock held by another connection is waited for up to the command timeout, at most five
// seconds (the Jet engine's lock retries take about as long).
inline int busyMilliseconds(int commandTimeout)
{
    return commandTimeout > 0 ? std::min(commandTimeout, 5) * 1000 : 5000;
}

} // namespace db::sqliteimpl

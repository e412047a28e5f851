#pragma once
// Compaction of the program's own database: reindex compacts the database file named in a
// connection string and reports its own errors; maintainOwnDatabase is the maintenance command
// of the main menu built on it.
#include <QString>

namespace core {

// The compaction's temporary file beside `databaseFile`: the path without its last character,
// followed by "N" (ZEV.MDB gives ZEV.MDN).
QString compactionTempFile(const QString &databaseFile);

// Compacts the database file that the connection string names (DatabaseQualifier): a compacted
// copy is written to the temporary file, which then replaces the database in one rename, so the
// database is never lost when the compaction fails. Errors are shown through the prompter
// ("Izbrana baza je v uporabi!" when the file is in use, else "Napaka <n><opis> pri stiskanju
// baze!") and the mouse pointer is put back; the function always returns normally.
// Returns true when the database was compacted.
bool reindex(const QString &connStr);

// A command that closes, reopens or replaces the program's databases (maintenance, an upgrade, a
// firm or variant switch) asks this first: while a task of the program holds a database's
// transaction (a statement build, a plan import, an allocation run that lets the user work), the
// command is refused in words naming `command` and the database ("Napaka"), nothing is closed,
// and true is returned. Long work that holds no transaction (core/longwork.h) refuses the command
// the same way, naming the work.
bool refuseWhileTaskHolds(const QString &command);

// Closes cnZev and cnZevShape, ignoring failures.
void closeOwnConnections();
// Opens cnZev on zevConnStr and cnZevShape on zevShapeConnStr again. When the two names hold
// one connection (SQL Server or MDBINDEX), it is opened once, on the data-shaping string, as the
// settings load opens it. With `reportErrors` a failure is shown in the error box, otherwise
// skipped.
void reopenOwnConnections(bool reportErrors);

// The maintenance command after the tasks grid is hidden: refused as above while a task holds a
// database; else asks "Želiš izvršiti OPTIMIZACIJO podatkovnih baz?"; on Yes closes the own
// connections, compacts the own database (zevConnStr) under the hourglass and reopens the
// connections.
enum class Maintenance { Declined, Failed, Compacted, Refused };
Maintenance maintainOwnDatabase();

// At start, before the own database is opened: when the database file that the connection
// string names is missing (an upgrade or a copy broken off) and the backup <name>.OLD of the
// last upgrade is there, says so and offers to put the backup back. Returns true when it was
// put back. Without a backup nothing is asked (the opening reports the missing file). Databases
// on SQL Server are not looked at.
bool offerOwnDatabaseRestore(const QString &connStr);

// At start, before the own database is opened: what a process that died while it upgraded or
// compacted the database left beside it (the partial backup <name>.OLD.tmp, the working copy
// <name>UPG.MDB in the database's or the working folder, the compaction's temporary, the lock
// files) is removed, but only while no process of any user has the database open. Databases
// on SQL Server are not looked at.
void removeLeftovers(const QString &connStr);

} // namespace core

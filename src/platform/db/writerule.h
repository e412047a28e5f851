#pragma once
// What a session of a user limited to some cost centres may write, enforced by the database layer
// itself: every row any statement or recordset of the process inserts, changes or deletes on a
// database file is seen before it is written (SQLite's pre-update hook), so that no window, grid
// key, bulk command or import can go round it.
//
// A guarded table either names the columns that may hold a row's cost centre (the first of them
// that the table has is its centre), or names none: the table holds no centre's rows (the firm's
// master data, company-wide definitions) and is read-only to the session. A row of a centre table
// may be written only when its centre is one of the session's both before and after the change;
// a row of no centre (blank) is company-wide and read-only. An update that leaves every value as
// it was changes nothing and passes. Tables not named are the program's own work and stay open.
//
// The statement that would write a refused row fails as a whole (nothing of it is kept) with a
// vb::Error of number dberr::NotPermitted whose text names the table, the row's centre and why,
// and says who may make the change.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace db {

struct GuardedTable {
    // The table's name, compared without regard to letter case; a name ending in "*" stands for
    // every table whose name begins with the rest.
    QString table;
    // The columns that may hold the row's cost centre, in the order tried; none: read-only.
    QStringList centreColumns;
    // The centre stands for every centre whose code begins with it (a summary centre): it is the
    // session's only when every such centre is.
    bool prefixCentre = false;
    // Rows of one value of this column make one figure together (an indicator's rows): a row is
    // the session's only when every row of its group is.
    QString groupColumn;
};

struct SessionWriteRule {
    QString userName;          // named in the refusal
    QList<GuardedTable> tables;
    QStringList centres;       // the centres the session may write (blanks around and case aside)
    QStringList otherCentres;  // every other centre of the firm (for prefixCentre)
};

// Whether `centre` (trimmed) is the session's in a column of that kind.
bool centreAdmitted(const SessionWriteRule &rule, const QString &centre, bool prefix);

// Sets the rule of the process's session (nothing: every write is allowed, as for a user without
// a condition). Takes effect at the next statement of every connection.
void setSessionWriteRule(std::optional<SessionWriteRule> rule);
bool sessionWriteRuleActive();
std::optional<SessionWriteRule> sessionWriteRule();

// The guarded table `table` is, or nullptr (pattern as GuardedTable::table).
const GuardedTable *guardedTable(const SessionWriteRule &rule, const QString &table);

// A second check of every row written, beside the session's rule: long work that reads tables
// without holding a transaction (the stock totals, a printout run over a list, the letters' run,
// an export) refuses a write to one of them made from inside its yields, whatever the path (a
// recordset's Update, AddNew or Delete, an Execute of SQL). Installed from above (the long work
// lives in core); given the database file the row goes into and the table's name, it returns the
// refusal in words, or an empty text when the write may go on. The statement is then undone as a
// whole, with a vb::Error of number dberr::NotPermitted carrying those words.
using ReadTablesWriteCheck = std::function<QString(const QString &file, const QString &table)>;
// Nothing: no such check (set whenever no long work reads a declared table).
void setReadTablesWriteCheck(ReadTablesWriteCheck check);
// Whether a written row may be refused after its statement ran (the session's rule or the check
// above): every write then runs in a savepoint that undoes it.
bool rowChecksActive();

} // namespace db

struct sqlite3;

namespace db {

// For as long as it lives, what is read on a database handle of a limited session sees only the
// rows of the session's centres in every guarded table of centres: a temporary view of the
// table's name (which SQLite finds before the table) holds those rows, also in place of a linked
// table's view. A report definition's SQL then cannot leave the user's restriction out. Nothing is
// done without a rule or without a handle (a server connection); the views go when it ends.
class SessionReadRestriction {
public:
    explicit SessionReadRestriction(sqlite3 *handle);
    ~SessionReadRestriction();
    SessionReadRestriction(const SessionReadRestriction &) = delete;
    SessionReadRestriction &operator=(const SessionReadRestriction &) = delete;

private:
    sqlite3 *db_ = nullptr;
    QStringList made_;                      // views made here
    QList<QPair<QString, QString>> linked_; // linked tables' views replaced: name, their SQL
};

} // namespace db

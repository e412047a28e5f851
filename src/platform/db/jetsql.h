#pragma once
// Translation of Jet SQL (the dialect of every query of the program) into SQLite SQL.
// A tokenizer splits the text; string literals and [bracketed] names are never rewritten.
// The SQLite text calls the functions and relies on the collation and aggregates that
// registerSqliteExtensions (sqliteext.h) puts on the handle.
//
// Kinds: Select (SELECT, also with UNION), Modify (INSERT, UPDATE, DELETE), SelectInto
// (SELECT … INTO t: `sql` is the SELECT, `intoTable` the new table), Ddl (CREATE TABLE,
// CREATE INDEX, DROP TABLE, DROP INDEX, ALTER TABLE). Only a Ddl text may hold several
// statements separated by "; ": a CREATE TABLE is followed by the CREATE UNIQUE INDEX of each
// named key (the primary key under its Jet name, "PrimaryKey" when it has none), an ALTER TABLE
// that adds several columns gives one ALTER TABLE for each.
// A table of another file ("INSERT INTO t IN 'file' …", "FROM t IN 'file'") is named
// "jetin<n>.t" in `sql`, and (jetin<n>, file) is listed in `attach` for the caller to ATTACH.
// `intoTable`, `createdTable` and `droppedTable` hold the table's name without brackets, with
// its schema ("GK.t", "jetin1.t") when the statement gives one.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace db {

struct TranslatedSql {
    QString sql;                 // SQLite text to run (may hold several statements separated by ';' only when stated above)
    enum Kind { Select, Modify, SelectInto, Ddl } kind = Select;
    QString intoTable;           // SelectInto: the new table; `sql` is then the SELECT to fill it
    QList<QPair<QString, QString>> attach; // (schema alias, file path as written) the statement needs attached, e.g. INSERT INTO t IN 'file' SELECT…
    QString createdTable;        // Ddl: a CREATE TABLE's table name (for the creation-date record); droppedTable likewise
    QString droppedTable;

    // Result columns of a Select whose type SQLite's result does not tell (an expression has no
    // declared type): a date-valued function gives a Date, CCur a Currency, as Jet types them;
    // an aggregate (SUM, MIN, MAX, FIRST, LAST) takes the type of its argument, which the
    // reader learns by preparing `probeSql` (the same SELECT with each aggregate replaced by its
    // argument, under the same column name) and asking the declared type of that column.
    struct ResultHint {
        QString column;     // the result column's name (its alias, or Expr1000 …)
        char valueType = 0; // 'D' Date, 'C' Currency, 0 when only the aggregate's argument can tell
        QString aggregate;  // SUM, MIN, MAX, FIRST or LAST; empty for another expression
    };
    QList<ResultHint> resultHints;
    QString probeSql;

    // A Select of the rows of one table as they stand (columns of it only: no expression,
    // grouping, DISTINCT or union): the same text with the table's rowid as a last column
    // "_rowid_", for a reader that writes rows back by it. Empty for any other statement.
    QString rowidSql;
};

// Translates one Jet statement. Throws vb::Error (Slovenian description, the offending text as
// detail) on text it cannot translate.
TranslatedSql translateJetSql(const QString &jetSql);

// What a connection knows of a column of a table (schema as written, empty when none; names
// without brackets): the table's row identity, which holds whole numbers only; a column that
// holds texts (its declared type gives it SQLite's text affinity); a column declared to hold
// dates (stored as ISO texts); another column (numbers, anything); or nothing (no such table or
// column).
enum class ColumnKind { Unknown, RowIdentity, Text, Other, Date };
using ColumnTest = std::function<ColumnKind(const QString &schema, const QString &table, const QString &column)>;

// The same, for a connection that knows its tables. A name is looked up in the tables of the
// FROM of its own SELECT (by its table's name or alias; a bare name in the one table that has
// it), or of the UPDATE or DELETE; a name that may stand for a column of a query standing as a
// table, of a table of another file or of an enclosing query is known as nothing. What is known
// serves speed only, never changes the rows:
// - the table's row identity ordered against a number ("ID <= 200000") is left as it stands,
//   so that SQLite reads only that range of rows. Any other column ordered against a number is
//   compared by value as Jet compares it, which no index can serve; for whole numbers the two
//   are the same;
// - a column known to hold texts matched against a prefix of digits ("konto LIKE '1200%'") is
//   the range of texts that begin with it, which the column's index serves, without the LIKE
//   where the range holds exactly those texts (the prefix does not end in 9). Any other column
//   keeps the LIKE alone: the number 1234 begins with "12", though it is no text between '12'
//   and '13';
// - "+" and "-" with a column of dates compute as Jet does (a date less a date is a number of
//   days, a date and a number a date), as they do with a date literal or a function giving a
//   date without a connection.
TranslatedSql translateJetSql(const QString &jetSql, const ColumnTest &columnKind);

// The names of the functions of Jet SQL the translation knows (in capitals), for the tests
// that check each one's reading of a date.
QStringList jetSqlFunctionNames();

// The rewrites made for speed alone (the ranges of prefixes and their hints to the planner, the
// row identity compared as it stands, a condition that is always true left out, a query standing
// as a table more than once read once) are made unless turned off here: for tests that compare
// the rows of a statement with and without them. Not for use by the program.
void setSpeedRewritesForTests(bool on);

// The stored name of a Jet index: "<table>__<index>" as written.
QString sqliteIndexName(const QString &table, const QString &jetIndexName);

} // namespace db

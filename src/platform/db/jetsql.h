#pragma once
// Translation of Jet SQL (the dialect of every query of the program) into SQLite SQL.
// A tokenizer splits the text; string literals and [bracketed] names are never rewritten.
#include <QList>
#include <QPair>
#include <QString>

namespace db {

struct TranslatedSql {
    QString sql;                 // SQLite text to run (may hold several statements separated by ';' only when stated below)
    enum Kind { Select, Modify, SelectInto, Ddl } kind = Select;
    QString intoTable;           // SelectInto: the new table; `sql` is then the SELECT to fill it
    QList<QPair<QString, QString>> attach; // (schema alias, file path as written) the statement needs attached, e.g. INSERT INTO t IN 'file' SELECT…
    QString createdTable;        // Ddl: a CREATE TABLE's table name (for the creation-date record); droppedTable likewise
    QString droppedTable;
};

// Translates one Jet statement. Throws vb::Error (Slovenian description, the offending text as
// detail) on text it cannot translate.
TranslatedSql translateJetSql(const QString &jetSql);

// The stored name of a Jet index: "<table>__<index>" as written.
QString sqliteIndexName(const QString &table, const QString &jetIndexName);

} // namespace db

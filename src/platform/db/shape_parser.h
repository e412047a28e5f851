#pragma once
// The SHAPE command language of the data-shaping provider, parsed into a tree:
//
//   SHAPE {parent sql} [AS alias]
//       APPEND ({child sql} [AS a] RELATE p TO c [, p2 TO c2]) [AS chapter],
//              SUM(chapter.col) [AS name], CALC(expression) [AS name], ...
//   SHAPE {child sql} [AS alias]
//       COMPUTE alias, SUM(alias.col) [AS name], ANY(alias.col), CALC(...) ... [BY col, col]
//
// A table in braces may also be a parenthesised SHAPE command, so commands nest.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace db::shape {

struct Command;

// A source of rows: SQL in braces, or a nested command.
struct TableExpr {
    QString sql;                      // the provider command between { and }
    std::shared_ptr<Command> command; // or a nested SHAPE command
    QString alias;                    // AS alias after it (may be empty)
};

struct Item {
    enum Kind {
        Relation,   // APPEND (child RELATE ...) AS name
        ChapterRef, // COMPUTE alias: the group's rows as a chapter
        Aggregate,  // SUM/COUNT/AVG/MIN/MAX/ANY/STDEV(path)
        Calc,       // CALC(expression)
    } kind = Aggregate;
    QString name;                         // AS name; empty when none was given
    // Relation
    TableExpr child;
    QList<QPair<QString, QString>> relate; // parent column, child column
    // Aggregate
    QString function;                     // upper-cased
    QStringList path;                     // chapter.column, or chapter alone (COUNT)
    // Calc
    QString expression;
    // ChapterRef
    QString reference;
};

struct Command {
    TableExpr source;
    enum Action { None, Append, Compute } action = None;
    std::vector<Item> items;
    QStringList by;                       // COMPUTE ... BY columns
};

// Parses a whole SHAPE command; throws vb::Error (syntax error, Slovenian text) when the text
// is not one.
Command parseShape(const QString &text);

} // namespace db::shape

#pragma once
// The data-shaping provider: runs SHAPE commands (APPEND ... RELATE, COMPUTE ... BY, CALC) on
// a connection opened through "MSDataShape". The inner {…} statements run on the connection
// as any query does; the provider relates, groups and sums their rows itself.
//
// The result is a client recordset whose chapter fields (type adChapter) hold, for each row,
// the child recordset of that row: rs.Fields("rsp").Value() is a vb::Variant whose object is
// a db::Recordset. Columns that come straight from a table keep their origin, so edits of the
// parent (and of the children) are written back to the table.
//
// A COMPUTE over a query, and a relation whose chapters are only summed (SUM of a money column,
// COUNT), are summed by the database; the rows of their chapters are read when a chapter is
// first opened.
//
// Parents of a COMPUTE come ordered by the BY columns (texts without regard to case,
// Slovenian alphabet); parents of an APPEND keep the order of the parent query; children keep
// the order of their query. Sums of money are exact.
#include <QString>

#include <memory>

namespace db {

class Connection;
class Recordset;

// Runs one SHAPE command on the connection. Throws vb::Error (syntax errors, unknown columns,
// the errors of the inner statements).
std::shared_ptr<Recordset> runShapeCommand(const std::shared_ptr<Connection> &connection, const QString &shapeText);

// Makes runShapeCommand the provider of every data-shaping connection.
void registerDataShaping();

} // namespace db

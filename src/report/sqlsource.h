#pragma once
// The data of a definition: report parameters written into SQL texts (PARAMETRIVSQL) and
// recordset slots opened on the connection a keyword names (ODPRI_SQL).
#include "report/engine.h"
#include "core/globals.h"

#include <QString>

#include <memory>

namespace db {
class Connection;
}

namespace report {

// A report parameter whose value came from data (a field of a record, what a user typed, a
// line of a file) rather than from the program: it goes into SQL as a literal whatever its
// text. The hand-over takes a text that begins with "&" for a piece of SQL of the caller's, any
// text as it stands in a query that begins with a placeholder, and an Empty value for one the
// caller did not give: a text or an empty value is handed over marked (a field that holds "&1"
// is the text &1, a Null field is Null); a number or a date already goes in as a literal and is
// handed over as it is.
vb::Variant dataParam(const vb::Variant &value);
// The value of a report parameter, without the mark of dataParam.
const vb::Variant &paramValue(const vb::Variant &param);
bool isDataParam(const vb::Variant &param);

// Replaces every "#P<i>#" (i from 1; element 0 is never put in here) by the parameter's value,
// once, from left to right (a value that holds "#P2#" is not read again):
// - a value from data: a text between quotes ("'text' ", quotes doubled), Null for an empty
//   value, a number or a date as below;
// - the program's values: Empty or Null leaves the placeholder; a number its text ("." before
//   decimals); a date "DATEVALUE('d.m.yyyy') "; a text beginning with "&" the rest of it as it
//   stands; any other text "'text' " with its quotes doubled.
// A text that is not a query (`query` false: a sort, a file name, a connection string) and
// begins with "#" takes a value from data as it stands, and the program's texts as above (a
// sort "#P8#" given "& naziv DESC" becomes " naziv DESC").
void PARAMETRIVSQL(QString &sql, bool query = true);

// What a connection keyword of a definition stands for. Keywords are compared exactly.
struct ConnectionChoice {
    enum class Kind { Shared, Refused, OwnString } kind = Kind::Shared;
    QString name;                                          // the connection's name in messages
    std::shared_ptr<db::Connection> core::Connections::*connection = nullptr;
    bool core::Connections::*serverFlag = nullptr;         // translated when this flag is set
    bool serverCursor = false;                             // a server-side cursor on SQL Server
};
ConnectionChoice connectionForKeyword(const QString &CNTIP);

// Opens slot i (which must hold a recordset object) on `SQL`, read-only and static, on the
// connection that CNTIP names; a CNTIP beginning with "PROVIDER" is a connection string of its
// own (parameters put in first). The SQL comes back translated when the connection is on SQL
// Server. A failing open raises its error.
void ODPRI_SQL(EngineState &st, QString &SQL, QString &CNTIP, int i);

} // namespace report

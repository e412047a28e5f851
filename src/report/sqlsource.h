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

// Replaces every "#P<i>#" (i from 1; element 0 is never put in here) by the parameter's value:
// Empty or Null leaves the placeholder; a number its text ("." before decimals); a date
// "DATEVALUE('d.m.yyyy') "; a text beginning with "&" the rest of it as it stands; any other
// text "'text' " with its quotes doubled, or the text alone when `sql` itself begins with "#".
void PARAMETRIVSQL(QString &sql);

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

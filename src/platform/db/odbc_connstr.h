#pragma once
// Connection strings for the ODBC backend. A SQL Server string of the OLE DB providers
// (SQLOLEDB, SQLNCLI) is converted key by key for the FreeTDS driver; an ODBC string (DSN=…
// or Driver=…) is passed on as it is, without the ADO provider keys.
#include "platform/db/connection.h"

#include <QString>

namespace db {

// The ODBC connection string for a parsed connection string. Throws vb::Error with a
// Slovenian message for a SQL Server string that asks for the Windows login (Integrated
// Security=SSPI, Trusted_Connection=yes), which this system cannot give.
QString odbcConnectionString(const ConnectionStringParts &parts);

// The driver named for SQL Server connections.
inline constexpr const char *kSqlServerOdbcDriver = "FreeTDS";

// A value written into an ODBC connection string: in braces when it holds ";", "{", "}" or a
// blank.
QString odbcValue(const QString &value);

} // namespace db

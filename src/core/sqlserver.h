#pragma once
// Queries written in the Jet dialect, rewritten for a connection on SQL Server, and the
// database qualifier of a connection string.
#include <QString>

namespace core {

// Rewrites the Jet SQL text in place into Transact-SQL by a fixed series of text
// substitutions: the text is trimmed and upper-cased, then DATEVALUE, IIF, MID, ISNULL,
// select-list aliases, double quotes, UCASE/DATE/DATEDIFF, TRUE, FALSE, DELETE * and the
// ledger tables "FROM GK." are rewritten. Reads core::settings().gkConnStr.
// Throws vb::Error 13 for a DATEVALUE('...') whose text is no date (the text is then left
// as far as it was rewritten) and 6 (overflow) for a text of more than 32,767 characters.
void TranslateSqlForServer(QString &sql);

// The qualifier of the database of a connection string: the file path for a Jet file
// ("...Data Source=C:\Fin\GK.MDB" gives "C:\FIN\GK.MDB"), else the catalog followed by
// ".dbo" ("Initial Catalog=GkBaza" or "Database=GkBaza" gives "GKBAZA.dbo") A string with
// neither key, or with an empty catalog, raises vb::Error 5 naming the missing key.
QString DatabaseQualifier(const QString &connStr);

} // namespace core

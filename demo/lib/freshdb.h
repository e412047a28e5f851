#pragma once
// Fresh databases made from the schemas of data/schema (built into the program), with the
// metadata tables the database layer keeps: _tables (creation date of each table) and, in the
// ledger, _links (the attached tables KONTI, NALOGI and Partner).
#include "sqlitefile.h"

#include <QDateTime>
#include <QString>
#include <memory>

namespace demo {

enum class Schema { Ledger, CodeLists, Partners, Own, Stock };

// The SQL text of a schema ("gk.sql", "tolsif.sql", "partner.sql", "zev.sql", "gax.sql").
QString schemaText(Schema schema);
QString schemaFileName(Schema schema);

// Creates `path` anew from the schema. The ledger gets its links to TOLSIF.MDB and PARTNER.MDB,
// given relative to its own folder.
std::unique_ptr<SqliteFile> createDatabase(const QString &path, Schema schema, const QDateTime &created);

// Rebuilds every index with the collation registered on the handle, then compacts the file.
void finishDatabase(SqliteFile &file);

// The files of a fresh installation beside the program: GKMDB/GK.MDB, PARTNER.MDB, TOLSIF.MDB and
// ZEV.MDB (empty own database), GKUPG/GK.UPG, PARTNER.UPG, TOLSIF.UPG, ZEV.upg, and the report
// definitions with FAX.INI (reportfiles.h), replacing those already there.
void writeFreshInstallation(const QString &folder, const QDateTime &created);

} // namespace demo

#pragma once
// Fresh databases made from the schemas of data/schema (built into the program), with the
// metadata tables the database layer keeps: _tables (creation date of each table) and, in the
// ledger, _links (the attached tables KONTI, NALOGI and Partner).
#include "sqlitefile.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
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

// The files of a fresh installation beside the program, relative to its folder: GKMDB/GK.MDB,
// PARTNER.MDB, TOLSIF.MDB and ZEV.MDB (empty own database), GKUPG/GK.UPG, PARTNER.UPG and
// TOLSIF.UPG, ZEV.upg (only with `upgradeFile`), and the report definitions with FAX.INI
// (reportfiles.h).
QStringList freshInstallationFiles(bool upgradeFile = true);

// Writes those files into `folder`. A folder that holds any of them is refused (nooverwrite.h)
// and nothing is written, unless `replace`.
void writeFreshInstallation(const QString &folder, const QDateTime &created, bool replace = false);

// The same without the refusal, for a writer that has made sure of the folder itself.
void writeFreshFiles(const QString &folder, const QDateTime &created, bool upgradeFile);

} // namespace demo

/*
 * Builds SQLite databases from SQL schemas held as Qt resources and lays out the files of a fresh
 * installation. createDatabase runs the schema, records its tables and, for two of the schemas,
 * the links, and commits before it hands back the open file. A caller may then fill it in a
 * transaction of its own; finishDatabase comes last. The list of names and the writing go over the
 * same table of databases, so the overwrite check and the removal after a failure cover them
 * alike.
 */
#include "freshdb.h"

#include "nooverwrite.h"
#include "reportfiles.h"

#include "platform/vb/error.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace demo {

QString schemaFileName(Schema schema)
{
    switch (schema) {
    case Schema::Ledger: return QStringLiteral("gk.sql");
    case Schema::CodeLists: return QStringLiteral("tolsif.sql");
    case Schema::Partners: return QStringLiteral("partner.sql");
    case Schema::Own: return QStringLiteral("zev.sql");
    case Schema::Stock: return QStringLiteral("gax.sql");
    }
    return {};
}

QString schemaText(Schema schema)
{
    QFile f(QStringLiteral(":/schema/") + schemaFileName(schema));
    if (!f.open(QIODevice::ReadOnly))
        throw vb::Error(vb::err::FileNotFound, QStringLiteral("zev-demo"),
                        QStringLiteral("Sheme baze ni mogoče prebrati: ") + schemaFileName(schema));
    return QString::fromUtf8(f.readAll());
}

std::unique_ptr<SqliteFile> createDatabase(const QString &path, Schema schema, const QDateTime &created)
{
    auto file = std::make_unique<SqliteFile>(path, SqliteFile::Create);
    file->begin();
    // SLNOCASE is not one of SQLite's built-in collations, so this needs a handle on which it is
    // registered.
    file->exec(QStringLiteral(
        "CREATE TABLE _tables (name VARCHAR(64) PRIMARY KEY COLLATE SLNOCASE, date_created DATETIME NOT NULL)"));
    file->exec(schemaText(schema));
    const QString when = created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    {
        Insert ins(*file, QStringLiteral("_tables"), {"name", "date_created"});
        // The schema has run by now, so its tables can be listed; _links is created further down
        // and gets no row here.
        for (const QString &t : file->tables())
            ins.text(t).text(when).row();
    }
    if (schema == Schema::Ledger) {
        file->exec(QStringLiteral("CREATE TABLE _links (name VARCHAR(64) PRIMARY KEY COLLATE SLNOCASE, "
                                  "source_file LONGTEXT NOT NULL, source_table VARCHAR(64) NOT NULL)"));
        Insert ins(*file, QStringLiteral("_links"), {"name", "source_file", "source_table"});
        // The values follow the column order above: the name in this database, the file it comes
        // from, the table in that file.
        ins.text(QStringLiteral("KONTI")).text(QStringLiteral("TOLSIF.MDB")).text(QStringLiteral("KONTI")).row();
        ins.text(QStringLiteral("NALOGI")).text(QStringLiteral("TOLSIF.MDB")).text(QStringLiteral("NALOGI")).row();
        ins.text(QStringLiteral("Partner")).text(QStringLiteral("PARTNER.MDB")).text(QStringLiteral("PARTNER")).row();
        // The contracts, for the referent of the open-items report.
        ins.text(QStringLiteral("POGODBE")).text(QStringLiteral("PARTNER.MDB")).text(QStringLiteral("POGODBE")).row();
    }
    if (schema == Schema::Stock) {
        // Customer and cost-centre names for the sales reports.
        file->exec(QStringLiteral("CREATE TABLE _links (name VARCHAR(64) PRIMARY KEY COLLATE SLNOCASE, "
                                  "source_file LONGTEXT NOT NULL, source_table VARCHAR(64) NOT NULL)"));
        Insert ins(*file, QStringLiteral("_links"), {"name", "source_file", "source_table"});
        ins.text(QStringLiteral("Partner")).text(QStringLiteral("PARTNER.MDB")).text(QStringLiteral("PARTNER")).row();
        ins.text(QStringLiteral("NALOGI")).text(QStringLiteral("TOLSIF.MDB")).text(QStringLiteral("NALOGI")).row();
    }
    // The transaction must be closed before the file is returned, because callers begin their own
    // or go straight on to finishDatabase.
    file->commit();
    return file;
}

void finishDatabase(SqliteFile &file)
{
    file.exec(QStringLiteral("REINDEX; ANALYZE"));
    // SQLite refuses VACUUM while a transaction is open, so whatever filled the file must have
    // committed.
    file.exec(QStringLiteral("VACUUM"));
}

namespace {

// The databases of GKMDB/ with their upgrade files in GKUPG/.
const struct {
    const char *name;
    Schema schema;
} kSuiteDatabases[] = {{"GK", Schema::Ledger}, {"PARTNER", Schema::Partners}, {"TOLSIF", Schema::CodeLists}};

const QString kFreshOwn = QStringLiteral("GKMDB/ZEV.MDB");
const QString kUpgradeFile = QStringLiteral("ZEV.upg");

QString freshDatabase(const char *name) { return QStringLiteral("GKMDB/%1.MDB").arg(QLatin1String(name)); }
QString upgradeDatabase(const char *name) { return QStringLiteral("GKUPG/%1.UPG").arg(QLatin1String(name)); }

} // namespace

QStringList freshInstallationFiles(bool upgradeFile)
{
    QStringList names;
    // Must match what writeFreshFiles writes: three databases in two places, the own one and, with
    // upgradeFile, ZEV.upg make eight names before the report files.
    for (const auto &f : kSuiteDatabases)
        names << freshDatabase(f.name) << upgradeDatabase(f.name);
    names << kFreshOwn;
    if (upgradeFile)
        names << kUpgradeFile;
    names << reportFileNames();
    return names;
}

void writeFreshFiles(const QString &folder, const QDateTime &created, bool upgradeFile)
{
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("GKMDB")) || !dir.mkpath(QStringLiteral("GKUPG")))
        throw vb::Error(1004, QStringLiteral("zev-demo"), QStringLiteral("Mape ni mogoče ustvariti: ") + folder);
    for (const auto &f : kSuiteDatabases) {
        // The temporary pointer lives until the end of the statement, so one database is released
        // before the next is created.
        finishDatabase(*createDatabase(dir.filePath(freshDatabase(f.name)), f.schema, created));
        finishDatabase(*createDatabase(dir.filePath(upgradeDatabase(f.name)), f.schema, created));
    }
    finishDatabase(*createDatabase(dir.filePath(kFreshOwn), Schema::Own, created));
    if (upgradeFile)
        finishDatabase(*createDatabase(dir.filePath(kUpgradeFile), Schema::Own, created));
    writeReportFiles(folder, false);
}

void writeFreshInstallation(const QString &folder, const QDateTime &created, bool replace)
{
    // The default argument includes ZEV.upg, matching the true passed to writeFreshFiles below.
    const QStringList names = freshInstallationFiles();
    // Stands before the guarded write, so a refusal does not set off the removal of files that
    // were already there.
    refuseToOverwrite(folder, names, replace);
    // A failed write takes away what it wrote itself.
    writeOrTakeAway(
        folder, names, [&] { writeFreshFiles(folder, created, true); },
        QStringLiteral("Sveža namestitev ni zapisana; datoteke, ki jih je zapisal, so odstranjene."),
        QStringLiteral("Sveža namestitev ni zapisana in je nepopolna; teh datotek ni mogoče odstraniti: %1."));
}

} // namespace demo

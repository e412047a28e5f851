/*
 * Answers schema questions about an open database, changes its schema, and rewrites or
 * re-permissions database files on disk. Catalog keeps nothing but a shared connection: a lookup
 * fetches the lists from the backend afresh, so schema changes show at once and no cache needs
 * refreshing. Failures leave as raised errors, not as empty results. The file functions work on
 * paths instead: compacting in place builds a copy through compactDatabase and then swaps it in
 * with putInPlace, while giveFolderDatabaseMode sets the access rights of a newly made file.
 */
#include "platform/db/catalog.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/sqlitebackend.h"
#include "platform/db/sqliteext.h"
#include "platform/vb/recordlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace db {

namespace {

const QString kSource = QStringLiteral("db.Catalog");

CatalogTable toTable(const CatalogTableInfo &t)
{
    CatalogTable out;
    out.Name = t.name;
    out.Type = t.type;
    out.Linked = t.linked;
    out.LinkSourceFile = t.linkSourceFile;
    out.LinkSourceTable = t.linkSourceTable;
    return out;
}

// Links exist only on the SQLite backend. The isSqlite() test must come before the static_cast,
// which checks nothing itself; any other backend ends in NotSupported.
SqliteBackend &sqliteOf(Backend &b)
{
    if (!b.isSqlite())
        raiseError(adoerr::NotSupported, kSource, QStringLiteral("Povezane tabele so mogoče le v datotekah podatkovnih baz."));
    return static_cast<SqliteBackend &>(b);
}

} // namespace

vb::Variant CatalogTable::property(const QString &name) const
{
    // Trimmed and upper-cased, so the literals below must stay in capitals to match.
    const QString n = name.trimmed().toUpper();
    if (n == QLatin1String("JET OLEDB:CREATE LINK"))
        return vb::Variant(Linked);
    // A table that is not linked answers with an empty string; ItemNotFound is kept for property
    // names that are not known here.
    if (n == QLatin1String("JET OLEDB:LINK DATASOURCE"))
        return Linked ? vb::Variant(LinkSourceFile) : vb::Variant(QString());
    if (n == QLatin1String("JET OLEDB:REMOTE TABLE NAME"))
        return Linked ? vb::Variant(LinkSourceTable) : vb::Variant(QString());
    if (n == QLatin1String("JET OLEDB:TABLE HIDDEN IN ACCESS") || n == QLatin1String("JET OLEDB:EXCLUSIVE LINK"))
        return vb::Variant(false);
    raiseError(adoerr::ItemNotFound, kSource, QStringLiteral("Lastnosti %1 ni v zbirki lastnosti tabele.").arg(name));
}

Catalog::Catalog(std::shared_ptr<Connection> activeConnection) : connection_(std::move(activeConnection)) {}

void Catalog::setActiveConnection(std::shared_ptr<Connection> connection)
{
    connection_ = std::move(connection);
}

Backend &Catalog::backend() const
{
    // The null check sits here for the methods that go through backend(): a Catalog built without
    // a connection, or given a null one, raises ObjectClosed on first use and not when it is set.
    if (!connection_)
        raiseError(adoerr::ObjectClosed, kSource, QStringLiteral("Katalog nima povezave s podatkovno bazo."));
    return connection_->backend();
}

std::vector<CatalogTable> Catalog::Tables() const
{
    std::vector<CatalogTable> out;
    for (const auto &t : backend().tables())
        out.push_back(toTable(t));
    return out;
}

QStringList Catalog::tableNames() const
{
    QStringList out;
    for (const auto &t : backend().tables())
        out << t.name;
    return out;
}

CatalogTable Catalog::Table(const QString &name) const
{
    for (const auto &t : backend().tables())
        if (t.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return toTable(t);
    raiseError(adoerr::ItemNotFound, kSource, QStringLiteral("Tabele %1 ni v katalogu podatkovne baze.").arg(name));
}

bool Catalog::hasTable(const QString &name) const
{
    // This method asks the connection for backendFor(name) and so bypasses backend(); the null
    // check has to be repeated.
    if (!connection_)
        raiseError(adoerr::ObjectClosed, kSource, QStringLiteral("Katalog nima povezave s podatkovno bazo."));
    // A table of the file itself is found without reaching the linked tables' sources.
    for (const auto &t : connection_->backendFor(name).tables())
        if (t.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::vector<CatalogColumn> Catalog::Columns(const QString &table) const
{
    std::vector<CatalogColumn> out;
    // Filled by position, so the order must follow the members of CatalogColumn. Swapping nullable
    // and autoIncrement would still compile, as both are bool.
    for (const auto &c : backend().columns(table))
        out.push_back({c.name, c.type, c.definedSize, c.nullable, c.autoIncrement});
    return out;
}

std::vector<CatalogIndex> Catalog::Indexes(const QString &table) const
{
    std::vector<CatalogIndex> out;
    // Also filled by position: name, unique, primaryKey, columns, as CatalogIndex declares them.
    for (const auto &i : backend().indexes(table))
        out.push_back({i.name, i.unique, i.primaryKey, i.columns});
    return out;
}

CatalogIndex Catalog::Index(const QString &table, const QString &indexName) const
{
    for (const auto &i : Indexes(table))
        if (i.Name.compare(indexName.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    raiseError(adoerr::ItemNotFound, kSource,
               QStringLiteral("Indeksa %1 tabele %2 ni v katalogu podatkovne baze.").arg(indexName, table));
}

void Catalog::Append(const TableDefinition &table)
{
    Backend &b = backend();
    // Checked before the transaction begins, so a refused definition leaves no transaction open.
    if (table.Name.trimmed().isEmpty() || table.Columns.empty())
        raiseError(adoerr::BadArguments, kSource, QStringLiteral("Tabela za dodajanje nima imena ali stolpcev."));
    // Table and indexes are made in one transaction: if the second of three indexes fails, the
    // table and the first index are rolled back too, and the caller receives the original error
    // through the rethrow.
    b.beginTransaction();
    try {
        b.createTable(table.Name, table.Columns);
        for (const CatalogIndex &ix : table.Indexes) {
            CatalogIndexInfo info;
            info.name = ix.Name;
            info.unique = ix.Unique;
            info.primaryKey = ix.PrimaryKey;
            info.columns = ix.Columns;
            b.createIndex(table.Name, info);
        }
        b.commitTransaction();
    } catch (...) {
        b.rollbackTransaction();
        throw;
    }
}

void Catalog::AppendIndex(const QString &table, const CatalogIndex &index)
{
    // Refused before the backend is asked. A single createIndex call follows, so no transaction is
    // opened here as in Append.
    if (index.Columns.isEmpty())
        raiseError(adoerr::BadArguments, kSource, QStringLiteral("Indeks %1 nima stolpcev.").arg(index.Name));
    CatalogIndexInfo info;
    info.name = index.Name;
    info.unique = index.Unique;
    info.primaryKey = index.PrimaryKey;
    info.columns = index.Columns;
    backend().createIndex(table, info);
}

void Catalog::Delete(const QString &table)
{
    Backend &b = backend();
    // The name is looked up first so that an unknown table gives ItemNotFound from the catalogue.
    // The match ignores letter case, and dropTable then gets the caller's trimmed spelling, not
    // the catalogue's.
    bool found = false;
    for (const auto &t : b.tables())
        if (t.name.compare(table.trimmed(), Qt::CaseInsensitive) == 0)
            found = true;
    if (!found)
        raiseError(adoerr::ItemNotFound, kSource, QStringLiteral("Tabele %1 ni v katalogu podatkovne baze.").arg(table));
    b.dropTable(table.trimmed());
}

vb::Variant Catalog::DateCreated(const QString &table) const
{
    return backend().dateCreated(table);
}

void Catalog::RefreshLink(const QString &linkName, const QString &sourceFile, const QString &sourceTable)
{
    sqliteOf(backend()).relink(linkName, sourceFile, sourceTable);
}

void Catalog::CreateLink(const QString &linkName, const QString &sourceFile, const QString &sourceTable)
{
    sqliteOf(backend()).createLink(linkName, sourceFile, sourceTable);
}

bool tableExists(const std::shared_ptr<Connection> &connection, const QString &table)
{
    // A null connection raises ObjectClosed through hasTable; it does not count as "no such
    // table".
    return Catalog(connection).hasTable(table);
}

void compactDatabase(const QString &source, const QString &destination)
{
    const QString src = QFileInfo(source).absoluteFilePath();
    const QString dst = QFileInfo(destination).absoluteFilePath();
    if (!QFileInfo(src).isFile())
        raiseError(dberr::FileNotFound, kSource,
                   QStringLiteral("Datoteke podatkovne baze %1 ni mogoče najti.").arg(QDir::toNativeSeparators(source)));
    if (QFileInfo::exists(dst))
        raiseError(adoerr::BadArguments, kSource,
                   QStringLiteral("Datoteka %1 že obstaja.").arg(QDir::toNativeSeparators(destination)));
    if (isDatabaseFileInUse(src))
        raiseError(dberr::InUseExclusive, kSource,
                   QStringLiteral("Izbrana baza je v uporabi!"), QDir::toNativeSeparators(src));
    sqlite3 *db = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so a source that vanished after the check above is an
    // error and not a new empty database.
    int rc = sqlite3_open_v2(src.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can fail without giving a handle, hence the fallback to sqlite3_errstr. The text
        // is copied before the close because it belongs to the handle, which must be closed even
        // after a failed open.
        const QString msg = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        raiseError(dberr::FileNotFound, kSource,
                   QStringLiteral("Podatkovne baze %1 ni mogoče odpreti.").arg(QDir::toNativeSeparators(source)), msg);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    // Functions and collations in SQLite belong to one connection, so this fresh handle needs its
    // own registration before VACUUM runs.
    registerSqliteExtensions(db);
    // The copy of a file of an earlier version is made in the program's own text order.
    if (!adoptTextOrder(db, "main"))
        registerFormerTextOrder(db);
    sqlite3_stmt *st = nullptr;
    // The target path is bound as a parameter, so a quote in a folder name needs no escaping.
    // VACUUM INTO writes a new file and leaves the source's content alone.
    rc = sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray d = dst.toUtf8();
        sqlite3_bind_text(st, 1, d.constData(), d.size(), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
    }
    // Finalizing a null statement after a failed prepare does nothing; rc still holds the prepare
    // or step result tested next.
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_OK) {
        // The error is built from the handle, so it must be raised before the close; the catch
        // then closes, deletes the partial copy and passes the error on.
        try {
            raiseSqliteError(db, rc, kSource);
        } catch (...) {
            sqlite3_close_v2(db);
            QFile::remove(dst);
            throw;
        }
    }
    sqlite3_close_v2(db);
    vb::giveModeOf(dst, src);
}

void compactInPlace(const QString &file)
{
    const QString src = QFileInfo(file).absoluteFilePath();
    // Beside the original, "a.mdb" giving "a.mdb.compact", so the final rename stays within one
    // folder.
    const QString tmp = src + QStringLiteral(".compact");
    const ExclusiveFileUse use(src); // held until the compacted copy is in place
    // A leftover from an interrupted run would make compactDatabase refuse the destination as
    // already existing.
    QFile::remove(tmp);
    compactDatabase(src, tmp);
    if (!putInPlace(tmp, src)) {
        QFile::remove(tmp);
        raiseError(75, kSource, QStringLiteral("Stisnjene podatkovne baze ni mogoče shraniti: %1").arg(QDir::toNativeSeparators(file)));
    }
}

bool putInPlace(const QString &replacement, const QString &file, const QString &modeOf)
{
    // A file with several names would be replaced under one of them only, the others keeping the
    // old file: the database would become two.
    struct stat st {};
    // If stat fails, as for a file that does not exist yet, the link test is passed over and the
    // rename goes ahead.
    if (::stat(QFile::encodeName(file).constData(), &st) == 0 && st.st_nlink > 1) {
        errno = EMLINK;
        return false;
    }
    // Done before the rename, so the file already has its rights when it appears under the final
    // name.
    vb::giveModeOf(replacement, QFileInfo::exists(file) ? file : modeOf);
    return std::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(file).constData()) == 0;
}

namespace {
// In a folder whose new files go to its group (set-group-ID, as a folder shared by the accounts of
// a firm is set up), a database is for that group to read and write as its owner does, whatever
// the umask of the account that made it.
void shareWithFolderGroup(const QString &file, const QDir &folder)
{
    struct stat dir {}, st {};
    if (::stat(QFile::encodeName(folder.absolutePath()).constData(), &dir) != 0 || !(dir.st_mode & S_ISGID))
        return;
    const QByteArray path = QFile::encodeName(file);
    if (::stat(path.constData(), &st) != 0)
        return;
    // Drops the file type bits and keeps the mode. The owner's read and write bits are then
    // mirrored to the group: 0600 becomes 0660, 0400 becomes 0440, and others gain nothing.
    mode_t mode = st.st_mode & 07777;
    if (mode & S_IRUSR)
        mode |= S_IRGRP;
    if (mode & S_IWUSR)
        mode |= S_IWGRP;
    if (mode != (st.st_mode & 07777))
        ::chmod(path.constData(), mode);
}
} // namespace

void giveFolderDatabaseMode(const QString &file)
{
    const QFileInfo made(file);
    const QDir folder = made.absoluteDir();
    // Name filters ignore letter case by default, so "*.mdb" finds "A.MDB" too. Sorting by name
    // makes the choice of model file repeatable.
    const QFileInfoList databases =
        folder.entryInfoList({QStringLiteral("*.mdb")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &other : databases) {
        // The new file is itself in the listing and must not be its own model; a symbolic link is
        // passed over as well.
        if (other.fileName() == made.fileName() || other.isSymLink())
            continue;
        vb::giveModeOf(made.absoluteFilePath(), other.absoluteFilePath());
        // Must follow giveModeOf, since it widens the mode just copied.
        shareWithFolderGroup(made.absoluteFilePath(), folder);
        return;
    }
    static QMutex umaskMutex;
    mode_t mask;
    {
        // The umask can be read only by setting it, so it is zeroed and put back. Without the
        // lock, a second caller could read the temporary 0 and restore that as the process's
        // umask. With a mask of 022 the file gets 0644, and in a set-group-ID folder the next step
        // makes it 0664.
        QMutexLocker lock(&umaskMutex);
        mask = ::umask(0);
        ::umask(mask);
    }
    ::chmod(QFile::encodeName(made.absoluteFilePath()).constData(), 0666 & ~mask);
    shareWithFolderGroup(made.absoluteFilePath(), folder);
}

} // namespace db

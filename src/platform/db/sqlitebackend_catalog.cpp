// The catalogue of the SQLite backend (tables, columns, indexes, their definitions) and the
// databases it attaches: other files and the links to their tables.
#include "platform/db/sqlitebackend_p.h"
#include "platform/db/sqliteext.h"

#include "platform/db/dberror.h"
#include "platform/vb/datetime.h"
#include "platform/vb/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace db {

using namespace sqliteimpl;

// ---- catalogue -----------------------------------------------------------------------------

std::vector<CatalogTableInfo> SqliteBackend::tables()
{
    std::vector<CatalogTableInfo> out;
    Stmt st(prepare(QStringLiteral("SELECT name, type FROM main.sqlite_master WHERE type IN ('table','view') "
                                   "AND substr(name,1,1) <> '_' AND lower(substr(name,1,7)) <> 'sqlite_'")));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        CatalogTableInfo t;
        t.name = columnText(st, 0);
        t.type = columnText(st, 1) == QLatin1String("view") ? QStringLiteral("VIEW") : QStringLiteral("TABLE");
        out.push_back(t);
    }
    if (rc != SQLITE_DONE)
        raiseSqliteError(db_, rc, kSource); // a locked schema is no empty catalogue
    for (const auto &[key, link] : links_) {
        CatalogTableInfo t;
        t.name = link.name;
        t.type = QStringLiteral("LINK");
        t.linked = true;
        t.linkSourceFile = link.sourceFile;
        t.linkSourceTable = link.sourceTable;
        out.push_back(t);
    }
    std::sort(out.begin(), out.end(), [](const CatalogTableInfo &a, const CatalogTableInfo &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

std::vector<CatalogColumnInfo> SqliteBackend::columns(const QString &table)
{
    const auto [schema, name] = resolveTable(table);
    Stmt st(prepare(QStringLiteral("PRAGMA %1.table_info(%2)").arg(quoteIdent(schema), quoteIdent(name))));
    std::vector<CatalogColumnInfo> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        CatalogColumnInfo c;
        c.name = columnText(st, 1);
        c.declaredType = columnText(st, 2);
        const auto [type, size] = adoTypeOfDeclared(c.declaredType);
        c.type = type < 0 ? adVarWChar : type;
        c.definedSize = type < 0 ? 255 : size;
        c.nullable = sqlite3_column_int(st, 3) == 0;
        const char *dt = nullptr, *coll = nullptr;
        int nn = 0, pk = 0, ai = 0;
        const QByteArray s = schema.toUtf8(), t = name.toUtf8(), cn = c.name.toUtf8();
        if (sqlite3_table_column_metadata(db_, s.constData(), t.constData(), cn.constData(), &dt, &coll, &nn, &pk, &ai) == SQLITE_OK)
            c.autoIncrement = ai != 0;
        out.push_back(c);
    }
    if (out.empty())
        raiseError(adoerr::ItemNotFound, QStringLiteral("db.Catalog"),
                   QStringLiteral("Tabele %1 ni v katalogu podatkovne baze.").arg(table));
    return out;
}

std::vector<CatalogIndexInfo> SqliteBackend::indexes(const QString &table)
{
    const auto [schema, name] = resolveTable(table);
    if (!hasTable(schema, name))
        raiseError(adoerr::ItemNotFound, QStringLiteral("db.Catalog"),
                   QStringLiteral("Tabele %1 ni v katalogu podatkovne baze.").arg(table));
    std::vector<CatalogIndexInfo> out;
    const QString prefix = name + QStringLiteral("__");
    {
        Stmt st(prepare(QStringLiteral("PRAGMA %1.index_list(%2)").arg(quoteIdent(schema), quoteIdent(name))));
        while (sqlite3_step(st) == SQLITE_ROW) {
            CatalogIndexInfo ix;
            ix.storedName = columnText(st, 1);
            ix.unique = sqlite3_column_int(st, 2) != 0;
            const QString origin = columnText(st, 3);
            if (ix.storedName.startsWith(prefix, Qt::CaseInsensitive))
                ix.name = ix.storedName.mid(prefix.size());
            else if (origin == QLatin1String("pk"))
                ix.name = QStringLiteral("PrimaryKey");
            else
                ix.name = ix.storedName;
            ix.primaryKey = origin == QLatin1String("pk") || ix.name.compare(QLatin1String("PrimaryKey"), Qt::CaseInsensitive) == 0;
            out.push_back(ix);
        }
    }
    for (CatalogIndexInfo &ix : out) {
        Stmt st(prepare(QStringLiteral("PRAGMA %1.index_info(%2)").arg(quoteIdent(schema), quoteIdent(ix.storedName))));
        while (sqlite3_step(st) == SQLITE_ROW)
            ix.columns << columnText(st, 2);
    }
    // An INTEGER PRIMARY KEY is the rowid and has no index of its own: show it as one.
    const bool hasPrimary = std::any_of(out.begin(), out.end(), [](const CatalogIndexInfo &i) { return i.primaryKey; });
    if (!hasPrimary) {
        Stmt st(prepare(QStringLiteral("PRAGMA %1.table_info(%2)").arg(quoteIdent(schema), quoteIdent(name))));
        QStringList pkCols;
        while (sqlite3_step(st) == SQLITE_ROW)
            if (sqlite3_column_int(st, 5) > 0)
                pkCols << columnText(st, 1);
        if (pkCols.size() == 1) {
            CatalogIndexInfo ix;
            ix.name = QStringLiteral("PrimaryKey");
            ix.unique = true;
            ix.primaryKey = true;
            ix.columns = pkCols;
            out.insert(out.begin(), ix);
        }
    }
    return out;
}

void SqliteBackend::createTable(const QString &table, const std::vector<NewColumn> &cols)
{
    QStringList defs;
    for (const NewColumn &c : cols) {
        QString d = quoteIdent(c.name) + QLatin1Char(' ') + declaredTypeOfAdo(c.type, c.definedSize, c.autoIncrement);
        if (!c.nullable && !c.autoIncrement)
            d += QStringLiteral(" NOT NULL");
        defs << d;
    }
    exec(QStringLiteral("CREATE TABLE main.%1 (%2)").arg(quoteIdent(table), defs.join(QStringLiteral(", "))));
    recordCreated(QStringLiteral("main"), table);
}

void SqliteBackend::dropTable(const QString &table)
{
    const auto it = links_.find(table.toUpper());
    if (it != links_.end()) {
        exec(QStringLiteral("SAVEPOINT zev_drop"));
        try {
            Stmt st(prepare(QStringLiteral("DELETE FROM main._links WHERE name = ? COLLATE SLNOCASE")));
            const QByteArray n = table.toUtf8();
            sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(st);
            if (rc != SQLITE_DONE)
                raiseSqliteError(db_, rc, kSource);
            exec(QStringLiteral("RELEASE zev_drop"));
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK TO zev_drop; RELEASE zev_drop", nullptr, nullptr, nullptr);
            throw;
        }
        dropLinkObjects(table);
        links_.erase(it);
        return;
    }
    exec(QStringLiteral("DROP TABLE main.%1").arg(quoteIdent(table)));
    forgetCreated(QStringLiteral("main"), table);
}

void SqliteBackend::createIndex(const QString &table, const CatalogIndexInfo &index)
{
    const auto [schema, name] = resolveTable(table);
    QStringList cols;
    for (const QString &c : index.columns)
        cols << quoteIdent(c);
    exec(QStringLiteral("CREATE %1INDEX %2.%3 ON %4 (%5)")
             .arg(index.unique || index.primaryKey ? QStringLiteral("UNIQUE ") : QString(), quoteIdent(schema),
                  quoteIdent(sqliteIndexName(name, index.name)), quoteIdent(name), cols.join(QStringLiteral(", "))));
}

// The creation date is kept in the database the table is in ("GK.t": the ledger's), under
// the table's own name.
void SqliteBackend::recordCreated(const QString &schema, const QString &table)
{
    const QString meta = qualified(schema, QStringLiteral("_tables"));
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1(name VARCHAR(64) PRIMARY KEY COLLATE SLNOCASE, "
                        "date_created DATETIME NOT NULL)").arg(meta));
    Stmt st(prepare(QStringLiteral("INSERT OR REPLACE INTO %1(name, date_created) VALUES (?, ?)").arg(meta)));
    const QByteArray n = table.toUtf8();
    const QByteArray d = vb::toIsoText(vb::Now()).toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, d.constData(), d.size(), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        raiseSqliteError(db_, rc, kSource);
}

void SqliteBackend::forgetCreated(const QString &schema, const QString &table)
{
    if (!hasTable(schema, QStringLiteral("_tables")))
        return;
    Stmt st(prepare(QStringLiteral("DELETE FROM %1 WHERE name = ?").arg(qualified(schema, QStringLiteral("_tables")))));
    const QByteArray n = table.toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
    // A delete that fails (a full disk) may have rolled the whole transaction back, the drop with
    // it: the drop failed.
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        raiseSqliteError(db_, rc, kSource);
}

vb::Variant SqliteBackend::dateCreated(const QString &table)
{
    if (!hasTable(QStringLiteral("main"), QStringLiteral("_tables")))
        return vb::Variant::null();
    Stmt st(prepare(QStringLiteral("SELECT date_created FROM main._tables WHERE name = ?")));
    const QByteArray n = table.toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_ROW)
        return vb::Variant::null();
    return readSqliteValue(st, 0, adDate);
}

// ---- attached databases and links -----------------------------------------------------------

void SqliteBackend::attachDatabase(const QString &alias, const QString &file)
{
    clearStatementCache();
    Stmt st(prepare(QStringLiteral("SELECT 1 FROM pragma_database_list WHERE name = ? COLLATE SLNOCASE")));
    const QByteArray a = alias.toUtf8();
    sqlite3_bind_text(st, 1, a.constData(), a.size(), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW && !detachAlias(alias))
        raiseSqliteError(db_, sqlite3_extended_errcode(db_), kSource);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        raiseError(dberr::FileNotFound, kSource,
                   QStringLiteral("Datoteke podatkovne baze ni mogoče najti: %1").arg(QDir::toNativeSeparators(file)));
    // An attached file is used by this process as an opened one is: no other user may replace it
    // while it is attached.
    const QString absolute = QFileInfo(file).absoluteFilePath();
    const QString key = registryKey(absolute);
    joinUsers(key, absolute, false);
    // ATTACH would create a missing file; the check above keeps it from doing so.
    Stmt at(prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteIdent(alias))));
    const QByteArray f = absolute.toUtf8();
    sqlite3_bind_text(at, 1, f.constData(), f.size(), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(at);
    if (rc != SQLITE_DONE) {
        leaveUsers(key, false);
        raiseSqliteError(db_, rc, kSource);
    }
    attachedUsers_.insert(alias.toUpper(), key);
    // A file that is no database is found only when it is read.
    const QByteArray check = QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(quoteIdent(alias)).toUtf8();
    sqlite3_stmt *c = nullptr;
    int crc = sqlite3_prepare_v2(db_, check.constData(), -1, &c, nullptr);
    if (crc == SQLITE_OK)
        crc = sqlite3_step(c);
    sqlite3_finalize(c);
    if (crc != SQLITE_ROW && crc != SQLITE_DONE) {
        const QString detail = QString::fromUtf8(sqlite3_errmsg(db_));
        detachAlias(alias);
        raiseError(dberr::NotDatabase, kSource,
                   QStringLiteral("Datoteka %1 ni veljavna podatkovna baza ali je poškodovana.").arg(QDir::toNativeSeparators(file)),
                   detail);
    }
    adoptTextOrderOf(a.constData(), busyMilliseconds(timeout_));
}

bool SqliteBackend::detachAlias(const QString &alias)
{
    const int rc = sqlite3_exec(db_, QStringLiteral("DETACH DATABASE %1").arg(quoteIdent(alias)).toUtf8().constData(),
                                nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return false;
    unconverted_.remove(alias.toUtf8().toLower());
    forgetTextIndexedTables(alias.toUtf8());
    const auto it = attachedUsers_.constFind(alias.toUpper());
    if (it != attachedUsers_.constEnd()) {
        const QString key = it.value();
        attachedUsers_.erase(it);
        leaveUsers(key, false);
    }
    return true;
}

void SqliteBackend::detachDatabase(const QString &alias)
{
    clearStatementCache();
    if (!detachAlias(alias))
        raiseSqliteError(db_, sqlite3_extended_errcode(db_), kSource);
}

QString SqliteBackend::resolveLinkFile(const QString &stored) const
{
    QString s = stored.trimmed();
    if (s.isEmpty())
        return {};
    // A drive, network or root path of Windows (C:\ZEV, \\server\share, \ZEV), mapped as every such path.
    const bool windowsAbsolute = (s.size() > 2 && s[1] == QLatin1Char(':')) || s.startsWith(QLatin1Char('\\'));
    QString path;
    if (windowsAbsolute || s.startsWith(QLatin1Char('/'))) {
        path = windowsAbsolute ? vb::mapWindowsPath(s) : s;
    } else {
        s.replace(QLatin1Char('\\'), QLatin1Char('/'));
        path = QFileInfo(file_).absoluteDir().filePath(s);
    }
    path = vb::findFileNoCase(path);
    return QFileInfo(path).isFile() ? QFileInfo(path).absoluteFilePath() : QString();
}

QString SqliteBackend::aliasForFile(const QString &absoluteFile)
{
    const QString key = registryKey(absoluteFile);
    const auto it = linkAliases_.constFind(key);
    if (it != linkAliases_.constEnd())
        return *it;
    const QString alias = QStringLiteral("lnk%1").arg(++aliasCounter_);
    attachDatabase(alias, absoluteFile);
    linkAliases_.insert(key, alias);
    return alias;
}

void SqliteBackend::dropLinkObjects(const QString &linkName)
{
    sqlite3_exec(db_, QStringLiteral("DROP VIEW IF EXISTS temp.%1").arg(quoteIdent(linkName)).toUtf8().constData(),
                 nullptr, nullptr, nullptr);
}

void SqliteBackend::makeLinkReachable(LinkInfo &link)
{
    link.alias.clear();
    const QString file = resolveLinkFile(link.sourceFile);
    if (file.isEmpty())
        return; // the source is missing: the link is listed but cannot be read
    try {
        const QString alias = aliasForFile(file);
        if (!hasTable(alias, link.sourceTable))
            return;
        exec(linkViewSql(link.name, alias, link.sourceTable));
        link.alias = alias;
    } catch (const vb::Error &) {
        link.alias.clear();
    }
}

QString SqliteBackend::linkViewSql(const QString &linkName, const QString &alias, const QString &sourceTable) const
{
    // A source of an earlier version left unconverted (textIndexed_) is read past its text
    // indexes, as a statement naming its table directly is (withoutTextIndexes): the view's own
    // NOT INDEXED holds wherever a statement reads the link, joined, in a subquery or a view.
    const bool pastIndexes = textIndexed_.contains((alias + QLatin1Char('.') + sourceTable).toUtf8().toLower());
    return QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM %2%3")
        .arg(quoteIdent(linkName), qualified(alias, sourceTable),
             pastIndexes ? QStringLiteral(" NOT INDEXED") : QString());
}

void SqliteBackend::relinkViewsOf(const QByteArray &schema)
{
    for (auto &[key, link] : links_) {
        if (link.alias.toUtf8().toLower() != schema.toLower())
            continue;
        // Only a view as the link made it: one a limited session's read restriction put in its
        // place stays (read past the indexes) until the restriction gives the link's back.
        QString made;
        {
            Stmt st(prepare(QStringLiteral("SELECT sql FROM temp.sqlite_master WHERE type = 'view' AND name = ?")));
            const QByteArray n = link.name.toUtf8();
            sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                made = columnText(st, 0);
        }
        if (!made.endsWith(qualified(link.alias, link.sourceTable) + QStringLiteral(" NOT INDEXED")))
            continue;
        dropLinkObjects(link.name);
        try {
            exec(linkViewSql(link.name, link.alias, link.sourceTable));
        } catch (const vb::Error &) {
            link.alias.clear(); // listed, but read as missing until the next opening
        }
    }
}

std::vector<SqliteBackend::LinkInfo> SqliteBackend::readLinks()
{
    for (const auto &[key, link] : links_)
        dropLinkObjects(link.name);
    links_.clear();
    for (auto it = linkAliases_.cbegin(); it != linkAliases_.cend(); ++it)
        detachAlias(it.value());
    linkAliases_.clear();
    std::vector<LinkInfo> found;
    if (!hasTable(QStringLiteral("main"), QStringLiteral("_links")))
        return found;
    Stmt st(prepare(QStringLiteral("SELECT name, source_file, source_table FROM main._links")));
    while (sqlite3_step(st) == SQLITE_ROW)
        found.push_back({columnText(st, 0), columnText(st, 1), columnText(st, 2), {}});
    return found;
}

void SqliteBackend::reachLinks(std::vector<LinkInfo> &found)
{
    for (LinkInfo &l : found) {
        makeLinkReachable(l);
        links_[l.name.toUpper()] = l;
    }
}

void SqliteBackend::loadLinks()
{
    std::vector<LinkInfo> found = readLinks();
    reachLinks(found);
}

void SqliteBackend::relink(const QString &linkName, const QString &sourceFile, const QString &sourceTable)
{
    const auto it = links_.find(linkName.toUpper());
    if (it == links_.end())
        raiseError(adoerr::ItemNotFound, QStringLiteral("db.Catalog"),
                   QStringLiteral("Povezane tabele %1 ni v podatkovni bazi.").arg(linkName));
    const QString table = sourceTable.isEmpty() ? it->second.sourceTable : sourceTable;
    // A DAO connect string (";DATABASE=<file>") names the file after its key.
    QString file = sourceFile.trimmed();
    const int key = file.indexOf(QLatin1String("DATABASE="), 0, Qt::CaseInsensitive);
    if (file.startsWith(QLatin1Char(';')) && key >= 0)
        file = file.mid(key + 9).section(QLatin1Char(';'), 0, 0).trimmed();
    Stmt st(prepare(QStringLiteral("UPDATE main._links SET source_file = ?, source_table = ? WHERE name = ? COLLATE SLNOCASE")));
    const QByteArray f = file.toUtf8(), t = table.toUtf8(), n = linkName.toUtf8();
    sqlite3_bind_text(st, 1, f.constData(), f.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, t.constData(), t.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, n.constData(), n.size(), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        raiseSqliteError(db_, rc, kSource);
    loadLinks();
}

void SqliteBackend::createLink(const QString &linkName, const QString &sourceFile, const QString &sourceTable)
{
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS main._links(name VARCHAR(64) PRIMARY KEY COLLATE SLNOCASE, "
                        "source_file LONGTEXT NOT NULL, source_table VARCHAR(64) NOT NULL)"));
    Stmt st(prepare(QStringLiteral("INSERT INTO main._links(name, source_file, source_table) VALUES (?, ?, ?)")));
    const QByteArray n = linkName.toUtf8(), f = sourceFile.toUtf8(), t = sourceTable.toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, f.constData(), f.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, t.constData(), t.size(), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        raiseSqliteError(db_, rc, kSource);
    loadLinks();
}

} // namespace db

#include "codelists/renamecascade.h"

#include "codelists/codelistwindow.h"
#include "core/globals.h"
#include "platform/db/ado.h"
#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <vector>

namespace codelists {

namespace {

const QString kJet = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=");

// A table or column name as a statement names it: brackets only where the name needs them.
QString name(const QString &n)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(n).hasMatch() ? n : QLatin1Char('[') + n + QLatin1Char(']');
}

QString statement(const QString &table, const QString &column, const QString &newCode, const QString &oldCode)
{
    return QStringLiteral("update %1 set %2='%3' where %2='%4' ")
        .arg(name(table), name(column), sqlQuote(newCode), sqlQuote(oldCode));
}

QString statement(const char *table, const char *column, const QString &newCode, const QString &oldCode)
{
    return statement(QString::fromLatin1(table), QString::fromLatin1(column), newCode, oldCode);
}

bool isText(int adoType)
{
    return adoType == db::adVarWChar || adoType == db::adWChar || adoType == db::adLongVarWChar
        || adoType == db::adVarChar || adoType == db::adChar || adoType == db::adLongVarChar || adoType == db::adBSTR;
}

// The own database of every OBOL variant ("ZEV.MDB", "ZEV1.MDB" .. "ZEV3.MDB" beside the one in
// force) whose file exists; the one in force alone when it is no such file.
QStringList ownDatabases(const QString &inForce)
{
    if (!(inForce > QStringLiteral(" ")))
        return {};
    const auto parts = db::ConnectionStringParts::parse(inForce);
    const QString file = parts.kind == db::ConnectionStringParts::Jet ? db::Connection::resolveJetFile(parts.dataSource)
                                                                     : QString();
    static const QRegularExpression variant(QStringLiteral("^ZEV[1-3]?\\.MDB$"), QRegularExpression::CaseInsensitiveOption);
    if (file.isEmpty() || !variant.match(QFileInfo(file).fileName()).hasMatch())
        return {inForce};
    QStringList out{inForce};
    const QDir folder = QFileInfo(file).absoluteDir();
    for (const char *v : {"", "1", "2", "3"}) {
        const QString other = db::Connection::resolveJetFile(folder.filePath(QStringLiteral("ZEV%1.MDB").arg(QLatin1String(v))));
        if (!other.isEmpty() && QFileInfo(other) != QFileInfo(file))
            out << kJet + other;
    }
    return out;
}

void closeQuietly(const std::shared_ptr<db::Connection> &cn)
{
    try {
        if (cn && cn->State() == db::adStateOpen)
            cn->Close();
    } catch (const vb::Error &) {
    }
}

void rollBackQuietly(const std::shared_ptr<db::Connection> &cn)
{
    try {
        cn->RollbackTrans();
    } catch (const vb::Error &) {
    }
}

// The statements are "update <table> ...": the table is named in its file's schema.
QString qualified(const QString &sql, const QString &schema)
{
    static const QString kUpdate = QStringLiteral("update ");
    if (!sql.startsWith(kUpdate, Qt::CaseInsensitive))
        return sql;
    return sql.left(kUpdate.size()) + schema + QLatin1Char('.') + sql.mid(kUpdate.size());
}

} // namespace

RenameTargets renameTargets()
{
    const core::Settings &s = core::settings();
    RenameTargets t;
    t.codeLists = s.tolConnStr;
    t.own = ownDatabases(s.zevConnStr);
    t.sales = s.gaxConnStr;
    t.ledger = s.gkConnStr;
    t.bl = s.blConnStr;
    return t;
}

bool holdsCostCentre(const QString &column)
{
    static const QStringList names = {QStringLiteral("nalog"),   QStringLiteral("strm"),  QStringLiteral("rstrm"),
                                      QStringLiteral("pstrm"),   QStringLiteral("projekt"), QStringLiteral("poraba")};
    return names.contains(column, Qt::CaseInsensitive);
}

QStringList ownStatements(const std::shared_ptr<db::Connection> &cn, const QString &oldCode, const QString &newCode)
{
    QStringList out;
    const db::Catalog catalog(cn);
    for (const db::CatalogTable &t : catalog.Tables()) {
        if (t.Type != QLatin1String("TABLE"))
            continue; // an attached table belongs to the database it comes from
        for (const db::CatalogColumn &c : catalog.Columns(t.Name))
            if (holdsCostCentre(c.Name) && isText(c.Type))
                out << statement(t.Name, c.Name, newCode, oldCode);
    }
    return out;
}

QList<CascadeDatabase> cascadeDatabases(const RenameTargets &targets, const QString &oldCode, const QString &newCode)
{
    QList<CascadeDatabase> out;
    const auto fromTables = [oldCode, newCode](const std::shared_ptr<db::Connection> &cn) {
        return ownStatements(cn, oldCode, newCode);
    };
    out << CascadeDatabase{QStringLiteral("šifranti"), targets.codeLists, {}, fromTables};
    for (const QString &own : targets.own) {
        const auto parts = db::ConnectionStringParts::parse(own);
        const QString file = parts.kind == db::ConnectionStringParts::Jet ? QFileInfo(parts.dataSource).fileName()
                                                                         : QString();
        out << CascadeDatabase{file.isEmpty() ? QStringLiteral("lastna baza") : QStringLiteral("lastna baza ") + file,
                               own, {}, fromTables};
    }
    CascadeDatabase s{QStringLiteral("prodaja in zaloge"), targets.sales, {}};
    for (const char *t : {"gladok", "nargladok", "narpromet", "promet", "racuni"})
        s.statements << statement(t, "nalog", newCode, oldCode);
    s.statements << statement("racpost", "strm", newCode, oldCode);
    CascadeDatabase l{QStringLiteral("glavna knjiga"), targets.ledger, {}};
    for (const char *t : {"Irac", "prac", "PROMET", "PROMETS"})
        l.statements << statement(t, "strm", newCode, oldCode);
    CascadeDatabase b{QStringLiteral("BL"), targets.bl, {statement("BPROMET", "strm", newCode, oldCode)}};
    out << s << l << b;
    return out;
}

CascadeResult runCascade(const QList<CascadeDatabase> &databases, int lockWait)
{
    // Database files are attached to one connection and changed in one transaction: SQLite commits
    // a transaction over attached files (in rollback-journal mode) atomically, so either every file
    // takes the new code or none does. A server database has a connection and a transaction of its
    // own; every statement of every database runs before the first commit, so a database that
    // refuses the rename stops the run with nothing changed anywhere.
    struct Part {
        const CascadeDatabase *database;
        std::shared_ptr<db::Connection> cn; // a server database's own connection; null for a file
        QString schema;                     // a file's schema name on the files' connection
        QStringList statements;
        bool begun = false;
    };
    CascadeResult r;
    std::vector<Part> parts;
    std::shared_ptr<db::Connection> files;
    bool filesBegun = false;
    QHash<QString, QString> schemaOfFile;
    const CascadeDatabase *current = nullptr;

    auto closeAll = [&] {
        for (Part &p : parts)
            closeQuietly(p.cn);
        closeQuietly(files);
    };

    try {
        for (const auto &d : databases) {
            if (!(d.connStr > QStringLiteral(" ")))
                continue;
            current = &d;
            auto cn = db::Connection::create();
            cn->Open(d.connStr, QString(), QString());
            if (lockWait > 0)
                cn->setCommandTimeout(lockWait);
            const QStringList statements = d.fromTables ? d.fromTables(cn) : d.statements;
            const QString file = cn->isSqlServer() ? QString() : cn->databaseFile();
            if (file.isEmpty()) {
                parts.push_back({&d, cn, QString(), statements});
                continue;
            }
            QString schema = schemaOfFile.value(file);
            if (!files) {
                files = cn;
                schema = QStringLiteral("main");
                schemaOfFile.insert(file, schema);
            } else {
                cn->Close();
                if (schema.isEmpty()) {
                    schema = QStringLiteral("preimenovanje%1").arg(schemaOfFile.size());
                    files->AttachDatabase(schema, file);
                    schemaOfFile.insert(file, schema);
                }
            }
            parts.push_back({&d, nullptr, schema, statements});
        }
        // Every statement, before anything is committed.
        for (Part &p : parts) {
            current = p.database;
            if (p.cn) {
                p.cn->BeginTrans();
                p.begun = true;
                for (const QString &sql : p.statements)
                    p.cn->Execute(sql);
            } else {
                if (!filesBegun) {
                    files->BeginTrans();
                    filesBegun = true;
                }
                for (const QString &sql : p.statements)
                    files->Execute(qualified(sql, p.schema));
            }
        }
    } catch (const vb::Error &e) {
        for (Part &p : parts)
            if (p.begun)
                rollBackQuietly(p.cn);
        if (filesBegun)
            rollBackQuietly(files);
        closeAll();
        r.failed = current ? current->name : QString();
        r.error = e.description();
        r.errorNumber = e.number();
        return r;
    }

    // The commits: the files first (one atomic commit), then each server database. Only a commit
    // that fails after others succeeded can leave the databases apart; the result says which.
    if (filesBegun) {
        try {
            files->CommitTrans();
        } catch (const vb::Error &e) {
            rollBackQuietly(files);
            for (Part &p : parts)
                if (p.begun)
                    rollBackQuietly(p.cn);
            closeAll();
            for (const Part &p : parts)
                if (!p.cn) {
                    r.failed = p.database->name;
                    break;
                }
            r.error = e.description();
            r.errorNumber = e.number();
            return r;
        }
        for (const Part &p : parts)
            if (!p.cn)
                r.changed << p.database->name;
    }
    for (auto it = parts.begin(); it != parts.end(); ++it) {
        if (!it->cn)
            continue;
        try {
            it->cn->CommitTrans();
            it->begun = false;
            r.changed << it->database->name;
        } catch (const vb::Error &e) {
            it->begun = false;
            rollBackQuietly(it->cn);
            for (auto rest = std::next(it); rest != parts.end(); ++rest)
                if (rest->begun)
                    rollBackQuietly(rest->cn);
            r.failed = it->database->name;
            r.error = e.description();
            r.errorNumber = e.number();
            break;
        }
    }
    closeAll();
    return r;
}

} // namespace codelists

#include "codelists/renamecascade.h"

#include "codelists/codelistwindow.h"
#include "core/globals.h"
#include "platform/db/ado.h"
#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ini/inidocument.h"
#include "platform/vb/error.h"

#include <QFile>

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

QString databaseIdentity(const QString &connStr)
{
    const auto parts = db::ConnectionStringParts::parse(connStr);
    if (parts.kind != db::ConnectionStringParts::Jet)
        return connStr.trimmed().toUpper();
    const QFileInfo file(db::Connection::resolveJetFile(parts.dataSource));
    return file.exists() ? file.canonicalFilePath() : file.absoluteFilePath();
}

namespace {

// The name of a database file (as it is on disk), "" for a server database.
QString fileNameOf(const QString &connStr)
{
    const auto parts = db::ConnectionStringParts::parse(connStr);
    return parts.kind == db::ConnectionStringParts::Jet
        ? QFileInfo(db::Connection::resolveJetFile(parts.dataSource)).fileName()
        : QString();
}

bool namesMissingFile(const QString &connStr)
{
    const auto parts = db::ConnectionStringParts::parse(connStr);
    return parts.kind == db::ConnectionStringParts::Jet
        && !QFileInfo(db::Connection::resolveJetFile(parts.dataSource)).isFile();
}

// The databases of a firm section beyond the code lists: what each is called and its key.
const struct {
    const char *key, *name;
} kFirmDatabases[] = {{"partner", "partnerji"}, {"gk", "glavna knjiga"},       {"bl", "BL"},
                      {"gax", "prodaja in zaloge"}, {"ZEV", "lastna baza"},  {"GKARH", "arhiv glavne knjige"},
                      {"POTREZ", "drobni inventar"}};

// The databases of the other firms of the settings file that keep their cost centres in the
// same code list (the same firm's archive year, the same databases run in another layout).
QList<RenameTargets::Other> otherFirms(const QString &iniFile, const QString &codeLists)
{
    QList<RenameTargets::Other> out;
    QFile f(iniFile);
    if (iniFile.isEmpty() || !codeLists.trimmed().size() || !f.open(QIODevice::ReadOnly))
        return out;
    const ini::Document doc = ini::Document::parse(f.readAll());
    const QString ownCodeLists = databaseIdentity(codeLists);
    QStringList sections;
    for (const auto &line : doc.lines())
        if (const auto name = ini::Document::sectionOf(line.text); name && !sections.contains(*name, Qt::CaseInsensitive))
            sections << *name;
    for (const QString &section : sections) {
        const QString tolsif = doc.value(section, QStringLiteral("tolsif")).value_or(QString());
        if (!(tolsif > QStringLiteral(" ")) || databaseIdentity(tolsif) != ownCodeLists)
            continue;
        for (const auto &d : kFirmDatabases) {
            const QString connStr = doc.value(section, QString::fromLatin1(d.key)).value_or(QString());
            if (!(connStr > QStringLiteral(" ")))
                continue;
            const QStringList all = QString::fromLatin1(d.key) == QLatin1String("ZEV") ? ownDatabases(connStr)
                                                                                      : QStringList{connStr};
            for (const QString &cs : all) {
                const QString file = fileNameOf(cs);
                out << RenameTargets::Other{QString::fromUtf8(d.name) + (file.isEmpty() ? QString() : QLatin1Char(' ') + file),
                                            cs};
            }
        }
    }
    return out;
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
    t.others << RenameTargets::Other{QStringLiteral("partnerji"), s.partnerConnStr}
             << RenameTargets::Other{QStringLiteral("arhiv glavne knjige"), s.gkArhConnStr}
             << RenameTargets::Other{QStringLiteral("drobni inventar"), s.potRez};
    t.others << otherFirms(s.iniFile, s.tolConnStr);
    return t;
}

bool holdsCostCentre(const QString &column)
{
    static const QStringList names = {QStringLiteral("nalog"),   QStringLiteral("strm"),  QStringLiteral("rstrm"),
                                      QStringLiteral("pstrm"),   QStringLiteral("projekt"), QStringLiteral("poraba")};
    return names.contains(column, Qt::CaseInsensitive);
}

std::vector<CodeColumn> columnsHoldingCode(const std::shared_ptr<db::Connection> &cn, const QSet<QString> &codes,
                                           const QString &code, const CodeColumn &skip)
{
    std::vector<CodeColumn> out;
    if (codes.isEmpty())
        return out;
    const db::Catalog catalog(cn);
    for (const db::CatalogTable &t : catalog.Tables()) {
        if (t.Type != QLatin1String("TABLE"))
            continue;
        const bool skipped = t.Name.compare(skip.table, Qt::CaseInsensitive) == 0;
        for (const db::CatalogColumn &c : catalog.Columns(t.Name)) {
            if (!isText(c.Type) || (skipped && c.Name.compare(skip.column, Qt::CaseInsensitive) == 0))
                continue;
            const QString column = name(c.Name), table = name(t.Name);
            auto held = cn->ExecuteRecordset(QStringLiteral("select %1 from %2 where %1='%3'")
                                                 .arg(column, table, sqlQuote(code)));
            const bool holds = !held->EOF();
            held->Close();
            if (!holds)
                continue;
            auto values = cn->ExecuteRecordset(QStringLiteral("select %1 from %2 group by %1").arg(column, table));
            int distinct = 0, hits = 0;
            bool longer = false;
            for (; !values->EOF() && distinct < 200; values->MoveNext()) {
                const vb::Variant v = values->Fields(0).Value();
                const QString text = v.isNull() || v.isEmpty() ? QString() : v.toString().trimmed();
                if (text.isEmpty())
                    continue;
                ++distinct;
                if (codes.contains(text)) {
                    ++hits;
                    longer = longer || text.size() > 2;
                }
            }
            values->Close();
            if (longer && 2 * hits >= distinct)
                out.push_back({t.Name, c.Name});
        }
    }
    return out;
}

QStringList ownStatements(const std::shared_ptr<db::Connection> &cn, const QString &oldCode, const QString &newCode,
                          const QSet<QString> &codes)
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
    for (const CodeColumn &c : columnsHoldingCode(cn, codes, oldCode)) {
        const QString sql = statement(c.table, c.column, newCode, oldCode);
        if (!out.contains(sql))
            out << sql;
    }
    return out;
}

QList<CascadeDatabase> cascadeDatabases(const RenameTargets &targets, const QString &oldCode, const QString &newCode)
{
    QList<CascadeDatabase> out;
    // The codes of NALOGI, read when the code lists are opened (the first of the databases).
    auto codes = std::make_shared<QSet<QString>>();
    const auto fromTables = [oldCode, newCode, codes](const std::shared_ptr<db::Connection> &cn) {
        return ownStatements(cn, oldCode, newCode, *codes);
    };
    const auto codeLists = [oldCode, newCode, codes](const std::shared_ptr<db::Connection> &cn) {
        auto rs = cn->ExecuteRecordset(QStringLiteral("select nalog from nalogi"));
        for (; !rs->EOF(); rs->MoveNext()) {
            const vb::Variant v = rs->Fields(0).Value();
            if (!v.isNull() && !v.isEmpty() && v.toString().trimmed().size())
                codes->insert(v.toString().trimmed());
        }
        rs->Close();
        return ownStatements(cn, oldCode, newCode, *codes);
    };
    QSet<QString> seen;
    auto add = [&](const QString &name, const QString &connStr, bool missingLeftOut,
                   const std::function<QStringList(const std::shared_ptr<db::Connection> &)> &statements) {
        if (!(connStr > QStringLiteral(" ")) || (missingLeftOut && namesMissingFile(connStr)))
            return;
        const QString identity = databaseIdentity(connStr);
        if (seen.contains(identity))
            return;
        seen.insert(identity);
        out << CascadeDatabase{name, connStr, {}, statements};
    };
    add(QStringLiteral("šifranti"), targets.codeLists, false, codeLists);
    for (const QString &own : targets.own) {
        const QString file = fileNameOf(own);
        add(file.isEmpty() ? QStringLiteral("lastna baza") : QStringLiteral("lastna baza ") + file, own, false,
            fromTables);
    }
    add(QStringLiteral("prodaja in zaloge"), targets.sales, false, fromTables);
    add(QStringLiteral("glavna knjiga"), targets.ledger, false, fromTables);
    add(QStringLiteral("BL"), targets.bl, false, fromTables);
    for (const auto &other : targets.others)
        add(other.name, other.connStr, true, fromTables);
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

#include "codelists/renamecascade.h"

#include "codelists/codelistwindow.h"
#include "codelists/codecatalogue.h"
#include "core/globals.h"
#include "core/inifile.h"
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

// The databases of a firm section: what each is called, its key and its kind.
const struct {
    const char *key, *name;
    CatalogueDb db;
} kFirmDatabases[] = {{"tolsif", "šifranti", CatalogueDb::CodeLists},
                      {"partner", "partnerji", CatalogueDb::Partners},
                      {"gk", "glavna knjiga", CatalogueDb::Ledger},
                      {"bl", "BL", CatalogueDb::BL},
                      {"gax", "prodaja in zaloge", CatalogueDb::Sales},
                      {"ZEV", "lastna baza", CatalogueDb::Own},
                      {"GKARH", "arhiv glavne knjige", CatalogueDb::Ledger},
                      {"POTREZ", "drobni inventar", CatalogueDb::SmallInventory}};

const char *homeKey(CatalogueDb home)
{
    switch (home) {
    case CatalogueDb::Partners:
        return "partner";
    case CatalogueDb::Ledger:
        return "gk";
    default:
        return "tolsif";
    }
}

// The firm sections of the settings file whose database of the key `key` is `homeConnStr`, with
// the file read once.
QStringList sectionsSharing(const ini::Document &doc, const char *key, const QString &homeConnStr)
{
    QStringList out;
    if (!homeConnStr.trimmed().size())
        return out;
    const QString home = databaseIdentity(homeConnStr);
    for (const auto &line : doc.lines())
        if (const auto name = ini::Document::sectionOf(line.text); name && !out.contains(*name, Qt::CaseInsensitive)) {
            const QString shared = doc.value(*name, QString::fromLatin1(key)).value_or(QString());
            if (shared > QStringLiteral(" ") && databaseIdentity(shared) == home)
                out << *name;
        }
    return out;
}

QString homeConnStrOf(CatalogueDb home)
{
    const core::Settings &s = core::settings();
    return home == CatalogueDb::Partners ? s.partnerConnStr : home == CatalogueDb::Ledger ? s.gkConnStr : s.tolConnStr;
}

// The databases of the other firms of the settings file whose database of the key `key` is
// `homeConnStr` (the same firm's archive year, the same databases run in another layout).
QList<RenameTargets::Other> otherFirms(const QString &iniFile, const char *key, const QString &homeConnStr)
{
    QList<RenameTargets::Other> out;
    QFile f(iniFile);
    if (iniFile.isEmpty() || !homeConnStr.trimmed().size() || !f.open(QIODevice::ReadOnly))
        return out;
    const ini::Document doc = ini::Document::parse(f.readAll());
    for (const QString &section : sectionsSharing(doc, key, homeConnStr)) {
        for (const auto &d : kFirmDatabases) {
            const QString connStr = doc.value(section, QString::fromLatin1(d.key)).value_or(QString());
            if (!(connStr > QStringLiteral(" ")))
                continue;
            const QStringList all = d.db == CatalogueDb::Own ? ownDatabases(connStr) : QStringList{connStr};
            for (const QString &cs : all) {
                const QString file = fileNameOf(cs);
                out << RenameTargets::Other{QString::fromUtf8(d.name) + (file.isEmpty() ? QString() : QLatin1Char(' ') + file),
                                            cs, d.db};
            }
        }
    }
    return out;
}

} // namespace

QString listDatabaseConnStr(CatalogueDb home) { return homeConnStrOf(home); }

RenameTargets renameTargets(CatalogueDb home)
{
    const core::Settings &s = core::settings();
    RenameTargets t;
    t.codeLists = s.tolConnStr;
    t.own = ownDatabases(s.zevConnStr);
    t.sales = s.gaxConnStr;
    t.ledger = s.gkConnStr;
    t.bl = s.blConnStr;
    t.others << RenameTargets::Other{QStringLiteral("partnerji"), s.partnerConnStr, CatalogueDb::Partners}
             << RenameTargets::Other{QStringLiteral("arhiv glavne knjige"), s.gkArhConnStr, CatalogueDb::Ledger}
             << RenameTargets::Other{QStringLiteral("drobni inventar"), s.potRez, CatalogueDb::SmallInventory};
    t.others << otherFirms(s.iniFile, homeKey(home), homeConnStrOf(home));
    return t;
}

QList<SettingsKeyUse> settingsKeyUses(const CatalogueList &list, const QString &code)
{
    QList<SettingsKeyUse> out;
    const QList<SettingsKey> keys = settingsKeysOf(list.table);
    const QString iniFile = core::settings().iniFile;
    if (keys.isEmpty() || iniFile.isEmpty())
        return out;
    QFile f(iniFile);
    if (!f.open(QIODevice::ReadOnly))
        return out; // no settings file: no key of it names the code
    const ini::Document doc = ini::Document::parse(f.readAll());
    QStringList sections = sectionsSharing(doc, homeKey(list.db), homeConnStrOf(list.db));
    const QString inForce = core::settings().firmSection;
    if (!inForce.isEmpty() && !sections.contains(inForce, Qt::CaseInsensitive))
        sections.prepend(inForce);
    for (const QString &section : sections)
        for (const SettingsKey &k : keys) {
            const QString value = doc.value(section, k.key).value_or(QString()).trimmed();
            if (!value.isEmpty() && (code.isNull() || value.compare(code.trimmed(), Qt::CaseInsensitive) == 0))
                out << SettingsKeyUse{QFileInfo(iniFile).fileName(), section, k.key, value};
        }
    return out;
}

void carrySettingsKeys(const CatalogueList &list, const QString &oldCode, const QString &newCode)
{
    core::Settings &s = core::settings();
    for (const SettingsKeyUse &k : settingsKeyUses(list, oldCode)) {
        core::WriteIniString(k.section, k.key, s.iniFile, newCode);
        if (k.section.compare(s.firmSection, Qt::CaseInsensitive) != 0)
            continue;
        for (QString *inForce : {k.key == QLatin1String("REZSTRM") ? &s.rezStrm : nullptr,
                                 k.key == QLatin1String("REZVPP") ? &s.rezVpp : nullptr,
                                 k.key == QLatin1String("REZVPO") ? &s.rezVpo : nullptr})
            if (inForce)
                *inForce = newCode;
    }
}

QStringList catalogueStatements(const std::shared_ptr<db::Connection> &cn, const CatalogueList &list, CatalogueDb db,
                                const QString &variant, const QString &oldCode, const QString &newCode)
{
    QStringList out;
    const db::Catalog catalog(cn);
    for (const db::CatalogTable &t : catalog.Tables()) {
        if (t.Type != QLatin1String("TABLE"))
            continue; // an attached or linked table belongs to the database it comes from
        const auto columns = catalog.Columns(t.Name);
        auto add = [&](const QString &column) {
            for (const db::CatalogColumn &c : columns)
                if (c.Name.compare(column, Qt::CaseInsensitive) == 0) {
                    const QString sql = statement(t.Name, c.Name, newCode, oldCode);
                    if (!out.contains(sql))
                        out << sql;
                }
        };
        if (db == list.db && t.Name.compare(list.table, Qt::CaseInsensitive) == 0)
            add(list.key);
        for (const CatalogueColumn &c : list.columns)
            if (c.db == db && (c.variant == QLatin1String("*") || c.variant == variant)
                && catalogueTableMatches(c.table, t.Name))
                add(c.column);
    }
    return out;
}

QList<CascadeDatabase> reachedDatabases(const RenameTargets &targets)
{
    QList<CascadeDatabase> out;
    QSet<QString> seen;
    auto add = [&](const QString &name, const QString &connStr, bool missingLeftOut, CatalogueDb db,
                   const QString &variant) {
        if (!(connStr > QStringLiteral(" ")) || (missingLeftOut && namesMissingFile(connStr)))
            return;
        const QString identity = databaseIdentity(connStr);
        if (seen.contains(identity))
            return;
        seen.insert(identity);
        CascadeDatabase d{name, connStr, {}, {}};
        d.db = db;
        d.variant = variant;
        out << d;
    };
    add(QStringLiteral("šifranti"), targets.codeLists, false, CatalogueDb::CodeLists, QString());
    for (const QString &own : targets.own) {
        const QString file = fileNameOf(own);
        // The own database in force that is no variant's file by its name is the variant in force.
        static const QRegularExpression named(QStringLiteral("^ZEV[1-3]?\\.MDB$"), QRegularExpression::CaseInsensitiveOption);
        const QString variant = named.match(file).hasMatch() ? ownVariantOfFile(file) : core::settings().obolIzbrani;
        add(file.isEmpty() ? QStringLiteral("lastna baza") : QStringLiteral("lastna baza ") + file, own, false,
            CatalogueDb::Own, variant);
    }
    add(QStringLiteral("prodaja in zaloge"), targets.sales, false, CatalogueDb::Sales, QString());
    add(QStringLiteral("glavna knjiga"), targets.ledger, false, CatalogueDb::Ledger, QString());
    add(QStringLiteral("BL"), targets.bl, false, CatalogueDb::BL, QString());
    for (const auto &other : targets.others)
        add(other.name, other.connStr, true, other.db, ownVariantOfFile(fileNameOf(other.connStr)));
    return out;
}

QList<CascadeDatabase> cascadeDatabases(const RenameTargets &targets, const QString &oldCode, const QString &newCode)
{
    QList<CascadeDatabase> out = reachedDatabases(targets);
    const CatalogueList *centres = catalogueList(QStringLiteral("NALOGI"));
    for (CascadeDatabase &d : out) {
        const CatalogueDb kind = d.db;
        const QString variant = d.variant;
        d.fromTables = [centres, kind, variant, oldCode, newCode](const std::shared_ptr<db::Connection> &cn) {
            return catalogueStatements(cn, *centres, kind, variant, oldCode, newCode);
        };
        d.undoFromTables = [centres, kind, variant, oldCode, newCode](const std::shared_ptr<db::Connection> &cn) {
            return catalogueStatements(cn, *centres, kind, variant, newCode, oldCode);
        };
    }
    return out;
}

CascadeResult runCascade(const QList<CascadeDatabase> &databases, int lockWait, const CascadeCommits &commits)
{
    // Database files are attached to a connection and changed in one transaction: SQLite commits
    // a transaction over attached files (in rollback-journal mode) atomically, so either every file
    // of the connection takes the new code or none does. A connection holds at most
    // kMaxAttachedFiles files beside its own; more files go to further connections. A server
    // database has a connection and a transaction of its own. Every statement of every database
    // runs before the first commit, so a database that refuses the rename stops the run with
    // nothing changed anywhere.
    struct Batch {
        std::shared_ptr<db::Connection> cn;
        int attached = 0;
        bool begun = false;
        QStringList names; // the databases of its files, as the user is told
    };
    struct Part {
        const CascadeDatabase *database;
        std::shared_ptr<db::Connection> cn; // a server database's own connection; null for a file
        int batch = -1;                     // a file's batch
        QString schema;                     // a file's schema name on its batch's connection
        QStringList statements;
        QStringList undo; // the statements that take them back
        bool begun = false;
    };
    CascadeResult r;
    std::vector<Part> parts;
    std::vector<Batch> batches;
    QHash<QString, std::pair<int, QString>> placeOfFile; // file -> batch, schema
    const CascadeDatabase *current = nullptr;

    auto closeAll = [&] {
        for (Part &p : parts)
            closeQuietly(p.cn);
        for (Batch &b : batches)
            closeQuietly(b.cn);
    };
    auto rollBackAll = [&] {
        for (Part &p : parts)
            if (p.begun) {
                p.begun = false;
                rollBackQuietly(p.cn);
            }
        for (Batch &b : batches)
            if (b.begun) {
                b.begun = false;
                rollBackQuietly(b.cn);
            }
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
            const QStringList undo = d.undoFromTables ? d.undoFromTables(cn) : QStringList();
            const QString file = cn->isSqlServer() ? QString() : cn->databaseFile();
            if (file.isEmpty()) {
                parts.push_back({&d, cn, -1, QString(), statements, undo});
                continue;
            }
            auto place = placeOfFile.value(file, {-1, QString()});
            if (place.first < 0) {
                if (batches.empty() || batches.back().attached >= kMaxAttachedFiles) {
                    batches.push_back({cn, 0, false, {}});
                    place = {int(batches.size()) - 1, QStringLiteral("main")};
                } else {
                    cn->Close();
                    Batch &b = batches.back();
                    const QString schema = QStringLiteral("preimenovanje%1").arg(++b.attached);
                    b.cn->AttachDatabase(schema, file);
                    place = {int(batches.size()) - 1, schema};
                }
                placeOfFile.insert(file, place);
            } else {
                cn->Close();
            }
            batches[place.first].names << d.name;
            parts.push_back({&d, nullptr, place.first, place.second, statements, undo});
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
                Batch &b = batches[p.batch];
                if (!b.begun) {
                    b.cn->BeginTrans();
                    b.begun = true;
                }
                for (const QString &sql : p.statements)
                    b.cn->Execute(qualified(sql, p.schema));
            }
        }
        // The journal is written while every database still holds its change uncommitted.
        if (commits.beforeFirst) {
            current = nullptr;
            commits.beforeFirst();
        }
    } catch (const vb::Error &e) {
        rollBackAll();
        closeAll();
        r.failed = current ? current->name : QStringLiteral("dnevnik preimenovanja");
        r.error = e.description();
        r.errorNumber = e.number();
        return r;
    }

    // The commits: the files' connections first (each one atomic commit), then each server
    // database. Only a commit that fails after others succeeded can leave the databases apart;
    // the result says which were changed and which refused.
    auto commitFailed = [&](const QString &name, const vb::Error &e) {
        rollBackAll();
        closeAll();
        r.failed = name;
        r.error = e.description();
        r.errorNumber = e.number();
    };
    // What this run committed in the batches before one whose commit is refused is changed back,
    // each batch in a transaction of its own, so that the run stays all or nothing. A database an
    // earlier run of the rename changed keeps its new code: taking it back would move the firm
    // further from the finished rename than this run found it.
    auto undoCommitted = [&](size_t failedBatch) {
        for (size_t i = 0; i < failedBatch; ++i) {
            Batch &b = batches[i];
            QStringList takenBack;
            try {
                b.cn->BeginTrans();
                b.begun = true;
                for (const Part &p : parts)
                    if (!p.cn && p.batch == int(i) && !p.database->changedBefore) {
                        for (const QString &sql : p.undo)
                            b.cn->Execute(qualified(sql, p.schema));
                        takenBack << p.database->name;
                    }
                b.cn->CommitTrans();
                b.begun = false;
            } catch (const vb::Error &) {
                if (b.begun) {
                    b.begun = false;
                    rollBackQuietly(b.cn);
                }
                continue; // left changed: still named among the changed databases
            }
            r.undone << takenBack;
            for (const QString &n : takenBack)
                r.changed.removeAll(n);
        }
    };
    for (size_t i = 0; i < batches.size(); ++i) {
        Batch &b = batches[i];
        if (!b.begun)
            continue;
        try {
            b.cn->CommitTrans();
            b.begun = false;
        } catch (const vb::Error &e) {
            b.begun = false;
            rollBackQuietly(b.cn);
            // Every part of a later batch or a server database rolls back; the earlier batches
            // are changed back before their connections close.
            for (size_t j = i + 1; j < batches.size(); ++j)
                if (batches[j].begun) {
                    batches[j].begun = false;
                    rollBackQuietly(batches[j].cn);
                }
            for (Part &p : parts)
                if (p.begun) {
                    p.begun = false;
                    rollBackQuietly(p.cn);
                }
            undoCommitted(i);
            commitFailed(b.names.join(QStringLiteral(", ")), e);
            return r;
        }
        r.changed << b.names;
        if (commits.committed)
            commits.committed(b.names);
    }
    for (Part &p : parts) {
        if (!p.cn)
            continue;
        try {
            p.cn->CommitTrans();
            p.begun = false;
            r.changed << p.database->name;
            if (commits.committed)
                commits.committed({p.database->name});
        } catch (const vb::Error &e) {
            p.begun = false;
            rollBackQuietly(p.cn);
            commitFailed(p.database->name, e);
            return r;
        }
    }
    closeAll();
    return r;
}

} // namespace codelists

#include "codelists/renamecascade.h"

#include "codelists/codelistwindow.h"
#include "platform/db/connection.h"
#include "platform/vb/error.h"

#include <QHash>

#include <memory>
#include <vector>

namespace codelists {

namespace {
QString statement(const char *table, const char *column, const QString &newCode, const QString &oldCode)
{
    return QStringLiteral("update %1 set %2='%3' where %2='%4' ")
        .arg(QString::fromLatin1(table), QString::fromLatin1(column), sqlQuote(newCode), sqlQuote(oldCode));
}
} // namespace

QList<CascadeDatabase> cascadeDatabases(const QString &gax, const QString &gk, const QString &bl,
                                        const QString &oldCode, const QString &newCode)
{
    QList<CascadeDatabase> out;
    CascadeDatabase s{QStringLiteral("prodaja in zaloge"), gax, {}};
    for (const char *t : {"gladok", "nargladok", "narpromet", "promet", "racuni"})
        s.statements << statement(t, "nalog", newCode, oldCode);
    s.statements << statement("racpost", "strm", newCode, oldCode);
    CascadeDatabase l{QStringLiteral("glavna knjiga"), gk, {}};
    for (const char *t : {"Irac", "prac", "PROMET", "PROMETS"})
        l.statements << statement(t, "strm", newCode, oldCode);
    CascadeDatabase b{QStringLiteral("BL"), bl, {statement("BPROMET", "strm", newCode, oldCode)}};
    out << s << l << b;
    return out;
}

CascadeResult runCascade(const QList<CascadeDatabase> &databases)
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
        bool begun = false;
    };
    CascadeResult r;
    std::vector<Part> parts;
    std::shared_ptr<db::Connection> files;
    bool filesBegun = false;
    QHash<QString, QString> schemaOfFile;
    const CascadeDatabase *current = nullptr;

    auto closeQuietly = [](const std::shared_ptr<db::Connection> &cn) {
        try {
            if (cn && cn->State() == db::adStateOpen)
                cn->Close();
        } catch (const vb::Error &) {
        }
    };
    auto rollBackQuietly = [](const std::shared_ptr<db::Connection> &cn) {
        try {
            cn->RollbackTrans();
        } catch (const vb::Error &) {
        }
    };
    auto closeAll = [&] {
        for (Part &p : parts)
            closeQuietly(p.cn);
        closeQuietly(files);
    };
    auto qualified = [](const QString &sql, const QString &schema) {
        // The statements are "update <table> ...": the table is named in its file's schema.
        static const QString kUpdate = QStringLiteral("update ");
        if (!sql.startsWith(kUpdate, Qt::CaseInsensitive))
            return sql;
        return sql.left(kUpdate.size()) + schema + QLatin1Char('.') + sql.mid(kUpdate.size());
    };

    try {
        for (const auto &d : databases) {
            if (!(d.connStr > QStringLiteral(" ")))
                continue;
            current = &d;
            auto cn = db::Connection::create();
            cn->Open(d.connStr, QString(), QString());
            const QString file = cn->isSqlServer() ? QString() : cn->databaseFile();
            if (file.isEmpty()) {
                parts.push_back({&d, cn, QString()});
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
            parts.push_back({&d, nullptr, schema});
        }
        // Every statement, before anything is committed.
        for (Part &p : parts) {
            current = p.database;
            if (p.cn) {
                p.cn->BeginTrans();
                p.begun = true;
                for (const QString &sql : p.database->statements)
                    p.cn->Execute(sql);
            } else {
                if (!filesBegun) {
                    files->BeginTrans();
                    filesBegun = true;
                }
                for (const QString &sql : p.database->statements)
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
        return r;
    }

    // The commits: the files first (one atomic commit), then each server database. Only a commit
    // that fails after others succeeded can leave the databases apart; the result says which.
    if (filesBegun) {
        try {
            files->CommitTrans();
        } catch (const vb::Error &e) {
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
            break;
        }
    }
    closeAll();
    return r;
}

} // namespace codelists

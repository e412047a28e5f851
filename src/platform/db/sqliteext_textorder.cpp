// Files written before the program's text order had a name of its own: their schema is rewritten
// from COLLATE NOCASE to COLLATE SLNOCASE and their indexes are rebuilt, in one transaction.
#include "platform/db/sqliteext.h"

#include "platform/db/sqliteext_internal.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <vector>

namespace db {

namespace {

struct SchemaEntry {
    QByteArray type;
    QByteArray name;
    QByteArray sql; // the text it gets
};

QByteArray quotedName(const QByteArray &name)
{
    QByteArray q = name;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

// "COLLATE NOCASE" in any letter case, the name also quoted.
const QRegularExpression &formerCollate()
{
    static const QRegularExpression re(QStringLiteral(R"((\bCOLLATE\s+)(["'`\[]?)NOCASE\b)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The entries of the schema (tables, indexes, views, triggers) whose text names the former order,
// with the text they get. False when the schema cannot be read.
bool entriesToConvert(sqlite3 *handle, const QByteArray &schema, std::vector<SchemaEntry> &out)
{
    out.clear();
    const QByteArray sql = "SELECT type, name, sql FROM " + schema + ".sqlite_master WHERE sql IS NOT NULL";
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)));
        if (!text.contains(formerCollate()))
            continue;
        text.replace(formerCollate(), QStringLiteral("\\1\\2") + QLatin1String(kTextOrder));
        out.push_back({QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))),
                       QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))), text.toUtf8()});
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

bool run(sqlite3 *handle, const QByteArray &sql)
{
    return sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Within the transaction: the new texts, a new schema version (every other connection reads the
// schema again), then the indexes rebuilt in the order the texts now name.
bool convert(sqlite3 *handle, const QByteArray &schema, const std::vector<SchemaEntry> &entries)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray versionSql = "PRAGMA " + schema + ".schema_version";
    if (sqlite3_prepare_v2(handle, versionSql.constData(), -1, &st, nullptr) != SQLITE_OK || sqlite3_step(st) != SQLITE_ROW) {
        sqlite3_finalize(st);
        return false;
    }
    const qint64 version = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    if (!run(handle, "PRAGMA writable_schema=ON"))
        return false;
    bool ok = true;
    const QByteArray update = "UPDATE " + schema + ".sqlite_master SET sql = ?1 WHERE type = ?2 AND name = ?3";
    for (const SchemaEntry &e : entries) {
        if (sqlite3_prepare_v2(handle, update.constData(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            ok = false;
            break;
        }
        sqlite3_bind_text(st, 1, e.sql.constData(), e.sql.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, e.type.constData(), e.type.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, e.name.constData(), e.name.size(), SQLITE_TRANSIENT);
        ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
        if (!ok)
            break;
    }
    if (ok)
        ok = run(handle, "PRAGMA " + schema + ".schema_version = " + QByteArray::number(version + 1));
    // RESET reads the schema again: the rebuilds below order by the new texts.
    if (!run(handle, "PRAGMA writable_schema=RESET"))
        ok = false;
    for (const SchemaEntry &e : entries) {
        if (!ok)
            break;
        // A table's rebuild covers every index on it, the ones SQLite made for its keys too.
        if (e.type == "table" || e.type == "index")
            ok = run(handle, "REINDEX " + schema + '.' + quotedName(e.name));
    }
    return ok;
}

} // namespace

bool adoptTextOrder(sqlite3 *handle, const char *schemaName)
{
    if (!handle || !schemaName)
        return false;
    const QByteArray schema = quotedName(QByteArray(schemaName));
    std::vector<SchemaEntry> entries;
    // A schema that cannot be read is reported by the statement that reads it.
    if (!entriesToConvert(handle, schema, entries) || entries.empty())
        return true;
    if (!sqlite3_get_autocommit(handle))
        return false;
    if (!run(handle, "BEGIN EXCLUSIVE"))
        return false;
    // Another connection may have converted it meanwhile.
    bool ok = entriesToConvert(handle, schema, entries);
    if (ok && !entries.empty())
        ok = convert(handle, schema, entries);
    if (ok && run(handle, "COMMIT"))
        return true;
    run(handle, "ROLLBACK");
    run(handle, "PRAGMA writable_schema=RESET");
    return false;
}

} // namespace db

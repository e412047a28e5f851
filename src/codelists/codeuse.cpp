/*
 * Answers where a code is used by turning the catalogue's column names into queries. The three
 * lookups of rows that name codes share one path: forEachDatabase() picks and opens the databases,
 * columnsOf() narrows the catalogue to the columns a database really has, and a query per column
 * counts or lists the codes. Keys of the settings file are added after the databases. Conditions
 * that merely quote a code are searched apart, by conditionUses(), and are no part of codeUses().
 * No results are kept between calls, so each call reads the databases anew.
 */
#include "codelists/codeuse.h"

#include "codelists/codecatalogue.h"
#include "codelists/codelistwindow.h"
#include "codelists/renamecascade.h"
#include "core/globals.h"
#include "core/registry.h"
#include "core/tols.h"
#include "platform/db/catalog.h"
#include "platform/db/ado.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ini/inidocument.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace codelists {

namespace {

// Brackets let names with blanks, national letters or reserved words stand in the SQL.
QString bracketed(const QString &n) { return QLatin1Char('[') + n + QLatin1Char(']'); }

// The catalogue's columns of `list` that the database `d` has, in the names the database spells
// them: (table, column, dependent).
struct Found {
    // Both are spelled as the database reports them, and go in that form into the queries and into
    // what the user is told.
    QString table, column;
    bool dependent;
    bool prefix;
};
std::vector<Found> columnsOf(const std::shared_ptr<db::Connection> &cn, const CatalogueList &list,
                             const CascadeDatabase &d, bool dependents)
{
    // Works from the tables present towards the catalogue, so a table or column the catalogue
    // names but this database lacks simply yields nothing instead of a failing query.
    std::vector<Found> out;
    const db::Catalog catalog(cn);
    for (const db::CatalogTable &t : catalog.Tables()) {
        if (t.Type != QLatin1String("TABLE"))
            continue; // an attached or linked table is read in the database it comes from
        std::vector<std::pair<const CatalogueColumn *, QString>> wanted;
        // A column is wanted when the database kind fits, its variant is "*" or equals that of the
        // database, and its table entry matches. Without `dependents` only the Reference role
        // passes, so a partner's phones are then not looked at. The pointers kept here stay valid
        // because `list` outlives the loop.
        for (const CatalogueColumn &c : list.columns)
            if (c.db == d.db && (c.variant == QLatin1String("*") || c.variant == d.variant)
                && catalogueTableMatches(c.table, t.Name) && (dependents || c.role == CodeRole::Reference))
                wanted.push_back({&c, c.column});
        if (wanted.empty())
            continue;
        // Columns are read only for tables with something wanted.
        const auto columns = catalog.Columns(t.Name);
        for (const auto &[c, name] : wanted)
            for (const db::CatalogColumn &col : columns)
                if (col.Name.compare(name, Qt::CaseInsensitive) == 0)
                    out.push_back({t.Name, col.Name, c->role == CodeRole::Dependent, c->prefix});
    }
    return out;
}

// Whether the catalogue names a column of the list in a database of the kind and variant of `d`.
bool catalogueNamesColumnsIn(const CatalogueList &list, const CascadeDatabase &d)
{
    // Must test kind and variant just as columnsOf() does: a database rejected here is never
    // opened, so a stricter test would lose uses.
    return std::any_of(list.columns.begin(), list.columns.end(), [&](const CatalogueColumn &c) {
        return c.db == d.db && (c.variant == QLatin1String("*") || c.variant == d.variant);
    });
}

// The file a connection string names when it is a file that is not there ("" otherwise).
QString absentDatabaseFile(const QString &connStr)
{
    // Only a Jet database is a file that can be looked for; for other kinds the result is empty
    // and a failure shows when the connection is opened. When the path cannot be resolved, the
    // data source is returned as written, so that the message still names something.
    const auto parts = db::ConnectionStringParts::parse(connStr);
    if (parts.kind != db::ConnectionStringParts::Jet)
        return QString();
    const QString file = db::Connection::resolveJetFile(parts.dataSource);
    return QFileInfo(file).isFile() ? QString() : (file.isEmpty() ? parts.dataSource : file);
}

// Runs `visit` on a connection to every database the list's codes reach and the catalogue names
// columns of the list in: the list's own database on `list` when it is one of them. With
// `notChecked`, a database whose file is not there is named in it ("BL (/firma/BL.MDB)") and
// left out; without it, it fails as it opens.
void forEachDatabase(const CatalogueList &catalogueEntry, const std::shared_ptr<db::Connection> &list,
                     const std::function<void(const CascadeDatabase &, const std::shared_ptr<db::Connection> &)> &visit,
                     QStringList *notChecked = nullptr)
{
    // The identity of the list's file is its canonical path, so that two spellings of one path
    // count as the same database. It stays empty for no connection, for SQL Server and for a
    // missing file, and then every database gets a connection of its own.
    const QString listFile = list && !list->isSqlServer() ? list->databaseFile() : QString();
    const QString listIdentity = listFile.isEmpty() ? QString() : QFileInfo(listFile).canonicalFilePath();
    for (const CascadeDatabase &d : reachedDatabases(renameTargets(catalogueEntry.db))) {
        if (!catalogueNamesColumnsIn(catalogueEntry, d))
            continue;
        // Tested before opening, so a missing file is reported and the remaining databases are
        // still visited. Other failures to open are thrown and end the whole pass.
        if (notChecked) {
            const QString absent = absentDatabaseFile(d.connStr);
            if (!absent.isEmpty()) {
                *notChecked << QStringLiteral("%1 (%2)").arg(d.name, QDir::toNativeSeparators(absent));
                continue;
            }
        }
        // The list's own database is read on the caller's connection rather than on a second one.
        // That connection belongs to the caller and is never closed here, which is why both
        // closing places ask for `own`.
        const bool own = !listIdentity.isEmpty() && databaseIdentity(d.connStr) == listIdentity;
        std::shared_ptr<db::Connection> cn = list;
        if (!own) {
            cn = db::Connection::create();
            cn->Open(d.connStr, QString(), QString());
        }
        try {
            visit(d, cn);
        } catch (...) {
            // A connection opened here is closed before the error goes on; otherwise a failed
            // query would leave it to whoever still holds it.
            if (!own)
                core::closeQuietly(cn);
            throw;
        }
        if (!own)
            core::closeQuietly(cn);
    }
}

} // namespace

// Members are found by prefix alone: for the code "20" the query asks for keys longer than 2
// characters whose first 2 are "20", so "201" and "203" are found and "20" itself is not.
// mayHeadGroup() decides beforehand whether the code can head a group at all.
QStringList groupMembers(const std::shared_ptr<db::Connection> &cn, const QString &table, const QString &code)
{
    QStringList out;
    const CatalogueList *entry = catalogueList(table);
    if (!entry || !cn || !mayHeadGroup(*entry, code))
        return out;
    const QString head = code.trimmed();
    const QString n = QString::number(head.size());
    // All four values are put in by one arg() call, so a percent sign inside a code is not taken
    // for a placeholder.
    auto r = cn->ExecuteRecordset(QStringLiteral("select %1 from %2 where len(%1) > %3 and left(%1, %3) = '%4' order by %1")
                                      .arg(bracketed(entry->key), bracketed(table.trimmed()), n, sqlQuote(head)));
    for (; !r->EOF(); r->MoveNext())
        out << core::NzString(r->Fields(0).Value());
    r->Close();
    return out;
}

QList<CodeUse> codeUses(const std::shared_ptr<db::Connection> &list, const QString &table, const QString &field,
                        const QString &code, bool dependents, QStringList *notChecked)
{
    (void)field; // the catalogue names the list's code column
    QList<CodeUse> out;
    const CatalogueList *entry = catalogueList(table);
    if (!entry)
        return out;
    // The group goes in first, ahead of all column uses. It is described by the list's own table,
    // with the heading code in place of a column name.
    if (const QStringList members = groupMembers(list, table, code); !members.isEmpty()) {
        CodeUse group{catalogueDbName(entry->db), table.trimmed(), code.trimmed(), long(members.size())};
        group.members = members;
        out << group;
    }
    forEachDatabase(*entry, list, [&](const CascadeDatabase &d, const std::shared_ptr<db::Connection> &cn) {
        for (const Found &c : columnsOf(cn, *entry, d, dependents)) {
            // A column of the list's own table (the group that numbers another group): the
            // code's own row does not count.
            const bool ownTable = d.db == entry->db && c.table.compare(entry->table, Qt::CaseInsensitive) == 0;
            // Example: a list row "20" whose group column also says "20" would count as a use of
            // itself and block its own deletion. With the added condition on the key only other
            // rows count.
            const QString self = ownTable ? QStringLiteral(" and %1<>'%2'").arg(bracketed(entry->key), sqlQuote(code))
                                          : QString();
            auto rs = cn->ExecuteRecordset(QStringLiteral("select count(*) from %1 where %2='%3'%4")
                                               .arg(bracketed(c.table), bracketed(c.column), sqlQuote(code), self));
            const long n = rs->EOF() ? 0 : rs->Fields(0).Value().toLong();
            rs->Close();
            if (n > 0)
                out << CodeUse{d.name, c.table, c.column, n, c.dependent, c.prefix};
        }
    }, notChecked);
    // A settings key counts as one row, and the last flag makes usesText() write it as section and
    // key.
    for (const SettingsKeyUse &k : settingsKeyUses(*entry, code))
        out << CodeUse{QStringLiteral("nastavitve ") + k.file, k.section, k.key, 1, false, false, true};
    return out;
}

// Takes the distinct values of each column instead of asking code by code, which suits checking a
// whole list. No list connection is handed over, so every database is opened here, and a missing
// file throws since no notChecked is given.
QSet<QString> codesInUse(const QString &table, bool dependents)
{
    QSet<QString> out;
    const CatalogueList *entry = catalogueList(table);
    if (!entry)
        return out;
    forEachDatabase(*entry, nullptr, [&](const CascadeDatabase &d, const std::shared_ptr<db::Connection> &cn) {
        for (const Found &c : columnsOf(cn, *entry, d, dependents)) {
            auto rs = cn->ExecuteRecordset(
                QStringLiteral("select distinct %1 from %2").arg(bracketed(c.column), bracketed(c.table)));
            for (; !rs->EOF(); rs->MoveNext()) {
                const vb::Variant v = rs->Fields(0).Value();
                if (v.isNull() || v.isEmpty())
                    continue;
                // Trimmed because fixed-width columns may pad their codes; a value of blanks alone
                // is no code.
                const QString text = v.toString().trimmed();
                if (!text.isEmpty())
                    out.insert(text);
            }
            rs->Close();
        }
    });
    for (const SettingsKeyUse &k : settingsKeyUses(*entry, QString()))
        out.insert(k.value);
    return out;
}

QHash<QString, QList<CodeUse>> usesOfCodes(const QString &table, const QSet<QString> &codes, bool dependents)
{
    QHash<QString, QList<CodeUse>> out;
    const CatalogueList *entry = catalogueList(table);
    if (!entry || codes.isEmpty())
        return out;
    // Maps the folded form back to the caller's spelling, so the result can be looked up with the
    // codes as they were given.
    QHash<QString, QString> byKey; // upper-cased, trimmed -> as given
    for (const QString &c : codes)
        byKey.insert(c.trimmed().toUpper(), c);
    forEachDatabase(*entry, nullptr, [&](const CascadeDatabase &d, const std::shared_ptr<db::Connection> &cn) {
        for (const Found &c : columnsOf(cn, *entry, d, dependents)) {
            // One grouped query per column serves all codes, so its cost does not grow with their
            // number.
            auto rs = cn->ExecuteRecordset(QStringLiteral("select %1, count(*) from %2 group by %1")
                                               .arg(bracketed(c.column), bracketed(c.table)));
            QHash<QString, long> counts;
            for (; !rs->EOF(); rs->MoveNext()) {
                const vb::Variant v = rs->Fields(0).Value();
                if (v.isNull() || v.isEmpty())
                    continue;
                const auto it = byKey.constFind(v.toString().trimmed().toUpper());
                // Added up, not assigned, since several groups may fold to one code: "a1" with 3
                // rows and "A1 " with 2 give 5.
                if (it != byKey.constEnd())
                    counts[*it] += rs->Fields(1).Value().toLong();
            }
            rs->Close();
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                out[it.key()] << CodeUse{d.name, c.table, c.column, it.value(), c.dependent, c.prefix};
        }
    });
    for (const SettingsKeyUse &k : settingsKeyUses(*entry, QString())) {
        const auto it = byKey.constFind(k.value.toUpper());
        if (it != byKey.constEnd())
            out[*it] << CodeUse{QStringLiteral("nastavitve ") + k.file, k.section, k.key, 1, false, false, true};
    }
    return out;
}

QList<CodeUse> conditionUses(const QString &table, const QString &code)
{
    QList<CodeUse> out;
    const CatalogueList *entry = catalogueList(table);
    if (!entry || code.trimmed().isEmpty())
        return out;
    // The quotes belong to the pattern, so '21002' and '21002%' match but '210021' does not.
    // Escaping keeps a dot or bracket in the code literal, and the optional sign covers both
    // wildcards, % and *.
    const QRegularExpression literal(QStringLiteral("'") + QRegularExpression::escape(code.trimmed())
                                         + QStringLiteral("[%*]?'"),
                                     QRegularExpression::CaseInsensitiveOption);
    const core::Settings &s = core::settings();
    for (const ConditionReference &c : conditionReferences()) {
        if (!catalogueTableMatches(c.list, entry->table))
            continue;
        if (c.table.isEmpty()) {
            // A key of every firm section of the settings file.
            QFile f(s.iniFile);
            // No settings file, or one that cannot be opened, gives no uses and is not an error,
            // unlike a failing query below.
            if (s.iniFile.isEmpty() || !f.open(QIODevice::ReadOnly))
                continue;
            const ini::Document doc = ini::Document::parse(f.readAll());
            QStringList sections;
            // A section heading that occurs twice is kept once, or its key would be reported
            // twice.
            for (const auto &line : doc.lines())
                if (const auto name = ini::Document::sectionOf(line.text); name && !sections.contains(*name))
                    sections << *name;
            for (const QString &section : sections)
                if (literal.match(doc.value(section, c.column).value_or(QString())).hasMatch())
                    out << CodeUse{QStringLiteral("nastavitve ") + QFileInfo(s.iniFile).fileName(), section, c.column,
                                   1, false, false, true};
            continue;
        }
        if (c.db != CatalogueDb::CodeLists || !core::connections().cnTol)
            continue; // the catalogue's conditions are kept in the code lists
        auto rs = core::connections().cnTol->ExecuteRecordset(
            QStringLiteral("select %1 from %2").arg(bracketed(c.column), bracketed(c.table)));
        long n = 0;
        // The text is matched here row by row, because the code stands somewhere inside a
        // condition and not as the column's whole value. `n` counts rows, however often one names
        // the code.
        for (; !rs->EOF(); rs->MoveNext()) {
            const vb::Variant v = rs->Fields(0).Value();
            if (!v.isNull() && !v.isEmpty() && literal.match(v.toString()).hasMatch())
                ++n;
        }
        rs->Close();
        if (n > 0)
            out << CodeUse{catalogueDbName(c.db), c.table, c.column, n};
    }
    return out;
}

QString usesText(const QList<CodeUse> &uses)
{
    QStringList lines;
    for (const CodeUse &u : uses) {
        if (!u.members.isEmpty()) {
            // "skupina vrst 20: 201, 203 (vrstic: 2)"
            const CatalogueList *entry = catalogueList(u.table);
            // At most ten members are named, while the number in brackets is the full one: for 12
            // members ten codes, " ..." and 12.
            QString members = QStringList(u.members.mid(0, 10)).join(QStringLiteral(", "));
            if (u.members.size() > 10)
                members += QStringLiteral(" ...");
            lines << QStringLiteral("%1 %2: %3 (vrstic: %4)")
                         .arg(entry ? entry->groupName : QStringLiteral("skupina"), u.column, members)
                         .arg(u.rows);
            continue;
        }
        lines << (u.settings ? QStringLiteral("%1: [%2] %3").arg(u.database, u.table, u.column)
                             : QStringLiteral("%1: %2.%3 (vrstic: %4)").arg(u.database, u.table, u.column).arg(u.rows));
    }
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace codelists

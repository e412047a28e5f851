#include "codelists/codeuse.h"

#include "codelists/codelistwindow.h"
#include "codelists/renamecascade.h"
#include "core/registry.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/vb/error.h"

#include <QFileInfo>
#include <QSet>

namespace codelists {

namespace {

QString bracketed(const QString &n) { return QLatin1Char('[') + n + QLatin1Char(']'); }

QSet<QString> codesOf(const std::shared_ptr<db::Connection> &cn, const QString &table, const QString &field)
{
    QSet<QString> codes;
    auto rs = cn->ExecuteRecordset(QStringLiteral("select %1 from %2").arg(bracketed(field), bracketed(table)));
    for (; !rs->EOF(); rs->MoveNext()) {
        const vb::Variant v = rs->Fields(0).Value();
        if (!v.isNull() && !v.isEmpty() && !v.toString().trimmed().isEmpty())
            codes.insert(v.toString().trimmed());
    }
    rs->Close();
    return codes;
}

long rowsHolding(const std::shared_ptr<db::Connection> &cn, const CodeColumn &c, const QString &code)
{
    auto rs = cn->ExecuteRecordset(QStringLiteral("select count(*) from %1 where %2='%3'")
                                       .arg(bracketed(c.table), bracketed(c.column), sqlQuote(code)));
    const long n = rs->EOF() ? 0 : rs->Fields(0).Value().toLong();
    rs->Close();
    return n;
}

} // namespace

QList<CodeUse> codeUses(const std::shared_ptr<db::Connection> &list, const QString &table, const QString &field,
                        const QString &code)
{
    QList<CodeUse> out;
    const QSet<QString> codes = codesOf(list, table, field);
    const QString listFile = list->isSqlServer() ? QString() : list->databaseFile();
    const QString listIdentity = listFile.isEmpty() ? QString() : QFileInfo(listFile).canonicalFilePath();
    for (const CascadeDatabase &d : cascadeDatabases(renameTargets(), code, code)) {
        const bool own = !listIdentity.isEmpty() && databaseIdentity(d.connStr) == listIdentity;
        std::shared_ptr<db::Connection> cn = list;
        if (!own) {
            cn = db::Connection::create();
            cn->Open(d.connStr, QString(), QString());
        }
        try {
            // The list's own column is left out, and so are its copies in the other databases (the
            // archive year's list).
            for (const CodeColumn &c : columnsHoldingCode(cn, codes, code, CodeColumn{table, field}))
                out << CodeUse{d.name, c.table, c.column, rowsHolding(cn, c, code)};
        } catch (...) {
            if (!own)
                core::closeQuietly(cn);
            throw;
        }
        if (!own)
            core::closeQuietly(cn);
    }
    return out;
}

QString usesText(const QList<CodeUse> &uses)
{
    QStringList lines;
    for (const CodeUse &u : uses)
        lines << QStringLiteral("%1: %2.%3 (vrstic: %4)").arg(u.database, u.table, u.column).arg(u.rows);
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace codelists

#pragma once
// The rows of a firm that a user limited to some cost centres may not change, read from the
// database files themselves (not through the program): the tests that let such a user loose on
// the windows compare them before and after.
#include "support/sqlitescan.h"

#include <QDir>
#include <QMap>
#include <QStringList>

namespace limitedrows {

// Tables a limited user keeps writing: the shared tasks list and the period of the statements.
inline const QStringList kOpenTables = {QStringLiteral("opravila"), QStringLiteral("obdobje")};
inline const QStringList kCentreColumns = {QStringLiteral("strm"), QStringLiteral("nalog"), QStringLiteral("projekt")};

// Every row that is not of one of `own` centres, per file and table, sorted: of a table with a
// centre column the rows whose centre is blank or another's (a table with two, such as the
// allocation keys, wholly), of any other table every row.
inline QMap<QString, QStringList> othersRows(const QString &folder, const QStringList &own)
{
    QStringList literals;
    for (const QString &c : own)
        literals << QLatin1Char('\'') + QString(c).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    QMap<QString, QStringList> out;
    for (const QString &path : testsupport::sqliteFilesBelow(folder)) {
        const testsupport::SqliteReader db(path);
        for (const QString &table : db.tables()) {
            if (table.startsWith(QLatin1Char('_')) || table.startsWith(QLatin1String("sqlite_")) ||
                kOpenTables.contains(table, Qt::CaseInsensitive))
                continue;
            const QStringList columns = db.columns(table);
            QStringList centres;
            for (const QString &c : columns)
                if (kCentreColumns.contains(c, Qt::CaseInsensitive) || c.compare(QLatin1String("rstrm"), Qt::CaseInsensitive) == 0
                    || c.compare(QLatin1String("pstrm"), Qt::CaseInsensitive) == 0)
                    centres << c;
            QStringList quoted;
            for (const QString &c : columns)
                quoted << QStringLiteral("quote(\"%1\")").arg(c);
            QString where;
            if (centres.size() == 1)
                where = QStringLiteral(" WHERE trim(coalesce(\"%1\",'')) NOT IN (%2)").arg(centres.front(), literals.join(QLatin1Char(',')));
            QStringList rows = db.rows(QStringLiteral("SELECT %1 FROM \"%2\"%3").arg(quoted.join(QStringLiteral("||'|'||")), table, where));
            rows.sort();
            out.insert(QDir(folder).relativeFilePath(path) + QLatin1Char(':') + table, rows);
        }
    }
    return out;
}

// What changed between two readings: per table the rows gone and the rows come, a few of each.
inline QStringList changes(const QMap<QString, QStringList> &before, const QMap<QString, QStringList> &after)
{
    QStringList out;
    for (auto it = before.begin(); it != before.end(); ++it) {
        const QStringList now = after.value(it.key());
        if (now == it.value())
            continue;
        QStringList gone, come;
        for (const QString &r : it.value())
            if (!now.contains(r))
                gone << r;
        for (const QString &r : now)
            if (!it.value().contains(r))
                come << r;
        out << QStringLiteral("%1: -%2 +%3 (%4 / %5)")
                   .arg(it.key())
                   .arg(gone.size())
                   .arg(come.size())
                   .arg(gone.mid(0, 2).join(QStringLiteral(" ; ")), come.mid(0, 2).join(QStringLiteral(" ; ")));
    }
    return out;
}

} // namespace limitedrows

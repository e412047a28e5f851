/*
 * Goes through the database files of a folder and their tables, finds the columns to fill from
 * SQLite's own schema listings and rewrites their values in place, with one UPDATE for a column.
 * The indexed columns of a table are gathered first, since the column pass skips them. The changes
 * to a file are made in one transaction.
 */
#include "longnames.h"

#include "sqlitefile.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

namespace longnames {
namespace {

QString quoted(const QString &name) { return QLatin1Char('"') + QString(name).replace('"', "\"\"") + QLatin1Char('"'); }

} // namespace

QStringList lengthenNames(const QString &folder)
{
    static const QRegularExpression textType(QStringLiteral("^\\s*(?:VAR)?CHAR\\s*\\(\\s*(\\d+)\\s*\\)"),
                                             QRegularExpression::CaseInsensitiveOption);
    QStringList done;
    for (const QString &file : QDir(folder).entryList({QStringLiteral("*.MDB"), QStringLiteral("*.mdb")}, QDir::Files)) {
        sqlitefile::File db(QDir(folder).filePath(file));
        db.exec(QStringLiteral("BEGIN"));
        // An unescaped _ in LIKE stands for any one character, so '_%' would leave out every
        // table; the ESCAPE limits it to names that begin with an underscore.
        for (const QStringList &t : db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                                                           "AND name NOT LIKE 'sqlite%' AND name NOT LIKE '\\_%' ESCAPE '\\'"))) {
            const QString table = t[0];
            QSet<QString> indexed;
            for (const QStringList &i : db.rows(QStringLiteral("PRAGMA index_list(%1)").arg(quoted(table))))
                for (const QStringList &c : db.rows(QStringLiteral("PRAGMA index_info(%1)").arg(quoted(i[1]))))
                    indexed << c[2].toLower();
            for (const QStringList &c : db.rows(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)))) {
                const QString column = c[1];
                const auto m = textType.match(c[2]);
                // Only a declared length counts: VARCHAR(40) gives 40, while TEXT or a bare
                // VARCHAR gives 0 and is skipped.
                const int length = m.hasMatch() ? m.captured(1).toInt() : 0;
                if (length < 20 || indexed.contains(column.toLower()))
                    continue;
                // The text and a blank repeated, cut to the column's length.
                const QString col = quoted(column);
                QString repeated = col;
                // Enough even for a text of one character: at length 21, ten rounds make 11 copies
                // and 10 blanks, 21 characters in all.
                for (int k = 1; k <= length / 2; ++k)
                    repeated += QStringLiteral(" || ' ' || ") + col;
                db.exec(QStringLiteral("UPDATE %1 SET %2 = substr(%3, 1, %4) WHERE typeof(%2) = 'text' AND length(trim(%2)) > 0")
                            .arg(quoted(table), col, repeated)
                            .arg(length));
                done << QStringLiteral("%1.%2 (%3)").arg(table, column).arg(length);
            }
        }
        db.exec(QStringLiteral("COMMIT"));
    }
    return done;
}

} // namespace longnames

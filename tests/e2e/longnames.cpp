#include "longnames.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <stdexcept>

namespace longnames {
namespace {

struct Db {
    sqlite3 *h = nullptr;
    explicit Db(const QString &file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + file.toStdString());
    }
    ~Db() { sqlite3_close(h); }
    // The rows of a query, each as its columns' texts.
    QList<QStringList> rows(const QString &sql) const
    {
        QList<QStringList> out;
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(h));
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList r;
            for (int i = 0; i < sqlite3_column_count(s); ++i)
                r << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)));
            out << r;
        }
        sqlite3_finalize(s);
        return out;
    }
    void exec(const QString &sql) const
    {
        char *error = nullptr;
        if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string text = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(text + " in " + sql.toStdString());
        }
    }
};

QString quoted(const QString &name) { return QLatin1Char('"') + QString(name).replace('"', "\"\"") + QLatin1Char('"'); }

} // namespace

QStringList lengthenNames(const QString &folder)
{
    static const QRegularExpression textType(QStringLiteral("^\\s*(?:VAR)?CHAR\\s*\\(\\s*(\\d+)\\s*\\)"),
                                             QRegularExpression::CaseInsensitiveOption);
    QStringList done;
    for (const QString &file : QDir(folder).entryList({QStringLiteral("*.MDB"), QStringLiteral("*.mdb")}, QDir::Files)) {
        Db db(QDir(folder).filePath(file));
        db.exec(QStringLiteral("BEGIN"));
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
                const int length = m.hasMatch() ? m.captured(1).toInt() : 0;
                if (length < 20 || indexed.contains(column.toLower()))
                    continue;
                // The text and a blank repeated, cut to the column's length.
                const QString col = quoted(column);
                QString repeated = col;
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

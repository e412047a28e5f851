/*
 * Gives the tests one generated installation and a thin reader over its SQLite files. The first
 * call for a file name generates the whole installation, and later calls in the same process reuse
 * that folder. Queries pass through one prepare step that throws on refused SQL, then return text
 * rows or a single typed value.
 */
#include "demo_fixture.h"

#include "lib/generator.h"
#include "platform/db/sqliteext.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <stdexcept>

namespace demotest {

Db::Db(const QString &path)
{
    if (!QFile::exists(path) ||
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + path.toStdString());
    // Registered on this connection before any query runs, so later statements can use the
    // extensions.
    db::registerSqliteExtensions(db_);
}

Db::~Db()
{
    sqlite3_close_v2(db_);
}

void Db::attach(const QString &path, const QString &alias)
{
    sqlite3_exec(db_, QStringLiteral("ATTACH DATABASE '%1' AS %2").arg(path, alias).toUtf8().constData(), nullptr,
                 nullptr, nullptr);
}

sqlite3_stmt *Db::prepare(const QString &sql) const
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + ": " + sql.toStdString());
    return st;
}

QStringList Db::rows(const QString &sql) const
{
    QStringList out;
    sqlite3_stmt *st = prepare(sql);
    // Columns are read as text, so a NULL comes out as an empty string: the values 7, NULL, x give
    // "7||x".
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList cols;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            cols << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
        out << cols.join(QLatin1Char('|'));
    }
    sqlite3_finalize(st);
    return out;
}

QVariant Db::scalar(const QString &sql) const
{
    sqlite3_stmt *st = prepare(sql);
    // Stays invalid when there is no row or the first column is NULL; toInt() then yields 0.
    QVariant v;
    if (sqlite3_step(st) == SQLITE_ROW) {
        switch (sqlite3_column_type(st, 0)) {
        case SQLITE_INTEGER: v = qlonglong(sqlite3_column_int64(st, 0)); break;
        case SQLITE_FLOAT: v = sqlite3_column_double(st, 0); break;
        case SQLITE_NULL: break;
        default: v = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        }
    }
    sqlite3_finalize(st);
    return v;
}

const QString &installation()
{
    // Declared before the folder string because its initialiser uses this directory. Being static,
    // it lives until the process exits, when QTemporaryDir removes the tree.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zevdemo-XXXXXX"));
    static const QString folder = [] {
        demo::Options o;
        o.folder = dir.filePath(QStringLiteral("demo"));
        o.postings = 4000;
        o.year = 2025;
        o.created = QDateTime(QDate(2025, 1, 2), QTime(8, 0));
        demo::generateInstallation(o);
        return o.folder;
    }();
    return folder;
}

QString file(const QString &name)
{
    return QDir(installation()).filePath(name);
}

QMap<QString, QMap<QString, QString>> settingsFile(const QString &name)
{
    QMap<QString, QMap<QString, QString>> out;
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QString section;
    for (const QString &line : text::decodeCp1250(f.readAll()).split(QStringLiteral("\r\n"))) {
        // "[Ime]" has five characters, so mid(1, 3) gives "Ime". A line "a=b=c" is stored as key
        // "a" with value "b=c", and a repeated key keeps its last value.
        if (line.startsWith(QLatin1Char('[')))
            section = line.mid(1, line.size() - 2);
        else if (line.contains(QLatin1Char('=')))
            out[section][line.section(QLatin1Char('='), 0, 0)] = line.section(QLatin1Char('='), 1);
    }
    return out;
}

} // namespace demotest

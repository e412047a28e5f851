// The walk's installation: the demo writer's firm, small, written once per program and copied
// for every sequence; the walk's users added to its code lists; plain SQL on its files.
#include "walk_p.h"

#include "support/demofirm.h"
#include "support/projection.h"
#include "support/qstringprint.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace walk {

const std::vector<WalkUser> &walkUsers()
{
    // The demo's users, then conditions of other shapes: a name, an OR, a NOT, a LIKE with "_".
    static const std::vector<WalkUser> users = {
        {"DIREKTOR", "direktor", "00", nullptr},
        {"RACUNOVODJA", "racun", "01", nullptr},
        {"VODJA", "vodja", "02", "nalog like '1%'"},
        {"KOMERCIALA", "prodaja", "03", "nalog like '4%'"},
        {"PRODAJA", "opis", "01", "opis like '%PRODAJ%'"},
        {"SKUPINA", "skupina", "01", "nalog like '11%' or nalog = '42001'"},
        {"NEPROIZV", "neproizv", "02", "not nalog like '1%'"},
        {"PODCRTAJ", "podcrtaj", "03", "nalog like '4_001'"},
    };
    return users;
}

QDate walkToday() { return QDate(kWalkYear, 12, 20); }

namespace {

// The demo firm of the walk: small, so that a step takes a fraction of a second; the long run
// may ask for a year of as many postings as a large firm has (ZEV_WALK_POSTINGS, e.g. 200000).
const QString &baseInstallation()
{
    static QTemporaryDir dir;
    static const QString folder = [] {
        const int postings = qEnvironmentVariableIntValue("ZEV_WALK_POSTINGS");
        testsupport::writeDemoFirm(dir.path(), postings > 0 ? postings : 1500, kWalkYear);
        Sql tol(QDir(dir.path()).filePath(QStringLiteral("TOLSIF.MDB")), true);
        for (const WalkUser &u : walkUsers()) {
            if (!tol.rows(QStringLiteral("SELECT 1 FROM UPORABNIKI WHERE uporabnik='%1' AND TIP='ZE'")
                              .arg(QLatin1String(u.name)))
                     .isEmpty())
                continue;
            tol.exec(QStringLiteral("INSERT INTO UPORABNIKI (uporabnik, geslo, nivo, text1, TIP) VALUES "
                                    "('%1','%2','%3',%4,'ZE')")
                         .arg(QLatin1String(u.name), QLatin1String(u.password), QLatin1String(u.level),
                              u.condition ? QLatin1Char('\'') + QString::fromUtf8(u.condition).replace("'", "''") +
                                                QLatin1Char('\'')
                                          : QStringLiteral("NULL")));
        }
        return dir.path();
    }();
    return folder;
}

} // namespace

Installation::Installation()
{
    folder_ = dir_.path();
    testsupport::copyFolder(baseInstallation(), folder_);
}

Installation::Installation(const QString &folder) : folder_(folder) {}

Installation::~Installation() = default;

QString Installation::file(const char *name) const { return QDir(folder_).filePath(QString::fromLatin1(name)); }

Sql::Sql(const QString &path, bool write)
{
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK)
        error_ = QStringLiteral("cannot open ") + path;
    else
        sqlite3_busy_timeout(db_, 20000);
}

Sql::~Sql() { sqlite3_close(db_); }

void Sql::attach(const QString &path, const char *alias)
{
    exec(QStringLiteral("ATTACH '%1' AS %2").arg(QString(path).replace("'", "''"), QLatin1String(alias)));
}

QStringList Sql::rows(const QString &sql) const
{
    QStringList out;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        error_ = QString::fromUtf8(sqlite3_errmsg(db_)) + QStringLiteral(": ") + sql;
        // A check whose own query fails would pass on no rows: the walk says so instead.
        ADD_FAILURE() << "the walk's query failed: " << error_.toStdString();
        return out;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList cells;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
            cells << (t ? QString::fromUtf8(t) : QStringLiteral("NULL"));
        }
        out << cells.join(QLatin1Char('|'));
    }
    sqlite3_finalize(st);
    return out;
}

bool Sql::exec(const QString &sql)
{
    char *msg = nullptr;
    const bool ok = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &msg) == SQLITE_OK;
    if (!ok)
        error_ = QString::fromUtf8(msg ? msg : "") + QStringLiteral(": ") + sql;
    sqlite3_free(msg);
    return ok;
}

QStringList Sql::tables() const
{
    return rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
}

QStringList Sql::columns(const QString &table) const
{
    return rows(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(QString(table).replace("'", "''")));
}

std::optional<QDate> readTyped(const QString &text)
{
    static const QRegularExpression full(QStringLiteral("^(\\d{1,2})[.,](\\d{1,2})[.,](\\d{4})$"));
    const auto m = full.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

QString dmy(const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

} // namespace walk

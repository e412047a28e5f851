// The walk's installation: the demo writer's firm, small, written once per program and copied
// for every sequence; the walk's users added to its code lists; plain SQL on its files.
#include "walk_p.h"

#include "lib/freshdb.h"
#include "support/demofirm.h"
#include "support/projection.h"
#include "support/qstringprint.h"
#include "platform/db/sqliteext.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QRegularExpression>

#include <iostream>
#include <utility>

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

// The demo firm with a small inventory: its own stock database REZ.MDB (the demo writer's stock
// schema) with articles of the class OBOL and a year of issues of the document kind "DOB" for
// consumption ("RE"), some returned (a negative quantity), some on the overhead centre that
// takes the small inventory; the settings name the database, that centre and the kinds of its
// revenue and expense in every firm entry.
const QString &smallInventoryInstallation()
{
    static QTemporaryDir dir;
    static const QString folder = [] {
        testsupport::copyFolder(baseInstallation(), dir.path());
        const QDir d(dir.path());
        demo::createDatabase(d.filePath(QStringLiteral("REZ.MDB")), demo::Schema::Stock, QDateTime(QDate(2025, 1, 2), QTime(8, 0)));
        const QStringList centres = Sql(d.filePath(QStringLiteral("TOLSIF.MDB")))
                                        .rows(QStringLiteral("SELECT trim(nalog) FROM NALOGI WHERE length(trim(nalog)) = 5 ORDER BY 1"));
        const QString overhead = Sql(d.filePath(QStringLiteral("TOLSIF.MDB")))
                                     .rows(QStringLiteral("SELECT trim(nalog) FROM NALOGI WHERE nalog LIKE '9____' ORDER BY 1"))
                                     .value(0);
        Sql gk(d.filePath(QStringLiteral("GK.MDB")));
        const QString revenue = gk.rows(QStringLiteral("SELECT trim(vsp) FROM OBOLVSP WHERE PO='P' AND length(trim(vsp)) = 3 ORDER BY vsp DESC")).value(0);
        const QString expense = gk.rows(QStringLiteral("SELECT trim(vsp) FROM OBOLVSP WHERE PO='O' AND length(trim(vsp)) = 3 ORDER BY vsp DESC")).value(0);
        QStringList sql{QStringLiteral("INSERT INTO katalog (Ident, Klas, Naziv, VPCENA, MPCENA) VALUES "
                                       "('DI1','OBOL','Orodje',10.5,12.25), ('DI2','OBOL','Zaščitna oprema',4,6.1), "
                                       "('MAT','MAT','Material',1,1)")};
        for (int m = 1; m <= 12; ++m) {
            sql << QStringLiteral("INSERT INTO gladok (SIFRADOK, stevdok, DATUMDOK, PORABA) VALUES ('DOB',%1,'%2','RE'), ('DOB',%3,'%2','XX')")
                       .arg(m)
                       .arg(QDate(kWalkYear, m, 1).toString(Qt::ISODate))
                       .arg(100 + m);
            for (int i = 0; i < 6; ++i) {
                const QString centre = i == 5 ? overhead : centres.value((m * 7 + i * 3) % qMax(1, int(centres.size())));
                const int quantity = i == 4 ? -1 - m % 3 : 1 + (m + i) % 4;
                const QDate day(kWalkYear, m, 1 + (i * 5 + m) % 28);
                sql << QStringLiteral("INSERT INTO promet (SIFRADOK, stevdok, DATUMDOK, ident, KOLICINA, nalog, status) VALUES "
                                      "('DOB',%1,'%2','%3',%4,'%5',''), ('DOB',%6,'%2','DI1',1,'%5','')")
                           .arg(m)
                           .arg(day.toString(Qt::ISODate), i % 2 ? QStringLiteral("DI2") : QStringLiteral("DI1"))
                           .arg(quantity)
                           .arg(centre)
                           .arg(100 + m);
            }
            sql << QStringLiteral("INSERT INTO promet (SIFRADOK, stevdok, DATUMDOK, ident, KOLICINA, nalog, status) VALUES "
                                  "('DOB',%1,'%2','MAT',3,'%3',''), ('DOB',%1,'%2','DI2',2,'%3','S')")
                       .arg(m)
                       .arg(QDate(kWalkYear, m, 15).toString(Qt::ISODate), centres.value(m % qMax(1, int(centres.size()))));
        }
        Sql rez(d.filePath(QStringLiteral("REZ.MDB")), true);
        for (const QString &statement : sql)
            rez.exec(statement);
        // The settings file: the small inventory's keys of every firm entry.
        QFile ini(d.filePath(QStringLiteral("ZEV.ini")));
        ini.open(QIODevice::ReadOnly);
        QByteArray text = ini.readAll();
        ini.close();
        const QByteArray shape = QByteArray("Provider=MSDataShape;Data Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\\REZ.MDB");
        text.replace("POTREZ=\r\n", "POTREZ=" + shape + "\r\n").replace("POTREZ=\n", "POTREZ=" + shape + "\n");
        for (const auto &[key, value] : {std::pair{QByteArray("REZSTRM="), overhead}, std::pair{QByteArray("REZVPP="), revenue},
                                         std::pair{QByteArray("REZVPO="), expense}})
            text.replace(key + "\r\n", key + value.toLatin1() + "\r\n").replace(key + "\n", key + value.toLatin1() + "\n");
        ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
        ini.write(text);
        return dir.path();
    }();
    return folder;
}

// The demo firm whose own database is of the earlier version: its allocation rows carry no days
// (the first run adds the columns) and it keeps no record of the days its stored months and
// period statements were built for. Changed with the program's text order known to SQLite, as
// the schema's text columns name it.
const QString &earlierVersionInstallation()
{
    static QTemporaryDir dir;
    static const QString folder = [] {
        testsupport::copyFolder(baseInstallation(), dir.path());
        sqlite3 *h = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(QDir(dir.path()).filePath(QStringLiteral("ZEV.MDB"))).constData(), &h), SQLITE_OK);
        db::registerTextOrder(h);
        char *msg = nullptr;
        EXPECT_EQ(sqlite3_exec(h,
                               "ALTER TABLE obol DROP COLUMN DelitevOd; ALTER TABLE obol DROP COLUMN DelitevDo;"
                               "DROP TABLE IF EXISTS OBOL_MESECI; DROP TABLE IF EXISTS OBOLOBDOBJA;",
                               nullptr, nullptr, &msg),
                  SQLITE_OK)
            << (msg ? msg : "");
        sqlite3_free(msg);
        sqlite3_close(h);
        return dir.path();
    }();
    return folder;
}

QString &installationKind()
{
    static QString kind = qEnvironmentVariable("ZEV_WALK_INSTALLATION");
    return kind;
}

} // namespace

void setInstallationKind(const QString &kind) { installationKind() = kind; }

Installation::Installation()
{
    folder_ = dir_.path();
    // ZEV_WALK_KEEP keeps every installation a replay walks, to be read after a failure.
    if (qEnvironmentVariableIsSet("ZEV_WALK_KEEP")) {
        dir_.setAutoRemove(false);
        std::cerr << "[walk] installation kept: " << folder_.toStdString() << std::endl;
    }
    const QString &kind = installationKind();
    testsupport::copyFolder(kind == QLatin1String("small-inventory")     ? smallInventoryInstallation()
                            : kind == QLatin1String("earlier-version") ? earlierVersionInstallation()
                                                                       : baseInstallation(),
                            folder_);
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

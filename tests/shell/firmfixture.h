#pragma once
// A small installation for the shell's tests: a program folder (ZEV_HOME) with SQLite files
// under the names the settings give (PARTNER.MDB, TOLSIF.MDB, GK.MDB, ZEV.MDB), settings files
// written by the test, a Windows folder and a private configuration folder of its own.
#include "core/globals.h"
#include "core/registry.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/text/codepage.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace shelltest {

inline QString jet(const QString &file)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\ZEV\\") + file;
}

inline QString shape(const QString &file)
{
    return QStringLiteral("Provider=MSDataShape;Data Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\ZEV\\") + file;
}

// Rows of the tasks (opravila) meeting a condition, read on a connection of its own (the program's
// may be closed by then).
inline int taskRowsWhere(const QString &condition)
{
    auto cn = db::Connection::create();
    cn->Open(jet(QStringLiteral("TOLSIF.MDB")));
    const int n = cn->ExecuteRecordset(QStringLiteral("select * from opravila where ") + condition)->RecordCount();
    cn->Close();
    return n;
}

inline const char *kTolsifSql =
    "CREATE TABLE opravila (za VARCHAR(15) COLLATE NOCASE, od VARCHAR(15) COLLATE NOCASE,"
    " Besedilo LONGTEXT COLLATE NOCASE, Datum DATETIME, potrjeno VARCHAR(15) COLLATE NOCASE);"
    "CREATE TABLE UPORABNIKI (uporabnik VARCHAR(15) COLLATE NOCASE, geslo VARCHAR(15) COLLATE NOCASE,"
    " nivo VARCHAR(2) COLLATE NOCASE, text1 VARCHAR(255) COLLATE NOCASE, TIP VARCHAR(15) COLLATE NOCASE);";

class Firm {
public:
    Firm()
    {
        oldCwd_ = QDir::currentPath();
        for (const char *v : {"ZEV_HOME", "ZEV_WINDIR", "XDG_CONFIG_HOME"})
            saved_.push_back({v, qgetenv(v)});
        qputenv("ZEV_HOME", dir.path().toUtf8());
        QDir().mkpath(dir.file(QStringLiteral("win")));
        QDir().mkpath(dir.file(QStringLiteral("config")));
        qputenv("ZEV_WINDIR", dir.file(QStringLiteral("win")).toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.file(QStringLiteral("config")).toUtf8());
        core::resetGlobals();
        sql(QStringLiteral("PARTNER.MDB"), "CREATE TABLE PARTNER (SIFRA VARCHAR(10));");
        sql(QStringLiteral("TOLSIF.MDB"), kTolsifSql);
        sql(QStringLiteral("GK.MDB"), "CREATE TABLE PROMET (KONTO VARCHAR(10));");
        sql(QStringLiteral("ZEV.MDB"), "CREATE TABLE obol (VSP VARCHAR(10));");
        core::settings().iniFile = dir.file(QStringLiteral("ZEV.ini"));
    }

    ~Firm()
    {
        auto &c = core::connections();
        for (const auto &cn : {c.cnPart, c.cnTol, c.cnGK, c.cnGKShape, c.cnZev, c.cnZevShape, c.cnGKArh,
                               c.cnGax, c.cnGaxShape})
            core::closeQuietly(cn);
        core::resetGlobals();
        QDir::setCurrent(oldCwd_);
        for (const auto &[name, value] : saved_) {
            if (value.isNull()) qunsetenv(name);
            else qputenv(name, value);
        }
    }

    // Runs SQL on an SQLite file of the program folder (created when missing).
    void sql(const QString &file, const char *text) const
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file(file).toUtf8().constData(), &db), SQLITE_OK);
        char *err = nullptr;
        const int rc = sqlite3_exec(db, text, nullptr, nullptr, &err);
        EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in " << text;
        sqlite3_free(err);
        sqlite3_close(db);
    }

    // Writes a settings file of the program folder in Windows-1250.
    QString ini(const QString &name, const QString &text) const
    {
        QString t = text;
        t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        return dir.write(name, text::encodeCp1250(t));
    }

    // The firm section of a complete firm on the fixture's files, plus extra lines.
    static QString firmSection(const QString &name, const QString &caption, const QString &extra = {})
    {
        return QStringLiteral("[%1]\nfirma=%2\npartner=%3\ntolsif=%4\ngk=%5\nGKshape=%6\nZEV=%7\nzevshape=%8\n%9\n")
            .arg(name, caption, jet(QStringLiteral("PARTNER.MDB")), jet(QStringLiteral("TOLSIF.MDB")),
                 jet(QStringLiteral("GK.MDB")), shape(QStringLiteral("GK.MDB")), jet(QStringLiteral("ZEV.MDB")),
                 shape(QStringLiteral("ZEV.MDB")), extra);
    }

    testsupport::TempDir dir;

private:
    QString oldCwd_;
    std::vector<std::pair<const char *, QByteArray>> saved_;
};

} // namespace shelltest

/*
 * Gives tests a throwaway set of SQLite databases and points the program's global settings and
 * connections at them. Firm creates the files first and then hands their paths to openAll, which
 * stores the connection strings and opens connections from them. Tests write and read the same
 * files through separate sqlite3 handles, past those connections. DemoFirm does the same with a
 * generated installation. Both work on one set of globals, so the object constructed last decides
 * which databases the code under test sees.
 */
#pragma once
// A small firm for the code lists: the partner, code-list, ledger and stock databases made
// from the program's schemas in a temporary folder, with the connections the start-up opens.
// Tests put their rows in with plain SQL. DemoFirm points the connections at the demo
// installation instead (for the screenshots).
#include "core/globals.h"
#include "core/registry.h"
#include "lib/generator.h"
#include "lib/freshdb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <sqlite3.h>

#include "support/qstringprint.h"

namespace codelisttest {

inline QString jet(const QString &path) { return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path; }

inline void openAll(const QString &partner, const QString &tol, const QString &gk, const QString &gax)
{
    auto &s = core::settings();
    s.partnerConnStr = jet(partner);
    s.tolConnStr = jet(tol);
    s.gkConnStr = jet(gk);
    s.gaxConnStr = jet(gax);
    auto &c = core::connections();
    auto open = [](const QString &cs) {
        auto cn = db::Connection::create();
        cn->Open(cs);
        return cn;
    };
    // Three connections are opened here; the stock database gets only its connection string, and
    // cnGax is left as it was.
    c.cnPart = open(s.partnerConnStr);
    c.cnTol = open(s.tolConnStr);
    c.cnGK = open(s.gkConnStr);
}

inline void closeAll()
{
    auto &c = core::connections();
    // The braces hold copies of the shared pointers, so closing in the loop leaves the globals set
    // until the resets below empty them.
    for (const auto &cn : {c.cnPart, c.cnTol, c.cnGK, c.cnGax})
        core::closeQuietly(cn);
    c.cnPart.reset();
    c.cnTol.reset();
    c.cnGK.reset();
    c.cnGax.reset();
}

class Firm {
public:
    Firm()
    {
        core::resetGlobals();
        const QDateTime created(QDate(2011, 3, 14), QTime(9, 0));
        demo::createDatabase(file("GK.MDB"), demo::Schema::Ledger, created);
        demo::createDatabase(file("TOLSIF.MDB"), demo::Schema::CodeLists, created);
        demo::createDatabase(file("PARTNER.MDB"), demo::Schema::Partners, created);
        demo::createDatabase(file("GAX.MDB"), demo::Schema::Stock, created);
        core::settings().obolIzbrani = QString();
        core::settings().obolVspTable = QStringLiteral("OBOLVSP");
        core::settings().delovniImenik = dir.path();
        core::user().userLevel = QStringLiteral("00");
        openAll(file("PARTNER.MDB"), file("TOLSIF.MDB"), file("GK.MDB"), file("GAX.MDB"));
    }
    // The body runs before the member dir is destroyed, so the connections are closed while their
    // files still exist.
    ~Firm()
    {
        closeAll();
        core::resetGlobals();
    }
    QString file(const char *name) const { return dir.file(QString::fromLatin1(name)); }

    void sql(const char *name, const char *text) const { sql(name, QString::fromUtf8(text)); }
    // Runs several statements parted by semicolons. The first that fails ends the run, and those
    // before it stay written unless the text opened a transaction.
    void sql(const char *name, const QString &text) const
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(file(name).toUtf8().constData(), &db), SQLITE_OK);
        char *err = nullptr;
        const int rc = sqlite3_exec(db, text.toUtf8().constData(), nullptr, nullptr, &err);
        EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in " << text.toStdString();
        sqlite3_free(err);
        sqlite3_close(db);
    }
    // The first column of a query's rows, as texts (Null as "<null>").
    QStringList column(const char *name, const char *query) const
    {
        // A file that can't be opened or a query that can't be prepared gives an empty list, the
        // same as a query without rows.
        QStringList out;
        sqlite3 *db = nullptr;
        if (sqlite3_open(file(name).toUtf8().constData(), &db) != SQLITE_OK)
            return out;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, query, -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                const unsigned char *t = sqlite3_column_text(st, 0);
                out << (t ? QString::fromUtf8(reinterpret_cast<const char *>(t)) : QStringLiteral("<null>"));
            }
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

    testsupport::TempDir dir;
};

// The demo installation's databases behind the connections for the life of the object.
class DemoFirm {
public:
    DemoFirm()
    {
        closeAll();
        demo::Options o;
        o.folder = dir.path();
        o.postings = 300;
        o.archive = false;
        demo::generateInstallation(o);
        QDir d(dir.path());
        QString ledger;
        // The ledger's name is looked up, not assumed: GK2025.MDB would be taken and GKARH.MDB
        // passed over. If several names fit, the last one listed wins.
        for (const QString &f : d.entryList({QStringLiteral("*.MDB")}))
            if (f.startsWith(QLatin1String("GK"), Qt::CaseInsensitive) && !f.contains(QLatin1String("ARH")))
                ledger = f;
        openAll(dir.file("PARTNER.MDB"), dir.file("TOLSIF.MDB"), dir.file(ledger), dir.file("GAX.MDB"));
        core::settings().delovniImenik = dir.path();
    }
    ~DemoFirm() { closeAll(); }
    testsupport::TempDir dir;
};

} // namespace codelisttest

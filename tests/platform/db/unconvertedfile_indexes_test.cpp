// A file of an earlier version that another program changed with SQLite's own NOCASE: its
// indexes then hold texts in two orders, and a search through them misses rows. Held by another
// writer when it is opened, the file cannot be converted: the connection reads it without the
// indexes of its text tables and tells the user so once.
#include "fixture.h"

#include "platform/db/connection.h"
#include "platform/db/sqliteext.h"
#include "support/otherprogram.h"

#include <sqlite3.h>

#include <memory>

namespace {

void execOnOldFile(sqlite3 *h, const char *sql)
{
    EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
}

// Written by the earlier version (its order registered as NOCASE), then a row added by a plain
// SQLite program: "Čaj" goes after "Zebra" there, where the program's order never looks for it.
QString makeFileWithIndexesInTwoOrders(const QString &file)
{
    sqlite3 *h = nullptr;
    EXPECT_EQ(sqlite3_open(file.toUtf8().constData(), &h), SQLITE_OK);
    db::registerFormerTextOrder(h);
    execOnOldFile(h, "CREATE TABLE P (SIFRA VARCHAR(10) COLLATE NOCASE PRIMARY KEY, NAZIV VARCHAR(40) COLLATE NOCASE);"
           "CREATE INDEX NAZIV ON P (NAZIV);"
           "INSERT INTO P VALUES ('A1', 'Cesta'), ('A2', 'čebela'), ('A3', 'Dom'), ('A4', 'Ema'), ('A5', 'Zebra');");
    sqlite3_close(h);
    h = nullptr;
    EXPECT_EQ(sqlite3_open(file.toUtf8().constData(), &h), SQLITE_OK);
    execOnOldFile(h, "INSERT INTO P VALUES ('Č6', 'Čaj')");
    sqlite3_close(h);
    return file;
}

} // namespace

TEST(UnconvertedFileIndexes, AFileHeldAtItsOpeningIsReadWithoutItsTextIndexesAndTheUserIsToldOnce)
{
    dbtest::Fixture fx;
    const QString file = makeFileWithIndexesInTwoOrders(fx.path("P.MDB"));
    testsupport::OtherWriter other(file);
    ASSERT_TRUE(other.holding());
    QStringList told;
    db::Connection::setNoticeHandler([&](const QString &text) { told << text; });
    const std::shared_ptr<void> noHandlerAfter(nullptr, [](void *) { db::Connection::setNoticeHandler({}); });
    auto cn = dbtest::openJet(file);
    cn->setCommandTimeout(1);
    const struct {
        const char *sql;
        const char *rows;
    } cases[] = {
        {"SELECT SIFRA FROM P WHERE NAZIV = 'Čaj'", "Č6"},
        {"SELECT SIFRA FROM P WHERE NAZIV = 'čaj'", "Č6"},
        {"SELECT x.SIFRA FROM P AS x WHERE x.NAZIV >= 'Č' AND x.NAZIV < 'D' ORDER BY x.NAZIV", "Č6,A2"},
        {"SELECT NAZIV FROM P WHERE SIFRA = 'č6'", "Čaj"},
        {"SELECT y.SIFRA FROM P x INNER JOIN P y ON x.SIFRA = y.SIFRA WHERE y.NAZIV = 'Čaj'", "Č6"},
        {"SELECT DISTINCT z.SIFRA FROM P x INNER JOIN P y ON x.SIFRA = y.SIFRA, P z WHERE z.NAZIV = 'Čaj'", "Č6"},
        {"SELECT SIFRA FROM P WHERE NAZIV IN (SELECT NAZIV FROM P WHERE NAZIV LIKE 'č*')", "A2,Č6"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        auto rs = cn->ExecuteRecordset(QString::fromUtf8(c.sql));
        QStringList got;
        for (; !rs->EOF(); rs->MoveNext())
            got << rs->Fields(0).Value().toString();
        if (QString::fromUtf8(c.sql).contains(QStringLiteral(" IN ")))
            got.sort();
        EXPECT_EQ(got.join(QLatin1Char(',')), QString::fromUtf8(c.rows));
    }
    // A statement that writes into another file what it reads of this one.
    const QString copy = fx.path("Q.MDB");
    {
        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open(copy.toUtf8().constData(), &h), SQLITE_OK);
        execOnOldFile(h, "CREATE TABLE T (SIFRA VARCHAR(10))");
        sqlite3_close(h);
    }
    EXPECT_EQ(cn->Execute(QStringLiteral("INSERT INTO T IN '%1' SELECT SIFRA FROM P WHERE NAZIV = 'Čaj'").arg(copy)), 1);
    EXPECT_EQ(dbtest::queryText(copy, "SELECT group_concat(SIFRA) FROM T"), QStringLiteral("Č6"));
    // A second connection of the program on the same file reads it the same way, untold.
    auto second = dbtest::openJet(file);
    second->setCommandTimeout(1);
    EXPECT_EQ(second->ExecuteRecordset(QStringLiteral("SELECT SIFRA FROM P WHERE NAZIV = 'Čaj'"))->Fields(0).Value().toString(),
              QStringLiteral("Č6"));
    db::Connection::setNoticeHandler({});
    ASSERT_EQ(told.size(), 1) << told.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("starejše različice")) && told[0].contains(QStringLiteral("brez njenih kazal"))
                && told[0].contains(QStringLiteral("P.MDB")))
        << told[0].toStdString();
    other.release();
    second->Close();
    cn->Close();
}

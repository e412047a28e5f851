// A connection keeps what it learnt of its columns' kinds between statements only while the
// schema stands: a table made anew with other types, by another connection or by its own, a file
// attached in place of another, are translated by what they are now.
#include "platform/db/fixture.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

const char *kToldQuery = "SELECT sum(w) AS s FROM T WHERE k like '12%'";

double toldSum(const std::shared_ptr<db::Connection> &cn, const char *sql)
{
    const vb::Variant v = dbtest::openQuery(cn, QString::fromLatin1(sql))->Fields("s").Value();
    return v.isNull() ? -1.0 : v.toDouble();
}

// Whether the statement run for the query bounds k as texts ("k >= '12'").
bool toldBoundAsTexts(const std::shared_ptr<db::Connection> &cn, const char *sql = kToldQuery)
{
    return dbtest::sqliteTextRun(cn, QString::fromLatin1(sql), QStringLiteral("T")).contains(QStringLiteral("k >= '"));
}

const char *kToldTexts = "CREATE TABLE T (k VARCHAR(10) COLLATE NOCASE, w INTEGER); CREATE INDEX T__k ON T (k);"
                     "INSERT INTO T VALUES ('12', 1), ('1234', 2), ('13', 4), ('2', 8);";
const char *kToldNumbers = "DROP TABLE T; CREATE TABLE T (k INTEGER, w INTEGER); CREATE INDEX T__k ON T (k);"
                       "INSERT INTO T VALUES (12, 1), (1234, 2), (13, 4), (2, 8);";

} // namespace

TEST(ToldColumnKinds, ATableMadeAnewIsTranslatedByItsNewTypes)
{
    for (const bool byOwnConnection : {false, true}) {
        SCOPED_TRACE(byOwnConnection ? "made anew by the connection itself" : "made anew by another connection");
        dbtest::Fixture fx;
        fx.create("GK.MDB", kToldTexts);
        auto cn = fx.open("GK.MDB");
        EXPECT_EQ(toldSum(cn, kToldQuery), 1 + 2);
        EXPECT_TRUE(toldBoundAsTexts(cn));
        EXPECT_TRUE(toldBoundAsTexts(cn)); // told again from what it keeps
        if (byOwnConnection) {
            cn->Execute(QStringLiteral("DROP TABLE T"));
            cn->Execute(QStringLiteral("CREATE TABLE T (k INTEGER, w INTEGER)"));
            cn->Execute(QStringLiteral("INSERT INTO T (k, w) VALUES (12, 1)"));
            cn->Execute(QStringLiteral("INSERT INTO T (k, w) VALUES (1234, 2)"));
            cn->Execute(QStringLiteral("INSERT INTO T (k, w) VALUES (13, 4)"));
        } else {
            dbtest::runSql(fx.path("GK.MDB"), QString::fromLatin1(kToldNumbers));
        }
        // Numbers are matched by their digits, never bounded as texts (which no number passes).
        EXPECT_EQ(toldSum(cn, kToldQuery), 1 + 2);
        EXPECT_FALSE(toldBoundAsTexts(cn));
    }
}

TEST(ToldColumnKinds, AFileAttachedInPlaceOfAnotherIsTranslatedByItsOwnTypes)
{
    dbtest::Fixture fx;
    fx.create("GK.MDB", "CREATE TABLE X (a INTEGER);");
    fx.create("A.MDB", kToldTexts);
    fx.create("B.MDB", "CREATE TABLE T (k INTEGER, w INTEGER); INSERT INTO T VALUES (12, 1), (1234, 2), (13, 4), (2, 8);");
    auto cn = fx.open("GK.MDB");
    const char *query = "SELECT sum(w) AS s FROM lnk.T WHERE k like '12%'";
    for (const char *file : {"A.MDB", "B.MDB", "A.MDB"}) {
        SCOPED_TRACE(file);
        const QByteArray attach = "ATTACH DATABASE '" + fx.path(QString::fromLatin1(file)).toUtf8() + "' AS lnk";
        ASSERT_EQ(sqlite3_exec(cn->sqliteHandle(), attach.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(toldSum(cn, query), 1 + 2);
        EXPECT_EQ(toldBoundAsTexts(cn, query), QByteArray(file) == "A.MDB");
        ASSERT_EQ(sqlite3_exec(cn->sqliteHandle(), "DETACH DATABASE lnk", nullptr, nullptr, nullptr), SQLITE_OK);
    }
}

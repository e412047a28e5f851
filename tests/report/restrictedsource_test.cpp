// A report definition run by a user limited to some cost centres reads the tables of centres
// through the user's restriction whatever its SQL says: a definition that leaves the request's
// filter out, one that opens a connection of its own, and one that reads a linked table print the
// user's centres only. The director's run, and the tables with the restriction over, see
// everything.
#include "report/sqlsource.h"
#include "reportfixture.h"

#include "platform/db/connection.h"
#include "platform/db/fixture.h"
#include "platform/db/writerule.h"

using reporttest::ReportTest;

namespace {

class RestrictedSource : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        gk = fixture.create("GK.MDB", "CREATE TABLE PROMET (konto VARCHAR(8), strm VARCHAR(10), znesek CURRENCY);"
                                      "INSERT INTO PROMET VALUES ('760', '41001', 100), ('760', '42001', 20),"
                                      " ('760', '11001', 3000), ('760', '', 40000), ('120', NULL, 500000);");
        fixture.create("ZEV.MDB", QStringLiteral("CREATE TABLE KAZALNIKI (AOP VARCHAR(3), STRM VARCHAR(10));"
                                                 "INSERT INTO KAZALNIKI VALUES ('010', ''), ('040', '41001');"
                                                 "CREATE TABLE _links(name VARCHAR(64) PRIMARY KEY COLLATE NOCASE, "
                                                 "source_file LONGTEXT NOT NULL, source_table VARCHAR(64) NOT NULL);"
                                                 "INSERT INTO _links VALUES ('PROMET', '%1', 'PROMET');")
                                      .arg(gk));
        core::connections().cnGK = fixture.open("GK.MDB");
        core::connections().cnZev = fixture.open("ZEV.MDB");
    }
    void TearDown() override
    {
        db::setSessionWriteRule(std::nullopt);
        ReportTest::TearDown();
    }
    void limit()
    {
        db::SessionWriteRule rule;
        rule.userName = QStringLiteral("KOMERCIALA");
        rule.tables = {{QStringLiteral("PROMET"), {QStringLiteral("strm"), QStringLiteral("nalog")}},
                       {QStringLiteral("KAZALNIKI"), {QStringLiteral("STRM")}, true, QStringLiteral("AOP")}};
        rule.centres = {QStringLiteral("4"), QStringLiteral("41001"), QStringLiteral("42001")};
        rule.otherCentres = {QStringLiteral("1"), QStringLiteral("11001")};
        db::setSessionWriteRule(rule);
    }
    // The first value of slot 1 opened on `keyword` with `sql`.
    QString first(QString sql, QString keyword)
    {
        report::ODPRI_SQL(st, sql, keyword, 1);
        return st.recordsets[1]->Fields(0).Value().toString();
    }

    dbtest::Fixture fixture;
    QString gk;
};

TEST_F(RestrictedSource, ADefinitionWithoutTheUsersFilterReadsTheUsersCentresOnly)
{
    struct Case {
        const char *sql, *keyword;
        const char *director, *limited;
    };
    const QString own = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + gk;
    const Case cases[] = {
        // The sum of a table of centres, without the request's filter.
        {"SELECT sum(znesek) FROM PROMET", "CNGK", "543120", "120"},
        {"SELECT count(*) FROM PROMET WHERE konto='760'", "CNGK", "4", "2"},
        // The same table through the own database's link.
        {"SELECT sum(znesek) FROM PROMET", "CNZEV", "543120", "120"},
        // The company's definitions are not the user's rows.
        {"SELECT count(*) FROM KAZALNIKI", "CNZEV", "2", "1"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(first(QString::fromLatin1(c.sql), QString::fromLatin1(c.keyword)), QString::fromLatin1(c.director)) << c.sql;
        limit();
        EXPECT_EQ(first(QString::fromLatin1(c.sql), QString::fromLatin1(c.keyword)), QString::fromLatin1(c.limited))
            << c.sql << " " << c.keyword;
        db::setSessionWriteRule(std::nullopt);
    }
    // A connection of the definition's own on the ledger.
    limit();
    EXPECT_EQ(first(QStringLiteral("SELECT sum(znesek) FROM PROMET"), own), "120");
    // The restriction holds while the definition's data is read, not after it.
    db::setSessionWriteRule(std::nullopt);
    EXPECT_EQ(first(QStringLiteral("SELECT sum(znesek) FROM PROMET"), QStringLiteral("CNZEV")), "543120");
    EXPECT_EQ(first(QStringLiteral("SELECT sum(znesek) FROM PROMET"), QStringLiteral("CNGK")), "543120");
}

} // namespace

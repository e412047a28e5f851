// A column matched against a prefix of digits is bounded as a range that the column's index
// serves, with the Jet LIKE kept as the check: the rows are those of the LIKE alone.
#include "platform/db/fixture.h"

#include "platform/db/connection.h"
#include "platform/db/jetsql.h"
#include "platform/db/recordset.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

const char *kSql = "CREATE TABLE PROMET (konto VARCHAR(15) COLLATE NOCASE, dur DATETIME, znesek DOUBLE);"
                   "CREATE INDEX PROMET__Konto ON PROMET (konto);"
                   "CREATE INDEX PROMET__dur ON PROMET (dur);"
                   "INSERT INTO PROMET VALUES ('76', '2012-03-01', 1), ('760', '2012-03-02', 2), ('7600A', '2012-03-03', 4),"
                   " ('7', '2012-03-04', 8), ('77', '2012-03-05', 16), ('x76', '2012-03-06', 32), (NULL, '2012-03-07', 64),"
                   " ('76' || char(1114111), '2012-03-08', 128), ('769', '2011-03-08', 256), ('79', '2012-03-09', 512), ('8', '2012-03-10', 1024);";

QStringList plan(const std::shared_ptr<db::Connection> &cn, const QString &jetSql)
{
    return dbtest::queryPlan(cn->sqliteHandle(), db::translateJetSql(jetSql).sql);
}

} // namespace

TEST(JetLikeRange, SameRowsAndTheIndexServesAPrefixOfDigits)
{
    dbtest::Fixture fx;
    fx.create("GK.MDB", kSql);
    auto cn = fx.open("GK.MDB");
    const struct {
        const char *where;
        int sum;
        bool range;
    } cases[] = {
        {"konto like '76%'", 1 + 2 + 4 + 128 + 256, true},
        {"(konto like '76%' ) and dur>=#3/1/2012#", 1 + 2 + 4 + 128, true},
        {"not konto like '76%'", 8 + 16 + 32 + 512 + 1024, true},
        {"konto like '79%'", 512, true},
        {"konto like '9%'", -1, true},
        {"konto like '8%'", 1024, true},
        {"konto like '7%' or konto like 'x%'", 1 + 2 + 4 + 8 + 16 + 32 + 128 + 256 + 512, false},
        {"konto like '7_%'", 1 + 2 + 4 + 16 + 128 + 256 + 512, false},
        {"konto like 'X7%'", 32, false},
    };
    for (const auto &c : cases) {
        const QString q = QStringLiteral("SELECT sum(znesek) AS s FROM PROMET WHERE ") + QString::fromLatin1(c.where);
        auto rs = dbtest::openQuery(cn, q);
        const vb::Variant v = rs->Fields("s").Value();
        EXPECT_EQ(v.isNull() ? -1.0 : v.toDouble(), c.sum) << c.where << " " << db::translateJetSql(q).sql.toStdString();
        EXPECT_EQ(db::translateJetSql(q).sql.contains(QStringLiteral("konto >= '")), c.range) << c.where;
    }
    // Two digits and more take the account's index even beside a range of dates.
    QStringList steps = plan(cn, QStringLiteral("SELECT znesek FROM PROMET WHERE (konto like '76%' )"));
    EXPECT_TRUE(steps.filter(QStringLiteral("PROMET__Konto")).size() == 1) << steps.join('\n').toStdString();
    steps = plan(cn, QStringLiteral("SELECT znesek FROM PROMET WHERE dur>=#1/1/2012# and dur<=#12/31/2012# and (konto like '76%' )"));
    EXPECT_TRUE(steps.filter(QStringLiteral("PROMET__Konto")).size() == 1) << steps.join('\n').toStdString();
    // One digit does not draw the planner away from the dates.
    steps = plan(cn, QStringLiteral("SELECT znesek FROM PROMET WHERE dur>=#3/1/2012# and dur<=#3/31/2012# and (konto like '4%' )"));
    EXPECT_TRUE(steps.filter(QStringLiteral("PROMET__dur")).size() == 1) << steps.join('\n').toStdString();
}

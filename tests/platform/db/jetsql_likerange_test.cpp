// A column matched against a prefix of digits is bounded as a range that the column's index
// serves, with the Jet LIKE kept as the check where the range may hold more: the rows are those
// of the LIKE alone.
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
                   " ('76' || char(1114111), '2012-03-08', 128), ('769', '2011-03-08', 256), ('79', '2012-03-09', 512), ('8', '2012-03-10', 1024),"
                   // Texts that do not begin with a prefix and sort near it: '7a' between '79' and '8'.
                   " ('7a', '2012-03-11', 2048), ('7-6', '2012-03-12', 4096), ('7' || char(65302), '2012-03-13', 8192),"
                   " ('7:', '2012-03-14', 16384), (' 76', '2012-03-15', 32768);";

// The kinds of the fixture's columns as its connection tells them.
db::ColumnKind kindOf(const QString &, const QString &, const QString &column)
{
    const QString c = column.toLower();
    return c == QLatin1String("konto") ? db::ColumnKind::Text
           : c == QLatin1String("id")  ? db::ColumnKind::RowIdentity
           : c == QLatin1String("dur") || c == QLatin1String("znesek") || c == QLatin1String("n") || c == QLatin1String("d")
               ? db::ColumnKind::Other
               : db::ColumnKind::Unknown;
}

// The plan of the statement the connection runs for the query.
QStringList plan(const std::shared_ptr<db::Connection> &cn, const QString &jetSql)
{
    return dbtest::queryPlan(cn->sqliteHandle(), dbtest::sqliteTextRun(cn, jetSql, QStringLiteral("PROMET")));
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
        {"not konto like '76%'", 8 + 16 + 32 + 512 + 1024 + 2048 + 4096 + 8192 + 16384 + 32768, true},
        {"konto like '79%'", 512, true},
        {"konto like '76*'", 1 + 2 + 4 + 128 + 256, true},
        {"konto like '79*'", 512, true},
        {"not konto like '79%'", 1 + 2 + 4 + 8 + 16 + 32 + 128 + 256 + 1024 + 2048 + 4096 + 8192 + 16384 + 32768, true},
        {"konto like '9%'", -1, true},
        {"konto like '8%'", 1024, true},
        {"konto like '7%' or konto like 'x%'",
         1 + 2 + 4 + 8 + 16 + 32 + 128 + 256 + 512 + 2048 + 4096 + 8192 + 16384, false},
        {"konto like '7_%'", 1 + 2 + 4 + 16 + 128 + 256 + 512 + 2048 + 4096 + 8192 + 16384, false},
        {"konto like 'X7%'", 32, false},
    };
    for (const auto &c : cases) {
        const QString q = QStringLiteral("SELECT sum(znesek) AS s FROM PROMET WHERE ") + QString::fromLatin1(c.where);
        auto rs = dbtest::openQuery(cn, q);
        const vb::Variant v = rs->Fields("s").Value();
        EXPECT_EQ(v.isNull() ? -1.0 : v.toDouble(), c.sum) << c.where << " " << db::translateJetSql(q).sql.toStdString();
        // Without a connection that tells the column holds texts, the LIKE alone.
        EXPECT_FALSE(db::translateJetSql(q).sql.contains(QStringLiteral("konto >= '"))) << c.where;
        EXPECT_EQ(db::translateJetSql(q, &kindOf).sql.contains(QStringLiteral("konto >= '")), c.range) << c.where;
        EXPECT_EQ(dbtest::sqliteTextRun(cn, q, QStringLiteral("PROMET")).contains(QStringLiteral("konto >= '")), c.range)
            << c.where;
    }
    // Where the connection knows the column holds texts, a prefix not ending in 9 is the range
    // alone; one ending in 9 keeps the LIKE.
    const auto translated = [](const char *where) {
        return db::translateJetSql(QStringLiteral("SELECT znesek FROM PROMET WHERE ") + QString::fromLatin1(where), &kindOf).sql;
    };
    EXPECT_FALSE(translated("konto like '76%'").contains(QStringLiteral("LIKE"))) << translated("konto like '76%'").toStdString();
    // Jet's own wildcard is the same run of any characters.
    EXPECT_EQ(translated("konto like '76*'"), translated("konto like '76%'"));
    EXPECT_EQ(translated("konto like '79*'"), translated("konto like '79%'").replace(QStringLiteral("'79%'"), QStringLiteral("'79*'")));
    EXPECT_TRUE(translated("konto like '79%'").contains(QStringLiteral("LIKE")));
    EXPECT_TRUE(translated("konto like '7_%'").contains(QStringLiteral("LIKE")));
    // Two digits and more take the account's index even beside a range of dates.
    QStringList steps = plan(cn, QStringLiteral("SELECT znesek FROM PROMET WHERE (konto like '76%' )"));
    EXPECT_TRUE(steps.filter(QStringLiteral("PROMET__Konto")).size() == 1) << steps.join('\n').toStdString();
    steps = plan(cn, QStringLiteral("SELECT znesek FROM PROMET WHERE dur>=#1/1/2012# and dur<=#12/31/2012# and (konto like '76%' )"));
    EXPECT_TRUE(steps.filter(QStringLiteral("PROMET__Konto")).size() == 1) << steps.join('\n').toStdString();
    // One digit does not draw the planner away from the dates.
    steps = plan(cn, QStringLiteral("SELECT znesek FROM PROMET WHERE dur>=#3/1/2012# and dur<=#3/31/2012# and (konto like '4%' )"));
    EXPECT_TRUE(steps.filter(QStringLiteral("PROMET__dur")).size() == 1) << steps.join('\n').toStdString();
}

// A column of numbers, and the row identity, order their values as numbers: the number 1234
// begins with "12" though it does not lie between the texts '12' and '13'. They are matched by
// the LIKE alone, as Jet matches them.
TEST(JetLikeRange, AColumnOfNumbersIsMatchedByItsDigits)
{
    dbtest::Fixture fx;
    fx.create("GK.MDB", "CREATE TABLE T (id INTEGER PRIMARY KEY, n INTEGER, d DOUBLE, k VARCHAR(10) COLLATE NOCASE, w INTEGER);"
                        "CREATE INDEX T__n ON T (n); CREATE INDEX T__d ON T (d); CREATE INDEX T__k ON T (k);"
                        "INSERT INTO T VALUES (1, 12, 12, '12', 1), (10, 120, 120.5, '120', 2), (11, 1234, 1234, '1234', 4),"
                        " (12, 13, 13, '13', 8), (25, 1, 1, '1', 16), (100, -12, -12, '-12', 32);");
    auto cn = fx.open("GK.MDB");
    const struct {
        const char *where;
        int sum;
    } cases[] = {
        {"n like '12%'", 1 + 2 + 4},      {"d like '12%'", 1 + 2 + 4},   {"k like '12%'", 1 + 2 + 4},
        {"id like '1%'", 1 + 2 + 4 + 8 + 32}, {"not n like '12%'", 8 + 16 + 32}, {"n like '12%' and w > 1", 2 + 4},
    };
    for (const auto &c : cases) {
        const QString q = QStringLiteral("SELECT sum(w) AS s FROM T WHERE ") + QString::fromLatin1(c.where);
        const vb::Variant v = dbtest::openQuery(cn, q)->Fields("s").Value();
        EXPECT_EQ(v.isNull() ? -1.0 : v.toDouble(), c.sum) << c.where;
    }
}

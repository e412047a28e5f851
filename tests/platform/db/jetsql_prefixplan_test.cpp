// A prefix of two digits and more is hinted as selective, so that the account's index wins over a
// year of dates; beside dates of a month at most the hint is left out and the dates' index serves.
// Either way the rows are those of the LIKE alone.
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
                   "INSERT INTO PROMET VALUES ('76', '2012-03-01', 1), ('760', '2012-03-31', 2), ('761', '2012-04-01', 4),"
                   " ('77', '2012-03-05', 8), ('769', '2012-02-29', 16), ('7', '2012-03-10', 32), ('76', '2012-12-31', 64);";

QString indexUsed(const std::shared_ptr<db::Connection> &cn, const QString &jetSql)
{
    QString out;
    for (const QString &step : dbtest::queryPlan(cn->sqliteHandle(), dbtest::sqliteTextRun(cn, jetSql, QStringLiteral("PROMET"))))
        for (const char *index : {"PROMET__Konto", "PROMET__dur"})
            if (step.contains(QLatin1String(index)))
                out += QLatin1String(index);
    return out;
}

} // namespace

TEST(JetPrefixPlan, DatesOfAMonthKeepTheirIndexAndAYearGivesWay)
{
    dbtest::Fixture fx;
    fx.create("GK.MDB", kSql);
    auto cn = fx.open("GK.MDB");
    const struct {
        const char *where;
        const char *index;
        int sum;
    } cases[] = {
        {"dur>=#3/1/2012# and dur<=#3/31/2012# and (konto like '76%' )", "PROMET__dur", 1 + 2},
        {"dur>=datevalue('1.3.2012') and dur<=datevalue('31.3.2012') and konto like '76%'", "PROMET__dur", 1 + 2},
        {"dur between #3/1/2012# and #3/31/2012# and (konto like '76%' )", "PROMET__dur", 1 + 2},
        {"#3/1/2012# <= dur and #4/1/2012# > dur and (konto like '76%' )", "PROMET__dur", 1 + 2},
        {"dur=#3/1/2012# and (konto like '76%' )", "PROMET__dur", 1},
        // Wider than a month, or bounded on one side only: the account's index.
        {"dur>=#3/1/2012# and dur<=#4/2/2012# and (konto like '76%' )", "PROMET__Konto", 1 + 2 + 4},
        {"dur>=#1/1/2012# and dur<=#12/31/2012# and (konto like '76%' )", "PROMET__Konto", 1 + 2 + 4 + 16 + 64},
        {"dur<=#3/31/2012# and (konto like '76%' )", "PROMET__Konto", 1 + 2 + 16},
        // Bounds of two different columns are no range of dates.
        {"dur>=#3/1/2012# and znesek<=#3/31/2012# and (konto like '76%' )", "PROMET__Konto", 1 + 2 + 4 + 64},
    };
    for (const auto &c : cases) {
        const QString q = QStringLiteral("SELECT sum(znesek) AS s FROM PROMET WHERE ") + QString::fromLatin1(c.where);
        auto rs = dbtest::openQuery(cn, q);
        EXPECT_EQ(rs->Fields("s").Value().toDouble(), c.sum) << c.where;
        EXPECT_EQ(indexUsed(cn, q), QString::fromLatin1(c.index)) << c.where << " " << db::translateJetSql(q).sql.toStdString();
    }
}

// The indicator queries as texts: the ledger sum, the overdue balances and the graph's queries.
#include "indicators/indicatorsql.h"

#include "platform/vb/datetime.h"

#include <gtest/gtest.h>

using namespace indicators;

namespace {

// Compares the text the query builders return with strings written out here; no database is
// opened, so a change in spacing or letter case is enough to fail a test. Whole texts are matched
// where the full shape matters, and fragments where one branch is in question. Dates enter in two
// forms: a vb::Date from d() appears without padding, as 31.3.2012, while a date given as text
// appears as it was typed, as 01.03.2012.
vb::Date d(int y, int m, int day)
{
    return vb::DateSerial(y, m, day);
}

} // namespace

TEST(IndicatorQueries, LedgerSumTexts)
{
    // Side B sums sitdebet, and with two different dates both bounds appear. The doubled spaces
    // belong to the expected text.
    const QString full = QStringLiteral(
        "SHAPE {select konto,strm, sitdebet, sitkredit, sitdebet-sitkredit as saldo  from promet where "
        "dur>=datevalue('01.03.2012') and dur<=datevalue('31.3.2012')  and ( konto like '40%')  and "
        "(left(temeljnica,3)<>'Z4_' and left(temeljnica,3)<>'Z7_') and status<>'S'   } as rsp COMPUTE "
        "rsp,sum(rsp.sitdebet) as vsota ");
    EXPECT_EQ(gkSumQuery("40", "", "B", vb::Variant(QStringLiteral("01.03.2012")), d(2012, 3, 31)), full);

    // Each row picks one branch: a null start leaves no lower bound, side Z drops a start even
    // when one is given, and a start equal to the end gives a single dur= with the start's own
    // text. The days are compared as dates: 1.3.2012 matches 1 March just as 01.03.2012 does.
    const struct {
        const char *strm, *stran;
        vb::Variant od;
        vb::Date to;
        const char *contains;
        // Text of the branch not taken; without it a query holding both conditions would pass.
        const char *lacks;
    } cases[] = {
        {"", "B", vb::Variant::null(), d(2012, 3, 31), " from promet where dur<=datevalue('31.3.2012') ", "dur>="},
        {"", "Z", vb::Variant(QStringLiteral("01.03.2012")), d(2012, 3, 31), "where dur<=datevalue('31.3.2012') ",
         "01.03.2012"},
        {"", "S", vb::Variant(QStringLiteral("01.03.2012")), d(2012, 3, 1), " from promet where dur=datevalue('01.03.2012') ",
         "dur<="},
        {"", "D", vb::Variant(QStringLiteral("1.3.2012")), d(2012, 3, 1), "dur=datevalue('1.3.2012') ", "dur>="},
        {"12", "D", vb::Variant::null(), d(2012, 3, 31), " and (strm like '12%' ) and (left(", "sitdebet) as vsota"},
        {" ", "S", vb::Variant::null(), d(2012, 3, 31), "sum(rsp.saldo) as vsota ", "strm like"},
        {"O'N", "S", vb::Variant::null(), d(2012, 3, 31), "(strm like 'O''N%' )", "'O'N"},
    };
    for (const auto &c : cases) {
        const QString t = gkSumQuery("40", QString::fromLatin1(c.strm), QString::fromLatin1(c.stran), c.od, c.to);
        SCOPED_TRACE(t.toStdString());
        EXPECT_TRUE(t.contains(QLatin1String(c.contains)));
        EXPECT_FALSE(t.contains(QLatin1String(c.lacks)));
    }
    // A quote in the account is doubled as in the cost centre, so it cannot end the SQL string.
    EXPECT_TRUE(gkSumQuery("4'0", "", "S", vb::Variant::null(), d(2012, 3, 31)).contains(QLatin1String("konto like '4''0%'")));
}

TEST(IndicatorQueries, OverdueBalanceTexts)
{
    // Without a day count only a customer's debit not yet due counts as 0. At 31 March a debit of
    // 100 due on 5 April adds 0, while a credit of 40 adds -40 whatever its due date.
    EXPECT_EQ(overdueQuery(true, "12", "", "KUPZ", d(2012, 3, 31)),
              QStringLiteral("SHAPE {SELECT konto,strm,valuta, sitdebet, sitkredit,  iif(sitdebet>0 and "
                             "valuta>datevalue('31.3.2012'),0,SITDEBET-SITKREDIT) AS ZAPADLO  from promet where "
                             "dur<=datevalue('31.3.2012') and  konto like '12%'  and status<>'S'  } as rs COMPUTE rs, "
                             "SUM(RS.ZAPADLO) AS vsota "));
    // For suppliers the credit side is held back instead.
    EXPECT_TRUE(overdueQuery(false, "22", "12", "DOBZ", d(2012, 3, 31))
                    .startsWith(QLatin1String("SHAPE {SELECT konto,strm,valuta, sitdebet, sitkredit,  iif(sitKREDIT>0 and valuta>")));
    EXPECT_TRUE(overdueQuery(false, "22", "12", "DOBZ", d(2012, 3, 31)).contains(QLatin1String(" konto like '22%'  and (strm like '12%' ) and status<>'S'  } as rs")));
    // With a day count whole documents are judged by their latest due date: 31 March less 30 days
    // is 1 March, so a document last due on 29 February counts and one due on 1 March does not.
    EXPECT_EQ(overdueQuery(true, "12", "", "KUPZ30", d(2012, 3, 31)),
              QStringLiteral("SHAPE{ SELECT sum(sitdebet-sitkredit) as zapadlo   from promet where "
                             "dur<=datevalue('31.3.2012') and  konto like '12%'  and status<>'S' GROUP BY konto,stevdok having "
                             "max(valuta) < datevalue('1.3.2012') } as rs  COMPUTE rs, SUM(RS.ZAPADLO) AS vsota "));
    // One text for customers and suppliers once a day count is given.
    EXPECT_EQ(overdueQuery(true, "12", "", "KUPZ30", d(2012, 3, 31)), overdueQuery(false, "12", "", "DOBZ30", d(2012, 3, 31)));

    // Spaces within the number are skipped (1 5 is 15), text that is no number gives 0, and halves
    // go to the even number: 30.5 gives 30, 31.5 gives 32.
    const struct {
        const char *label;
        int days;
    } days[] = {{"KUPZ", 0}, {"KUPZ30", 30}, {"KUPZ 30", 30}, {"KUPZABC", 0}, {"KUPZ30.5", 30},
                {"KUPZ31.5", 32}, {"KUPZ0", 0}, {"DOBZ 1 5", 15}};
    for (const auto &c : days)
        EXPECT_EQ(overdueDays(QString::fromLatin1(c.label)), c.days) << c.label;
}

TEST(IndicatorQueries, GraphTexts)
{
    // With true as the second argument accounts 4 and 7 are taken together and the given 40 does
    // not appear. The balance is credit less debit, one sum for each year, month and account.
    EXPECT_EQ(graphMonthQuery(1, true, "40", "", "S", "+", "01.01.2011", "31.03.2011"),
              QStringLiteral("SHAPE {select konto,strm, sitdebet, sitkredit, sitkredit -SITDEBET  as saldo , year(dur) as "
                             "leto, month(dur) as mesec, day(dur) as dan  from promet where dur>=datevalue('01.01.2011') and "
                             "dur<=datevalue('31.03.2011')  and ( konto like '4%' OR KONTO LIKE '7%' ) and "
                             "(left(temeljnica,3)<>'Z4_' and left(temeljnica,3)<>'Z7_') and status<>'S'   } as rsp COMPUTE "
                             "rsp,sum(rsp.saldo) as vsota , any(rsp.leto), any(rsp.mesec), any(rsp.konto) by leto,mesec,konto "));
    const QString q2 = graphMonthQuery(2, false, "40", "12", "B", "-", "05.03.2010", "05.03.2010");
    // Equal dates give a single dur= here too, and the cost centre condition comes after the
    // status, unlike in the ledger sum.
    EXPECT_TRUE(q2.startsWith(QLatin1String("SHAPE {select konto,strm, sitdebet, sitkredit, sitkredit-sitdebet as saldo , year")));
    EXPECT_TRUE(q2.contains(QLatin1String(" from promet where dur=datevalue('05.03.2010')  and ( konto like '40%') "
                                          " and (left(temeljnica,3)<>'Z4_' and left(temeljnica,3)<>'Z7_') and status<>'S'  and (strm like '12%' )"
                                          "  } as rsp COMPUTE rsp,sum(rsp.sitdebet) as vsota ")));
    EXPECT_TRUE(graphMonthQuery(2, true, "", "", "S", "+", "1.1.2010", "31.12.2010").contains(QLatin1String("LIKE '7%' )  and (left")));
    // The opening balance stops before the first day, so a posting of 1 January belongs to the
    // period alone. It is debit less credit, the opposite sign to the monthly balance.
    EXPECT_EQ(graphOpeningQuery("11", "", "01.01.2010"),
              QStringLiteral("SHAPE {select konto, strm, sitdebet-sitkredit as saldo   from promet where "
                             "dur<datevalue('01.01.2010')   and ( konto like '11%' ) and (left(temeljnica,3)<>'Z4_' and "
                             "left(temeljnica,3)<>'Z7_') and status<>'S'   } as rsp COMPUTE rsp,sum(rsp.saldo) as vsota "));
}

// The monthly graph of an indicator: the pairing of months, the running balance and its opening,
// the result mode, and what the graph definition receives.
#include "indicators/indicatorgraph.h"

#include "fixture.h"

#include "core/globals.h"
#include "platform/vb/datetime.h"

#include <gtest/gtest.h>

using namespace indtest;
using indicators::GraphRow;

namespace {

// The flag of a text item doubles as its number of entries, which are stored from index 1; a flag
// of 0 gives an empty list.
QStringList labels(const graphs::TextList &list, int item)
{
    QStringList out;
    for (int i = 1; i <= graphs::graph().graphItemFlags[item]; ++i)
        out << list[size_t(i)];
    return out;
}

// Series 0 is the period and series 1 the comparison; k counts from 1, and the value is in
// thousands, so 4500 in the ledger reads as 4.5.
double point(int series, int k)
{
    return graphs::graph().graphGD.at(series, k).toDouble();
}

// The three null fields mean that no opening is stored; a test that needs one sets them
// afterwards. The arguments are read as Latin-1, so text with other letters belongs in a
// QStringLiteral, as with opis.
GraphRow row(const char *oznaka, const char *konto, const char *stran, const char *pm)
{
    GraphRow r;
    r.oznaka = QString::fromLatin1(oznaka);
    r.konto = QString::fromLatin1(konto);
    r.stran = QString::fromLatin1(stran);
    r.pm = QString::fromLatin1(pm);
    r.opis = QStringLiteral("Stroški materiala");
    r.nadan = vb::Variant::null();
    r.datumod = vb::Variant::null();
    r.aktualen = vb::Variant::null();
    return r;
}

} // namespace

// The comparison has twelve months and the period only three, so the chart must take the longer
// length and fill out the shorter series. Month 3 of one is drawn beside month 3 of the other,
// whatever the year.
TEST(IndicatorGraph, MonthsPairedByPlaceAndContinuedAtTheLastValue)
{
    Firm f;
    QString sql;
    for (int m = 1; m <= 12; ++m) {
        sql += posting("4000", "", QStringLiteral("2010-%1-10").arg(m, 2, 10, QLatin1Char('0')).toLatin1().constData(), "P", "",
                       "NULL", "x", 1000.0 * m, 0);
        // A different account from the comparison's, yet both fall under the row's "40", so the
        // konto is matched by its beginning.
        if (m <= 3)
            sql += posting("4010", "", QStringLiteral("2011-%1-12").arg(m, 2, 10, QLatin1Char('0')).toLatin1().constData(), "P",
                           "", "NULL", "y", 2000.0 * m, 0);
    }
    // February becomes 2 * 2000 + 500 = 4500, which shows that accounts are added up within a
    // month and do not make points of their own.
    sql += posting("4000", "", "2011-02-14", "P", "", "NULL", "z", 500, 0); // two accounts in one month
    f.ledger(sql);
    CountingLedger q;
    ASSERT_TRUE(indicators::buildIndicatorGraph(row("MAT", "40", "B", "-"),
                                                {"01.01.2011", "31.03.2011", "01.01.2010", "31.12.2010"}, q, true));
    const auto &g = graphs::graph();
    EXPECT_EQ(g.graphNS, -2);
    EXPECT_EQ(g.graphNP, 12);
    EXPECT_EQ(g.graphItemFlags[graphs::itemGD], 12);
    // Only the months that exist are labelled: the filled-out points 4 to 12 add no labels here.
    EXPECT_EQ(labels(g.graphLA, graphs::itemLA), (QStringList{"2011/1", "2011/2", "2011/3"}));
    EXPECT_EQ(labels(g.graphLA2, graphs::itemLA2).size(), 12);
    // The list counts from 0, so 8 is the ninth label. Sorted as text, 2010/10 to 2010/12 would
    // follow 2010/1 and this place would hold 2010/6.
    EXPECT_EQ(labels(g.graphLA2, graphs::itemLA2).at(8), QStringLiteral("2010/9")); // 9 before 10
    EXPECT_EQ(labels(g.graphLG, graphs::itemLG), (QStringList{"V obdobju", "Primerjava"}));
    // The debits drawn positive whatever the sign, in thousands.
    EXPECT_DOUBLE_EQ(point(0, 1), 2);
    EXPECT_DOUBLE_EQ(point(0, 2), 4.5);
    EXPECT_DOUBLE_EQ(point(0, 3), 6);
    // The months after March repeat its 6000 instead of falling to zero.
    for (int k = 4; k <= 12; ++k)
        EXPECT_DOUBLE_EQ(point(0, k), 6) << k;
    EXPECT_DOUBLE_EQ(point(1, 12), 12);
    EXPECT_EQ(g.graphTitles[graphs::itemTT], QStringLiteral("Stroški materiala"));
    EXPECT_EQ(g.graphItemFlags[graphs::itemTT], 1);
    EXPECT_EQ(g.graphTitles[graphs::itemLT], QStringLiteral("Zneski v 1000 EUR"));
    const auto &lg = graphs::legend();
    EXPECT_EQ(lg.legendRowCount, 12);
    EXPECT_EQ(lg.legendColumnCount, 2);
    EXPECT_EQ(lg.legendLabels[3], QStringLiteral("2011/3"));
    EXPECT_EQ(lg.legendTitles[1], QStringLiteral("Leto/mesec"));
}

TEST(IndicatorGraph, RunningBalanceStartsFromTheStoredOpeningOnlyWhenItIsCurrent)
{
    Firm f;
    f.ledger(posting("1100", "", "2011-01-05", "P", "", "NULL", "a", 200000, 0)
             + posting("1100", "", "2011-02-05", "P", "", "NULL", "b", 0, 50000)
             + posting("1100", "", "2010-12-05", "P", "", "NULL", "c", 7000, 0)
             + posting("1100", "", "2010-01-05", "P", "", "NULL", "d", 3000, 0));
    GraphRow r = row("BANKA", "11", "Z", "+");
    // The stored opening differs on purpose from the 10,000 the ledger would give, so the first
    // point tells which one was used: 1,000,000 + 200,000 is drawn as 1200.
    r.nadan = vb::Variant(vb::Currency::fromDouble(1000000));
    r.datumod = vb::Variant(vb::DateSerial(2011, 1, 1));
    r.aktualen = vb::Variant(true);
    const indicators::GraphPeriods p{"01.01.2011", "28.02.2011", "01.12.2010", "31.12.2010"};
    CountingLedger q;
    ASSERT_TRUE(indicators::buildIndicatorGraph(r, p, q, false));
    EXPECT_DOUBLE_EQ(point(0, 1), 1200);
    EXPECT_DOUBLE_EQ(point(0, 2), 1150);
    EXPECT_DOUBLE_EQ(point(1, 1), 10); // 3000 before the comparison, 7000 in December
    EXPECT_EQ(graphs::graph().graphTitles[graphs::itemLT], QStringLiteral("Zneski v 1000 SIT"));
    // One query fewer than when the period's opening must be read too; the comparison's opening
    // comes from the ledger in both cases.
    EXPECT_EQ(q.count, 3);

    // A stamp for another from-date: the opening is read from the ledger.
    r.datumod = vb::Variant(vb::DateSerial(2010, 11, 1));
    CountingLedger q2;
    ASSERT_TRUE(indicators::buildIndicatorGraph(r, p, q2, false));
    EXPECT_EQ(q2.count, 4);
    EXPECT_DOUBLE_EQ(point(0, 1), 210); // 10,000 before 1.1.2011, then +200,000
    EXPECT_DOUBLE_EQ(point(0, 2), 160);
}

// The result is credits less debits over revenue and costs: 5000 - 1000 = 4000, drawn as 4. The
// row's konto "11" plays no part, or the 300 on 1100 would change the figure.
TEST(IndicatorGraph, ResultModeAndAnEmptyPeriod)
{
    Firm f;
    f.ledger(posting("7600", "", "2011-03-05", "P", "", "NULL", "a", 0, 5000)
             + posting("7600", "", "2011-03-05", "P", "S", "NULL", "e", 0, 3000) // status S: left out, as everywhere
             + posting("4000", "", "2011-03-06", "P", "", "NULL", "b", 1000, 0)
             + posting("4000", "", "2011-03-07", "Z4_X", "", "NULL", "c", 900, 0) // closing journal: out
             + posting("1100", "", "2011-03-07", "P", "", "NULL", "d", 300, 0));
    GraphRow r = row("GKR", "11", "S", "+");
    r.nadan = vb::Variant(vb::Currency::fromDouble(99999));
    CountingLedger q;
    ASSERT_TRUE(indicators::buildIndicatorGraph(r, {"01.03.2011", "31.03.2011", "01.03.2010", "31.03.2010"}, q, true));
    EXPECT_DOUBLE_EQ(point(0, 1), 4);
    // A comparison without postings has no month labels, but its series is still drawn, at zero.
    EXPECT_EQ(graphs::graph().graphItemFlags[graphs::itemLA2], 0);
    EXPECT_DOUBLE_EQ(point(1, 1), 0);
    EXPECT_EQ(q.count, 2); // no opening in result mode

    // Cleared first, since the points of the graph built above would otherwise remain and the zero
    // below would prove nothing.
    graphs::clearGraphDefinition();
    CountingLedger q2;
    // With no postings in either period the build returns false and leaves the definition empty;
    // one period with postings was enough above.
    EXPECT_FALSE(indicators::buildIndicatorGraph(r, {"01.03.2009", "31.03.2009", "01.03.2010", "31.03.2010"}, q2, true));
    EXPECT_EQ(graphs::graph().graphNP, 0);
}

// A user limited to some cost centres: the graph sums their postings only, and its foot says
// whose cost centres they are; the director's graph names none.
TEST(IndicatorGraph, ALimitedUsersGraphSaysWhoseCentresItSums)
{
    Firm f;
    f.ledger(QStringLiteral("INSERT INTO NALOGI VALUES ('12','Montaža',NULL), ('21','Servis',NULL);")
             + posting("4000", "12", "2011-03-05", "P", "", "NULL", "a", 3000, 0)
             + posting("4000", "21", "2011-03-06", "P", "", "NULL", "b", 1000, 0));
    // The order matters: the definition is not cleared between the cases, so the director's graph,
    // built second, must itself drop the foot left by the limited user's.
    const struct {
        const char *user, *condition;
        double march;       // in thousands
        const char *foot;   // none for the director
    } cases[] = {{"VODJA", "nalog like '12%'", 3, "STROŠKOVNA MESTA UPORABNIKA VODJA"}, {"DIREKTOR", "", 4, nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        core::user().userName = QString::fromLatin1(c.user);
        // The condition is SQL text that narrows the postings by cost centre: '12%' keeps 3000 of
        // the 4000, and an empty one keeps both.
        core::user().costCondition = QString::fromLatin1(c.condition);
        CountingLedger q;
        ASSERT_TRUE(indicators::buildIndicatorGraph(row("MAT", "40", "B", "+"),
                                                    {"01.03.2011", "31.03.2011", "01.03.2010", "31.03.2010"}, q, true));
        const auto &g = graphs::graph();
        EXPECT_DOUBLE_EQ(point(0, 1), c.march);
        EXPECT_EQ(g.graphTitles[graphs::itemTT], QStringLiteral("Stroški materiala"));
        if (c.foot) {
            EXPECT_EQ(g.graphItemFlags[graphs::itemBT], 1);
            // Read as UTF-8 because the expected foot contains Š, unlike the plain ASCII user and
            // condition.
            EXPECT_EQ(g.graphTitles[graphs::itemBT], QString::fromUtf8(c.foot));
        } else {
            EXPECT_EQ(g.graphItemFlags[graphs::itemBT], 0);
        }
    }
    // The user is global and outlives this test; a condition left behind would narrow the sums of
    // later ones.
    core::user().costCondition.clear();
}

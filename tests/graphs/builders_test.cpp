// The query texts of the graph builders and their fills on small ledgers.
#include "graphfixture.h"

#include "graphs/graffill.h"
#include "graphs/grafquery.h"

#include "platform/db/recordset.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "support/vberror.h"

#include <gtest/gtest.h>

using namespace graphs;
using graphtest::legendRows;
using graphtest::posting;
using testsupport::errorOf;

namespace {

// Builds the options most tests start from: the dates default to the whole of 2011, as
// day.month.year text. Just the mode and the two dates are set here; stm, konto and the digit
// fields keep the defaults of GraphChoice until a test changes them.
GraphChoice choice(QChar mode, const char *od = "01.01.2011", const char *to = "31.12.2011")
{
    GraphChoice c;
    c.mode = mode;
    c.datumod = QString::fromUtf8(od);
    c.datumdo = QString::fromUtf8(to);
    return c;
}

// Compares complete statements, spaces included, so a change in how the builders join their pieces
// shows up here. One GraphChoice is altered step by step, and settings from an earlier step still
// hold in the later ones.
TEST(GraphQueries, TextsAsTheBuildersComposeThem)
{
    GraphChoice c = choice('R', "01.01.2012", "29.02.2012");
    EXPECT_EQ(monthlyQuery(c),
              "SHAPE {select konto, strm, sitdebet, sitkredit, year(dur) as leto, month(dur) as mesec "
              " from promet where dur>=datevalue('01.01.2012') and dur<=datevalue('29.02.2012') "
              " and not temeljnica like 'Z4_%' and not temeljnica like 'Z7_%' "
              " and PROMET.status<>'S' "
              " and (konto like '4%' or konto like '7%')  and not konto like '49%' "
              " and not konto like '700%' and not konto like '720%' and not konto like '730%' "
              "  } as rsp COMPUTE rsp,sum(rsp.sitdebet) as stroski,sum(rsp.sitkredit) as prihodki, any(rsp.leto), "
              "any(rsp.mesec), any(rsp.konto) by leto,mesec,konto ");

    // Mode 'P' keeps just the accounts starting with 7, so the branch for '4%' and the exclusion
    // of '49%' both drop out. With stm 4 and konto 3 the two subqueries on izbran appear. The join
    // with KONTI makes konto ambiguous, which is why the expected text qualifies it.
    c.mode = 'P';
    c.stm = 4;
    c.konto = 3;
    EXPECT_EQ(rankedQuery(GraphKind::VS, c),
              "SHAPE {select PROMET.konto,strm, sitdebet, sitkredit, year(dur) as leto, month(dur) as mesec, "
              " KONTI.OBOL AS SKONTO from promet INNER JOIN KONTI ON KONTI.KONTO=PROMET.KONTO "
              "where KONTI.OBOL>' ' AND dur>=datevalue('01.01.2012') and dur<=datevalue('29.02.2012') "
              " and not temeljnica like 'Z4_%' and not temeljnica like 'Z7_%' "
              " and PROMET.status<>'S' "
              " and ( PROMET.konto like '7%') "
              " and not PROMET.konto like '700%' and not PROMET.konto like '720%' and not PROMET.konto like '730%' "
              " and strm in (select nalog from nalogi where izbran='1+') "
              " and PROMET.konto in (select konto from konti where izbran='1+') "
              "  } as rsp COMPUTE rsp,sum(rsp.sitdebet) as stroski,sum(rsp.sitkredit) as prihodki, any(rsp.leto), "
              "any(rsp.mesec) by skonto ");

    // konto is still 3 from the step above, yet the expected text has no subquery on konti,
    // because a graph by cost centre ignores the account choice. strmMEST is left at its default,
    // which gives the four characters of left(strm,4).
    c.mode = 'O';
    c.stm = 3;
    EXPECT_EQ(rankedQuery(GraphKind::STRM, c),
              "SHAPE {select konto,strm, sitdebet, sitkredit, year(dur) as leto, month(dur) as mesec, "
              "left(strm,4) as stm "
              " from promet where dur>=datevalue('01.01.2012') and dur<=datevalue('29.02.2012') "
              " and not temeljnica like 'Z4_%' and not temeljnica like 'Z7_%' "
              " and PROMET.status<>'S' "
              " and (konto like '4%' or konto like '7%')  and not konto like '49%' "
              " and not konto like '700%' and not konto like '720%' and not konto like '730%' "
              "  } as rsp COMPUTE rsp,sum(rsp.sitdebet) as stroski,sum(rsp.sitkredit) as prihodki, any(rsp.leto), "
              "any(rsp.mesec), any(rsp.konto) by stm ");

    // The pieces that the options choose.
    const struct {
        GraphKind kind;
        int stm;
        int konto;
        const char *piece;
        // False means that the piece must appear nowhere in the statement, which is how the table
        // checks that an option has no effect.
        bool present;
    } pieces[] = {
        {GraphKind::STRM, 2, 0, "month(dur) as mesec, left(strm,1) as stm from promet", true},
        {GraphKind::STRM, 1, 0, "month(dur) as mesec,  strm as stm from promet", true},
        {GraphKind::STRM, 1, 3, "select konto from konti", false}, // accounts do not narrow it
        {GraphKind::KONTI, 1, 1, "mesec, left(konto,1) as Skonto  from promet", true},
        {GraphKind::KONTI, 1, 2, "mesec, left(konto,3) as skonto  from promet", true},
        {GraphKind::KONTI, 1, 0, "mesec,  konto as skonto  from promet", true},
        {GraphKind::KONTI, 1, 3, " and konto in (select konto from konti where izbran='1+') ", true},
        {GraphKind::KONTI, 4, 0, " and strm in (select nalog from nalogi where izbran='1+') ", true},
        {GraphKind::KONTI, 1, 0, "any(rsp.konto) by skonto ", true},
        {GraphKind::MES, 2, 3, "izbran", false}, // only Po izbiri of cost centres narrows it
        {GraphKind::MES, 4, 0, " and strm in (select nalog from nalogi where izbran='1+') ", true},
    };
    for (const auto &p : pieces) {
        GraphChoice k = choice('O');
        k.stm = p.stm;
        k.konto = p.konto;
        // monthlyQuery takes no kind, so the MES rows are sent there and the other kinds go
        // through rankedQuery.
        const QString q = p.kind == GraphKind::MES ? monthlyQuery(k) : rankedQuery(p.kind, k);
        EXPECT_EQ(q.contains(QString::fromUtf8(p.piece)), p.present) << p.piece << "\n" << q.toStdString();
    }
}

// The digit fields end up as the length inside left(strm,n) and left(konto,n). The cases fix the
// accepted values as whole numbers from 1 to 15, without sign, blank or fraction; the builder
// raises an error for the others instead of returning a statement.
TEST(GraphQueries, DigitCombosAndDatesAreCheckedBeforeAnythingIsSent)
{
    const struct {
        const char *digits;
        bool accepted;
    } cases[] = {
        {"4", true}, {"15", true}, {"1", true}, {"0", false}, {"16", false}, {"", false},
        {"4) or (1=1", false}, {"-3", false}, {" 4", false}, {"4.5", false},
    };
    for (const auto &c : cases) {
        GraphChoice k = choice('O');
        // stm 3 and konto 2 are the choices under which the digit fields are used. With other
        // values, such as stm 2 or konto 1, the prefix length is fixed and the cases below would
        // test nothing.
        k.stm = 3;
        k.strmMEST = QString::fromUtf8(c.digits);
        k.konto = 2;
        k.KONTOMEST = QString::fromUtf8(c.digits);
        // errorOf gives 0 when the call raises nothing, so comparing with 0 turns the result into
        // accepted or refused.
        EXPECT_EQ(errorOf([&] { rankedQuery(GraphKind::STRM, k); }) == 0, c.accepted) << c.digits;
        EXPECT_EQ(errorOf([&] { rankedQuery(GraphKind::KONTI, k); }) == 0, c.accepted) << c.digits;
        // By kind the combos take no part.
        EXPECT_EQ(errorOf([&] { rankedQuery(GraphKind::VS, k); }), 0) << c.digits;
    }
    // The first bad value has the shape of a date but names a day that does not exist; the second,
    // in the end date, is no date at all. Both builders must refuse with the same error number,
    // whichever end of the period is wrong.
    GraphChoice bad = choice('O', "32.01.2012");
    EXPECT_EQ(errorOf([&] { monthlyQuery(bad); }), vb::err::InvalidPropertyValue);
    bad = choice('O', "01.01.2012", "x') or ('1'='1");
    EXPECT_EQ(errorOf([&] { rankedQuery(GraphKind::VS, bad); }), vb::err::InvalidPropertyValue);
}

TEST(GraphQueries, SortsPassesAndLedgers)
{
    // The last argument is the pass. By kind in mode 'R' the first pass ranks by revenues, and by
    // account the second ranks by costs. By cost centre a single pass covers both amounts, so mode
    // 'R' ranks by costs there.
    EXPECT_EQ(rankSort(GraphKind::VS, 'R', 1), "prihodki DESC");
    EXPECT_EQ(rankSort(GraphKind::KONTI, 'R', 2), "STROSKI DESC");
    EXPECT_EQ(rankSort(GraphKind::STRM, 'R', 1), "stroski DESC");
    EXPECT_EQ(rankSort(GraphKind::STRM, 'P', 1), "prihodki DESC");
    EXPECT_EQ(rankSort(GraphKind::VS, 'O', 1), "stroski DESC");
    EXPECT_EQ(passCount(GraphKind::VS, 'R'), 2);
    EXPECT_EQ(passCount(GraphKind::STRM, 'R'), 1);
    EXPECT_EQ(passCount(GraphKind::KONTI, 'O'), 1);
    EXPECT_EQ(kindOf("MES"), GraphKind::MES);
    EXPECT_EQ(kindOf("VS"), GraphKind::VS);
    // An unknown name falls back to VS instead of raising an error. The comparison is
    // case-sensitive, so "mes" takes the fallback too.
    EXPECT_EQ(kindOf("xyz"), GraphKind::VS);
    EXPECT_EQ(kindOf("mes"), GraphKind::VS);
}

// Runs the path from options to finished graph: a test fills the ledger, a helper opens the query
// and fills the graph, and the results are read through g and L. These refer to the shared objects
// behind graph() and legend(), so whatever a build leaves must be checked before the next build
// replaces it.
class BuilderTest : public ::testing::Test {
protected:
    // Runs a monthly build on the current ledger.
    bool monthly(const GraphChoice &c)
    {
        // The same two dates choose the ledger files and bound the statement, so the files opened
        // and the postings selected cannot drift apart.
        auto rs = openGraphQuery(periodLedgers(vb::DateValue(vb::Variant(c.datumod)), vb::DateValue(vb::Variant(c.datumdo))),
                                 monthlyQuery(c), GraphKind::MES);
        // The result is false when the period has no postings, which the tests use to tell an
        // empty build from a drawn one.
        return fillMonthly(*rs, c, core::settings().eurSit);
    }
    // Runs a ranked build with the descriptions of its kind.
    bool ranked(GraphKind kind, const GraphChoice &c)
    {
        auto rs = openGraphQuery(periodLedgers(vb::DateValue(vb::Variant(c.datumod)), vb::DateValue(vb::Variant(c.datumdo))),
                                 rankedQuery(kind, c), kind);
        return fillRanked(*rs, kind, c, core::settings().eurSit, keyDescriptions(kind), [] {
            core::runState().stopRequested = false;
        });
    }
    // The lists are read from index 1, so count is also the last index read. Callers pass the
    // matching graphItemFlags entry, which holds the number of labels.
    QStringList labels(const TextList &list, int count)
    {
        QStringList out;
        for (int i = 1; i <= count; ++i)
            out << list[static_cast<size_t>(i)];
        return out;
    }

    graphtest::Ledger ledger;
    GraphDefinition &g = graph();
    LegendTable &L = legend();
};

// The period runs past a year's end, so the months must be ordered by year first: 2012/1 belongs
// after 2011/12 and not beside 2011/1. Ordering as text would also put 2011/10 before 2011/2.
TEST_F(BuilderTest, FourteenMonthsInCalendarOrder)
{
    QString sql = "INSERT INTO KONTI VALUES ('4100', 'Material', '101', NULL), ('7600', 'Prodaja', '401', NULL);";
    for (int m = 0; m < 14; ++m) {
        // Month 12 of the loop gives 2011 + 1 and 0 + 1, that is January 2012, and month 13 gives
        // February 2012, the last one.
        const int year = 2011 + m / 12, month = m % 12 + 1;
        const QString day = QStringLiteral("%1-%2-15").arg(year).arg(month, 2, 10, QLatin1Char('0'));
        // Costs are split over two cost centres to show that a month adds them up. The last month
        // has 14000 + 500 = 14500 in costs and 2000 + 13 = 2013 in revenues, which differ from the
        // other months, so a shifted column would be noticed.
        sql += posting("4100", "10", day, "T1", QString::number(1000 * (m + 1)), "0");
        sql += posting("4100", "20", day, "T1", "500", "0");
        sql += posting("7600", "10", day, "T2", "0", QString::number(2000 + m));
    }
    ledger.current(sql);

    ASSERT_TRUE(monthly(choice('R', "01.01.2011", "29.02.2012")));
    // With two series the count is negative and graphGD is a table; the single series further down
    // has a count of 1 and a plain list.
    EXPECT_EQ(g.graphNS, -2);
    EXPECT_EQ(g.graphNP, 14);
    EXPECT_EQ(g.graphItemFlags[itemGD], 14);
    ASSERT_TRUE(g.graphGD.isTable());
    EXPECT_GE(g.graphGD.last2(), 14);
    // In the table the series index starts at 0 and the month at 1. 14500 / 1000 gives 14.5.
    EXPECT_EQ(g.graphGD.at(0, 14).toDouble(), 14.5);   // costs in thousands
    EXPECT_EQ(g.graphGD.at(1, 14).toDouble(), 2.013);  // revenues in thousands
    const QStringList want = {"2011/1", "2011/2", "2011/3", "2011/4", "2011/5", "2011/6", "2011/7",
                              "2011/8", "2011/9", "2011/10", "2011/11", "2011/12", "2012/1", "2012/2"};
    EXPECT_EQ(labels(g.graphLA, g.graphItemFlags[itemLA]), want);
    EXPECT_EQ(labels(g.graphLG, g.graphItemFlags[itemLG]), QStringList({"STROŠKI", "PRIHODKI"}));
    EXPECT_EQ(L.legendRowCount, 14);
    EXPECT_EQ(L.legendColumnCount, 2);
    // The legend keeps the full amounts while the graph is scaled to thousands: the first month is
    // 1000 + 500 = 1500 against 2000.
    EXPECT_EQ(legendRows().first(), "2011/1|1500|2000");
    EXPECT_EQ(L.legendTitles[1], "Leto/mesec");
    EXPECT_EQ(L.legendTitles[2], "Stroški");
    EXPECT_EQ(L.legendTitles[3], "Prihodki");
    EXPECT_EQ(g.graphTitles[itemTT], "PRIHODKI IN STROŠKI V OBDOBJU");
    EXPECT_EQ(g.graphTitles[itemBT], "VSA STROŠKOVNA MESTA - VSI STROŠKI/PRIHODKI");
    EXPECT_EQ(g.graphTitles[itemLT], "Zneski v 1000 EUR");
    EXPECT_EQ(g.graphSettingItems[itemGT].toLong(), 3);

    // Costs alone: one series in list form.
    ASSERT_TRUE(monthly(choice('O', "01.01.2011", "29.02.2012")));
    EXPECT_EQ(g.graphNS, 1);
    EXPECT_FALSE(g.graphGD.isTable());
    EXPECT_EQ(g.graphGD.at(12).toDouble(), 12.5);
    EXPECT_EQ(labels(g.graphLG, g.graphItemFlags[itemLG]), QStringList({"STROŠKI"}));

    // A period without postings: nothing drawn anew, a legend without rows.
    core::settings().eurSit = false;
    // An empty period resets the legend's row count but leaves the graph itself as the previous
    // build made it, including its series count and its title.
    EXPECT_FALSE(monthly(choice('P', "01.01.2015", "31.01.2015")));
    EXPECT_EQ(L.legendRowCount, 0);
    EXPECT_EQ(g.graphNS, 1);
    EXPECT_EQ(g.graphTitles[itemLT], "Zneski v 1000 EUR");
}

// The rows probe the edges of the LIKE patterns. 'Z4_%' needs at least one character after Z4, so
// the bare journals Z4 and z7 stay in, while Z4_1 and Z7X are left out. A NULL journal drops out
// because NOT of an unknown comparison is still unknown. Account 7020 stays, since '700%' does not
// match it.
TEST_F(BuilderTest, AccountsAndJournalsLeftOut)
{
    QString sql;
    const struct {
        const char *konto;
        const char *journal;
        // The amount is posted as debit and as credit alike, so the same rows serve the cost and
        // the revenue check. A row wrongly let in or left out changes the total.
        int amount;
    } rows[] = {
        {"4100", "T1", 1},     {"4900", "T1", 10},   {"7020", "T1", 100}, {"7600", "T1", 1000},
        {"4100", "Z4", 10000}, {"4100", "Z4_1", 2},  {"4100", "Z7X", 4},  {"4100", "NULL", 8},
        {"7001", "T1", 16},    {"7205", "T1", 32},   {"7300", "T1", 64},  {"5100", "T1", 128},
        {"4100", "z7", 20000},
    };
    for (const auto &r : rows)
        sql += posting(r.konto, "10", "2011-05-05", r.journal, QString::number(r.amount), QString::number(r.amount));
    ledger.current(sql);

    ASSERT_TRUE(monthly(choice('O')));
    EXPECT_EQ(L.legendAmounts[1].toDouble(), 1 + 100 + 1000 + 10000 + 20000);
    ASSERT_TRUE(monthly(choice('P')));
    // In mode 'P' the first amount column of the legend carries the revenues. Just 7020 and 7600
    // remain, and the accounts starting with 4 are gone whatever their journal.
    EXPECT_EQ(L.legendAmounts[1].toDouble(), 100 + 1000);
}

TEST_F(BuilderTest, NullSumsCountAsZero)
{
    ledger.current("INSERT INTO KONTI VALUES ('7600', 'Prodaja', '401', NULL);"
                   + posting("7600", "10", "2011-03-03", "T1", "NULL", "50")
                   + posting("4100", "10", "2011-04-03", "T1", "20", "NULL"));
    ASSERT_TRUE(monthly(choice('R')));
    EXPECT_EQ(legendRows(), QStringList({"2011/3|0|50", "2011/4|20|0"}));
    // By cost centre both postings fall into one group, where the NULLs are skipped by the sums:
    // 20 in costs and 50 in revenues. The label ends in a blank because NALOGI has no description
    // for centre 10.
    ASSERT_TRUE(ranked(GraphKind::STRM, choice('R')));
    EXPECT_EQ(legendRows(), QStringList({"10 |20|50"}));
}

TEST_F(BuilderTest, OstaloGathersEverythingFromTheTenthGroupOn)
{
    // Nine groups all fit under their own names, ten is the first count that produces OSTALO, and
    // twelve makes it gather several groups.
    for (int groups : {9, 10, 12}) {
        QString sql;
        for (int i = 1; i <= groups; ++i) {
            const QString konto = QStringLiteral("40%1").arg(i, 2, 10, QLatin1Char('0'));
            sql += QStringLiteral("INSERT INTO KONTI VALUES ('%1', 'Konto %2', NULL, NULL);").arg(konto).arg(i);
            // Amounts fall as the account number rises, so rank equals i. With 12 groups, accounts
            // 4010, 4011 and 4012 get 3, 2 and 1, which is the 6 expected in the last slot.
            sql += posting(konto, "10", "2011-06-01", "T1", QString::number(groups + 1 - i), "0");
        }
        // Each size gets its own ledger, so that the accounts of the previous round do not add to
        // this one.
        graphtest::Ledger fresh;
        fresh.current(sql);
        ASSERT_TRUE(ranked(GraphKind::KONTI, choice('O')));
        const int n = std::min(groups, 10);
        EXPECT_EQ(g.graphNS, n) << groups;
        EXPECT_EQ(g.graphNP, 1);
        EXPECT_EQ(g.graphItemFlags[itemLG], n);
        // Gathering affects just the graph's slots; the legend still lists the groups one by one,
        // as the row for 4012 confirms with twelve.
        EXPECT_EQ(L.legendRowCount, groups);
        EXPECT_EQ(g.graphLG[1], QStringLiteral("4001 Konto 1 (%1,00 EUR)").arg(groups));
        EXPECT_EQ(g.graphSettingItems[itemGT].toLong(), 14);
        EXPECT_EQ(g.graphItemFlags[itemLT], 1);
        EXPECT_EQ(g.graphTitles[itemLT], "");
        if (groups == 9) {
            EXPECT_EQ(g.graphLG[9], "4009 Konto 9 (1,00 EUR)");
        } else if (groups == 10) {
            // The tenth slot loses its own name even when it holds a single group.
            EXPECT_EQ(g.graphLG[10], "OSTALO (1,00 EUR)");
            EXPECT_EQ(g.graphGD.at(10).toDouble(), 1);
        } else {
            EXPECT_EQ(g.graphLG[10], "OSTALO (6,00 EUR)");
            EXPECT_EQ(g.graphGD.at(10).toDouble(), 3 + 2 + 1);
            EXPECT_EQ(legendRows().last(), "4012 Konto 12|1");
        }
    }
}

// Mode 'R' by kind ranks the groups twice, once by revenues and once by costs, and each ranking
// fills a pie of its own. The opposite slopes of the two amounts make the orders differ, so a pie
// filled from the wrong pass would be caught.
TEST_F(BuilderTest, RatioByKindGivesTwoPiesFromTwoPasses)
{
    QString sql;
    for (int i = 1; i <= 12; ++i) {
        const QString kind = QStringLiteral("%1").arg(100 + i);
        const QString konto = QStringLiteral("41%1").arg(i, 2, 10, QLatin1Char('0'));
        sql += QStringLiteral("INSERT INTO KONTI VALUES ('%1', 'K', '%2', NULL);").arg(konto, kind);
        sql += QStringLiteral("INSERT INTO OBOLVSP VALUES ('%1', 'Vrsta %2', 'O', NULL, NULL);").arg(kind).arg(i);
        // Costs grow with i, revenues fall with i.
        sql += posting(konto, "10", "2011-02-02", "T1", QString::number(i), QString::number(100 - i));
    }
    ledger.current(sql);
    ASSERT_TRUE(ranked(GraphKind::VS, choice('R')));
    EXPECT_EQ(g.graphNS, 10);
    EXPECT_EQ(g.graphNP, -2);
    // The labels of both pies share one list: 1 to 10 belong to revenues, 11 to 20 to costs.
    EXPECT_EQ(g.graphItemFlags[itemLG], 20);
    EXPECT_EQ(g.graphLG[1], "101");   // the largest revenue
    EXPECT_EQ(g.graphLG[10], "OSTALO");
    EXPECT_EQ(g.graphLG[11], "112");  // the largest cost
    EXPECT_EQ(g.graphLG[20], "OSTALO");
    EXPECT_EQ(labels(g.graphLA, g.graphItemFlags[itemLA]), QStringList({"PRIHODKI", "STROŠKI/ODHODKI"}));
    EXPECT_EQ(g.value(1, 1).toDouble(), 99);      // revenue pie, slot 1
    // The first index is the slot and the second the pie. Cost ranks 10 to 12 are kinds 103, 102
    // and 101 with 3, 2 and 1.
    EXPECT_EQ(g.value(10, 2).toDouble(), 3 + 2 + 1); // cost pie, slot 10
    // Both passes append their 12 groups, so a kind occurs twice. A row carries the amount of its
    // own pass and 0 in the other column; the cost rows begin at index 12.
    EXPECT_EQ(L.legendRowCount, 24);
    EXPECT_EQ(legendRows().first(), "101 Vrsta 1|99|0");
    EXPECT_EQ(legendRows()[12], "112 Vrsta 12|0|12");
    EXPECT_EQ(L.legendTitles[1], "KONTO");
    EXPECT_EQ(L.legendTitles[2], "Prihodki v EUR");
    EXPECT_EQ(L.legendTitles[3], "Stroški v EUR");
    EXPECT_EQ(g.graphTitles[itemTT], "PRIHODKI IN STROŠKI PO VRSTAH");
    EXPECT_EQ(g.graphTitles[itemBT], "VSI STROŠKI");
}

TEST_F(BuilderTest, RatioByCostCentreGivesBarsWithBlankKeysInTheirPlace)
{
    ledger.current("INSERT INTO NALOGI VALUES ('1001', 'Livarna', NULL), ('2', 'Prodaja', NULL);"
                   + posting("4100", "1001", "2011-02-02", "T1", "3000", "500")
                   + posting("4100", "", "2011-02-02", "T1", "2000", "0")
                   + posting("4100", "NULL", "2011-02-02", "T1", "1500", "0")
                   + posting("7600", "2", "2011-02-02", "T1", "1000", "7000"));
    GraphChoice c = choice('R');
    // stm 2 groups by the first character, so 1001 becomes "1". NALOGI has no centre "1", hence
    // the legend label without a description.
    c.stm = 2;
    ASSERT_TRUE(ranked(GraphKind::STRM, c));
    EXPECT_EQ(g.graphNS, -2);
    // An empty key and a NULL key remain two separate groups. They rank second and third by costs,
    // 2000 and 1500, and keep those places with empty labels.
    EXPECT_EQ(g.graphNP, 4);
    EXPECT_EQ(labels(g.graphLA, g.graphItemFlags[itemLA]), QStringList({"1", "", "", "2"}));
    EXPECT_EQ(g.value(1, 1).toDouble(), 3);   // thousands
    // Series 2 is revenues and point 4 is centre 2. It comes last despite the largest revenue,
    // because the bars are ordered by costs alone.
    EXPECT_EQ(g.value(2, 4).toDouble(), 7);
    EXPECT_EQ(labels(g.graphLG, g.graphItemFlags[itemLG]), QStringList({"STROŠKI", "PRIHODKI"}));
    EXPECT_EQ(g.graphTitles[itemLT], "V 1000 EUR");
    EXPECT_EQ(g.graphSettingItems[itemGT].toLong(), 1);
    EXPECT_EQ(L.legendTitles[1], "STROŠKOVNO MESTO");
    EXPECT_EQ(L.legendTitles[2], "Stroški v EUR");
    EXPECT_EQ(legendRows().first(), "1 |3000|500");
    EXPECT_EQ(g.graphTitles[itemBT], "VSI STROŠKI - 1 NIVO STROŠKOVNIH MEST");
}

// The two files hold amounts of 1 and 99, so the total tells which were read: 1 for the working
// year, 99 for the archive, 100 for both.
TEST_F(BuilderTest, EveryBuilderReadsTheFilesThatHoldThePeriodsDays)
{
    // The working year 2012 in its ledger, 2011 in the archive; the clock plays no part.
    core::settings().workingYear = 2012;
    ledger.current("INSERT INTO NALOGI VALUES ('10', 'Tekoče leto', NULL);"
                   "INSERT INTO KONTI VALUES ('4100', 'Material', '101', NULL);"
                   + posting("4100", "10", "2012-02-05", "T1", "1", "0"));
    ledger.archive("INSERT INTO NALOGI VALUES ('10', 'Lani', NULL);"
                   "INSERT INTO KONTI VALUES ('4100', 'Material', '101', NULL);"
                   + posting("4100", "10", "2011-05-05", "T1", "99", "0"));
    const struct {
        const char *od, *dd;
        double total;
        // Months that have postings, which is the number of legend rows the monthly graph must
        // give; months without any get no row.
        int months;
    } cases[] = {
        {"01.01.2011", "31.12.2011", 99, 1},
        {"01.01.2012", "31.12.2012", 1, 1},
        {"01.05.2011", "29.02.2012", 100, 2},
    };
    for (const auto &p : cases) {
        SCOPED_TRACE(p.od);
        for (GraphKind kind : {GraphKind::STRM, GraphKind::KONTI}) {
            ASSERT_TRUE(ranked(kind, choice('O', p.od, p.dd)));
            // Centre 10 and account 4100 exist in both files, and a period across them must merge
            // their postings into one group, not list the key twice.
            ASSERT_EQ(L.legendRowCount, 1);
            EXPECT_EQ(L.legendAmounts[1].toDouble(), p.total);
        }
        ASSERT_TRUE(monthly(choice('O', p.od, p.dd)));
        ASSERT_EQ(L.legendRowCount, p.months);
        double total = 0;
        for (int r = 1; r <= L.legendRowCount; ++r)
            total += L.legendAmounts[size_t(r)].toDouble();
        EXPECT_EQ(total, p.total);
    }
    // The legend still holds the last case, the period across both files, whose months come in
    // calendar order although they stem from different files.
    EXPECT_EQ(legendRows(), QStringList({"2011/5|99", "2012/2|1"}));
}

// The mark '1+' selects a row, while '1-' and NULL do not. The amounts 1, 2, 4 and 8 make each
// total reveal exactly which postings were counted.
TEST_F(BuilderTest, MarkedCostCentresAndAccountsOnly)
{
    ledger.current("INSERT INTO NALOGI VALUES ('10', 'A', '1+'), ('20', 'B', '1-'), ('30', 'C', NULL);"
                   "INSERT INTO KONTI VALUES ('4100', 'M', '101', '1+'), ('4200', 'S', '102', '1-');"
                   + posting("4100", "10", "2011-05-05", "T1", "1", "0") + posting("4100", "20", "2011-05-05", "T1", "2", "0")
                   + posting("4200", "10", "2011-05-05", "T1", "4", "0") + posting("4100", "30", "2011-05-05", "T1", "8", "0"));
    GraphChoice c = choice('O');
    c.stm = 4;
    ASSERT_TRUE(monthly(c));
    // Just centre 10 is marked: 1 on account 4100 and 4 on account 4200 give 5.
    EXPECT_EQ(L.legendAmounts[1].toDouble(), 5);
    EXPECT_EQ(g.graphTitles[itemBT], "IZBRANA STROŠKOVNA MESTA - VSI STROŠKI/PRIHODKI");
    // stm is still 4, so both limits apply together and leave the single posting of centre 10 on
    // account 4100.
    c.konto = 3;
    ASSERT_TRUE(ranked(GraphKind::KONTI, c));
    EXPECT_EQ(legendRows(), QStringList({"4100 M|1"}));
    // stm 1 lifts the limit on cost centres while konto 3 stays, so account 4100 counts over its
    // three centres: 1 + 2 + 8 = 11, shown under its kind 101.
    c.stm = 1;
    ASSERT_TRUE(ranked(GraphKind::VS, c));
    EXPECT_EQ(legendRows(), QStringList({"101 |11"}));
}

} // namespace

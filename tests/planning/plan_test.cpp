/*
 * Checks the arithmetic of a cost plan and the way its rows are stored. The figure tests need no
 * database: a map stands in for a row, a reader function hands out its columns, and the resulting
 * direct, indirect, total and profit texts are compared. The tests that store or recompute rows
 * open the demo firm, find plan 80001 in the header recordset and change it there. Items under a
 * plain name are the planned ones; those with a leading "f" are their recomputed counterparts.
 */
#include "planning/plan.h"

#include "core/globals.h"
#include "demofirm.h"
#include "platform/db/recordset.h"
#include "platform/vb/convert.h"

#include <gtest/gtest.h>

#include <map>

using planning::Figures;

namespace {

// Converts from text, so amounts are written with a decimal comma and fractions of a cent such as
// "0,004" arrive as money values, not as doubles.
vb::Variant money(const char *text) { return vb::Variant(vb::CCur(vb::Variant(QString::fromUtf8(text)))); }

// A column left out of the map reads as null, like an empty field, so a test lists only what
// matters to it. The map is captured by value and lives as long as the reader. The lookup is
// case-sensitive: keys must be spelled as the planning code asks for them.
planning::RowReader rowOf(std::map<QString, vb::Variant> values)
{
    return [values](const QString &c) {
        auto it = values.find(c);
        return it == values.end() ? vb::Variant::null() : it->second;
    };
}

// Compares the formatted texts, so rounding, thousands dots and the minus sign are checked along
// with the amounts.
void expectFigures(const Figures &f, const char *d, const char *i, const char *t, const char *p)
{
    EXPECT_EQ(f.direct, QString::fromUtf8(d));
    EXPECT_EQ(f.indirect, QString::fromUtf8(i));
    EXPECT_EQ(f.total, QString::fromUtf8(t));
    EXPECT_EQ(f.profit, QString::fromUtf8(p));
}

} // namespace

TEST(PlanFigures, EmptyItemsCountZeroAndRevenueIsTheProfit)
{
    // With no costs the whole revenue is profit in both columns, because the recomputed figures
    // read the same "prihodki". emptyFigures() has no row at all, so its profit is zero too.
    const auto row = rowOf({{"prihodki", money("1000")}});
    expectFigures(planning::plannedFigures(row), "0,00", "0,00", "0,00", "1.000,00");
    expectFigures(planning::recomputedFigures(row), "0,00", "0,00", "0,00", "1.000,00");
    expectFigures(planning::emptyFigures(), "0,00", "0,00", "0,00", "0,00");
}

TEST(PlanFigures, TotalAndProfitAreTakenFromTheShownFigures)
{
    // 0,004 + 0,004 direct shows 0,01; 0,004 indirect shows 0,00; the total is read back from them.
    const auto row = rowOf({{"material1", money("0,004")}, {"delo", money("0,004")},
                            {"stroskiuprave", money("0,004")}, {"prihodki", money("1")}});
    expectFigures(planning::plannedFigures(row), "0,01", "0,00", "0,01", "0,99");
}

TEST(PlanFigures, LossShowsWithMinusAndColumnsAreApart)
{
    // Planned: 100 less 100 + 50 gives -50,00. Recomputed: only "fmaterial1" counts, as the text
    // "abc" is taken as zero, so 100 less 10 gives 90,00.
    const auto row = rowOf({{"prihodki", money("100")}, {"material1", money("100")}, {"rezijagradbisca", money("50")},
                            {"fmaterial1", money("10")}, {"fstroskisektorja", vb::Variant(QStringLiteral("abc"))}});
    expectFigures(planning::plannedFigures(row), "100,00", "50,00", "150,00", "-50,00");
    expectFigures(planning::recomputedFigures(row), "10,00", "0,00", "10,00", "90,00");
}

// Amounts near the limit of the money type: figures they make that cannot be held are shown as
// the numbers they are, never end the sum, and figuresHold() tells them before anything is written.
TEST(PlanFigures, SumsPastTheAmountRangeAreShownAndToldApart)
{
    // The money type ends a little above 922 billion thousands (922.337.203.685.477), so one such
    // amount fits and the sum of two does not.
    const vb::Variant near = money("900000000000000");
    struct Case {
        const char *what;
        std::map<QString, vb::Variant> row;
        // False as soon as one figure cannot be held, even if every item can: a revenue of -900
        // billion thousands less costs of the same size makes -1.800 billion thousands. An item
        // and its negative add up to zero, so that row holds.
        bool hold;
    } cases[] = {
        {"one item near the limit", {{"material1", near}}, true},
        {"two direct items", {{"material1", near}, {"delo", near}}, false},
        {"direct plus indirect", {{"material1", near}, {"stroskiuprave", near}}, false},
        {"the profit of a negative revenue", {{"material1", near}, {"prihodki", money("-900000000000000")}}, false},
        {"two recomputed items", {{"fmaterial1", near}, {"fdelo", near}}, false},
        {"a near item and its negative", {{"material1", near}, {"delo", money("-900000000000000")}}, true},
    };
    for (const auto &c : cases) {
        const auto row = rowOf(c.row);
        EXPECT_EQ(planning::figuresHold(row), c.hold) << c.what;
        Figures planned, recomputed;
        EXPECT_NO_THROW(planned = planning::plannedFigures(row)) << c.what;
        EXPECT_NO_THROW(recomputed = planning::recomputedFigures(row)) << c.what;
    }
    const auto both = rowOf({{"material1", near}, {"delo", near}});
    // The sum is past the range of the money type and still has to appear as its full number.
    EXPECT_EQ(planning::plannedFigures(both).direct, QStringLiteral("1.800.000.000.000.000,00"));
    // withValue() reads the row as if one column already had the new value, so an edit can be
    // tested before it is made. "DELO" must replace "delo": with 1 in its place the sum fits
    // again.
    EXPECT_TRUE(planning::figuresHold(planning::withValue(both, QStringLiteral("DELO"), money("1"))));
}

// A factor whose product with one item cannot be held recomputes no item at all: the row keeps
// the items of the factor before.
TEST(PlanRecompute, AFactorThatCannotBeHeldRecomputesNothing)
{
    plantest::DemoFirm firm;
    auto rs = planning::openPlanHeader(core::connections().cnZevShape);
    rs->Find(QStringLiteral("projekt='80001'"));
    ASSERT_FALSE(rs->EOF());
    // Factor 1 first gives the items known values, 100 and 500000, which the failed attempts below
    // must leave as they are.
    rs->Fields(QStringLiteral("faktor")).setValue(vb::Variant(1.0));
    rs->Fields(QStringLiteral("material1")).setValue(money("100"));
    rs->Fields(QStringLiteral("delo")).setValue(money("500000"));
    ASSERT_TRUE(planning::recompute(*rs));
    const vb::Variant fmaterial = rs->Fields(QStringLiteral("fmaterial1")).Value();
    EXPECT_EQ(vb::CCur(fmaterial), vb::CCur(money("100")));

    // With the first factor "delo" becomes about 5.000 billion thousands and cannot be held, while
    // "material1" becomes about one billion thousands and could. With 1e300 neither fits.
    for (const double factor : {9999999999.0, 1e300}) {
        rs->Fields(QStringLiteral("faktor")).setValue(vb::Variant(factor));
        EXPECT_FALSE(planning::recomputedItems(planning::readerOf(*rs), vb::Variant(factor))) << factor;
        EXPECT_FALSE(planning::recompute(*rs)) << factor;
        // material1 x factor alone would fit: it is not recomputed either.
        EXPECT_EQ(vb::CCur(rs->Fields(QStringLiteral("fmaterial1")).Value()), vb::CCur(fmaterial)) << factor;
        EXPECT_EQ(vb::CCur(rs->Fields(QStringLiteral("fdelo")).Value()), vb::CCur(money("500000"))) << factor;
    }
    // Drops the trial values, which were set on the row but never stored.
    rs->CancelUpdate();
}

TEST(PlanRecompute, ProductRoundsHalvesToEvenOnItsExactValue)
{
    // The factor counts with the exact value of its double. 0,125 and 0,375 are true halves and go
    // to the even cent, 0,12 and 0,38. The double for 1.15 lies just under 1,15, so its product
    // with 10,50 is just under the half 12,075 and rounds down.
    struct Case {
        vb::Variant factor;
        const char *item;
        const char *expected; // "" = empty
    } cases[] = {
        {vb::Variant(1.0), "0,125", "0,12"},
        {vb::Variant(1.0), "0,375", "0,38"},
        {vb::Variant(1.1), "2000", "2200"},
        {vb::Variant(1.15), "10,50", "12,07"}, // the double product is 12,07499...
        {vb::Variant(-0.5), "0,25", "-0,12"},
        {vb::Variant::null(), "100", ""},
    };
    for (const auto &c : cases) {
        const vb::Variant r = planning::recomputeItem(c.factor, money(c.item));
        if (*c.expected == 0)
            EXPECT_TRUE(r.isNull()) << c.item;
        else
            EXPECT_EQ(vb::CCur(r), vb::CCur(vb::Variant(QString::fromUtf8(c.expected)))) << c.item;
    }
    // A missing item stays empty, as with a missing factor, and does not turn into zero.
    EXPECT_TRUE(planning::recomputeItem(vb::Variant(2.0), vb::Variant::null()).isNull());
}

TEST(PlanRecompute, ShownRevenueIsNeverRecomputed)
{
    // The factor 2 doubles "delo" to 200 but leaves the revenue at 1000, so the profit is 800,00
    // and not 1.800,00.
    const auto row = rowOf({{"prihodki", money("1000")}, {"faktor", vb::Variant(2.0)}, {"delo", money("100")},
                            {"fdelo", planning::recomputeItem(vb::Variant(2.0), money("100"))}});
    expectFigures(planning::recomputedFigures(row), "200,00", "0,00", "200,00", "800,00");
}

TEST(PlanValues, NewPlanAndProjectBox)
{
    // The values come as name and value pairs in a fixed order, active flag, project, name,
    // revenue, and the checks below rely on that order.
    const auto v = planning::newPlanValues(QStringLiteral("4100"), vb::Variant(QStringLiteral("Hala")), money("500"));
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].first, "aktiven");
    EXPECT_TRUE(vb::CBool(v[0].second));
    EXPECT_EQ(vb::CStr(v[1].second), "4100");
    EXPECT_EQ(vb::CStr(v[2].second), "Hala");
    EXPECT_EQ(vb::CCur(v[3].second), vb::CCur(money("500")));
    // A single blank counts as no project, just like an empty text.
    for (const char *t : {"", " "})
        EXPECT_FALSE(planning::hasProject(QString::fromLatin1(t))) << t;
    EXPECT_TRUE(planning::hasProject(QStringLiteral("3100")));
}

TEST(PlanHeader, BothOwnConnectionsReachTheCostCentresAlsoAfterReopening)
{
    plantest::DemoFirm firm;
    for (int round = 0; round < 2; ++round) {
        // The first round uses the connections as the firm opened them, the second those made by
        // the reopening.
        if (round == 1)
            firm.open(); // a reopen of every connection, as a firm switch does
        for (const auto &cn : {core::connections().cnZevShape, core::connections().cnZev}) {
            auto rs = planning::openPlanHeader(core::connections().cnZevShape);
            ASSERT_GT(rs->RecordCount(), 0);
            rs->Find(QStringLiteral("projekt='80001'"));
            ASSERT_FALSE(rs->EOF());
            EXPECT_FALSE(rs->Fields(QStringLiteral("rok")).Value().isNull());
            EXPECT_FALSE(rs->Fields(QStringLiteral("vrednostpog")).Value().isNull());
            EXPECT_FALSE(rs->Fields(QStringLiteral("vodja")).Value().isNull());
            db::Recordset plain;
            // The cost centres are read under the schema name "tolsif", which a connection has to
            // be given for itself, and again after each reopening.
            plain.Open(QStringLiteral("select count(*) as n from tolsif.nalogi"), cn);
            EXPECT_GT(vb::CLng(plain.Fields(0).Value()), 0);
        }
    }
}

TEST(PlanHeader, RecomputeAndNewPlanAreWrittenThroughTheHeader)
{
    plantest::DemoFirm firm;
    auto rs = planning::openPlanHeader(core::connections().cnZevShape);
    rs->Find(QStringLiteral("projekt='80001'"));
    ASSERT_FALSE(rs->EOF());
    rs->Fields(QStringLiteral("faktor")).setValue(vb::Variant(1.1));
    rs->Fields(QStringLiteral("delo")).setValue(money("2000"));
    // recompute() only sets the fields of the current row, 2000 x 1,1 = 2200 for "fdelo"; Update()
    // stores them. No Update() follows appendNewPlan(), so the new row has to be stored by that
    // call itself.
    planning::recompute(*rs);
    rs->Update();
    planning::appendNewPlan(*rs, QStringLiteral("41001"), vb::Variant(QStringLiteral("Nov")), money("12,5"));

    // Read back over the other connection, so that the check sees what was stored and not what the
    // header recordset holds.
    db::Recordset check;
    check.Open(QStringLiteral("select projekt, fdelo, aktiven, prihodki, naziv from stroskovniplan order by projekt"),
               core::connections().cnZev);
    check.Find(QStringLiteral("projekt='80001'"));
    ASSERT_FALSE(check.EOF());
    EXPECT_EQ(vb::CCur(check.Fields(QStringLiteral("fdelo")).Value()), vb::CCur(money("2200")));
    // Find() goes forward from the current row, and "41001" sorts before "80001", so the search
    // has to start again from the top.
    check.MoveFirst();
    check.Find(QStringLiteral("projekt='41001'"));
    ASSERT_FALSE(check.EOF());
    EXPECT_TRUE(vb::CBool(check.Fields(QStringLiteral("aktiven")).Value()));
    EXPECT_EQ(vb::CStr(check.Fields(QStringLiteral("naziv")).Value()), "Nov");
    EXPECT_EQ(vb::CCur(check.Fields(QStringLiteral("prihodki")).Value()), vb::CCur(money("12,5")));
}

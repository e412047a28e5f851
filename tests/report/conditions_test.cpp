/*
 * Checks how a comparison of two values is decided and what follows from it on paper. The first
 * test calls the comparison directly, with both values of its last argument. The fixture's tests
 * write a small definition and a one-row recordset, run a condition or a whole section against the
 * report state, and compare the answer and the drawn texts. Reading those texts empties the
 * surface's log, so one case doesn't see what another printed.
 */
#include "report/conditions.h"
#include "report/sections.h"
#include "reportfixture.h"

#include "support/vberror.h"

using reporttest::memoryRecordset;
using reporttest::ReportTest;

namespace {

// Currency holds four decimals exactly, so 10.01 less 10 is exactly 0.01 here, which plain doubles
// wouldn't give.
vb::Variant cur(double d)
{
    return vb::Variant(vb::Currency::fromDouble(d));
}

TEST(Conditions, OperatorsCompareValuesAsVariants)
{
    struct Case {
        vb::Variant left;
        const char *op;
        vb::Variant right;
        // Expected with the last argument false; the next field is for true. In the table they
        // part only at a difference of exactly 0.01.
        bool print;
        bool exportHolds;
    } cases[] = {
        {cur(100.005), "<!>", cur(-100), false, false}, // absolute values differ by 0.005
        {cur(100.005), "<!>", cur(99.98), true, true},  // 0.025
        {cur(10.01), "<!>", cur(10), false, true},      // exactly 0.01
        {vb::Variant(), "<!>", cur(0), false, false},
        {5.0, "=", QStringLiteral("5"), true, true},     // a number against a numeric text
        {QStringLiteral("a"), "=", QStringLiteral("A"), false, false},
        {vb::Variant(), "=", QStringLiteral(""), true, true},
        {vb::Variant(), "=", 0.0, true, true},
        {3.0, ">", 2.0, true, true},
        {3.0, "<", 2.0, false, false},
        {3.0, ">=", 3.0, true, true},
        {3.0, "<=", 2.0, false, false},
        {3.0, "<>", 2.0, true, true},
        {3.0, "=>", 3.0, false, false},                  // no such operator: never holds
        {3.0, "", 3.0, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(report::conditionHolds(c.left, QString::fromUtf8(c.op), c.right, false), c.print) << c.op;
        EXPECT_EQ(report::conditionHolds(c.left, QString::fromUtf8(c.op), c.right, true), c.exportHolds) << c.op;
    }
    // A text that is no number can't be measured by this operator: the call must raise an error,
    // not answer False.
    EXPECT_NE(testsupport::errorOf([] {
                  report::conditionHolds(QStringLiteral("abc"), QStringLiteral("<!>"), 1.0, false);
              }),
              0);
}

class ConditionTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // DVA has three conditions but NT=2; PRAZEN compares a number with a text and so fails
        // when run.
        define("[POZITIVNO]\nNT=1\nT1=plus\nT1P=AL,10,10\n"
               "[NEGATIVNO]\nNT=1\nT1=minus\nT1P=AL,10,10\n"
               "[X]\nNT=1\nT1=enako\nT1P=AL,10,10\n"
               "[DVA]\nNT=2\nPOGOJ1=RS1.Z,=,0,,NEPOLJA\nPOGOJ2=1,=,1,X\nPOGOJ3=1,=,1,POZITIVNO\n"
               "[PRAZEN]\nNT=1\nPOGOJ1=1,<!>,abc\n");
        params({vb::Variant(), QStringLiteral("A")});
        setAmount(0);
    }
    void setAmount(double z)
    {
        // Slot 1 is what RS1 in a condition reads. The whole recordset is replaced, so its one row
        // always carries the amount just set.
        st.recordsets[1] = memoryRecordset({{"Z", db::adCurrency}, {"VRSTA", db::adVarWChar}},
                                           {{cur(z), QStringLiteral("A")}});
    }
    QStringList printed()
    {
        QStringList t;
        for (const auto &d : surface->drawn)
            t << d.text;
        surface->clearLog();
        return t;
    }
};

TEST_F(ConditionTest, ThenAndElseSectionsAndTheFieldsAnswer)
{
    struct Case {
        double amount;
        const char *condition;
        // True only where the condition holds and its else-section is NEPOLJA.
        bool answer;
        const char *printed;
    } cases[] = {
        {5, "RS1.Z,>,0,POZITIVNO,NEGATIVNO", false, "plus"},
        {-5, "RS1.Z,>,0,POZITIVNO,NEGATIVNO", false, "minus"},
        {0, "RS1.Z,=,0,,NEPOLJA", true, ""},
        {3, "RS1.Z,=,0,,NEPOLJA", false, ""},
        {0, "RS1.VRSTA,=,#P1#,X", false, "enako"},   // placeholders on the right only
        {0, "#P1#,=,A,X", false, ""},                // the left is the text P1
        {0, "RS1.Z,=,0,X,NEPOLJA", true, "enako"},
        {0, "RS1.Z,=,1,X,  NEGATIVNO", false, "minus"},
        {0, "RS1.Z,?,0,X,NEGATIVNO", false, "minus"},  // unknown operator: the else-section
    };
    for (const Case &c : cases) {
        setAmount(c.amount);
        EXPECT_EQ(report::OBDELAJ_POGOJ(st, QString::fromUtf8(c.condition)), c.answer) << c.condition;
        EXPECT_EQ(printed().join(","), QString::fromUtf8(c.printed)) << c.condition;
    }
}

TEST_F(ConditionTest, TheLastConditionOfASectionSetsTheSwitch)
{
    bool fields = true;
    // With amount 0 POGOJ1 holds and answers True. With another amount both conditions would
    // answer False, and the test couldn't tell which one decided.
    setAmount(0);
    report::SEKCIJA(st, "DVA", fields);
    EXPECT_TRUE(fields);                         // POGOJ2 answered False after POGOJ1's True
    EXPECT_EQ(printed().join(","), "enako");     // POGOJ3 lies beyond NT
    QString description;
    EXPECT_NE(testsupport::errorOf([&] { report::SEKCIJA(st, "PRAZEN"); }, &description), 0);
    EXPECT_TRUE(description.contains("[PRAZEN]")) << description;
}

} // namespace

/*
 * Checks how typed dates are completed, how the SQL for a project's cost lines is built, and how
 * the lines and their totals load and refresh. The plain TEST cases call free functions with fixed
 * inputs, while the AnalyticDemo cases load an AnalyticLines over cnZevShape and compare its label
 * texts with sums queried directly over cnZev, so the expected totals follow the demo data.
 * googletest builds a new AnalyticDemo, and with it a new copy of the databases, for each test, so
 * a line written in one test is not there in the next.
 */
#include "planning/analytic.h"
#include "planning/analyticchecks.h"

#include "analytic_fixture.h"
#include "core/tols.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"

#include <gtest/gtest.h>

using namespace planning;

namespace {

// The trimmed text's length decides. One or two characters get ".03.2026" appended without a check
// for digits, so "5." becomes "5..03.2026" and "ab" becomes "ab.03.2026". Four digits are split
// into day and month and get the year; six or eight digits only get dots. Three or five characters
// come back unchanged.
TEST(AnalyticDate, CompletesTypedTextsWithTodaysMonthAndYear)
{
    const QDate today(2026, 3, 10);
    const struct {
        const char *typed, *expected;
    } cases[] = {
        {"", ""},           {"   ", ""},           {" 5 ", "5.03.2026"},      {"15", "15.03.2026"},
        {"0512", "05.12.2026"}, {"051226", "05.12.26"}, {"05122026", "05.12.2026"}, {"5.3", "5.3"},
        {"05.03.2026", "05.03.2026"}, {"123", "123"}, {"12345", "12345"}, {"5.", "5..03.2026"},
        {"ab", "ab.03.2026"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GDatum(QString::fromUtf8(c.typed), today), QString::fromUtf8(c.expected)) << c.typed;
}

TEST(AnalyticDate, TakesTodayFromTheProgramsClock)
{
    vb::setClockForTesting(QDateTime(QDate(2027, 11, 2), QTime(8, 0)));
    EXPECT_EQ(GDatum(QStringLiteral("7")), QStringLiteral("7.11.2027"));
    // Clears the set time, as ~AnalyticFirm does. A failed EXPECT_EQ does not leave the test, so
    // this line still runs.
    vb::setClockForTesting(QDateTime());
}

TEST(AnalyticCommands, QuoteTheProjectCode)
{
    EXPECT_EQ(lineSql(QStringLiteral("porabamateriala"), QStringLiteral("80001")),
              QStringLiteral("shape {Select * from porabamateriala where nalog = '80001'} "));
    EXPECT_EQ(sumSql(QStringLiteral("porabadela"), QStringLiteral("O'B")),
              QStringLiteral("shape {Select sum(vrednost) as vsota from porabadela where nalog = 'O''B'} "));
}

// Worked case for the rounding: 0.33336 becomes 0.3334 before the multiplication, and 0.3334 * 3
// is 1.0002; multiplying first would give 1.00008, which rounds to 1.0001. A null quantity counts
// as zero.
TEST(AnalyticValue, QuantityTimesPriceInCurrencyArithmetic)
{
    EXPECT_EQ(lineValue(vb::Variant(4.0), vb::Variant(vb::Currency::fromDouble(12.5))), vb::Currency::fromDouble(50));
    EXPECT_EQ(lineValue(vb::Variant::null(), vb::Variant(vb::Currency::fromDouble(12.5))), vb::Currency{});
    // The quantity is a currency amount first: four decimals.
    EXPECT_EQ(lineValue(vb::Variant(0.33336), vb::Variant(vb::Currency::fromDouble(3))),
              vb::Currency::fromDouble(1.0002));
    // Each factor fits into Currency, whose limit is about 9.2e14, but the product 1e18 does not,
    // so the error comes from the multiplication. Number 6 is VB's overflow error.
    try {
        lineValue(vb::Variant(1e9), vb::Variant(vb::Currency::fromDouble(1e9)));
        FAIL() << "no overflow";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), 6);
    }
}

class AnalyticDemo : public ::testing::Test {
protected:
    plantest::AnalyticFirm firm;

    // The code goes into the SQL unescaped, so callers must pass one without an apostrophe. A sum
    // over no rows is null, hence NzCurrency.
    vb::Currency plainSum(const QString &table, const QString &code)
    {
        return core::NzCurrency(firm.scalar(QStringLiteral("select sum(vrednost) from ") + table
                                            + QStringLiteral(" where nalog = '") + code + QStringLiteral("'")));
    }
    // A tab's total: its planned lines.
    vb::Currency plannedSum(const QString &table, const QString &code)
    {
        return core::NzCurrency(firm.scalar(
            QStringLiteral("select sum(vrednost) from %1 where nalog = '%2' and dp = 'P'").arg(table, code)));
    }
};

TEST_F(AnalyticDemo, SumsOfAProjectEqualPlainSqlPerKindAndInTotal)
{
    for (const char *code : {"80001", "80002"}) {
        AnalyticLines lines;
        lines.load(core::connections().cnZevShape, QString::fromLatin1(code));
        vb::Currency total, tabs;
        for (const LineKind &k : lineKinds()) {
            total += plainSum(k.table, QString::fromLatin1(code));
            // The tab's total is its planned lines', never planned and actual added.
            const vb::Currency s = plannedSum(k.table, QString::fromLatin1(code));
            // CCur reads the label back into an amount, which works only while the regional
            // settings match the decimal comma of the text.
            tabs += vb::CCur(vb::Variant(lines.sumText(k.number)));
            EXPECT_EQ(lines.sumText(k.number), vb::Format(vb::Variant(s), QStringLiteral("###,##0.00")))
                << code << " " << k.table.toStdString();
            EXPECT_EQ(lines.plannedText(k.number), lines.sumText(k.number));
            EXPECT_GT(lines.lines(k.number)->RecordCount(), 0) << code << " " << k.table.toStdString();
        }
        // "Stroški skupaj" totals the planned lines, the actual ones stand apart: the two added
        // would be neither.
        vb::Currency planned, actual;
        for (const LineKind &k : lineKinds()) {
            planned += core::NzCurrency(firm.scalar(QStringLiteral("select sum(vrednost) from %1 where nalog='%2' and dp='P'")
                                                        .arg(k.table, QString::fromLatin1(code))));
            actual += core::NzCurrency(firm.scalar(QStringLiteral("select sum(vrednost) from %1 where nalog='%2' and dp='D'")
                                                       .arg(k.table, QString::fromLatin1(code))));
        }
        // If both sums were equal, the check of totalText could not tell the planned lines from
        // all lines.
        EXPECT_NE(planned, total) << code << ": the fixture has actual lines";
        EXPECT_EQ(lines.totalText(), vb::Format(vb::Variant(planned), QStringLiteral("###,##0.00"))) << code;
        // The five tab totals add up to "Stroški skupaj".
        EXPECT_EQ(tabs, planned) << code;
        EXPECT_EQ(lines.actualTotalText(), vb::Format(vb::Variant(actual), QStringLiteral("###,##0.00"))) << code;
    }
}

TEST_F(AnalyticDemo, PlannedAndActualLinesBothCount)
{
    const vb::Variant planned = firm.scalar(
        QStringLiteral("select count(*) from porabamateriala where nalog='80001' and dp='P'"));
    const vb::Variant actual = firm.scalar(
        QStringLiteral("select count(*) from porabamateriala where nalog='80001' and dp='D'"));
    // Both counts must be above zero, or the final comparison would also hold for a load that
    // drops one of the two marks.
    EXPECT_GT(vb::CLng(planned), 0);
    EXPECT_GT(vb::CLng(actual), 0);
    AnalyticLines lines;
    lines.load(core::connections().cnZevShape, QStringLiteral("80001"));
    EXPECT_EQ(lines.lines(1)->RecordCount(), vb::CLng(planned) + vb::CLng(actual));
}

TEST_F(AnalyticDemo, AWrittenLineChangesItsSumAndTheTotalAtOnce)
{
    AnalyticLines lines;
    lines.load(core::connections().cnZevShape, QStringLiteral("80001"));
    const vb::Currency before = plainSum(QStringLiteral("porabadela"), QStringLiteral("80001"));
    const vb::Currency plannedBefore = plannedSum(QStringLiteral("porabadela"), QStringLiteral("80001"));
    const QString otherBefore = lines.sumText(1);
    auto rs = lines.lines(3);
    rs->AddNew();
    rs->Fields(QStringLiteral("nalog")).setValue(vb::Variant(QStringLiteral("80001")));
    rs->Fields(QStringLiteral("datum")).setValue(vb::Variant(vb::fromQDate(QDate(2026, 3, 10))));
    rs->Fields(QStringLiteral("dp")).setValue(vb::Variant(QStringLiteral("D")));
    rs->Fields(QStringLiteral("vrednost")).setValue(vb::Variant(vb::Currency::fromDouble(1234.5)));
    rs->Update();
    lines.refreshSum(3);
    const vb::Currency after = before + vb::Currency::fromDouble(1234.5);
    // Read over cnZev although the row was added through the recordset loaded over cnZevShape, so
    // it shows that the row reached the database.
    EXPECT_EQ(plainSum(QStringLiteral("porabadela"), QStringLiteral("80001")), after);
    // An actual line: the tab's planned total stays, the actual one takes it.
    EXPECT_EQ(lines.sumText(3), vb::Format(vb::Variant(plannedBefore), QStringLiteral("###,##0.00")));
    EXPECT_EQ(lines.sumText(1), otherBefore);
    vb::Currency actual;
    for (const LineKind &k : lineKinds())
        actual += core::NzCurrency(firm.scalar(QStringLiteral("select sum(vrednost) from %1 where nalog='80001' and dp='D'")
                                                   .arg(k.table)));
    EXPECT_EQ(lines.actualTotalText(), vb::Format(vb::Variant(actual), QStringLiteral("###,##0.00")));
}

TEST_F(AnalyticDemo, AProjectWithoutLinesShowsZeroThenAnEmptyLabelAfterARefresh)
{
    AnalyticLines lines;
    lines.load(core::connections().cnZevShape, QStringLiteral("99999"));
    for (const LineKind &k : lineKinds()) {
        EXPECT_EQ(lines.sumText(k.number), QStringLiteral("0,00"));
        EXPECT_TRUE(lines.lines(k.number)->EOF());
    }
    EXPECT_EQ(lines.totalText(), QStringLiteral("0,00"));
    // After load, kind 2 shows "0,00"; after its refresh the label is empty, and the total still
    // counts it as zero. The comparison with QString() holds for a null and for an empty text
    // alike.
    lines.refreshSum(2);
    EXPECT_EQ(lines.sumText(2), QString());
    EXPECT_EQ(lines.totalText(), QStringLiteral("0,00"));
}

// The doubled apostrophe gives nalog = '80''001', a valid literal that matches no line. Left
// single, it would end the literal after 80 and break the statement.
TEST_F(AnalyticDemo, AProjectCodeWithAnApostropheLoadsNothingAndFailsNothing)
{
    AnalyticLines lines;
    EXPECT_NO_THROW(lines.load(core::connections().cnZevShape, QStringLiteral("80'001")));
    EXPECT_EQ(lines.totalText(), QStringLiteral("0,00"));
}

} // namespace

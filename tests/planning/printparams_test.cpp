/*
 * Checks the parameter list built for a plan report, element by element, and the to-date proposed
 * for it. The condition elements begin with "& true", so one that does not apply shrinks to just
 * that. Strings are compared exactly, spaces included. The last test passes the list through the
 * shared handover into a real query, which shows that a condition also selects the right rows.
 */
#include "planning/printparams.h"

#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"

#include "core/globals.h"
#include "demofirm.h"
#include "platform/db/ado.h"
#include "platform/db/recordset.h"
#include "report/handover.h"
#include "report/sqlsource.h"

#include <gtest/gtest.h>

using planning::PlanReport;

namespace {

vb::Date date(int y, int m, int d) { return vb::DateSerial(y, m, d); }

// The bounds-checked access throws on a list that is too short instead of reading past its end.
QString element(const std::vector<vb::Variant> &p, size_t i) { return vb::CStr(p.at(i)); }

} // namespace

TEST(PlanReportParams, SummaryForEndOfOctoberWithOneProject)
{
    const auto p = planning::planReportParams(PlanReport::Summary, date(2026, 10, 31), QStringLiteral("31.10.2026"),
                                              QStringLiteral("3100"), QStringLiteral("3100"));
    // Elements 0 to 13, 14 unused, and 15 the ledger postings of the actual figures.
    ASSERT_EQ(p.size(), 16u);
    EXPECT_EQ(element(p, 15), "& (SELECT * FROM GK.promet WHERE true and status<>'S' ) AS promet");
    // These are elements 0 to 12; 13 is a date value and is checked apart. Elements 1, 3 and 8
    // reach up to the to-date, while 10, 11 and 12 take its month alone. With the year first,
    // 202610 sorts before 202701 even as text.
    const char *expected[] = {
        "  Do dne: 31.10.2026   \r\n",
        "& true  and  datumo <= datevalue('31.10.2026') ",
        "projekt",
        "& true  and mesec <=  '202610' ",
        "& true  and  projekt>='3100' and  projekt<='3100' ",
        " ",
        " ",
        " ",
        "& true and racuni.dur <= datevalue('31.10.2026') ",
        "OKTOBER 2026",
        "& true  and  month(datumo) ='10' and year(datumo)='2026'",
        "& true  and mesec =  '202610' ",
        "& true  and  month(racuni.dur) ='10' and year(racuni.dur)='2026'",
    };
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(element(p, i), QString::fromLatin1(expected[i])) << "element " << i;
    EXPECT_EQ(p[13].type(), vb::VarType::Date);
    EXPECT_EQ(vb::CDate(p[13]), date(2026, 10, 31));
}

// Element 14 moves on by a calendar month: 31.1.2027 gives month 2 although February has no 31st,
// and 31.12.2026 gives month 1 of 2027.
TEST(PlanReportParams, AnalyticMonthAfterTheToDate)
{
    struct Case {
        vb::Date to;
        const char *toText;
        const char *element14;
        // Element 1 is written from the date value, not from the typed text: 31.01.2027 becomes
        // 31.1.2027.
        const char *short1;
    } cases[] = {
        {date(2026, 10, 31), "31.10.2026", "& true and  month(datum) ='11' and year(datum)='2026'", "31.10.2026"},
        {date(2027, 1, 31), "31.01.2027", "& true and  month(datum) ='2' and year(datum)='2027'", "31.1.2027"},
        {date(2026, 12, 31), "31.12.2026", "& true and  month(datum) ='1' and year(datum)='2027'", "31.12.2026"},
    };
    for (const auto &c : cases) {
        const auto p = planning::planReportParams(PlanReport::Analytic, c.to, QString::fromLatin1(c.toText), {}, {});
        ASSERT_EQ(p.size(), 16u);
        EXPECT_EQ(element(p, 14), QString::fromLatin1(c.element14)) << c.toText;
        EXPECT_EQ(element(p, 1), QStringLiteral("& true  and  datumo <= datevalue('%1') ").arg(QString::fromLatin1(c.short1)));
        EXPECT_EQ(element(p, 4), QStringLiteral("& true ")) << "no project: all projects";
    }
}

// A blank last project turns the range into an equality, and a single space counts as blank. A
// blank first project drops the condition even when a last one is given. A quote inside a code is
// doubled so that it does not end the SQL literal.
TEST(PlanReportParams, ProjectRangeFormsAndQuotes)
{
    const vb::Date t = date(2026, 10, 31);
    const QString dt = QStringLiteral("31.10.2026");
    struct Case {
        const char *from, *until, *expected;
    } cases[] = {
        {"3100", "", "& true  and  projekt='3100'   "},
        {"3100", " ", "& true  and  projekt='3100'   "},
        {"3100", "3200", "& true  and  projekt>='3100' and  projekt<='3200' "},
        {"", "3200", "& true "},
        {" ", "", "& true "},
        {"O'K", "", "& true  and  projekt='O''K'   "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(element(planning::planReportParams(PlanReport::Summary, t, dt, QString::fromLatin1(c.from),
                                                  QString::fromLatin1(c.until)),
                       4),
                  QString::fromLatin1(c.expected))
            << c.from << "/" << c.until;
}

// Elements 8 and 14 come without the trailing space that the other empty conditions keep, and the
// exact comparison depends on it.
TEST(PlanReportParams, ZeroDateLeavesTheDateConditionsOut)
{
    const auto p = planning::planReportParams(PlanReport::Analytic, vb::Date{0}, QStringLiteral("  .  .    "), {}, {});
    EXPECT_EQ(element(p, 0), " ");
    for (size_t i : {1, 3, 10, 11, 12})
        EXPECT_EQ(element(p, i), "& true ") << i;
    EXPECT_EQ(element(p, 8), "& true");
    EXPECT_EQ(element(p, 14), "& true");
}

// From 10.12.2026 the previous month is November, so the result is 31.10.2026. The row for
// 31.3.2026 covers stepping back from a 31st across the shorter February.
TEST(PlanReportParams, DefaultToDateIsTheEndOfTheMonthBeforeThePrevious)
{
    struct Case {
        vb::Date today, expected;
    } cases[] = {
        {date(2026, 12, 10), date(2026, 10, 31)},
        {date(2027, 1, 15), date(2026, 11, 30)},
        {date(2028, 3, 1), date(2028, 1, 31)},
        {date(2026, 3, 31), date(2026, 1, 31)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(planning::defaultToDate(c.today), c.expected);
}

TEST(PlanReportParams, MonthConditionSelectsTheRowsOfTheToDatesMonth)
{
    plantest::DemoFirm firm;
    auto cn = core::connections().cnZev;
    cn->Execute(QStringLiteral("CREATE TABLE izpis_test (datumo DATETIME, oznaka VARCHAR(10))"));
    // The literals put the month first, so this is 5 October. The other two rows each miss by one
    // part, the month or the year, so both halves of the condition are needed to get a single row.
    cn->Execute(QStringLiteral("INSERT INTO izpis_test VALUES (#10/05/2026#, 'oktober')"));
    cn->Execute(QStringLiteral("INSERT INTO izpis_test VALUES (#11/05/2026#, 'november')"));
    cn->Execute(QStringLiteral("INSERT INTO izpis_test VALUES (#10/05/2025#, 'lani')"));
    report::resetHandover();
    report::handover().reportParams = planning::planReportParams(PlanReport::Summary, date(2026, 10, 31),
                                                                 QStringLiteral("31.10.2026"), {}, {});
    QString sql = QStringLiteral("SELECT oznaka FROM izpis_test WHERE #P10#");
    report::PARAMETRIVSQL(sql);
    db::Recordset rs;
    rs.Open(sql, cn, db::adOpenStatic, db::adLockReadOnly);
    ASSERT_EQ(rs.RecordCount(), 1) << sql.toStdString();
    EXPECT_EQ(vb::CStr(rs.Fields(0).Value()), "oktober");
    report::resetHandover();
}

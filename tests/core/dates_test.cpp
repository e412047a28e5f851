// Completion of masked date texts, the allowed date period of the own database and the
// comparison of a nullable value with a date.
#include "core/dates.h"
#include "core/globals.h"
#include "platform/db/fixture.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/datetime.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace core;

namespace {

// Checks how partly typed date texts are completed, how a masked date box accepts or refuses them,
// how a nullable value compares with a date, and which dates the obdobje table admits. Tests that
// depend on today hold a ClockGuard, which fixes the clock and on leaving scope hands back an
// empty QDateTime, so the fixed time does not reach the next test. The period tests first call
// open(), which puts a fresh database into the global connections, then ask about single dates.
class ClockGuard {
public:
    explicit ClockGuard(const QDateTime &now) { vb::setClockForTesting(now); }
    ~ClockGuard() { vb::setClockForTesting(QDateTime()); }
};

vb::Date day(int y, int m, int d) { return vb::DateSerial(y, m, d); }

TEST(CompleteDate, FillsInWhatWasLeftOut)
{
    const ClockGuard clock(QDateTime(QDate(2025, 5, 12), QTime(9, 30)));
    struct Case {
        const char *text;
        const char *expected;
    } cases[] = {
        {"  .  .    ", ""},           // untouched
        {"12.  .    ", "12.05.2025"}, // the day alone: this month and year
        {"12.05.    ", "12.05.2025"}, // no year
        {"12.  .2024", "12.05.2024"}, // no month
        {"  .05.2024", "  .05.2024"}, // no day: left for the caller's date test
        {"12.05.2024", "12.05.2024"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CompleteDate(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(CompleteDate, MonthAndYearFollowTheClock)
{
    // Month and year both differ from the test above, and the typed day 07 is not the clock's 3,
    // so 11 and 2031 can come only from the clock.
    const ClockGuard clock(QDateTime(QDate(2031, 11, 3), QTime(0, 0)));
    EXPECT_EQ(CompleteDate("07.  .    "), "07.11.2031");
    EXPECT_EQ(CompleteDate("07.01.    "), "07.01.2031");
}

// An accepted text is replaced in the box by its completed form; a refused one stays as typed.
// "29.02." would become 29.02.2025, which does not exist, so the box keeps its blank year.
TEST(ValidateDateBox, CompletesEmptiesOrRefuses)
{
    const ClockGuard clock(QDateTime(QDate(2025, 5, 12), QTime(9, 30)));
    struct Case {
        const char *typed;
        bool accepted;
        const char *after;
    } cases[] = {
        {"  .  .    ", true, "  .  .    "},
        {"12.  .    ", true, "12.05.2025"},
        {"29.02.    ", false, "29.02.    "}, // 2025 has no 29 February
        {"  .05.2024", false, "  .05.2024"},
        {"31.12.1999", true, "31.12.1999"},
    };
    for (const auto &c : cases) {
        grid::MaskedDateBox box;
        ASSERT_TRUE(box.setMaskedText(c.typed));
        EXPECT_EQ(ValidateDateBox(box), c.accepted) << c.typed;
        EXPECT_EQ(box.Text(), QString::fromUtf8(c.after)) << c.typed;
    }
}

TEST(IsSameDate, NullTimeAndEqualDates)
{
    const vb::Date d = day(2025, 5, 12);
    EXPECT_FALSE(IsSameDate(vb::Variant::null(), d));
    // The serial counts days, so 10.0 / 24 makes it ten in the morning of the same day: a value
    // with a time part is not the same date.
    EXPECT_FALSE(IsSameDate(vb::Variant(vb::Date{d.serial + 10.0 / 24}), d));
    EXPECT_TRUE(IsSameDate(vb::Variant(d), d));
    EXPECT_FALSE(IsSameDate(vb::Variant(day(2025, 5, 13)), d));
}

class AllowedPeriod : public ::testing::Test {
protected:
    void SetUp() override { resetGlobals(); }
    // Runs before fx is destroyed, so the globals are reset while the fixture's files still exist.
    void TearDown() override { resetGlobals(); }
    // May be called several times in one test: each call has to start from an empty ZEV.MDB, since
    // the same table is created again.
    void open(const QString &sql)
    {
        fx.create("ZEV.MDB", sql);
        connections().cnZev = fx.open("ZEV.MDB");
    }
    dbtest::Fixture fx;
};

TEST_F(AllowedPeriod, BothEndsIncluded)
{
    open("CREATE TABLE obdobje (Datumod DATETIME, Datumdo DATETIME);"
         "INSERT INTO obdobje VALUES ('2025-02-01', '2025-02-28');");
    struct Case {
        vb::Date date;
        bool allowed;
    } cases[] = {
        {day(2025, 1, 31), false},
        {day(2025, 2, 1), true},
        {day(2025, 2, 15), true},
        {day(2025, 2, 28), true},
        {day(2025, 3, 1), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsDateInAllowedPeriod(c.date), c.allowed) << vb::toIsoText(c.date).toStdString();
}

TEST_F(AllowedPeriod, NoLimitCases)
{
    // Earlier than the period's start in February 2025, so a true result below shows that no start
    // was applied.
    const vb::Date d = day(1990, 1, 1);
    open("CREATE TABLE other (x INTEGER);");
    EXPECT_TRUE(IsDateInAllowedPeriod(d)) << "no table";

    open("CREATE TABLE OBDOBJE (Datumod DATETIME, Datumdo DATETIME);"
         "INSERT INTO OBDOBJE VALUES ('2025-02-01', '2025-02-28');");
    EXPECT_TRUE(IsDateInAllowedPeriod(d)) << "the name differs in letter case only";

    open("CREATE TABLE obdobje (Datumod DATETIME, Datumdo DATETIME);");
    EXPECT_TRUE(IsDateInAllowedPeriod(d)) << "no row";

    // An empty side leaves the period open on that side only.
    open("CREATE TABLE obdobje (Datumod DATETIME, Datumdo DATETIME);"
         "INSERT INTO obdobje VALUES ('2025-02-01', NULL);");
    EXPECT_FALSE(IsDateInAllowedPeriod(d)) << "open end, a date before the start";
    EXPECT_TRUE(IsDateInAllowedPeriod(day(2030, 1, 1))) << "open end";
    open("CREATE TABLE obdobje (Datumod DATETIME, Datumdo DATETIME);"
         "INSERT INTO obdobje VALUES (NULL, '2025-02-28');");
    EXPECT_TRUE(IsDateInAllowedPeriod(d)) << "open start";
    EXPECT_FALSE(IsDateInAllowedPeriod(day(2025, 3, 1))) << "open start, a date after the end";
}

TEST_F(AllowedPeriod, ReadAnewOnEveryCallFromTheFirstRow)
{
    // 1 June 2020 fits the second row but is refused, because only the first row counts.
    open("CREATE TABLE obdobje (Datumod DATETIME, Datumdo DATETIME);"
         "INSERT INTO obdobje VALUES ('2025-01-01', '2025-12-31');"
         "INSERT INTO obdobje VALUES ('2020-01-01', '2020-12-31');");
    EXPECT_TRUE(IsDateInAllowedPeriod(day(2025, 6, 1)));
    EXPECT_FALSE(IsDateInAllowedPeriod(day(2020, 6, 1)));
    // Changes the row behind the open connection. 1 June 2025 was allowed a moment ago, so a
    // remembered period would fail the next check.
    dbtest::runSql(fx.path("ZEV.MDB"), "UPDATE obdobje SET Datumdo = '2025-03-31' WHERE Datumod = '2025-01-01'");
    EXPECT_FALSE(IsDateInAllowedPeriod(day(2025, 6, 1)));
}

TEST_F(AllowedPeriod, InvertedPeriodAllowsNothing)
{
    // The ends are not swapped: 1 January equals the end but lies before the start, so it is
    // refused too.
    open("CREATE TABLE obdobje (Datumod DATETIME, Datumdo DATETIME);"
         "INSERT INTO obdobje VALUES ('2025-12-31', '2025-01-01');");
    EXPECT_FALSE(IsDateInAllowedPeriod(day(2025, 6, 1)));
    EXPECT_FALSE(IsDateInAllowedPeriod(day(2025, 1, 1)));
}

} // namespace

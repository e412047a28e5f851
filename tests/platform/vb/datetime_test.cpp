/*
 * Checks date arithmetic on serials, where the whole part counts days from 30.12.1899 and the
 * fraction is the time of day. The first tests pin DateSerial and TimeSerial to known numbers, and
 * the later ones use both to build their inputs and expected values. Calendar steps, differences,
 * week numbers, ISO text and Qt's date types follow. The last test replaces the clock that Today,
 * Now, Timer and CDate read, and has to put it back.
 */
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"

#include "support/vberror.h"

#include <gtest/gtest.h>

using namespace vb;

namespace {

using testsupport::errorOf;

TEST(DateSerials, KnownDays)
{
    EXPECT_EQ(DateSerial(1899, 12, 30).serial, 0);
    EXPECT_EQ(DateSerial(1900, 1, 1).serial, 2);
    EXPECT_EQ(DateSerial(2010, 2, 1).serial, 40210);
    EXPECT_EQ(DateSerial(1899, 12, 29).serial, -1);
    EXPECT_EQ(DateSerial(100, 1, 1).serial, kMinDateSerial);
    EXPECT_EQ(DateSerial(9999, 12, 31).serial, 2958465);
}

// Months and days outside their range carry over. Day 0 is the last day of the month before, month
// 0 is December of the year before, and month -1 is its November.
TEST(DateSerials, CarryOverAndTwoDigitYears)
{
    EXPECT_EQ(DateSerial(2010, 13, 1), DateSerial(2011, 1, 1));
    EXPECT_EQ(DateSerial(2010, 3, 0), DateSerial(2010, 2, 28));
    EXPECT_EQ(DateSerial(2012, 0, 1), DateSerial(2011, 12, 1));
    EXPECT_EQ(DateSerial(2010, 1, 32), DateSerial(2010, 2, 1));
    EXPECT_EQ(DateSerial(2010, -1, 1), DateSerial(2009, 11, 1));
    EXPECT_EQ(DateSerial(10, 1, 1), DateSerial(2010, 1, 1));
    // Two-digit years by the regional rule: 00..49 this century, 50..99 the last.
    EXPECT_EQ(DateSerial(30, 1, 1), DateSerial(2030, 1, 1));
    EXPECT_EQ(DateSerial(49, 1, 1), DateSerial(2049, 1, 1));
    EXPECT_EQ(DateSerial(50, 1, 1), DateSerial(1950, 1, 1));
    EXPECT_EQ(errorOf([] { DateSerial(10000, 1, 1); }), err::InvalidProcedureCall);
    // The range is checked after the carry: 32 December 9999 would fall in the year 10000.
    EXPECT_EQ(errorOf([] { DateSerial(9999, 12, 32); }), err::InvalidProcedureCall);
}

TEST(DateSerials, PartsOfNegativeSerialsCountTimeForward)
{
    // -1.25 is 29.12.1899 06:00: the fraction counts from that day's midnight
    const Date d{-1.25};
    EXPECT_EQ(Day(d), 29);
    EXPECT_EQ(Month(d), 12);
    EXPECT_EQ(Year(d), 1899);
    EXPECT_EQ(Hour(d), 6);
    EXPECT_EQ(Weekday(d), vbFriday);
    // Adding 1/24 to the serial would be wrong below zero: -1.25 would become about -1.208, which
    // reads as 05:00. The right answer, 07:00 on the same day, is -1 - 7/24.
    EXPECT_EQ(DateAdd("h", 1, d).serial, -1.0 - 7.0 / 24);
    // A full day later the date crosses zero, and 06:00 turns from -1.25 into 0.25.
    EXPECT_EQ(DateAdd("h", 24, d).serial, 0.25);
    EXPECT_EQ(toIsoText(d), "1899-12-29 06:00:00");
}

TEST(DateSerials, TimesRoundToTheSecond)
{
    const Date t = TimeSerial(13, 45, 30);
    EXPECT_EQ(Hour(t), 13);
    EXPECT_EQ(Minute(t), 45);
    EXPECT_EQ(Second(t), 30);
    // Minutes beyond 59 carry into the hours.
    EXPECT_EQ(TimeSerial(0, 90, 0), TimeSerial(1, 30, 0));
    EXPECT_EQ(Second(Date{40210 + 59.9999 / 86400}), 0); // 59.9999 s rounds to the next minute
    EXPECT_EQ(Minute(Date{40210 + 59.9999 / 86400}), 1);
}

// Weekday counts from Sunday unless told otherwise, so a Monday is 2. WeekdayName by default
// follows the system's first day, Monday here, so its 1 is "ponedeljek". A number from a plain
// Weekday() therefore needs vbSunday passed to WeekdayName.
TEST(Weekdays, CountFromTheGivenFirstDay)
{
    const Date mon = DateSerial(2010, 2, 1);
    EXPECT_EQ(Weekday(mon), 2);
    EXPECT_EQ(Weekday(mon, vbMonday), 1);
    EXPECT_EQ(Weekday(mon, vbUseSystemDayOfWeek), 1);
    EXPECT_EQ(Weekday(DateSerial(2010, 2, 7)), vbSunday);
    EXPECT_EQ(Weekday(Date{0}), vbSaturday);
    EXPECT_EQ(WeekdayName(1), "ponedeljek");
    EXPECT_EQ(WeekdayName(7), "nedelja");
    EXPECT_EQ(WeekdayName(1, false, vbSunday), "nedelja");
    EXPECT_EQ(WeekdayName(4, true), "čet");
    EXPECT_EQ(MonthName(3), "marec");
    EXPECT_EQ(MonthName(8, true), "avg");
    EXPECT_EQ(errorOf([] { MonthName(13); }), err::InvalidProcedureCall);
    EXPECT_TRUE(Weekday(Variant::null()).isNull());
}

// n is a Double so that the table can hold fractional counts, such as 1.5 days.
struct AddCase {
    const char *interval;
    double n;
    Date from;
    Date expected;
};

// Months, quarters and years keep the day where they can and otherwise stop at the month's end: 31
// January plus a month is 28 February, or 29 in a leap year. "y" and "w" add single days just as
// "d" does, and the interval's letter case does not matter.
TEST(DateAdd, IntervalsAndMonthEnds)
{
    const Date jan31 = DateSerial(2010, 1, 31);
    const AddCase cases[] = {
        {"m", 1, jan31, DateSerial(2010, 2, 28)},
        {"m", 1, DateSerial(2012, 1, 31), DateSerial(2012, 2, 29)},
        {"m", -1, DateSerial(2010, 3, 31), DateSerial(2010, 2, 28)},
        {"M", 13, jan31, DateSerial(2011, 2, 28)},
        {"q", 1, DateSerial(2010, 11, 30), DateSerial(2011, 2, 28)},
        {"yyyy", 1, DateSerial(2012, 2, 29), DateSerial(2013, 2, 28)},
        {"d", 1, jan31, DateSerial(2010, 2, 1)},
        {"y", -31, jan31, DateSerial(2009, 12, 31)},
        {"w", 3, jan31, DateSerial(2010, 2, 3)},
        {"ww", 2, jan31, DateSerial(2010, 2, 14)},
        {"d", 1.5, jan31, DateSerial(2010, 2, 2)}, // halves to even
        {"h", 25, jan31, Date{DateSerial(2010, 2, 1).serial + 1.0 / 24}},
        {"n", -1, jan31, Date{DateSerial(2010, 1, 30).serial + 1439.0 / 1440}},
        {"s", 86400, jan31, DateSerial(2010, 2, 1)},
    };
    // Hours and minutes are fractions of a day with no exact binary form, hence the tolerance.
    // 1e-9 of a day is under a tenth of a millisecond.
    for (const AddCase &c : cases)
        EXPECT_NEAR(DateAdd(QString::fromLatin1(c.interval), c.n, c.from).serial, c.expected.serial, 1e-9)
            << c.interval << " " << c.n;
    EXPECT_EQ(errorOf([] { DateAdd("x", 1, Date{0}); }), err::InvalidProcedureCall);
    EXPECT_EQ(errorOf([] { DateAdd("yyyy", 1, DateSerial(9999, 6, 1)); }), err::InvalidProcedureCall);
    EXPECT_TRUE(DateAdd("d", Variant(1), Variant::null()).isNull());
}

// expected counts from a to b, so it is negative when b is the earlier one.
struct DiffCase {
    const char *interval;
    Date a, b;
    long long expected;
};

// What counts is the boundaries passed, not the time elapsed. dec31 is less than 15 minutes before
// jan1, yet they are a year, a month and a day apart, while 12:00 to 12:59 is 0 hours. "w" instead
// counts full spans of seven days: 13 days give 1.
TEST(DateDiff, CountsBoundariesCrossed)
{
    const Date dec31{DateSerial(2010, 12, 31).serial + 0.99};
    const Date jan1 = DateSerial(2011, 1, 1);
    const DiffCase cases[] = {
        {"yyyy", dec31, jan1, 1},
        {"m", dec31, jan1, 1},
        {"q", DateSerial(2010, 3, 31), DateSerial(2010, 4, 1), 1},
        {"d", dec31, jan1, 1},
        {"d", jan1, dec31, -1},
        {"d", DateSerial(2010, 1, 1), DateSerial(2010, 12, 31), 364},
        {"h", Date{0.5}, Date{0.5 + 59.0 / 1440}, 0},
        {"n", Date{0.5}, Date{0.5 + 59.0 / 1440}, 59},
        {"s", Date{0}, Date{1}, 86400},
        {"w", DateSerial(2010, 2, 1), DateSerial(2010, 2, 14), 1},
        // calendar weeks: Sunday to the following Sunday is one boundary
        {"ww", DateSerial(2010, 2, 6), DateSerial(2010, 2, 7), 1},
        {"ww", DateSerial(2010, 2, 7), DateSerial(2010, 2, 13), 0},
    };
    for (const DiffCase &c : cases)
        EXPECT_EQ(DateDiff(QString::fromLatin1(c.interval), c.a, c.b), c.expected) << c.interval;
    // With weeks starting on Monday, going from Sunday the 7th to Monday the 8th crosses into a
    // new week.
    EXPECT_EQ(DateDiff("ww", DateSerial(2010, 2, 7), DateSerial(2010, 2, 8), vbMonday), 1);
    EXPECT_TRUE(DateDiff("d", Variant::null(), Variant(jan1)).isNull());
    EXPECT_EQ(DateDiff("d", Variant("1.1.2011"), Variant("31.1.2011")).toLong(), 30);
    // Almost 9900 years are about 3.1e11 seconds, too many for a 32-bit Long.
    EXPECT_EQ(errorOf([] { DateDiff("s", Variant(DateSerial(100, 1, 1)), Variant(DateSerial(9999, 1, 1))); }), err::Overflow);
}

// By default week 1 is the one holding 1 January, and weeks start on Sunday.
TEST(DatePart, WeeksOfTheYear)
{
    EXPECT_EQ(DatePart("ww", DateSerial(2010, 1, 1)), 1);
    EXPECT_EQ(DatePart("ww", DateSerial(2010, 1, 3)), 2); // Sunday starts week 2
    // 1 January 2010 is a Friday, so its Monday-based week has only three days in 2010. Under the
    // four-day rule it still belongs to the old year, as week 53.
    EXPECT_EQ(DatePart("ww", DateSerial(2010, 1, 1), vbMonday, vbFirstFourDays), 53);
    EXPECT_EQ(DatePart("ww", DateSerial(2010, 1, 4), vbMonday, vbFirstFourDays), 1);
    EXPECT_EQ(DatePart("ww", DateSerial(2010, 1, 4), vbMonday, vbFirstFullWeek), 1);
    EXPECT_EQ(DatePart("y", DateSerial(2010, 12, 31)), 365);
    EXPECT_EQ(DatePart("q", DateSerial(2010, 12, 31)), 4);
    EXPECT_EQ(DatePart("w", DateSerial(2010, 2, 1), vbMonday), 1);
}

// Midnight is left out of the text, and years are padded to four digits. A bare time keeps its day
// 0, written as 1899-12-30.
TEST(IsoText, RoundTripsAndRefusesOtherForms)
{
    EXPECT_EQ(toIsoText(DateSerial(2010, 2, 1)), "2010-02-01");
    EXPECT_EQ(toIsoText(Date{DateSerial(2010, 2, 1).serial + TimeSerial(13, 5, 0).serial}), "2010-02-01 13:05:00");
    EXPECT_EQ(toIsoText(DateSerial(100, 1, 1)), "0100-01-01");
    EXPECT_EQ(toIsoText(TimeSerial(10, 0, 0)), "1899-12-30 10:00:00");
    for (double s : {0.0, 40210.0, 40210.75, -1.25, -657434.0, 2958465.5}) {
        const auto back = fromIsoText(toIsoText(Date{s}));
        // The assertion stops the test before the empty result would be dereferenced.
        ASSERT_TRUE(back) << s;
        EXPECT_NEAR(back->serial, s, 1e-9) << s;
    }
    // Reading is looser than writing: a "T" may stand between date and time, seconds may be
    // missing, and they may have a fraction.
    EXPECT_NEAR(fromIsoText("2010-02-01T13:05")->serial, 40210 + 13.0 / 24 + 5.0 / 1440, 1e-9);
    EXPECT_NEAR(fromIsoText("2010-02-01 00:00:00.5")->serial, 40210 + 0.5 / 86400, 1e-12);
    for (const char *bad : {"", "1.2.2010", "2010-2-1", "2010-02-30", "2010-02-01 25:00", "2010-02-01x", "abcd-ef-gh"})
        EXPECT_FALSE(fromIsoText(QString::fromLatin1(bad))) << bad;
}

TEST(QtDates, ConvertBothWays)
{
    EXPECT_EQ(toQDate(DateSerial(2010, 2, 1)), QDate(2010, 2, 1));
    EXPECT_EQ(fromQDate(QDate(1899, 12, 29)).serial, -1);
    EXPECT_EQ(toQDateTime(Date{40210.75}), QDateTime(QDate(2010, 2, 1), QTime(18, 0)));
    EXPECT_EQ(fromQDateTime(QDateTime(QDate(2010, 2, 1), QTime(18, 0))).serial, 40210.75);
    // An invalid QDate raises an error rather than turning into some serial.
    EXPECT_EQ(errorOf([] { fromQDate(QDate()); }), err::InvalidProcedureCall);
}

// The fixed clock is shared by the whole process, so it has to be released before the test ends,
// or later tests would still live in 2012.
TEST(Clock, CanBeFixedForTests)
{
    setClockForTesting(QDateTime(QDate(2012, 3, 4), QTime(5, 6, 7)));
    EXPECT_EQ(Today(), DateSerial(2012, 3, 4));
    EXPECT_EQ(Hour(Now()), 5);
    EXPECT_EQ(Timer(), 5 * 3600 + 6 * 60 + 7);
    // a date typed without its year takes the current one
    EXPECT_EQ(CDate("1.2"), DateSerial(2012, 2, 1));
    // An invalid QDateTime hands the clock back to the system.
    setClockForTesting(QDateTime());
    EXPECT_EQ(Today(), fromQDate(QDate::currentDate()));
}

} // namespace

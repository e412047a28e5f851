// The one reading of a typed date: what a masked box, a grid's date column and a dialog take.
#include "platform/vb/datetime.h"
#include "platform/vb/typeddate.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace vb;

namespace {

// Reading an incomplete date takes the missing month or year from the clock, so the clock is fixed
// at 16 December 2026. The expected dates below depend on that day. TearDown hands over a null
// QDateTime in place of the fixed time.
class TypedDates : public ::testing::Test {
protected:
    void SetUp() override { setClockForTesting(QDateTime(QDate(2026, 12, 16), QTime(10, 0))); }
    void TearDown() override { setClockForTesting(QDateTime()); }
};

TEST_F(TypedDates, ReadsDayMonthAndAYearOfFourOrTwoDigits)
{
    // Two-digit years fall in the century that suits the allowed range: 26 and 30 become 2026 and
    // 2030, 95 becomes 1995. Without points, eight digits carry a long year and six a short one.
    const struct {
        const char *text;
        Date expected;
    } cases[] = {
        {"15.11.2026", DateSerial(2026, 11, 15)},
        {"15.6.26", DateSerial(2026, 6, 15)},
        {"30.6.30", DateSerial(2030, 6, 30)}, // not 1930
        {"1.2.95", DateSerial(1995, 2, 1)},
        {"15062026", DateSerial(2026, 6, 15)},
        {"150626", DateSerial(2026, 6, 15)},
        {"15.06.2026", DateSerial(2026, 6, 15)},
        {"15.6 .2026", DateSerial(2026, 6, 15)}, // a masked box's blank
        {"12.05.    ", DateSerial(2026, 5, 12)},  // completed with this year
        {"12.  .2024", DateSerial(2024, 12, 12)}, // completed with this month
        {"01.01.1990", DateSerial(1990, 1, 1)},
        {"31.12.2036", DateSerial(2036, 12, 31)},
        {"5.3", DateSerial(2026, 3, 5)},
        {"5.3.", DateSerial(2026, 3, 5)},
    };
    for (const auto &c : cases) {
        const TypedDate d = readTypedDate(QString::fromLatin1(c.text));
        EXPECT_TRUE(d.ok()) << c.text;
        EXPECT_EQ(d.date, c.expected) << c.text;
    }
}

TEST_F(TypedDates, RefusesWhatIsNoWholeDateOrOutsideTheFirmsYears)
{
    // The shape is judged before the year. A year of three digits is no date at all, while 0202
    // has its four digits and fails only on the range, which runs from 1990 to 2036. Blanks and
    // points alone count as an empty box, not as a wrong date.
    const struct {
        const char *text;
        TypedDateFault fault;
    } cases[] = {
        {"15.11.202 ", TypedDateFault::NotDate},  // a year a digit short
        {"01.01.202", TypedDateFault::NotDate},
        {"1506262", TypedDateFault::NotDate},
        {"  .06.2026", TypedDateFault::NotDate},  // no day
        {".06.2026", TypedDateFault::NotDate},
        {"31.02.2026", TypedDateFault::NotDate},
        {"15.13.2026", TypedDateFault::NotDate},
        {"15.6.2026 10:00", TypedDateFault::NotDate},
        {"2026-06-15", TypedDateFault::NotDate},
        {"15.6.7", TypedDateFault::NotDate},
        {"abc", TypedDateFault::NotDate},
        {"31.12.1989", TypedDateFault::YearOutOfRange},
        {"01.01.2037", TypedDateFault::YearOutOfRange},
        {"1.1.60", TypedDateFault::YearOutOfRange}, // 1960
        {"15.11.0202", TypedDateFault::YearOutOfRange},
        {"", TypedDateFault::Empty},
        {"  .  .    ", TypedDateFault::Empty},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readTypedDate(QString::fromLatin1(c.text)).fault, c.fault) << c.text;
}

TEST_F(TypedDates, TheRefusalNamesTheFieldAndTheAllowedYears)
{
    // The message quotes the typed text without its trailing blank, so "15.11.202 " appears as
    // "15.11.202".
    const QString wrong = typedDateRefusal(readTypedDate("15.11.202 "), "Datum", "15.11.202 ");
    EXPECT_EQ(wrong, QString::fromUtf8("Datum v polju \"Datum\" ni pravilen: \"15.11.202\"."));
    const QString old = typedDateRefusal(readTypedDate("15.11.1202"), "Obdobje do", "15.11.1202");
    EXPECT_EQ(old, QString::fromUtf8("Leto datuma v polju \"Obdobje do\" mora biti med 1990 in 2036: \"15.11.1202\"."));
    // An accepted date gives an empty refusal, so a caller can test the message itself.
    EXPECT_TRUE(typedDateRefusal(readTypedDate("1.1.2026"), "X", "1.1.2026").isEmpty());
    // Day and month are padded to two digits when a date is written out, though they may be typed
    // with one.
    EXPECT_EQ(typedDateText(DateSerial(2026, 6, 5)), "05.06.2026");
}

} // namespace

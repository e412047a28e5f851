// Values at and past the limits of the runtime's types, as data can bring them (a CALC
// expression, an SQL function, a report expression): each raises VB's error or gives VB's
// value, never a wrapped number or a dead process.
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"

#include "support/vberror.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace vb;

namespace {

using testsupport::errorOf;

// Checks that a count is judged before a text is built: negative counts are an invalid call, and
// counts above kMaxStringLength run out of string space.
TEST(Limits, RepeatedTextsBeyondAStringRaiseOutOfStringSpace)
{
    const struct {
        int count;
        long error; // 0: a text of `count` characters
    } cases[] = {
        {0, 0},
        {5, 0},
        {-1, err::InvalidProcedureCall},
        {INT_MIN, err::InvalidProcedureCall},
        {kMaxStringLength + 1, err::OutOfStringSpace},
        {2147483474, err::OutOfStringSpace},
        {INT_MAX, err::OutOfStringSpace},
    };
    for (const auto &c : cases) {
        // The three ways to repeat a character must share the same limits. Given a text, String
        // repeats a single character, so "xy" with count 5 has length 5, not 10.
        const std::function<QString()> calls[] = {
            [&] { return Space(c.count); },
            [&] { return vb::String(c.count, QChar(u'č')); },
            [&] { return vb::String(c.count, QStringLiteral("xy")); },
        };
        for (const auto &call : calls) {
            QString out;
            // errorOf returns the number of the raised error, or 0 when nothing is raised. The
            // text therefore has to leave the lambda through `out`.
            EXPECT_EQ(errorOf([&] { out = call(); }), c.error) << c.count;
            if (c.error == 0) {
                EXPECT_EQ(out.size(), c.count);
            }
        }
    }
    // The second argument of errorOf receives the description, which must be the standard text for
    // that error number.
    QString description;
    errorOf([] { Space(INT_MAX); }, &description);
    EXPECT_EQ(description, errorDescription(err::OutOfStringSpace));
}

// The extremes of Currency: -922 337 203 685 477,5808 and 922 337 203 685 477,5807.
const Currency kMin = Currency::fromRaw(INT64_MIN);
// Its magnitude is one raw unit smaller than that of kMin, so -kMax fits the range and -kMin does
// not.
const Currency kMax = Currency::fromRaw(INT64_MAX);

// Whole units nearest the ends are INT64_MIN + 5808 and INT64_MAX - 5807. Int goes down, so from
// the minimum it would need -922337203685478 and overflows, while Fix cuts towards zero and stays
// inside. Rounding the maximum to 2 places turns ,5807 into ,58, seven raw units lower. With 3
// places it becomes ,581, which is past the end.
TEST(Limits, CurrencyLeavingItsRangeOverflows)
{
    const struct {
        const char *what;
        // Returning a Variant lets one table hold the Currency operators, the Variant operators
        // and the functions.
        std::function<Variant()> op;
        long error;         // 0: the result is `raw`
        int64_t raw = 0;
    } cases[] = {
        {"Int(min)", [] { return Int(Variant(kMin)); }, err::Overflow},
        {"Int(min + 0,5)", [] { return Int(Variant(Currency::fromRaw(INT64_MIN + 5000))); }, err::Overflow},
        {"Int(min + 0,5808)", [] { return Int(Variant(Currency::fromRaw(INT64_MIN + 5808))); }, 0, INT64_MIN + 5808},
        {"Fix(min)", [] { return Fix(Variant(kMin)); }, 0, INT64_MIN + 5808},
        {"Int(max)", [] { return Int(Variant(kMax)); }, 0, INT64_MAX - 5807},
        {"Fix(max)", [] { return Fix(Variant(kMax)); }, 0, INT64_MAX - 5807},
        {"Round(max)", [] { return Variant(Round(kMax)); }, err::Overflow},
        {"Round(min)", [] { return Variant(Round(kMin)); }, err::Overflow},
        {"Round(max, 2)", [] { return Variant(Round(kMax, 2)); }, 0, INT64_MAX - 7},
        {"Round(max, 3)", [] { return Variant(Round(kMax, 3)); }, err::Overflow},
        {"Round(min, 3)", [] { return Variant(Round(kMin, 3)); }, err::Overflow},
        {"Round(Variant max)", [] { return Round(Variant(kMax)); }, err::Overflow},
        {"max + 0,0001", [] { return Variant(kMax + Currency::fromRaw(1)); }, err::Overflow},
        {"min - 0,0001", [] { return Variant(kMin - Currency::fromRaw(1)); }, err::Overflow},
        {"-min", [] { return Variant(-kMin); }, err::Overflow},
        {"-max", [] { return Variant(-kMax); }, 0, -INT64_MAX},
        {"max += max", [] { Currency c = kMax; c += kMax; return Variant(c); }, err::Overflow},
        {"min -= max", [] { Currency c = kMin; c -= kMax; return Variant(c); }, err::Overflow},
        {"Variant max + 1", [] { return Variant(kMax) + Variant(1); }, err::Overflow},
        {"Variant min - 0,5", [] { return Variant(kMin) - Variant(0.5); }, err::Overflow},
        {"Variant -min", [] { return -Variant(kMin); }, err::Overflow},
        {"Variant max * 2", [] { return Variant(kMax) * Variant(2); }, err::Overflow},
        {"Variant max * max", [] { return Variant(kMax) * Variant(kMax); }, err::Overflow},
        {"Variant min * -1,0", [] { return Variant(kMin) * Variant(-1.0); }, err::Overflow},
        {"Variant min * 1", [] { return Variant(kMin) * Variant(1); }, 0, INT64_MIN},
        {"Abs(min)", [] { return Abs(Variant(kMin)); }, err::Overflow},
        {"CCur(1e15)", [] { return Variant(CCur(1e15)); }, err::Overflow},
        {"CCur(-1e300)", [] { return Variant(CCur(-1e300)); }, err::Overflow},
    };
    for (const auto &c : cases) {
        Variant v;
        // The operation runs inside the lambda, so that an error it raises is caught and compared
        // with the row.
        EXPECT_EQ(errorOf([&] { v = c.op(); }), c.error) << c.what;
        if (c.error == 0) {
            // The result must still be Currency. Near this size a Double moves in steps of 0,125
            // and could not hold the last decimals that the raw comparison checks.
            EXPECT_EQ(v.type(), VarType::Currency) << c.what;
            EXPECT_EQ(v.currencyValue().raw, c.raw) << c.what;
        }
    }
    // Whole-number conversions of the extremes overflow their own, smaller ranges.
    EXPECT_EQ(errorOf([] { CLng(Variant(kMin)); }), err::Overflow);
    EXPECT_EQ(errorOf([] { CInt(Variant(kMax)); }), err::Overflow);
}

// IsNumeric answers True exactly where CDbl succeeds; CCur reads any exponent and any
// number of digits without overflowing on the way.
TEST(Limits, NumericTextsAgreeWithTheirConversions)
{
    // CCur rounds what lies beyond four decimals, a half going to the even neighbour: 0,00005 is
    // half a raw unit and gives 0, 0,00015 is one and a half and gives 2. A single digit far
    // behind the half is enough to round up to 1. An exponent too small for a Double gives 0, but
    // one too large overflows. 1E308 is a valid Double yet far outside Currency, so the two
    // conversions have separate error columns.
    const struct {
        const char *text;
        bool numeric;
        long dblError;   // CDbl, and Val of the same text
        long curError;   // CCur; 0: the result is `raw`
        int64_t raw = 0;
    } cases[] = {
        {"9D373", false, err::Overflow, err::Overflow},
        {"5e+3268", false, err::Overflow, err::Overflow},
        {"-1E309", false, err::Overflow, err::Overflow},
        {"1E2147483647", false, err::Overflow, err::Overflow},
        {"1E99999999999999999999", false, err::Overflow, err::Overflow},
        {"1E-2147483648", true, 0, 0, 0},
        {"5E-99999999999999999999", true, 0, 0, 0},
        {"1E308", true, 0, err::Overflow},
        {"1,5E3", true, 0, 0, 15000000},
        {"0,12345678901234567890123456789", true, 0, 0, 1235},
        {"123456789012345678901234567890E-20", true, 0, 0, 12345678901235},
        {"0,00005", true, 0, 0, 0},            // halves to the even neighbour
        {"0,00015", true, 0, 0, 2},
        {"0,000050000000000000000001", true, 0, 0, 1},
        {"922.337.203.685.477,5807", true, 0, 0, INT64_MAX},
        {"-922.337.203.685.477,5808", true, 0, 0, INT64_MIN},
        {"922.337.203.685.477,5808", true, 0, err::Overflow},
        {"92233720368547758070000E-4", true, 0, err::Overflow},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        // IsNumeric follows CDbl and not CCur, so it answers True for texts that only CCur
        // rejects.
        EXPECT_EQ(IsNumeric(Variant(text)), c.numeric) << c.text;
        EXPECT_EQ(errorOf([&] { CDbl(text); }), c.dblError) << c.text;
        Currency cur;
        EXPECT_EQ(errorOf([&] { cur = CCur(text); }), c.curError) << c.text;
        if (c.curError == 0) {
            EXPECT_EQ(cur.raw, c.raw) << c.text;
        }
    }
    // Val reads "." as the point whatever the settings; the same exponents overflow there.
    for (const char *text : {"9D373", "5e+3268", "1E2147483647"})
        EXPECT_EQ(errorOf([&] { Val(QString::fromLatin1(text)); }), err::Overflow) << text;
    // An exponent far below the range of a Double makes the result 0 and raises nothing.
    EXPECT_EQ(Val(QStringLiteral("1E-2147483648")), 0);
    // A radix literal beyond 32 bits is no number either.
    EXPECT_FALSE(IsNumeric(Variant("&H123456789")));
}

TEST(Limits, TheFirstAndLastDaysHoldTheirTimes)
{
    // The year 100 is the first that a Date holds and 9999 the last. The rows just outside,
    // 31.12.0099 and 1.1.10000, fail as texts with a type mismatch.
    const struct {
        const char *text;
        const char *day;  // DateValue as d.m.yyyy; nullptr: CDate raises `error`
        const char *time; // TimeValue as hh:nn:ss
        long error = 0;
    } cases[] = {
        {"1.1.100 9:00", "1.1.100", "09:00:00"},
        {"1.1.100 0:00", "1.1.100", "00:00:00"},
        {"1.1.100 23:59:59", "1.1.100", "23:59:59"},
        {"31.12.9999 23:59:59", "31.12.9999", "23:59:59"},
        {"31.12.0099 9:00", nullptr, nullptr, err::TypeMismatch},
        {"1.1.10000", nullptr, nullptr, err::TypeMismatch},
    };
    // Builds the text from Day, Month and Year, so these functions are tested at the limits
    // together with the conversion.
    auto dmy = [](Date d) { return QStringLiteral("%1.%2.%3").arg(Day(d)).arg(Month(d)).arg(Year(d)); };
    for (const auto &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        Date d;
        EXPECT_EQ(errorOf([&] { d = CDate(text); }), c.error) << c.text;
        // After an error `d` still holds its default, and the row has no day or time to compare.
        if (c.error != 0)
            continue;
        EXPECT_TRUE(IsDate(Variant(text))) << c.text;
        EXPECT_EQ(dmy(d), QString::fromLatin1(c.day)) << c.text;
        EXPECT_EQ(Format(Variant(d), QStringLiteral("hh:nn:ss")), QString::fromLatin1(c.time)) << c.text;
        // DateValue and TimeValue must split the same text into the parts that CDate joined.
        EXPECT_EQ(dmy(DateValue(text)), QString::fromLatin1(c.day)) << c.text;
        EXPECT_EQ(Format(Variant(TimeValue(text)), QStringLiteral("hh:nn:ss")), QString::fromLatin1(c.time)) << c.text;
    }
    // The serials themselves: the first day's times lie below its midnight's serial.
    EXPECT_EQ(CDate(-657434.375).serial, -657434.375);
    // Below zero the fraction still counts forward from midnight. -657434 is the start of 1.1.100,
    // and -657434.99 is late on that same day.
    EXPECT_EQ(Year(Date{-657434.99}), 100);
    // The whole part names the day, so -657435 is the day before the first one, with or without a
    // time.
    EXPECT_EQ(errorOf([] { CDate(-657435.0); }), err::Overflow);
    EXPECT_EQ(errorOf([] { CDate(-657435.25); }), err::Overflow);
    // Year rejects the same day with a different error than CDate, because a Date built directly
    // from a serial has not passed through the conversion.
    EXPECT_EQ(errorOf([] { Year(Date{-657435.5}); }), err::InvalidProcedureCall);
    // 31.12.9999 has the serial 2958465, so this is the first day past the end.
    EXPECT_EQ(errorOf([] { CDate(2958466.0); }), err::Overflow);
}

} // namespace

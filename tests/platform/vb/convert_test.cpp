/*
 * Checks how texts, numbers, dates and Variants turn into one another under Slovenian settings,
 * where the comma is the decimal sign and the point groups thousands. Many inputs sit in tables
 * that a loop runs through, printing the input that failed. Failing conversions run inside a
 * lambda given to errorOf, whose result is compared with the expected error number. Expected dates
 * are built with DateSerial and TimeSerial, so a fault in those shows up here too.
 */
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"

#include "support/vberror.h"

#include <gtest/gtest.h>

using namespace vb;

namespace {

using testsupport::errorOf;

// Val ignores the regional settings and reads as far as the text still makes a number, giving 0
// when nothing does. Blanks, tabs and line breaks inside are skipped, so " 1 2 3" is 123, while
// "12,5" stops at the comma and is 12. Hex that fits 16 bits is read as signed: &HFFFF is -1, but
// &H10000 is 65536.
TEST(Val, LeadingNumberWithPointAsDecimal)
{
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"12,5", 12},  {"12.5", 12.5}, {" 1 2 3", 123}, {"&HFF", 255}, {"&hff", 255},
        {"&O17", 15},  {"&17", 15},    {"&HFFFF", -1},  {"&H10000", 65536}, {"&HFFFFFFFF", -1},
        {"abc", 0},    {"", 0},        {"-", 0},        {"-3.5x", -3.5},    {"1e3", 1000},
        {"1.5D2", 150}, {"2e", 2},      {"4 kosi", 4},   {"\t7\n8", 78},      {"+.5", 0.5},
        {"1.2.3", 1.2}, {"0002", 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Val(QString::fromUtf8(c.text)), c.value) << c.text;
}

// Unlike Val, CDbl needs the whole text to be a number. A sign may trail, and brackets mean
// negative, so "7-" and "(7)" are both -7.
TEST(CDbl, ReadsRegionalNumbers)
{
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"12,5", 12.5}, {"1.234,5", 1234.5}, {" -7 ", -7}, {"7-", -7}, {"(7)", -7},
        {"1,5E3", 1500}, {"5 €", 5}, {"&H10", 16}, {"1.234.567", 1234567}, {"-1.234", -1234},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CDbl(c.text), c.value) << c.text;
    // "." only groups thousands: "12.5" and "1.2.2010" are no numbers (not 125 or 122010)
    for (const char *bad : {"", "abc", "1,2,3", "12a", ",", "1e", "12.5", "1.2.2010", "1.23,5", ".123"})
        EXPECT_EQ(errorOf([&] { CDbl(bad); }), err::TypeMismatch) << bad;
    // Null and Empty part ways here: Null raises an error, Empty counts as 0.
    EXPECT_EQ(errorOf([] { CDbl(Variant::null()); }), err::InvalidUseOfNull);
    EXPECT_EQ(CDbl(Variant()), 0);
    EXPECT_EQ(CDbl(true), -1);
    EXPECT_EQ(CDbl(DateSerial(2010, 2, 1)), 40210);
}

// The two differ on dates: CDbl turns a date into its serial, yet IsNumeric says no to it. Empty
// is numeric, but the empty text is not.
TEST(IsNumeric, AgreesWithCDbl)
{
    for (const Variant &v : {Variant("12,5"), Variant("1.234"), Variant(" 3 "), Variant(5), Variant(),
                             Variant(true), Variant(Currency{1})})
        EXPECT_TRUE(IsNumeric(v)) << v.toString().toStdString();
    for (const Variant &v : {Variant(""), Variant("abc"), Variant::null(), Variant(DateSerial(2010, 1, 1)),
                             Variant("1.2.2010")})
        EXPECT_FALSE(IsNumeric(v));
}

// raw holds the amount in ten-thousandths, so "0,1" is 1000. A fifth decimal is rounded to the
// even neighbour: 1,23455 is 12345.5 units and becomes 12346, 1,23445 is 12344.5 and becomes
// 12344.
TEST(CCur, IsExactAndRoundsHalvesToEven)
{
    EXPECT_EQ(CCur(0.1) + CCur(0.2), CCur(0.3));
    EXPECT_EQ(CCur("0,1").raw, 1000);
    // The largest amount there is, with raw at the top of the 64-bit range.
    EXPECT_EQ(CCur("922.337.203.685.477,5807").raw, INT64_MAX);
    EXPECT_EQ(CCur("1,23455").raw, 12346);
    EXPECT_EQ(CCur("1,23445").raw, 12344);
    EXPECT_EQ(CCur(0.00005).raw, 0);
    EXPECT_EQ(CCur(-2.5).raw, -25000);
    // Thirteen whole digits: the amount the double was written from, not its binary digits.
    EXPECT_EQ(CCur(-7408655322280.85).raw, -74086553222808500);
    EXPECT_EQ(CCur(-9567664990508.75).raw, -95676649905087500);
    EXPECT_EQ(CCur(922337203685477.5).raw, 9223372036854775000);
    EXPECT_EQ(CCur(1.00015).raw, 10002) << "a decimal half to the even neighbour";
    // And back: the double nearest to the amount, whatever its digits.
    EXPECT_EQ(Currency::fromRaw(-72259659668425500).toDouble(), -7225965966842.55);
    EXPECT_EQ(Currency::fromRaw(INT64_MAX).toDouble(), 922337203685477.5807);
    EXPECT_EQ(CCur(",50").raw, 5000);
    // 1e15 would need a raw of 1e19, beyond the 64-bit limit of about 9.22e18.
    EXPECT_EQ(errorOf([] { CCur(1e15); }), err::Overflow);
    EXPECT_EQ(errorOf([] { CCur("922.337.203.685.478"); }), err::Overflow);
    EXPECT_EQ(errorOf([] { CCur("x"); }), err::TypeMismatch);
}

// CInt keeps to 16 bits and CLng to 32. Halves go to the even neighbour for Currency too: raw
// 25000 is 2.5 and gives 2, raw 35000 is 3.5 and gives 4.
TEST(CLngCInt, BankersRoundingAndOverflow)
{
    EXPECT_EQ(CInt(2.5), 2);
    EXPECT_EQ(CInt(3.5), 4);
    EXPECT_EQ(CInt(-2.5), -2);
    EXPECT_EQ(CLng("1.234,5"), 1234);
    EXPECT_EQ(CLng(Currency::fromRaw(25000)), 2);
    EXPECT_EQ(CLng(Currency::fromRaw(35000)), 4);
    EXPECT_EQ(CInt(32767.4), 32767);
    // The range is checked after rounding: 32767.4 comes down to 32767 and fits, 32767.5 goes up
    // to 32768 and does not.
    EXPECT_EQ(errorOf([] { CInt(32767.5); }), err::Overflow);
    EXPECT_EQ(errorOf([] { CInt(40000); }), err::Overflow);
    EXPECT_EQ(errorOf([] { CLng(3e9); }), err::Overflow);
    EXPECT_EQ(errorOf([] { CInt("x"); }), err::TypeMismatch);
    EXPECT_EQ(CInt(true), -1);
}

TEST(CBool, TextsAndNumbers)
{
    EXPECT_TRUE(CBool("True"));
    EXPECT_FALSE(CBool("false"));
    EXPECT_TRUE(CBool("-1"));
    EXPECT_FALSE(CBool("0"));
    // Anything but zero is true, with no rounding to a whole number first, which would make 0.5 a
    // 0.
    EXPECT_TRUE(CBool(0.5));
    EXPECT_FALSE(CBool(Variant()));
    EXPECT_EQ(errorOf([] { CBool("da"); }), err::TypeMismatch);
}

TEST(CStr, RegionalForms)
{
    EXPECT_EQ(CStr(true), "True");
    EXPECT_EQ(CStr(false), "False");
    EXPECT_EQ(CStr(12.5), "12,5");
    EXPECT_EQ(CStr(-0.0001), "-0,0001");
    EXPECT_EQ(CStr(0.00001), "1E-05");
    EXPECT_EQ(CStr(1e15), "1E+15");
    EXPECT_EQ(CStr(123456789012345.0), "123456789012345");
    EXPECT_EQ(CStr(1.0 / 3), "0,333333333333333");
    EXPECT_EQ(CStr(0.1 + 0.2), "0,3");
    EXPECT_EQ(CStr(Currency::fromRaw(-12345)), "-1,2345");
    EXPECT_EQ(CStr(Currency::fromRaw(120000)), "12");
    EXPECT_EQ(CStr(DateSerial(2010, 2, 1)), "1.2.2010");
    // A date shows its time only when it is not midnight, and a value on day 0 shows the time
    // alone. Date{0} is both, and prints as "0:00:00".
    EXPECT_EQ(CStr(Date{40210.5}), "1.2.2010 12:00:00");
    EXPECT_EQ(CStr(TimeSerial(9, 5, 0)), "9:05:00");
    EXPECT_EQ(CStr(Date{0}), "0:00:00");
    EXPECT_EQ(CStr(Variant()), "");
    EXPECT_EQ(errorOf([] { CStr(Variant::null()); }), err::InvalidUseOfNull);
}

// The day comes before the month, whatever the separator, unless the year leads or the month is a
// word. Two numbers such as "2.2010" are month and year, and mean the first of that month.
// Two-digit years split at 50: 49 is 2049, 50 is 1950.
TEST(CDate, TextUnderSlovenianSettings)
{
    const struct {
        const char *text;
        Date expected;
    } cases[] = {
        {"31.12.2010", DateSerial(2010, 12, 31)},
        {"1.2.10", DateSerial(2010, 2, 1)},
        {"01.02.2010", DateSerial(2010, 2, 1)},
        {"1/2/2010", DateSerial(2010, 2, 1)},
        {"1-2-2010", DateSerial(2010, 2, 1)},
        {"1. 2. 2010", DateSerial(2010, 2, 1)},
        {"1.2.2010.", DateSerial(2010, 2, 1)},
        {"2010-02-01", DateSerial(2010, 2, 1)},
        {"1.2.99", DateSerial(1999, 2, 1)},
        {"1.2.30", DateSerial(2030, 2, 1)},
        {"30.6.30", DateSerial(2030, 6, 30)},
        {"1.2.49", DateSerial(2049, 2, 1)},
        {"1.2.50", DateSerial(1950, 2, 1)},
        {"1. februar 2010", DateSerial(2010, 2, 1)},
        {"1 feb 2010", DateSerial(2010, 2, 1)},
        {"februar 2010", DateSerial(2010, 2, 1)},
        {"1. februarja 2010", DateSerial(2010, 2, 1)},
        {"ponedeljek, 1. februar 2010", DateSerial(2010, 2, 1)},
        {"Feb 1, 2010", DateSerial(2010, 2, 1)},
        {"2.2010", DateSerial(2010, 2, 1)},
        {"25.12.2010 13:45", Date{DateSerial(2010, 12, 25).serial + TimeSerial(13, 45, 0).serial}},
        {"13:45:30", TimeSerial(13, 45, 30)},
        {"1:45 PM", TimeSerial(13, 45, 0)},
        {"12:00 AM", Date{0}},
    };
    // IsDate is asked about the same texts, so that it and CDate cannot drift apart.
    for (const auto &c : cases) {
        EXPECT_EQ(CDate(c.text), c.expected) << c.text;
        EXPECT_TRUE(IsDate(c.text)) << c.text;
    }
    EXPECT_EQ(CDate("12.25.2010"), DateSerial(2010, 12, 25)); // an impossible month swaps with the day
    // Swapping day and month does not rescue "13.25.2010", as neither 13 nor 25 is a month.
    // "31.2.2010" is refused, not carried over into March as DateSerial would do.
    for (const char *bad : {"abc", "", "31.2.2010", "1.2.3.4", "25:00", "1.13.2010x", "1.1.10000", "40210", "13.25.2010"}) {
        EXPECT_EQ(errorOf([&] { CDate(bad); }), err::TypeMismatch) << bad;
        EXPECT_FALSE(IsDate(bad)) << bad;
    }
    EXPECT_FALSE(IsDate("40210")); // a number is no date text
    EXPECT_FALSE(IsDate("  .  .    ")); // an empty date mask
    EXPECT_EQ(CDate(" 1. 2.2010"), DateSerial(2010, 2, 1));
    // IsDate refuses a plain number even though CDate converts one to a date.
    EXPECT_FALSE(IsDate(40210));
    EXPECT_TRUE(IsDate(DateSerial(2010, 1, 1)));
}

TEST(CDate, NumbersAreSerialsWithinTheRange)
{
    EXPECT_EQ(CDate(40210.5).serial, 40210.5);
    EXPECT_EQ(CDate(true).serial, -1);
    EXPECT_EQ(CDate(Variant()).serial, 0);
    // Serials run from -657434 (1.1.100) up to the last day of 9999, which is 2958465. Both values
    // tried here lie outside.
    EXPECT_EQ(errorOf([] { CDate(3e6); }), err::Overflow);
    EXPECT_EQ(errorOf([] { CDate(-700000); }), err::Overflow);
    EXPECT_EQ(errorOf([] { CDate(Variant::null()); }), err::InvalidUseOfNull);
    EXPECT_EQ(DateValue(Date{40210.75}).serial, 40210);
    EXPECT_EQ(TimeValue(Date{40210.75}).serial, 0.75);
}

// A tie goes to the even digit: 0.125 is exactly half way and gives 0.12. Currency works on raw,
// where 1250 is 0.125 and becomes 1200, while -1251 is past the half and becomes -1300.
TEST(Round, HalvesToEven)
{
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(3.5), 4);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(Round(0.125, 2), 0.12);
    EXPECT_EQ(Round(0.135, 2), 0.14);
    EXPECT_EQ(Round(1.005, 2), 1.0); // 1.005 is 1.00499999… as a Double
    EXPECT_EQ(Round(1234.5678, 2), 1234.57);
    EXPECT_EQ(Round(Currency::fromRaw(1250), 2).raw, 1200);
    EXPECT_EQ(Round(Currency::fromRaw(1350), 2).raw, 1400);
    EXPECT_EQ(Round(Currency::fromRaw(-1250), 2).raw, -1200);
    EXPECT_EQ(Round(Currency::fromRaw(-1251), 2).raw, -1300);
    // Null passes through Round as Null instead of raising an error, and a Currency stays a
    // Currency.
    EXPECT_TRUE(Round(Variant::null(), 2).isNull());
    EXPECT_EQ(Round(Variant(Currency::fromRaw(1250)), 2).type(), VarType::Currency);
    EXPECT_EQ(Round(Variant("2,5")).doubleValue(), 2);
    EXPECT_EQ(errorOf([] { Round(1.5, -1); }), err::InvalidProcedureCall);
}

// Int goes down to the next lower whole number and Fix cuts towards zero, so they differ only
// below zero: -1.5 gives -2 and -1.
TEST(NumberParts, IntFixAbsSgnHex)
{
    EXPECT_EQ(Int(-1.5), -2);
    EXPECT_EQ(Fix(-1.5), -1);
    EXPECT_EQ(Int(Variant(Currency::fromRaw(-15000))).currencyValue().raw, -20000);
    EXPECT_EQ(Fix(Variant(Currency::fromRaw(-15000))).currencyValue().raw, -10000);
    EXPECT_TRUE(Int(Variant::null()).isNull());
    EXPECT_EQ(Int(Variant("7,9")).doubleValue(), 7);
    // 32768 does not fit a 16-bit Integer, so the result widens to Long.
    EXPECT_EQ(Abs(Variant::integer(-32768)).type(), VarType::Long);
    EXPECT_EQ(Abs(Variant(-2.5)).doubleValue(), 2.5);
    EXPECT_EQ(Sgn(Variant(Currency::fromRaw(-1))).intValue(), -1);
    EXPECT_EQ(Sgn(0.0), 0);
    EXPECT_EQ(Hex(255), "FF");
    EXPECT_EQ(Hex(-1), "FFFFFFFF");
    // The number of digits follows the type: an Integer -1 has 16 bits and gives four F's, a plain
    // -1 gives eight.
    EXPECT_EQ(Hex(Variant::integer(-1)), "FFFF");
    EXPECT_EQ(Oct(8), "10");
}

TEST(Tests, NullEmptyTypeAndNz)
{
    EXPECT_TRUE(IsNull(Variant::null()));
    EXPECT_FALSE(IsNull(Variant()));
    EXPECT_TRUE(IsEmpty(Variant()));
    EXPECT_EQ(VarTypeOf(Variant(1.5)), VarType::Double);
    EXPECT_EQ(VarTypeOf(Variant(5)), VarType::Long);
    // Nz replaces only Null. Without a replacement it gives Empty, and other values come back as
    // they were.
    EXPECT_EQ(Nz(Variant::null(), 0).intValue(), 0);
    EXPECT_EQ(Nz(Variant("x"), 0).stringValue(), "x");
    EXPECT_TRUE(Nz(Variant::null()).isEmpty());
}

} // namespace

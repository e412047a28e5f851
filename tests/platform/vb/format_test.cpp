/*
 * Checks the text Format gives for numbers, dates and strings under Slovenian settings, with a
 * decimal comma, dots between thousands and Slovenian month and day names. Two tables, one of
 * numbers and one of dates, feed the same parameterised test, which formats a value and compares
 * the result with the expected text. Plain tests cover text patterns and calls without a pattern.
 * The last one sends amounts through Format and back through CCur, so it depends on both agreeing
 * about the decimal sign.
 */
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"

#include <gtest/gtest.h>

using namespace vb;

namespace {

// One row of either table. The value converts to a Variant where the row is written, so the C++
// type of the literal decides the case: 5.0 is a Double, "abc" a text and true a Boolean.
struct FormatCase {
    Variant value;
    const char *pattern;
    const char *expected;
};

// GoogleTest finds this through the namespace of FormatCase and uses it to print a row. Without it
// a failure would show the bytes of the struct.
void PrintTo(const FormatCase &c, std::ostream *os) { *os << '"' << c.pattern << "\" -> \"" << c.expected << '"'; }

// One table of cases for numbers, one for dates.
class FormatPatterns : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatPatterns, PrintsAsVbUnderSlovenianSettings)
{
    const FormatCase &c = GetParam();
    // Both texts are decoded as UTF-8, because rows contain characters outside ASCII such as č and
    // €.
    EXPECT_EQ(Format(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected));
}

// The section is chosen before rounding, so -0.001 takes the negative one and shows -0,00. A
// negative section of its own replaces the automatic minus, as in (3,00), while an empty one falls
// back to the first section with a minus. A trailing comma divides by a thousand: 1234567 becomes
// 1234,567 and prints as 1.235. Digits beyond the pattern's places go in front, so 123456789 in
// 0000-0000 gives 12345-6789. 1.005 gives 1,01 although the nearest Double lies slightly below the
// half, because rounding works on its decimal digits.
INSTANTIATE_TEST_SUITE_P(
    Numbers, FormatPatterns,
    testing::Values(
        // grouping, decimal comma, the sign in front
        FormatCase{-1234.5, "#,##0.00", "-1.234,50"},
        // sections of literal text alone show the text alone (a yes/no value as words)
        FormatCase{Variant(true), "\"DA\";\"DA\";\"NE\"", "DA"},
        FormatCase{Variant(false), "\"DA\";\"DA\";\"NE\"", "NE"},
        FormatCase{5.0, "\\D\\A;\\D\\A;\\N\\E", "DA"},
        FormatCase{-3.0, "\"x\"", "-x"},
        FormatCase{1234567.891, "###,###,##0.00", "1.234.567,89"},
        FormatCase{1234567.891, "###,###,###0.00", "1.234.567,89"},
        FormatCase{0.0, "###,###,##0.00", "0,00"},
        FormatCase{12.0, "##,##0", "12"},
        FormatCase{12345.0, "##,##0", "12.345"},
        FormatCase{999.999, "#,##0.00", "1.000,00"},
        FormatCase{0.5, "##0.00", "0,50"},
        FormatCase{3.14159, "0.00", "3,14"},
        FormatCase{5.0, " #,##0.00", " 5,00"},
        // halves round away from zero, on the decimal digits of the value
        FormatCase{2.5, "0", "3"},
        FormatCase{-2.5, "0", "-3"},
        FormatCase{1.005, "0.00", "1,01"},
        FormatCase{2.675, "0.00", "2,68"},
        FormatCase{0.125, "0.00", "0,13"},
        // optional digits; a whole number shows no decimal sign (quantities, indices)
        FormatCase{1.5, "0.########", "1,5"},
        FormatCase{2.0, "0.########", "2"},
        FormatCase{1.25, "###0.###", "1,25"},
        FormatCase{1.0, "###0.###", "1"},
        FormatCase{3743.0, "###0.###", "3743"},
        FormatCase{0.0, "###0.###", "0"},
        FormatCase{-7.0, "#,##0.##", "-7"},
        FormatCase{2.0, "0.", "2,"},
        FormatCase{12.5, "########0.00#", "12,50"},
        FormatCase{12.125, "########0.00#", "12,125"},
        FormatCase{0.5, "#.00", ",50"},
        FormatCase{0.0, "#", ""},
        // whole numbers padded and laid into literal positions
        FormatCase{7, "000", "007"},
        FormatCase{7, "00", "07"},
        FormatCase{12345678, "0000-0000", "1234-5678"},
        FormatCase{123456789, "0000-0000", "12345-6789"},
        FormatCase{1234.5, "##########.00", "1234,50"},
        // percent, scaling comma, exponent, literal text and escapes
        FormatCase{0.256, "0%", "26%"},
        FormatCase{0.5, "Percent", "50,00%"},
        FormatCase{1234567.0, "#,##0,", "1.235"},
        FormatCase{12345.0, "0.00E+00", "1,23E+04"},
        FormatCase{0.00012, "0.00E-00", "1,20E-04"},
        FormatCase{5.0, "0 \"kg\"", "5 kg"},
        FormatCase{5.0, "\\(0\\)", "(5)"},
        // sections: positive;negative;zero;null
        FormatCase{0.0, "#,##0.00;-#,##0.00;\"\"", ""},
        FormatCase{-3.0, "#,##0.00;(#,##0.00);\"nič\"", "(3,00)"},
        FormatCase{0.0, "#,##0.00;(#,##0.00);\"nič\"", "nič"},
        FormatCase{-3.0, "0.00;;\"nič\"", "-3,00"},
        FormatCase{0.0, "0.00;-0.00;", "0,00"},
        FormatCase{-0.001, "0.00;-0.00;\"nič\"", "-0,00"},
        FormatCase{Variant::null(), "0.00;-0.00;\"nič\";\"ni podatka\"", "ni podatka"},
        FormatCase{Variant::null(), "0.00", ""},
        FormatCase{Variant(), "0.00", ""},
        // exact types: Currency, Long, Boolean, a number in text, text that is no number
        FormatCase{Currency::fromRaw(12345678), "#,##0.00", "1.234,57"},
        FormatCase{Currency::fromRaw(-5), "0.0000", "-0,0005"},
        FormatCase{Variant::lng(-2147483647), "#,##0", "-2.147.483.647"},
        FormatCase{true, "0", "-1"},
        FormatCase{"1.234,5", "#,##0.00", "1.234,50"},
        FormatCase{"abc", "#,##0.00", "abc"},
        // named numeric formats
        FormatCase{1234.5, "Standard", "1.234,50"},
        FormatCase{1234.5, "Fixed", "1234,50"},
        FormatCase{-1234.5, "Currency", "-1.234,50 €"},
        FormatCase{1234.5, "General Number", "1234,5"},
        FormatCase{1.0, "Yes/No", "Yes"},
        FormatCase{0.0, "True/False", "False"},
        FormatCase{true, "On/Off", "On"}));

// A Monday with a one-digit day and month, so padding shows: d gives 1 and dd gives 01. Its serial
// is 40210, which the date table also uses as a plain number.
const Date feb1 = DateSerial(2010, 2, 1);
// A date's serial counts days and the time is its fraction, so adding the two serials joins them.
// Month 12 and minute 5 differ, which shows whether "mm" was read as month or minute.
const Date withTime{DateSerial(2010, 12, 31).serial + TimeSerial(7, 5, 9).serial};

// The slash prints as the date separator of the settings, a dot here. "y" is the day of the year,
// 31 + 1 = 32 for 1 February, and "w" counts from Sunday, so Monday is 2. Adding 0.5 to a serial
// moves it twelve hours, from 7:05 to 19:05. The number 40210.0 is taken as a serial, but the text
// "40210" comes back unchanged, while a text that reads as a date is converted.
INSTANTIATE_TEST_SUITE_P(
    Dates, FormatPatterns,
    testing::Values(
        FormatCase{feb1, "dd.mm.yyyy", "01.02.2010"},
        FormatCase{feb1, "d.m.yyyy", "1.2.2010"},
        FormatCase{feb1, "dd/MM/yyyy", "01.02.2010"},
        FormatCase{feb1, "dd/MM/yy", "01.02.10"},
        FormatCase{feb1, "d.M.yy", "1.2.10"},
        FormatCase{feb1, "yyyymmdd", "20100201"},
        FormatCase{feb1, "ddmmyyyy", "01022010"},
        FormatCase{feb1, "yyyymm", "201002"},
        FormatCase{feb1, "mmmm", "februar"},
        FormatCase{feb1, "mmm", "feb"},
        FormatCase{feb1, "yyyy", "2010"},
        FormatCase{feb1, "dddd", "ponedeljek"},
        FormatCase{feb1, "ddd", "pon"},
        FormatCase{feb1, "q", "1"},
        FormatCase{feb1, "y", "32"},
        FormatCase{feb1, "w", "2"},
        FormatCase{feb1, "ddddd", "1.2.2010"},
        FormatCase{feb1, "Long Date", "1. februar 2010"},
        FormatCase{feb1, "Short Date", "1.2.2010"},
        FormatCase{feb1, "mmmm yyyy", "februar 2010"},
        FormatCase{feb1, "\"Dne \"d. mmmm", "Dne 1. februar"},
        // minutes: "mm" after an hour or before a second
        FormatCase{withTime, "hh:mm:ss", "07:05:09"},
        FormatCase{withTime, "hh:nn:ss", "07:05:09"},
        FormatCase{withTime, "h:mm", "7:05"},
        FormatCase{withTime, "mm:ss", "05:09"},
        FormatCase{withTime, "dd.mm.yyyy hh:mm", "31.12.2010 07:05"},
        FormatCase{withTime, "hh:nn AM/PM", "07:05 AM"},
        FormatCase{Date{withTime.serial + 0.5}, "h:nn am/pm", "7:05 pm"},
        FormatCase{withTime, "Long Time", "7:05:09"},
        FormatCase{withTime, "Short Time", "07:05"},
        FormatCase{withTime, "General Date", "31.12.2010 7:05:09"},
        // values that are not dates: serials, date texts, Null, other texts
        FormatCase{40210.0, "dd.mm.yyyy", "01.02.2010"},
        FormatCase{"40210", "dd.mm.yyyy", "40210"},
        FormatCase{"1.2.2010", "yyyymmdd", "20100201"},
        FormatCase{Variant::null(), "dd.mm.yyyy", ""},
        FormatCase{"ni datum", "dd.mm.yyyy", "ni datum"}));

TEST(Format, TextPatterns)
{
    EXPECT_EQ(Format("abc", ">"), "ABC");
    EXPECT_EQ(Format("AbC", "<"), "abc");
    // Places marked @ fill from the right, and those left over become spaces.
    EXPECT_EQ(Format("ab", "@@@@"), "  ab");
    // A leading ! fills from the left instead, so the spaces end up behind the text.
    EXPECT_EQ(Format("ab", "!@@@@"), "ab  ");
    // Characters beyond the places are kept, not cut off.
    EXPECT_EQ(Format("abcdef", "@@"), "abcdef");
    EXPECT_EQ(Format("1234", "@@-@@"), "12-34");
    // Unlike @, an unfilled & leaves nothing behind.
    EXPECT_EQ(Format("ab", "&&&&"), "ab");
    // the password column shows eight asterisks whatever the value
    EXPECT_EQ(Format("tajno", "!\\*\\*\\*\\*\\*\\*\\*\\*"), "********");
    // The second section serves both the empty text and Null.
    EXPECT_EQ(Format("", "@;\"prazno\""), "prazno");
    EXPECT_EQ(Format(Variant::null(), "@;\"prazno\""), "prazno");
    EXPECT_EQ(Format(Variant::null(), ">"), "");
}

TEST(Format, WithoutPatternIsCStrButNullIsEmpty)
{
    EXPECT_EQ(Format(1234.5), "1234,5");
    EXPECT_EQ(Format(true), "True");
    EXPECT_EQ(Format(DateSerial(2012, 2, 1)), "1.2.2012");
    EXPECT_EQ(Format(Currency::fromRaw(15000)), "1,5");
    // VB's CStr raises an error on Null, so Format has to handle it before converting.
    EXPECT_EQ(Format(Variant::null()), "");
    EXPECT_EQ(Format(Variant()), "");
    EXPECT_EQ(Format("x"), "x");
}

} // namespace

namespace {

TEST(Format, RoundTripOfAmountsToCents)
{
    // an amount rounded to cents through its text, as the report sums do
    const auto cents = [](const Variant &v) { return CCur(Format(CCur(v), "##########.00")); };
    // Raw values count ten-thousandths. 1234.565 is 12345650 raw, prints as 1234,57 and comes back
    // as 12345700.
    EXPECT_EQ(cents(1234.565).raw, 12345700);
    // The pattern has no 0 before the point, so the text is -,01 and CCur must accept a number
    // without a whole part.
    EXPECT_EQ(cents(-0.005).raw, -100);
    EXPECT_EQ(cents(0.5).raw, 5000);
    EXPECT_EQ(cents(Currency::fromRaw(12344)).raw, 12300);
}

} // namespace

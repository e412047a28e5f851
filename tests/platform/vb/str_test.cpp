/*
 * Checks the text Str gives for numbers, amounts, booleans and empty values, and the error numbers
 * it raises. One table pairs an input with its exact text, and errorOf turns a raised error into a
 * number to compare.
 */
#include "platform/vb/str.h"
#include "platform/vb/error.h"

#include "support/vberror.h"

#include <gtest/gtest.h>

using namespace vb;

namespace {

using testsupport::errorOf;

TEST(Str, BlankOrMinusPointAsDecimalNoLeadingZero)
{
    // Raw currency counts ten-thousandths, so raw 500 is 0.05 and prints as " .05". The text
    // "12,5" is read with a decimal comma yet comes out with a point.
    const struct {
        Variant value;
        const char *text;
    } cases[] = {
        {Variant(123), " 123"},
        {Variant(-7), "-7"},
        {Variant(0), " 0"},
        {Variant(), " 0"},
        {Variant(2.5), " 2.5"},
        {Variant(-2.5), "-2.5"},
        {Variant(0.25), " .25"},
        {Variant(-0.25), "-.25"},
        {Variant(1e20), " 1E+20"},
        {Variant(1.5e-7), " 1.5E-07"},
        {Variant(1.0 / 3), " .333333333333333"},
        {Variant(123456789012345.0), " 123456789012345"},
        {Variant(Currency::fromRaw(15000)), " 1.5"},
        {Variant(Currency::fromRaw(-1234567)), "-123.4567"},
        {Variant(Currency::fromRaw(500)), " .05"},
        {Variant::integer(-32768), "-32768"},
        {Variant("12,5"), " 12.5"},
        {Variant(true), "True"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Str(c.value), QString::fromUtf8(c.text)) << c.text;
}

TEST(Str, NullAndNonNumericTextsRaise)
{
    EXPECT_EQ(errorOf([] { Str(Variant::null()); }), err::InvalidUseOfNull);
    EXPECT_EQ(errorOf([] { Str(Variant("abc")); }), err::TypeMismatch);
}

} // namespace

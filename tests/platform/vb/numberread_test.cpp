// The one conversion of numbers from outside: every text a file or a user can bring either gives
// a number of the asked type or a fault, never an error raised past the caller.
#include "platform/vb/numberread.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using vb::NumberFault;
using vb::NumberSyntax;
using vb::NumberType;

namespace {

constexpr auto None = NumberFault::None;
constexpr auto Range = NumberFault::OutOfRange;
// Stands for a text that has no number in it, not for the floating-point NaN: the text "NaN" is
// expected to give Range.
constexpr auto NaN = NumberFault::NotNumber;

// Runs readNumber over pairs of type and syntax. Regional needs the whole text to be a number,
// with a decimal comma and dots between thousands. Leading takes the number at the start, with a
// decimal point, and gives 0 when there is none. So "1,2,3" is no number under Regional and 1
// under Leading. Rounding comes before the range check: 2,5 becomes 2 as an Integer, but 32767,5
// becomes 32768 and is out of range.
TEST(NumberRead, TextsOfEveryTypeAndSyntax)
{
    const struct {
        const char *text;
        NumberType type;
        NumberSyntax syntax;
        NumberFault fault;
        // Compared only when the read succeeds. Rows with a fault carry 0 as a filler.
        double value;
    } cases[] = {
        // Past the Currency, within a Double.
        {"99999999999999999999", NumberType::Currency, NumberSyntax::Regional, Range, 0},
        {"-99999999999999999999", NumberType::Currency, NumberSyntax::Regional, Range, 0},
        {"99999999999999999999", NumberType::Double, NumberSyntax::Regional, None, 1e20},
        {"1E20", NumberType::Currency, NumberSyntax::Leading, Range, 0},
        {"922337203685477,5807", NumberType::Currency, NumberSyntax::Regional, None, 922337203685477.5807},
        {"922337203685477,5808", NumberType::Currency, NumberSyntax::Regional, Range, 0},
        {"-922337203685477,5808", NumberType::Currency, NumberSyntax::Regional, None, -922337203685477.5808},
        // Past a Double, and no finite number at all.
        {"1e308", NumberType::Double, NumberSyntax::Regional, None, 1e308},
        {"1e308", NumberType::Currency, NumberSyntax::Regional, Range, 0},
        {"1E400", NumberType::Double, NumberSyntax::Regional, Range, 0},
        {"1E400", NumberType::Double, NumberSyntax::Leading, Range, 0},
        {"-1E400", NumberType::Long, NumberSyntax::Leading, Range, 0},
        {"1E400", NumberType::Currency, NumberSyntax::Regional, Range, 0},
        {"NaN", NumberType::Double, NumberSyntax::Regional, Range, 0},
        {"nan", NumberType::Long, NumberSyntax::Leading, Range, 0},
        {"Inf", NumberType::Double, NumberSyntax::Leading, Range, 0},
        {"-Infinity", NumberType::Double, NumberSyntax::Regional, Range, 0},
        {"1.#INF", NumberType::Double, NumberSyntax::Leading, Range, 0},
        {"&H1FFFFFFFF", NumberType::Long, NumberSyntax::Leading, Range, 0},
        // A negative zero is zero.
        {"-0", NumberType::Double, NumberSyntax::Regional, None, 0},
        {"-0,00", NumberType::Currency, NumberSyntax::Regional, None, 0},
        {"-0", NumberType::Integer, NumberSyntax::Leading, None, 0},
        // Whole numbers round half to even and hold their type's range.
        {"32767", NumberType::Integer, NumberSyntax::Leading, None, 32767},
        {"32767,5", NumberType::Integer, NumberSyntax::Regional, Range, 0},
        {"2,5", NumberType::Integer, NumberSyntax::Regional, None, 2},
        {"40000", NumberType::Integer, NumberSyntax::Leading, Range, 0},
        {"40000", NumberType::Long, NumberSyntax::Leading, None, 40000},
        {"2147483648", NumberType::Long, NumberSyntax::Regional, Range, 0},
        // What is no number under each syntax.
        {"1,2,3", NumberType::Double, NumberSyntax::Regional, NaN, 0},
        {"1,2,3", NumberType::Double, NumberSyntax::Leading, None, 1},
        {"abc", NumberType::Currency, NumberSyntax::Regional, NaN, 0},
        {"abc", NumberType::Long, NumberSyntax::Leading, None, 0},
        {"", NumberType::Double, NumberSyntax::Regional, NaN, 0},
        {"", NumberType::Double, NumberSyntax::Leading, None, 0},
        {"2011abc", NumberType::Long, NumberSyntax::Leading, None, 2011},
        {"1.234,50", NumberType::Currency, NumberSyntax::Regional, None, 1234.5},
        {"12.5", NumberType::Double, NumberSyntax::Leading, None, 12.5},
    };
    for (const auto &c : cases) {
        // Names the row in failure messages, since the loop itself does not show which text was
        // being read.
        SCOPED_TRACE(std::string(c.text) + " as type " + std::to_string(int(c.type)) + ", syntax "
                     + std::to_string(int(c.syntax)));
        vb::NumberRead r;
        // A throw ends the test here, because `r` would hold no result of this row and the checks
        // below would mean nothing.
        ASSERT_NO_THROW(r = vb::readNumber(QString::fromLatin1(c.text), c.type, c.syntax));
        EXPECT_EQ(r.fault, c.fault);
        if (r.ok()) {
            // This comparison allows a few units in the last place, which suits the Currency
            // limits, as a Double cannot hold them exactly.
            EXPECT_DOUBLE_EQ(r.number(), c.value);
            // -0.0 compares equal to 0, so only the sign bit shows whether a negative zero was
            // left in the result.
            if (c.value == 0) {
                EXPECT_FALSE(std::signbit(r.number()));
            }
        } else {
            // A fault must not leave a partly read number behind, so the value stays empty.
            EXPECT_TRUE(r.value.isEmpty());
        }
    }
}

// Numbers that are already binary have no syntax to choose, so checkNumber looks only at the value
// and the range of the type. 9e14 lies inside the Currency limit of about 9.22e14 and 1e15 outside
// it. DBL_MAX passes as a Double but not as Currency.
TEST(NumberRead, BinaryValuesOfFiles)
{
    const struct {
        double value;
        NumberType type;
        NumberFault fault;
    } cases[] = {
        {NAN, NumberType::Double, Range},
        {INFINITY, NumberType::Double, Range},
        {-INFINITY, NumberType::Currency, Range},
        {DBL_MAX, NumberType::Double, None},
        {DBL_MAX, NumberType::Currency, Range},
        {1e15, NumberType::Currency, Range},
        {9e14, NumberType::Currency, None},
        {-0.0, NumberType::Double, None},
        {1e10, NumberType::Long, Range},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        const vb::NumberRead r = vb::checkNumber(c.value, c.type);
        EXPECT_EQ(r.fault, c.fault);
        // The -0.0 row reaches this check and must come back as a plain zero.
        if (r.ok() && r.number() == 0) {
            EXPECT_FALSE(std::signbit(r.number()));
        }
    }
}

} // namespace

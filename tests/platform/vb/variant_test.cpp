/*
 * Checks how Variant values calculate, join, compare, convert and store what they hold. Tables of
 * cases run through the operators and compare, with the type of a result checked as strictly as
 * its value. Errors are caught through errorOf, or directly where the description matters too. The
 * storage tests at the end assign between kinds and from inside a held object, to show that
 * payloads are kept and released properly.
 */
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include "support/vberror.h"

#include <gtest/gtest.h>

using namespace vb;

namespace {

using testsupport::errorOf;

using BinOp = Variant (*)(const Variant &, const Variant &);
Variant add(const Variant &a, const Variant &b) { return a + b; }
Variant sub(const Variant &a, const Variant &b) { return a - b; }
Variant mul(const Variant &a, const Variant &b) { return a * b; }
Variant dvd(const Variant &a, const Variant &b) { return a / b; }

// One calculation with its operands. The operators are passed as plain functions so that a single
// loop can run any of the four.
struct ArithCase {
    const char *name;
    BinOp op;
    Variant a, b;
    Variant expected; // type and value
};

TEST(VariantArithmetic, ResultTypesAndValues)
{
    const Date d = DateSerial(2010, 2, 1);
    // Raw currency counts ten-thousandths. In the case that rounds to even, 0.0005 times 0.5 is
    // 0.00025, which is raw 2.5 and goes to 2. Currency times Double stays Currency: 100 times
    // 0.123456 is 12.3456, raw 123456. Dates count days, so 1 February 2010 is 40210 and adding
    // 1.5 gives 40211.5.
    const ArithCase cases[] = {
        {"int+int", add, Variant::integer(1), Variant::integer(2), Variant::integer(3)},
        {"int overflow becomes Long", add, Variant::integer(32767), Variant::integer(1), Variant::lng(32768)},
        {"long overflow becomes Double", mul, Variant::lng(100000), Variant::lng(100000), Variant(1e10)},
        {"long+double", add, Variant(1), Variant(0.5), Variant(1.5)},
        {"bool+bool is Integer", add, Variant(true), Variant(true), Variant::integer(-2)},
        {"empty+empty", add, Variant(), Variant(), Variant::integer(0)},
        {"empty+number", add, Variant(), Variant(5), Variant(5)},
        {"empty+text", add, Variant(), Variant("a"), Variant("a")},
        {"text+text concatenates", add, Variant("1"), Variant("2"), Variant("12")},
        {"text+number adds", add, Variant("1,5"), Variant(1), Variant(2.5)},
        {"text*text multiplies", mul, Variant("2"), Variant("3"), Variant(6.0)},
        {"cur+cur exact", add, Variant(CCur(0.1)), Variant(CCur(0.2)), Variant(CCur(0.3))},
        {"cur*double is Currency", mul, Variant(Currency::fromRaw(1000000)), Variant(0.123456),
         Variant(Currency::fromRaw(123456))},
        {"cur*cur rounds to even", mul, Variant(Currency::fromRaw(5)), Variant(Currency::fromRaw(5000)),
         Variant(Currency::fromRaw(2))},
        {"cur*long", mul, Variant(Currency::fromRaw(15000)), Variant(3), Variant(Currency::fromRaw(45000))},
        {"cur/cur is Double", dvd, Variant(Currency::fromRaw(10000)), Variant(Currency::fromRaw(30000)),
         Variant(1.0 / 3)},
        {"long/long is Double", dvd, Variant(1), Variant(4), Variant(0.25)},
        {"date+days", add, Variant(d), Variant(1), Variant(DateSerial(2010, 2, 2))},
        {"days+date", add, Variant(1.5), Variant(d), Variant(Date{40211.5})},
        {"date-days", sub, Variant(d), Variant(31), Variant(DateSerial(2010, 1, 1))},
        {"date-date is Double", sub, Variant(d), Variant(DateSerial(2010, 1, 1)), Variant(31.0)},
        {"date+cur is Date", add, Variant(d), Variant(Currency::fromRaw(10000)), Variant(DateSerial(2010, 2, 2))},
    };
    for (const ArithCase &c : cases) {
        const Variant r = c.op(c.a, c.b);
        // The type has its own check, so a failure shows whether the type or the value went wrong.
        EXPECT_EQ(r.type(), c.expected.type()) << c.name;
        // sameAs compares type and value together. The message writes Null by hand instead of
        // asking a Null for its text.
        EXPECT_TRUE(r.sameAs(c.expected)) << c.name << ": " << (r.isNull() ? std::string("Null") : r.toString().toStdString());
    }
}

TEST(VariantArithmetic, NullPropagatesAndErrors)
{
    for (BinOp op : {add, sub, mul, dvd}) {
        EXPECT_TRUE(op(Variant::null(), Variant(1)).isNull());
        // Null wins before the other operand is converted: "x" is no number, yet the result is
        // Null and not a type mismatch.
        EXPECT_TRUE(op(Variant("x"), Variant::null()).isNull());
    }
    EXPECT_TRUE((-Variant::null()).isNull());
    EXPECT_TRUE(IntDiv(Variant::null(), Variant(2)).isNull());
    EXPECT_TRUE(Mod(Variant(1), Variant::null()).isNull());
    EXPECT_EQ(errorOf([] { Variant(1) / Variant(0); }), err::DivisionByZero);
    // Zero divided by zero counts as an overflow, unlike any other number divided by zero, such as
    // the case above.
    EXPECT_EQ(errorOf([] { Variant(0) / Variant(0); }), err::Overflow);
    // Integer division rounds its operands first, so 0.4 becomes 0 and the divisor is zero.
    EXPECT_EQ(errorOf([] { IntDiv(Variant(1), Variant(0.4)); }), err::DivisionByZero);
    EXPECT_EQ(errorOf([] { Variant("abc") + Variant(1); }), err::TypeMismatch);
    EXPECT_EQ(errorOf([] { Variant(1e308) * Variant(10.0); }), err::Overflow);
    // The largest raw amount plus one ten-thousandth no longer fits in 64 bits, and must raise
    // rather than wrap round to a negative amount.
    EXPECT_EQ(errorOf([] { Variant(Currency::fromRaw(INT64_MAX)) + Variant(Currency::fromRaw(1)); }), err::Overflow);
    // The last day of the year 9999 is the end of the date range, so one more day raises.
    EXPECT_EQ(errorOf([] { Variant(DateSerial(9999, 12, 31)) + Variant(1); }), err::Overflow);
}

TEST(VariantArithmetic, IntegerDivisionModAndNegation)
{
    EXPECT_EQ(IntDiv(Variant(7), Variant(2)).intValue(), 3);
    // The quotient is cut towards zero: -3.5 gives -3, not -4.
    EXPECT_EQ(IntDiv(Variant(-7), Variant(2)).intValue(), -3);
    EXPECT_EQ(IntDiv(Variant(7.5), Variant(2)).intValue(), 4); // 7.5 rounds to 8 first
    EXPECT_EQ(IntDiv(Variant::integer(7), Variant::integer(2)).type(), VarType::Integer);
    // The remainder takes the sign of the dividend: -7 is -2 times 3, less 1.
    EXPECT_EQ(Mod(Variant(-7), Variant(3)).intValue(), -1);
    EXPECT_EQ(Mod(Variant(10.5), Variant(3)).intValue(), 1); // 10.5 rounds to 10
    // 32768 does not fit in an Integer, so the result widens to Long, as it does when an addition
    // overflows.
    EXPECT_TRUE((-Variant::integer(-32768)).sameAs(Variant::lng(32768)));
    // True is stored as -1, so its negation is the Integer 1.
    EXPECT_TRUE((-Variant(true)).sameAs(Variant::integer(1)));
    EXPECT_TRUE((-Variant("2,5")).sameAs(Variant(-2.5)));
    EXPECT_TRUE((-Variant(Currency::fromRaw(5))).sameAs(Variant(Currency::fromRaw(-5))));
}

// Joining turns values into text in the local form, with a decimal comma and dates as day, month
// and year without padding. One Null adds nothing to the text; two give Null.
TEST(VariantConcat, NullCountsAsEmptyUnlessBoth)
{
    EXPECT_EQ(Concat(Variant("a"), Variant::null()).stringValue(), "a");
    EXPECT_EQ(Concat(Variant::null(), Variant(1.5)).stringValue(), "1,5");
    EXPECT_TRUE(Concat(Variant::null(), Variant::null()).isNull());
    EXPECT_EQ(Concat(Variant(), Variant(true)).stringValue(), "True");
    EXPECT_EQ(Concat(Variant(DateSerial(2010, 2, 1)), Variant(" ")).stringValue(), "1.2.2010 ");
}

// Two values with the sign expected in each compare mode. No value means that the comparison has
// no answer, which is the case when a side is Null.
struct CompareCase {
    Variant a, b;
    std::optional<int> binary;
    std::optional<int> text;
};

TEST(VariantCompare, Rules)
{
    // Raw 1 is 0.0001 and must stay below 0.00011; rounding the Double to four decimals first
    // would make them equal. The largest amount is about 9.2E+14, well below 1E+18. In "1.000" the
    // point groups thousands, so it stands for 1000 and is more than 999. An empty value equals
    // both 0 and an empty text.
    const CompareCase cases[] = {
        {Variant::null(), Variant(1), std::nullopt, std::nullopt},
        {Variant(""), Variant::null(), std::nullopt, std::nullopt},
        {Variant(1), Variant(2.5), -1, -1},
        {Variant(Currency::fromRaw(30000)), Variant(3), 0, 0},
        {Variant(Currency::fromRaw(1)), Variant(Currency::fromRaw(2)), -1, -1},
        {Variant(CCur(0.1)), Variant(0.1), 0, 0},
        {Variant(Currency::fromRaw(1)), Variant(0.00011), -1, -1},
        {Variant(Currency::fromRaw(INT64_MAX)), Variant(1e18), -1, -1},
        {Variant(true), Variant(-1), 0, 0},
        {Variant(DateSerial(2010, 2, 1)), Variant(40210), 0, 0},
        {Variant(), Variant(0), 0, 0},
        {Variant(), Variant(""), 0, 0},
        {Variant(), Variant("a"), -1, -1},
        {Variant(), Variant(), 0, 0},
        {Variant("abc"), Variant("ABC"), 1, 0},
        {Variant("B"), Variant("a"), -1, 1},
        {Variant("čaj"), Variant("dan"), 1, -1},
        {Variant(30), Variant("30"), 0, 0},         // a number against a numeric text
        {Variant("12,5"), Variant(12.5), 0, 0},
        {Variant("1.000"), Variant(999), 1, 1},
        {Variant(5), Variant("abc"), -1, -1},       // a number sorts before other text
        {Variant(DateSerial(2010, 2, 1)), Variant("1.2.2010"), 0, 0},
    };
    for (const CompareCase &c : cases) {
        const auto label = (c.a.isNull() ? QString("Null") : c.a.toString()) + " ? " + (c.b.isNull() ? QString("Null") : c.b.toString());
        EXPECT_EQ(compare(c.a, c.b), c.binary) << label.toStdString();
        EXPECT_EQ(compare(c.a, c.b, CompareMode::Text), c.text) << label.toStdString();
        // the reverse order gives the opposite answer
        const auto back = compare(c.b, c.a);
        // Only an answer that exists can be negated. Comparisons with Null are left out of the
        // reverse check.
        if (c.binary) {
            EXPECT_EQ(back, -*c.binary) << label.toStdString();
        }
    }
    // An object has no order against a number, so comparing them raises instead of giving no
    // answer.
    EXPECT_EQ(errorOf([] { compare(Variant(std::make_shared<Object>()), Variant(1)); }), err::TypeMismatch);
}

// Checks the type a C++ value is given, and the conversions between kinds.
TEST(VariantConversions, ValuesOfEachType)
{
    EXPECT_EQ(Variant(true).intValue(), -1);
    EXPECT_EQ(Variant(5).type(), VarType::Long);
    // A long long becomes a Double even when it is small, while a long stays a Long as long as the
    // value fits.
    EXPECT_EQ(Variant(5LL).type(), VarType::Double);
    EXPECT_EQ(Variant(5L).type(), VarType::Long);
    EXPECT_TRUE(Variant(5000000000L).sameAs(Variant(5e9))); // beyond a Long
    // isNumber goes by the kind of value: currency counts as a number, but a boolean or a date
    // does not, although both can be calculated with.
    EXPECT_TRUE(Variant(Currency{}).isNumber());
    EXPECT_FALSE(Variant(true).isNumber());
    EXPECT_FALSE(Variant(Date{}).isNumber());
    EXPECT_EQ(Variant(Currency::fromRaw(12345)).toDouble(), 1.2345);
    // The point groups thousands and the comma marks decimals, giving 1234.56, which is raw
    // 12345600.
    EXPECT_EQ(Variant("1.234,56").toCurrency().raw, 12345600);
    EXPECT_EQ(Variant(Date{40210.5}).toLong(), 40210); // halves to even
    EXPECT_EQ(errorOf([] { Variant(std::make_shared<Object>()).toString(); }), err::TypeMismatch);
    // The same number in two types is not the same value for sameAs, unlike for compare.
    EXPECT_FALSE(Variant(1).sameAs(Variant(1.0)));
    EXPECT_TRUE(Variant::null().sameAs(Variant::null()));
}

TEST(Errors, CarryVbDescriptions)
{
    // FAIL is reached only if CInt does not raise; one million is far beyond the 32767 an Integer
    // can hold. The description is checked as a QString and again as the UTF-8 bytes that what()
    // returns.
    try {
        CInt(1e6);
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.number(), 6);
        EXPECT_EQ(e.description(), QStringLiteral("Prekoračitev"));
        EXPECT_STREQ(e.what(), "Prekoračitev");
    }
}

} // namespace

namespace {

// An object that itself owns a Variant, so that a Variant can hold something with another Variant
// inside it.
struct Holder : Object {
    Variant inner;
};

} // namespace

// Copies and moves between every pair of kinds keep the value and release what was held.
TEST(VariantStorage, CopyAndMoveBetweenKinds)
{
    auto obj = std::make_shared<Holder>();
    // One sample of each kind. Once this statement ends, two owners of the Holder remain: obj and
    // the last sample.
    const std::vector<Variant> samples = {Variant(), Variant::null(), Variant(true), Variant(7), Variant(2.5),
                                          Variant(Currency::fromRaw(12345)), Variant(Date{40000.5}),
                                          Variant(QStringLiteral("čšž")), Variant(std::shared_ptr<Object>(obj))};
    for (const Variant &from : samples) {
        for (const Variant &to : samples) {
            // The target first holds a value of the other kind, so each assignment has to let go
            // of an old payload as well as take a new one.
            Variant copied = to;
            copied = from;
            EXPECT_TRUE(copied.sameAs(from));
            Variant moved = to;
            Variant source = from;
            moved = std::move(source);
            EXPECT_TRUE(moved.sameAs(from));
            // Moving out of copied comes last in the round, because its value is not looked at
            // afterwards.
            Variant constructed(std::move(copied));
            EXPECT_TRUE(constructed.sameAs(from));
        }
    }
    // A higher count would mean that some assignment left an owner behind, a lower one that it
    // released too much.
    EXPECT_EQ(obj.use_count(), 2); // `obj` and the sample; every copy made above is gone

    Variant self = QStringLiteral("x");
    const Variant &alias = self;
    // Source and target are the same Variant here. An assignment that dropped the old text before
    // reading the source would lose it.
    self = alias;
    EXPECT_EQ(self.stringValue(), QStringLiteral("x"));

    // Raw access of another kind gives nothing rather than another payload's bits.
    EXPECT_EQ(Variant(QStringLiteral("12")).intValue(), 0);
    EXPECT_TRUE(Variant(5).stringValue().isEmpty());
    EXPECT_EQ(Variant(5).objectValue(), nullptr);
}

// Assigning a value that lives inside the object being replaced.
TEST(VariantStorage, AssignFromInsideTheHeldObject)
{
    auto obj = std::make_shared<Holder>();
    obj->inner = QStringLiteral("inside");
    Variant v{std::shared_ptr<Object>(obj)};
    // From here the Variant is the owner that keeps the Holder alive. Replacing its value can
    // destroy the Holder, and with it the inner Variant being read, so the source must be taken
    // before the old object is released.
    obj.reset();
    v = static_cast<Holder *>(v.objectValue().get())->inner;
    EXPECT_EQ(v.stringValue(), QStringLiteral("inside"));

    auto obj2 = std::make_shared<Holder>();
    obj2->inner = 3.5;
    Variant w{std::shared_ptr<Object>(obj2)};
    obj2.reset();
    // The same hazard for a move: the payload has to leave the inner Variant before the Holder
    // goes.
    w = std::move(static_cast<Holder *>(w.objectValue().get())->inner);
    EXPECT_EQ(w.doubleValue(), 3.5);
}

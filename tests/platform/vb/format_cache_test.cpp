// Format keeps the patterns it has parsed; the digits of a Double come from to_chars. Both must
// give exactly what a pattern seen for the first time and printf's digits give.
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/internal.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

using namespace vb;

namespace {

// The digits as they were read from printf's "%.14e".
internal::Decimal printfDigits(double v)
{
    internal::Decimal d;
    // Zero, -0.0, infinities and NaN leave here with a default Decimal, before the sign is read.
    // The trimming below relies on this, because it needs at least one digit other than 0.
    if (v == 0 || !std::isfinite(v))
        return d;
    d.negative = v < 0;
    char buf[64];
    // One digit before the point and 14 after it make 15 significant digits. The sign is taken
    // separately, so only the magnitude is printed.
    std::snprintf(buf, sizeof buf, "%.*e", 14, std::fabs(v));
    const char *p = buf;
    // Stopping at 'e' keeps the exponent's own digits out of the number's digits, and the decimal
    // sign is skipped whatever character it is.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits.push_back(*p);
    // The digits count as standing after the point, hence the + 1: 1234.5 prints as
    // 1.23450000000000e+03 and becomes digits 12345 with exponent 4, that is 0.12345 times 10^4.
    d.exponent = std::atoi(p + 1) + 1;
    const size_t first = d.digits.find_first_not_of('0');
    d.digits.erase(0, first);
    d.exponent -= static_cast<int>(first);
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
    return d;
}

TEST(FormatDigits, DoubleDigitsAreThoseOfPrintf)
{
    std::vector<double> values = {1, -1, 0.5, 0.125, 2.675, 1.005, 0.045, 1234.5, -1234.565, 999.995,
                                  0.1 + 0.2, 1e15, 1e15 + 0.5, 123456789012345678.0, 9.99999999999999e14,
                                  99999999999999.95, 1e-300, 5e-324, DBL_MIN, DBL_MAX, 922337203685477.5807,
                                  -922337203685477.5808, 1.0 / 3, 2.0 / 3};
    // The fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937_64 random(20261213);
    for (int i = 0; i < 200000; ++i) {
        const uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        // Raw bits reach exponents over the whole range of a Double, but also infinities and NaN,
        // which are dropped here.
        if (std::isfinite(v))
            values.push_back(v);
        values.push_back(static_cast<double>(static_cast<int64_t>(bits % 100000000000)) / 100); // amounts in cents
        // Values from -1000 to 1000 in thousandths, moved up by 0.0005, so that many end in a
        // decimal half such as 1.0005 that a Double can only approximate.
        values.push_back(static_cast<double>(static_cast<int64_t>(bits % 2000001) - 1000000) / 1000 + 0.0005);
    }
    for (const double v : values) {
        const internal::Decimal got = internal::decimalOf(v);
        const internal::Decimal want = printfDigits(v);
        // ASSERT ends the test at the first difference, since one fault could otherwise repeat
        // over hundreds of thousands of values.
        ASSERT_EQ(got.digits, want.digits) << v;
        ASSERT_EQ(got.exponent, want.exponent) << v;
        ASSERT_EQ(got.negative, want.negative) << v;
    }
}

// Turns a raised error into text, so that failing pairs are compared like the others. It also
// keeps the error inside the threads below, where an exception leaving the thread function would
// end the process.
QString formatted(const Variant &v, const QString &pattern)
{
    try {
        return Format(v, pattern);
    } catch (const Error &e) {
        return QStringLiteral("error %1").arg(e.number());
    }
}

TEST(FormatPatternCache, KnownPatternGivesWhatANewOneGives)
{
    const QStringList patterns = {
        QStringLiteral("#,##0.00"), QStringLiteral("###,###,##0.00"), QStringLiteral("0.00"), QStringLiteral(" #,##0"),
        QStringLiteral("#,##0.00;(#,##0.00);\"nič\";\"prazno\""), QStringLiteral("0.0000"), QStringLiteral("#,##0.00 \"€\""),
        QStringLiteral("#"), QStringLiteral("0.00%"), QStringLiteral("0.00E+00"), QStringLiteral("#,##0,"),
        QStringLiteral("\"DA\";\"DA\";\"NE\""), QStringLiteral("Fixed"), QStringLiteral(" standard "), QStringLiteral("Currency"),
        QStringLiteral("Percent"), QStringLiteral("Yes/No"), QStringLiteral("General Number"), QStringLiteral("Short Date"),
        QStringLiteral("dd/mm/yyyy hh:nn"), QStringLiteral("@@@@@"), QStringLiteral(">&&&;\"-\""), QStringLiteral("#,##0.00;;\"\""),
    };
    const std::vector<Variant> values = {
        Variant(0.0), Variant(-0.0), Variant(1234567.891), Variant(-1234.565), Variant(0.005), Variant(-0.005),
        Variant(999.995), Variant(2.675), Variant(1e20), Variant(-1e-20), Variant(123456789012345.0),
        Variant(Currency::fromRaw(12345678)), Variant(Currency::fromRaw(-5)), Variant(Currency::fromRaw(922337203685477580)),
        Variant::lng(-42), Variant::integer(7), Variant(true), Variant(false), Variant::null(), Variant(),
        Variant("12,5"), Variant("abc"), Variant(""), Variant(Date{45000.75}),
    };
    // What each pattern gives when it is new: each pattern in its own thread, where nothing
    // was kept before it.
    std::vector<QString> fresh(static_cast<size_t>(patterns.size()) * values.size());
    // Joining in the same statement runs the threads one after another, so p and i, captured by
    // reference, cannot change while a thread reads them.
    for (qsizetype p = 0; p < patterns.size(); ++p)
        for (size_t i = 0; i < values.size(); ++i)
            std::thread([&] { fresh[static_cast<size_t>(p) * values.size() + i] = formatted(values[i], patterns[p]); }).join();

    // Patterns change in the inner loop, so one value meets the different patterns in turn. The
    // index must be laid out as in the loop that filled `fresh`.
    auto compareAll = [&](const char *when) {
        for (size_t i = 0; i < values.size(); ++i)
            for (qsizetype p = 0; p < patterns.size(); ++p)
                EXPECT_EQ(formatted(values[i], patterns[p]), fresh[static_cast<size_t>(p) * values.size() + i])
                    << when << ": pattern " << patterns[p].toStdString() << ", value " << i;
    };
    compareAll("first");
    compareAll("again");
    // Many other patterns in between push the kept ones out.
    for (int k = 0; k < 600; ++k)
        formatted(Variant(1.5), QStringLiteral("#,##0.%1").arg(QString(k % 20 + 1, QLatin1Char('0'))) + QString(k / 20, QLatin1Char(' ')));
    // The 600 patterns are distinct: 1 to 20 zeros after the point, combined with 0 to 29 trailing
    // spaces. For example k = 45 gives six zeros and two spaces.
    compareAll("after many others");
}

} // namespace

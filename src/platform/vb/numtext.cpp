// Numbers and dates as text: decimal digits of a number, CStr of the numeric types.
#include "platform/vb/datetime.h"
#include "platform/vb/internal.h"
#include "platform/vb/regional.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vb::internal {

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    // Just these four characters count; a no-break space, for instance, is not blank here.
    return u == ' ' || u == '\t' || u == '\r' || u == '\n';
}

// Restores the Decimal rule that digits neither begin nor end with a zero. All zeros become empty
// digits with exponent 0, the form isZero() tests; the sign is left as it was.
static void trimDigits(Decimal &d)
{
    size_t first = d.digits.find_first_not_of('0');
    if (first == std::string::npos) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    d.digits.erase(0, first);
    // Each leading zero dropped moves the point one place: "0012" with exponent 4 becomes "12"
    // with exponent 2. Trailing zeros carry no place, so cutting them leaves the exponent alone.
    d.exponent -= static_cast<int>(first);
    const size_t last = d.digits.find_last_not_of('0');
    d.digits.erase(last + 1);
}

// Takes the digits from the scientific notation, so 1234.5 gives "12345" with exponent 4. At the
// default 15 digits binary noise disappears: 0.1 + 0.2 gives just "3". NaN and infinity come back
// as zero.
Decimal decimalOf(double v, int significant)
{
    Decimal d;
    if (v == 0 || !std::isfinite(v))
        return d;
    d.negative = v < 0;
    // The same text as printf's "%.*e" (to_chars rounds exactly as printf does), without the
    // cost of printf's format parsing and locale.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific, significant - 1);
    *res.ptr = '\0';
    // buf: "d.ddddde±xx"
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits.push_back(*p);
    const int e = *p == 'e' ? std::atoi(p + 1) : 0;
    // The text has one digit before its point, a Decimal has none, hence one more.
    d.exponent = e + 1;
    trimDigits(d);
    return d;
}

Decimal decimalOf(int64_t v)
{
    Decimal d;
    d.negative = v < 0;
    // Negated as unsigned, because the magnitude of the lowest int64_t does not fit the signed
    // type.
    const uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    d.digits = std::to_string(u);
    d.exponent = static_cast<int>(d.digits.size());
    trimDigits(d);
    return d;
}

Decimal decimalOfCurrency(int64_t raw)
{
    Decimal d = decimalOf(raw);
    // The raw value counts ten-thousandths: 12345 has exponent 5, and 1 after the shift, which is
    // 1.2345. Zero must keep exponent 0.
    if (!d.isZero())
        d.exponent -= 4;
    return d;
}

void roundDecimal(Decimal &d, int frac)
{
    // Digits kept: those before the point plus `frac` after it.
    const int keep = d.exponent + frac;
    if (static_cast<int>(d.digits.size()) <= keep)
        return;
    // The first digit lies beyond the one that decides the rounding, so the value is under half a
    // unit: 0.004 to one decimal has keep -1 and becomes zero. With keep 0 the first digit still
    // decides, and 0.6 to no decimals becomes 1.
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        // All kept digits were nines, or none were kept, so the number grows by a place: 9.996 to
        // two decimals goes from "999" to "1000" with exponent 2, trimmed to "1", which is 10.
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.exponent += 1;
        } else {
            d.digits[static_cast<size_t>(i)] += 1;
        }
    }
    trimDigits(d);
}

QString doubleToText(double v)
{
    // Catches negative zero too, which the format below would print as "-0".
    if (v == 0)
        return QStringLiteral("0");
    char buf[64];
    // G drops trailing zeros and turns to an exponent from 1E+15 upwards and below 0.0001.
    std::snprintf(buf, sizeof buf, "%.15G", v);
    QString s = QString::fromLatin1(buf);
    s.replace(QLatin1Char('.'), regional().decimalSeparator);
    return s;
}

QString currencyToText(Currency c)
{
    const Decimal d = decimalOfCurrency(c.raw);
    if (d.isZero())
        return QStringLiteral("0");
    QString s;
    if (d.negative)
        s += QLatin1Char('-');
    const int n = static_cast<int>(d.digits.size());
    // Raw 500 is "5" with exponent -1: one zero goes between the separator and the digit, giving
    // 0.05 with the regional separator.
    if (d.exponent <= 0) {
        s += QLatin1Char('0');
        s += regional().decimalSeparator;
        s += QString(-d.exponent, QLatin1Char('0'));
        s += QString::fromLatin1(d.digits.data(), n);
    } else if (d.exponent >= n) {
        s += QString::fromLatin1(d.digits.data(), n);
        // Puts back the zeros trimmed from a whole amount: 1200 is held as "12" with exponent 4.
        s += QString(d.exponent - n, QLatin1Char('0'));
    } else {
        s += QString::fromLatin1(d.digits.data(), d.exponent);
        s += regional().decimalSeparator;
        s += QString::fromLatin1(d.digits.data() + d.exponent, n - d.exponent);
    }
    return s;
}

namespace {

// The digits of a whole number put at the end of a text, without a text of their own between.
void appendNumber(QString &s, int v)
{
    if (v < 0) {
        s += QLatin1Char('-');
        v = -v;
    }
    char digits[12];
    int n = 0;
    // Runs at least once so that 0 gives a digit; the digits arrive last first and are appended in
    // reverse.
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n > 0)
        s += QLatin1Char(digits[--n]);
}

} // namespace

QString dateToText(Date d)
{
    const DayTime dt = split(d.serial);
    const Regional &r = regional();
    QString s;
    // Day 0, 30.12.1899, stands for a time without a date, so no date is written.
    if (dt.day != 0) {
        int y, m, dd;
        civilFromDays(dt.day, y, m, dd);
        // Built piece by piece: a report prints many dates, and this is the text of each.
        s.reserve(20);
        appendNumber(s, dd);
        s += r.dateSeparator;
        appendNumber(s, m);
        s += r.dateSeparator;
        appendNumber(s, y);
    }
    // Midnight is left out after a date, but day 0 always shows its time, so serial 0 gives a text
    // and not an empty one.
    if (dt.seconds != 0 || dt.day == 0) {
        if (!s.isEmpty())
            s += QLatin1Char(' ');
        const auto twoDigits = [&s](int v) {
            s += QLatin1Char(char('0' + v / 10));
            s += QLatin1Char(char('0' + v % 10));
        };
        // Hours go without a leading zero, minutes and seconds with one: 32705 seconds are 9, 05
        // and 05.
        appendNumber(s, dt.seconds / 3600);
        s += r.timeSeparator;
        twoDigits(dt.seconds / 60 % 60);
        s += r.timeSeparator;
        twoDigits(dt.seconds % 60);
    }
    return s;
}

} // namespace vb::internal

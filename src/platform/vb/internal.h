#pragma once
// Helpers shared by the files of the VB runtime; not part of its interface.
#include "platform/vb/variant.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace vb::internal {

// Days from 30.12.1899 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int y, int m, int d);
void civilFromDays(int64_t days, int &y, int &m, int &d);
bool validCivil(int y, int m, int d);
int daysInMonth(int y, int m);

// A serial split into its day (chronological: the day the moment falls on) and the
// seconds since that midnight (0..86399), rounded to the second as VB shows times.
struct DayTime {
    int64_t day = 0;
    int seconds = 0;
};
DayTime split(double serial);
// The moment as a point on a straight time line in days (VB's negative serials count the
// fraction forward from the day's midnight, so -1.25 is -0.75 on this line), and back.
double toLine(double serial);
double fromLine(double line);
double serialOf(int64_t day, double secondsOfDay);
// 1 = Sunday … 7 = Saturday of a day number.
int sundayFirstWeekday(int64_t day);

// A finite number as decimal digits: value = 0.d1d2d3… × 10^exponent. No leading or
// trailing zeros in digits; zero has empty digits.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
    bool isZero() const { return digits.empty(); }
};
Decimal decimalOf(double v, int significant = 15);
Decimal decimalOf(int64_t v);
Decimal decimalOfCurrency(int64_t raw);
// Rounds to `frac` digits after the point, half away from zero.
void roundDecimal(Decimal &d, int frac);

// CStr of the numeric types under the regional settings.
QString doubleToText(double v);
QString currencyToText(Currency c);
QString dateToText(Date d);

bool isBlank(QChar c);

// Text read as an exact Currency under the regional settings (no detour through Double).
std::optional<Currency> parseCurrency(const QString &s); // blank, tab, carriage return or line feed

} // namespace vb::internal

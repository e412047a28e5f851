#pragma once
// Dates as VB keeps them: serials counted in days from 30.12.1899, the time of day as
// the fraction. Before that day the serial is negative and the fraction still counts
// forward from midnight (-1.25 is 29.12.1899 06:00). Valid dates run from 1.1.100 to
// 31.12.9999; anything outside raises error 6 (overflow) or 5 (invalid argument).
#include "platform/vb/variant.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace vb {

// VB's vbSunday … vbSaturday; vbUseSystemDayOfWeek takes the regional first day (Monday).
enum : int {
    vbUseSystemDayOfWeek = 0,
    vbSunday = 1,
    vbMonday = 2,
    vbTuesday = 3,
    vbWednesday = 4,
    vbThursday = 5,
    vbFriday = 6,
    vbSaturday = 7,
};
// First week of the year for "ww" and DatePart: vbFirstJan1 (the week of 1 January),
// vbFirstFourDays (the first week with four days), vbFirstFullWeek.
enum : int {
    vbUseSystem = 0,
    vbFirstJan1 = 1,
    vbFirstFourDays = 2,
    vbFirstFullWeek = 3,
};

constexpr double kMinDateSerial = -657434.0; // 1.1.100 (its times run to -657434.99999)
constexpr double kMaxDateSerial = 2958465.99999999; // 31.12.9999 23:59:59
bool isValidDateSerial(double serial);

// DateSerial and TimeSerial carry overflowing parts over as VB does
// (DateSerial(2010, 13, 1) = 1.1.2011, DateSerial(2010, 3, 0) = 28.2.2010);
// two-digit years by the regional rule: 0..49 are 2000..2049, 50..99 1950..1999.
Date DateSerial(int year, int month, int day);
Date TimeSerial(int hour, int minute, int second);

int Year(Date d);
int Month(Date d);
int Day(Date d);
int Hour(Date d);
int Minute(Date d);
int Second(Date d);
// 1..7, counted from firstDayOfWeek (Sunday by default, as in VB).
int Weekday(Date d, int firstDayOfWeek = vbSunday);
// The same on a Variant: Null gives Null; other values go through CDate.
Variant Year(const Variant &d);
Variant Month(const Variant &d);
Variant Day(const Variant &d);
Variant Hour(const Variant &d);
Variant Minute(const Variant &d);
Variant Second(const Variant &d);
Variant Weekday(const Variant &d, int firstDayOfWeek = vbSunday);

// Intervals: "yyyy" years, "q" quarters, "m" months, "y"/"d"/"w" days (DateAdd "w" adds
// days, as VB does), "ww" weeks, "h" hours, "n" minutes, "s" seconds; case is ignored.
// An unknown interval raises error 5. Adding months keeps the day when the target month
// has it, else takes the month's last day (31.1. + 1 month = 28.2. or 29.2.).
Date DateAdd(const QString &interval, double number, Date d);
// Counts the interval boundaries crossed from d1 to d2 (negative when d2 is earlier).
long long DateDiff(const QString &interval, Date d1, Date d2, int firstDayOfWeek = vbSunday,
                   int firstWeekOfYear = vbFirstJan1);
int DatePart(const QString &interval, Date d, int firstDayOfWeek = vbSunday,
             int firstWeekOfYear = vbFirstJan1);
// Null propagates through the Variant forms.
Variant DateAdd(const QString &interval, const Variant &number, const Variant &d);
Variant DateDiff(const QString &interval, const Variant &d1, const Variant &d2,
                 int firstDayOfWeek = vbSunday, int firstWeekOfYear = vbFirstJan1);
Variant DatePart(const QString &interval, const Variant &d, int firstDayOfWeek = vbSunday,
                 int firstWeekOfYear = vbFirstJan1);

// The present moment (to the second) and today's date (VB's Now and Date).
Date Now();
Date Today();
// Seconds since midnight (VB's Timer).
double Timer();
// Tests may fix the clock; an invalid QDateTime gives the real clock back.
void setClockForTesting(const QDateTime &fixedNow);

// "januar" … "december" (abbreviated "jan" … "dec"); a month outside 1..12 raises error 5.
QString MonthName(int month, bool abbreviate = false);
// Day names counted from firstDayOfWeek; the default takes the regional first day,
// Monday, so WeekdayName(1) = "ponedeljek".
QString WeekdayName(int weekday, bool abbreviate = false, int firstDayOfWeek = vbUseSystemDayOfWeek);

// Conversions to and from Qt. toQDate drops the time; fromQDate of an invalid date
// raises error 5.
QDate toQDate(Date d);
QTime toQTime(Date d);
QDateTime toQDateTime(Date d);
Date fromQDate(const QDate &d);
Date fromQDateTime(const QDateTime &dt);

// The stored form of dates: "YYYY-MM-DD", followed by " HH:MM:SS" only when there is a
// time. A date-only serial of 0 is "1899-12-30"; a time alone is stored on that day.
QString toIsoText(Date d);
// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.fff]]" and the same with "T"; nullopt otherwise.
std::optional<Date> fromIsoText(const QString &s);

} // namespace vb

/*
 * Calculates with VB date serials: takes them apart into calendar day and second, shifts and
 * compares them, and turns them into names, Qt values and ISO text. Most work goes through split,
 * which gives a whole day number and whole seconds, then civilFromDays for year, month and day;
 * daysFromCivil and serialOf lead back to a serial. Since serials are not linear below zero, sums
 * use a continuous day line or whole seconds instead. The Variant forms answer Null themselves and
 * hand other values to the Date forms. Shared state is the regional settings and a clock that
 * tests can fix.
 */
#include "platform/vb/datetime.h"

#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/internal.h"
#include "platform/vb/regional.h"

#include <QTimeZone>

#include <cmath>

namespace vb {
namespace internal {

// Howard Hinnant's civil calendar algorithms, shifted to the VB epoch.
static int64_t daysFromEpoch1970(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from 1 March, so the leap day falls at the end of a year and month lengths
    // need no leap case. January and February therefore belong to the year before.
    y -= m <= 2;
    // Floors for negative years too, which keeps yoe within 0..399; plain division would round
    // toward zero.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from 1 March as 0. The term with 153 adds up the 31/30 day month
    // pattern: for 30 December it is (153 * 9 + 2) / 5 = 275, plus 29 gives 304.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year cycle has 146097 days, and 719468 is the distance from 1 March of year 0 to
    // 1.1.1970.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

static const int64_t kEpochShift = 25569; // 1.1.1970 - 30.12.1899

int64_t daysFromCivil(int y, int m, int d)
{
    return daysFromEpoch1970(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) + kEpochShift;
}

// Inverse of daysFromCivil. Day 0 becomes z = 693899, era 4, doe 109511, yoe 299, doy 304, mp 9,
// hence 30.12.1899.
void civilFromDays(int64_t days, int &y, int &m, int &d)
{
    int64_t z = days - kEpochShift + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365: one for each 4 years, less the one skipped
    // in each century, with the last day of the 400-year cycle handled apart. Without this, days
    // late in the cycle would slip into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// m must be 1..12, as it indexes the table unchecked. validCivil tests the month first for that
// reason.
int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        return 29;
    return days[m - 1];
}

bool validCivil(int y, int m, int d)
{
    return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

// Puts a serial on a continuous line where adding days works on both sides of zero: -1.25 (06:00
// on day -1) becomes -0.75. fromLine reverses it, and a sum must pass through both.
double toLine(double serial)
{
    const double day = std::trunc(serial);
    return day + std::fabs(serial - day);
}

double fromLine(double line)
{
    const double day = std::floor(line);
    const double frac = line - day;
    return day >= 0 ? day + frac : day - frac;
}

// secondsOfDay counts forward from midnight and must stay below 86400. For a negative day the
// fraction is subtracted, so day -1 with 21600 seconds gives -1.25.
double serialOf(int64_t day, double secondsOfDay)
{
    const double frac = secondsOfDay / 86400.0;
    return day >= 0 ? static_cast<double>(day) + frac : static_cast<double>(day) - frac;
}

// Rounds to the nearest second, because a fraction such as 13:45 is seldom exact in a double and
// cutting it off could show 13:44:59. The serial should be in the valid range, since the day is
// cast to an integer unchecked.
DayTime split(double serial)
{
    DayTime r;
    const double day = std::trunc(serial);
    double secs = std::round(std::fabs(serial - day) * 86400.0);
    r.day = static_cast<int64_t>(day);
    // 0.999999 is 86399.9 seconds, which rounds to 86400; it becomes day 1 at 00:00 so that
    // seconds stay within 0..86399.
    if (secs >= 86400) { // rounds up to the next midnight
        secs = 0;
        r.day += 1;
    }
    r.seconds = static_cast<int>(secs);
    return r;
}

// Day 0 is a Saturday, so it gives 6 + 1 = 7. The second modulo is for negative days, whose
// remainder in C++ is negative.
int sundayFirstWeekday(int64_t day)
{
    return static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;
}

} // namespace internal

using namespace internal;

bool isValidDateSerial(double serial)
{
    // A negative serial counts its time forward from the day's midnight: 1.1.100 9:00 is
    // -657434.375, below the first day's midnight yet on that day.
    return std::isfinite(serial) && serial > kMinDateSerial - 1.0 && serial < 2958466.0;
}

// The range gate for computed serials. DateAdd, DateDiff and DatePart also call it on their
// arguments just for the error and drop the result.
static Date checked(double serial, long error = err::InvalidProcedureCall)
{
    if (!isValidDateSerial(serial))
        raise(error);
    return Date{serial};
}

// Places 0..99 in the hundred years that end with twoDigitYearMax. With 2049, 49 stays 2049, while
// 50 becomes 2050, is past the limit and turns into 1950. Other years, negative ones included,
// pass unchanged.
static int expandYear(int y)
{
    if (y >= 0 && y < 100) {
        const int max = regional().twoDigitYearMax;
        const int century = max / 100 * 100;
        y += century;
        if (y > max)
            y -= 100;
    }
    return y;
}

// Rounds down where C++ division rounds toward zero: floorDiv(-1, 12) is -1, not 0. Month carries
// and DateDiff's time units rely on it for negative values.
static int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

Date DateSerial(int year, int month, int day)
{
    int64_t y = expandYear(year);
    const int64_t m0 = static_cast<int64_t>(month) - 1;
    // Month 0 gives m0 = -1, which takes one year off and leaves m = 12. The two-digit year is
    // expanded before this carry, so DateSerial(99, 13, 1) is 1.1.2000.
    y += floorDiv(m0, 12);
    const int m = static_cast<int>(m0 - floorDiv(m0, 12) * 12) + 1;
    if (y < 100 || y > 9999)
        raise(err::InvalidProcedureCall);
    // The day is an offset from the first of the month, so 0 or 40 runs into a neighbouring month.
    // That can leave the valid range again, hence the second check.
    const int64_t days = daysFromCivil(static_cast<int>(y), m, 1) + day - 1;
    return checked(static_cast<double>(days));
}

Date TimeSerial(int hour, int minute, int second)
{
    const double secs = static_cast<double>(hour) * 3600.0 + minute * 60.0 + second;
    // fromLine turns a negative total into a time on an earlier day: -6 hours is -0.25 on the line
    // and -1.75 as a serial, 18:00 on 29.12.1899.
    return checked(fromLine(secs / 86400.0));
}

static void ymd(Date d, int &y, int &m, int &dd)
{
    if (!isValidDateSerial(d.serial))
        raise(err::InvalidProcedureCall);
    civilFromDays(split(d.serial).day, y, m, dd);
}

int Year(Date d) { int y, m, dd; ymd(d, y, m, dd); return y; }
int Month(Date d) { int y, m, dd; ymd(d, y, m, dd); return m; }
int Day(Date d) { int y, m, dd; ymd(d, y, m, dd); return dd; }
int Hour(Date d) { return split(d.serial).seconds / 3600; }
int Minute(Date d) { return split(d.serial).seconds / 60 % 60; }
int Second(Date d) { return split(d.serial).seconds % 60; }

static int firstDay(int firstDayOfWeek)
{
    if (firstDayOfWeek == vbUseSystemDayOfWeek)
        return regional().firstDayOfWeek;
    if (firstDayOfWeek < 1 || firstDayOfWeek > 7)
        raise(err::InvalidProcedureCall);
    return firstDayOfWeek;
}


// Renumbers the weekday so that `first` is 1. With Monday first, a Sunday gives (1 - 2 + 7) % 7 +
// 1 = 7.
static int weekdayFrom(int64_t day, int first)
{
    return (sundayFirstWeekday(day) - first + 7) % 7 + 1;
}

int Weekday(Date d, int firstDayOfWeek)
{
    return weekdayFrom(split(d.serial).day, firstDay(firstDayOfWeek));
}

// Null is answered before CDate, which would raise an error on it. The parts fit 16 bits, as years
// have at most four or five digits below the Integer limit.
static Variant viaDate(const Variant &v, int (*f)(Date))
{
    if (v.isNull())
        return Variant::null();
    return Variant::integer(static_cast<int16_t>(f(CDate(v))));
}

Variant Year(const Variant &d) { return viaDate(d, [](Date x) { return Year(x); }); }
Variant Month(const Variant &d) { return viaDate(d, [](Date x) { return Month(x); }); }
Variant Day(const Variant &d) { return viaDate(d, [](Date x) { return Day(x); }); }
Variant Hour(const Variant &d) { return viaDate(d, [](Date x) { return Hour(x); }); }
Variant Minute(const Variant &d) { return viaDate(d, [](Date x) { return Minute(x); }); }
Variant Second(const Variant &d) { return viaDate(d, [](Date x) { return Second(x); }); }

Variant Weekday(const Variant &d, int firstDayOfWeek)
{
    if (d.isNull())
        return Variant::null();
    return Variant::integer(static_cast<int16_t>(Weekday(CDate(d), firstDayOfWeek)));
}

enum class Unit { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

static Unit unitOf(const QString &interval)
{
    const QString i = interval.trimmed().toLower();
    if (i == QLatin1String("yyyy")) return Unit::Year;
    if (i == QLatin1String("q")) return Unit::Quarter;
    if (i == QLatin1String("m")) return Unit::Month;
    if (i == QLatin1String("y")) return Unit::DayOfYear;
    if (i == QLatin1String("d")) return Unit::Day;
    if (i == QLatin1String("w")) return Unit::Weekday;
    if (i == QLatin1String("ww")) return Unit::Week;
    if (i == QLatin1String("h")) return Unit::Hour;
    if (i == QLatin1String("n")) return Unit::Minute;
    if (i == QLatin1String("s")) return Unit::Second;
    raise(err::InvalidProcedureCall);
}

static Date addMonths(Date d, int64_t months)
{
    const DayTime dt = split(d.serial);
    int y, m, dd;
    civilFromDays(dt.day, y, m, dd);
    // Months are counted as one number from year 0, so a shift over New Year needs no special
    // case: December is 11, and January 2010 less one month is 24119, that is 2009 and remainder
    // 11.
    const int64_t total = static_cast<int64_t>(y) * 12 + (m - 1) + months;
    const int64_t ny = floorDiv(total, 12);
    const int nm = static_cast<int>(total - ny * 12) + 1;
    if (ny < 100 || ny > 9999)
        raise(err::InvalidProcedureCall);
    const int nd = std::min(dd, daysInMonth(static_cast<int>(ny), nm));
    const double frac = std::fabs(d.serial - std::trunc(d.serial));
    const int64_t day = daysFromCivil(static_cast<int>(ny), nm, nd);
    // The sign of the fraction follows the new day, not the old one: -1.25 plus one month is
    // 29.1.1900 06:00, serial 30.25.
    return checked(day >= 0 ? day + frac : day - frac);
}

Date DateAdd(const QString &interval, double number, Date d)
{
    const Unit u = unitOf(interval);
    if (!std::isfinite(number) || std::fabs(number) > 2147483647.0)
        raise(err::Overflow);
    // Under the default rounding mode halves go to the even neighbour, so 2.5 adds 2 and 3.5 adds
    // 4.
    const auto n = static_cast<int64_t>(std::nearbyint(number));
    checked(d.serial);
    switch (u) {
    case Unit::Year: return addMonths(d, n * 12);
    case Unit::Quarter: return addMonths(d, n * 3);
    case Unit::Month: return addMonths(d, n);
    case Unit::DayOfYear:
    case Unit::Day:
    // Adding straight to the serial would spoil the time when crossing day 0: -1.25 plus 2 days
    // must be 1.25 (06:00), while the plain sum is 0.75 (18:00).
    case Unit::Weekday: return checked(fromLine(toLine(d.serial) + static_cast<double>(n)));
    case Unit::Week: return checked(fromLine(toLine(d.serial) + 7.0 * static_cast<double>(n)));
    case Unit::Hour:
    case Unit::Minute:
    case Unit::Second: {
        const double unit = u == Unit::Hour ? 3600.0 : u == Unit::Minute ? 60.0 : 1.0;
        // Work in whole seconds so that repeated additions do not drift.
        const DayTime dt = split(d.serial);
        const double secs = static_cast<double>(dt.day) * 86400.0 + dt.seconds + unit * static_cast<double>(n);
        // Rounded down so that the remaining seconds are never negative, as serialOf requires,
        // also for moments before day 0.
        const double day = std::floor(secs / 86400.0);
        return checked(serialOf(static_cast<int64_t>(day), secs - day * 86400.0));
    }
    }
    raise(err::InvalidProcedureCall);
}

// The first day of the week that holds `day`.
static int64_t weekStart(int64_t day, int first)
{
    return day - (weekdayFrom(day, first) - 1);
}

static int64_t firstWeekStart(int year, int first, int firstWeekOfYear)
{
    const int64_t jan1 = daysFromCivil(year, 1, 1);
    switch (firstWeekOfYear) {
    // 4 January lies in the first week that has at least four days in the year, whichever weekday
    // starts the week.
    case vbFirstFourDays: return weekStart(jan1 + 3, first);
    case vbFirstFullWeek: {
        const int64_t s = weekStart(jan1, first);
        return s == jan1 ? s : s + 7;
    }
    default: return weekStart(jan1, first);
    }
}

static int weekOfYear(int64_t day, int first, int firstWeekOfYear)
{
    if (firstWeekOfYear == vbUseSystem)
        firstWeekOfYear = vbFirstJan1;
    if (firstWeekOfYear < 1 || firstWeekOfYear > 3)
        raise(err::InvalidProcedureCall);
    int y, m, d;
    civilFromDays(day, y, m, d);
    int64_t start = firstWeekStart(y, first, firstWeekOfYear);
    // Early January days before week 1 count on from the previous year. With Monday first and
    // vbFirstFourDays, week 1 of 2010 starts on 4 January, so 1.1.2010 is counted from 29.12.2008:
    // 368 / 7 + 1 = 53.
    if (day < start)
        start = firstWeekStart(y - 1, first, firstWeekOfYear);
    return static_cast<int>((day - start) / 7) + 1;
}

long long DateDiff(const QString &interval, Date d1, Date d2, int firstDayOfWeek, int firstWeekOfYear)
{
    const Unit u = unitOf(interval);
    checked(d1.serial);
    checked(d2.serial);
    const DayTime a = split(d1.serial);
    const DayTime b = split(d2.serial);
    int y1, m1, dd1, y2, m2, dd2;
    civilFromDays(a.day, y1, m1, dd1);
    civilFromDays(b.day, y2, m2, dd2);
    switch (u) {
    // Calendar years are compared, not elapsed time: 31.12.2009 to 1.1.2010 is 1. Quarters and
    // months work the same way.
    case Unit::Year: return y2 - y1;
    case Unit::Quarter: return (y2 * 4LL + (m2 - 1) / 3) - (y1 * 4LL + (m1 - 1) / 3);
    case Unit::Month: return (y2 * 12LL + m2) - (y1 * 12LL + m1);
    case Unit::DayOfYear:
    case Unit::Day: return b.day - a.day;
    // "w" counts full spans of seven days, 13 days giving 1, whereas "ww" below counts the week
    // starts passed, which can be 1 from one day to the next.
    case Unit::Weekday: return (b.day - a.day) / 7;
    case Unit::Week: {
        const int first = firstDay(firstDayOfWeek);
        return (weekStart(b.day, first) - weekStart(a.day, first)) / 7;
    }
    case Unit::Hour:
    case Unit::Minute:
    case Unit::Second: {
        const int64_t s1 = a.day * 86400 + a.seconds;
        const int64_t s2 = b.day * 86400 + b.seconds;
        const int64_t unit = u == Unit::Hour ? 3600 : u == Unit::Minute ? 60 : 1;
        // Each moment is floored to its unit before subtracting, so 10:59 to 11:00 is one hour.
        return floorDiv(s2, unit) - floorDiv(s1, unit);
    }
    }
    return 0;
}

int DatePart(const QString &interval, Date d, int firstDayOfWeek, int firstWeekOfYear)
{
    const Unit u = unitOf(interval);
    checked(d.serial);
    const DayTime dt = split(d.serial);
    int y, m, dd;
    civilFromDays(dt.day, y, m, dd);
    switch (u) {
    case Unit::Year: return y;
    case Unit::Quarter: return (m - 1) / 3 + 1;
    case Unit::Month: return m;
    case Unit::DayOfYear: return static_cast<int>(dt.day - daysFromCivil(y, 1, 1)) + 1;
    case Unit::Day: return dd;
    case Unit::Weekday: return weekdayFrom(dt.day, firstDay(firstDayOfWeek));
    case Unit::Week: return weekOfYear(dt.day, firstDay(firstDayOfWeek), firstWeekOfYear);
    case Unit::Hour: return dt.seconds / 3600;
    case Unit::Minute: return dt.seconds / 60 % 60;
    case Unit::Second: return dt.seconds % 60;
    }
    return 0;
}

Variant DateAdd(const QString &interval, const Variant &number, const Variant &d)
{
    if (number.isNull() || d.isNull())
        return Variant::null();
    return DateAdd(interval, CDbl(number), CDate(d));
}

Variant DateDiff(const QString &interval, const Variant &d1, const Variant &d2, int firstDayOfWeek,
                 int firstWeekOfYear)
{
    if (d1.isNull() || d2.isNull())
        return Variant::null();
    const long long r = DateDiff(interval, CDate(d1), CDate(d2), firstDayOfWeek, firstWeekOfYear);
    // The result is a 32-bit Long. Seconds overflow it after about 68 years, although the Date
    // form can still return them.
    if (r < INT32_MIN || r > INT32_MAX)
        raise(err::Overflow);
    return Variant::lng(static_cast<int32_t>(r));
}

Variant DatePart(const QString &interval, const Variant &d, int firstDayOfWeek, int firstWeekOfYear)
{
    if (d.isNull())
        return Variant::null();
    return Variant::integer(static_cast<int16_t>(DatePart(interval, CDate(d), firstDayOfWeek, firstWeekOfYear)));
}

// Starts as an invalid QDateTime, which clockNow takes as a sign to use the real clock.
static QDateTime &fixedClock()
{
    static QDateTime fixed;
    return fixed;
}

void setClockForTesting(const QDateTime &fixedNow)
{
    fixedClock() = fixedNow;
}

static QDateTime clockNow()
{
    return fixedClock().isValid() ? fixedClock() : QDateTime::currentDateTime();
}

Date Now()
{
    // The clock is read once, so date and time belong to the same moment even around midnight.
    // Milliseconds are dropped, not rounded.
    const QDateTime now = clockNow();
    const QTime t = now.time();
    return Date{serialOf(static_cast<int64_t>(daysFromCivil(now.date().year(), now.date().month(), now.date().day())),
                         t.hour() * 3600.0 + t.minute() * 60.0 + t.second())};
}

Date Today()
{
    const QDate d = clockNow().date();
    return Date{static_cast<double>(daysFromCivil(d.year(), d.month(), d.day()))};
}

double Timer()
{
    const QTime t = clockNow().time();
    return t.msecsSinceStartOfDay() / 1000.0;
}

QString MonthName(int month, bool abbreviate)
{
    if (month < 1 || month > 12)
        raise(err::InvalidProcedureCall);
    const Regional &r = regional();
    return abbreviate ? r.monthAbbrev[month - 1] : r.monthNames[month - 1];
}

// The number must be counted from the same first day as here. Weekday defaults to Sunday and this
// function to the regional day, so pass firstDayOfWeek to both when combining them.
QString WeekdayName(int weekday, bool abbreviate, int firstDayOfWeek)
{
    if (weekday < 1 || weekday > 7)
        raise(err::InvalidProcedureCall);
    const int first = firstDay(firstDayOfWeek);
    const int index = (weekday - 1 + first - 1) % 7; // 0 = Sunday
    const Regional &r = regional();
    return abbreviate ? r.dayAbbrev[index] : r.dayNames[index];
}

QDate toQDate(Date d)
{
    int y, m, dd;
    ymd(d, y, m, dd);
    return QDate(y, m, dd);
}

QTime toQTime(Date d)
{
    return QTime::fromMSecsSinceStartOfDay(split(d.serial).seconds * 1000);
}

// Both halves round through split, so a time that rounds up to midnight moves the date along with
// it.
QDateTime toQDateTime(Date d)
{
    return QDateTime(toQDate(d), toQTime(d));
}

// QDate covers far more years than VB, so a valid QDate outside 100..9999 is refused as well.
Date fromQDate(const QDate &d)
{
    if (!d.isValid() || !validCivil(d.year(), d.month(), d.day()))
        raise(err::InvalidProcedureCall);
    return Date{static_cast<double>(daysFromCivil(d.year(), d.month(), d.day()))};
}

Date fromQDateTime(const QDateTime &dt)
{
    const Date day = fromQDate(dt.date());
    return Date{serialOf(static_cast<int64_t>(day.serial), dt.time().msecsSinceStartOfDay() / 1000.0)};
}

// Rounds to whole seconds, so a fraction of a second does not survive storing. The zero padding
// gives the fixed positions fromIsoText reads.
QString toIsoText(Date d)
{
    const DayTime dt = split(d.serial);
    int y, m, dd;
    civilFromDays(dt.day, y, m, dd);
    QString s = QStringLiteral("%1-%2-%3")
                    .arg(y, 4, 10, QLatin1Char('0'))
                    .arg(m, 2, 10, QLatin1Char('0'))
                    .arg(dd, 2, 10, QLatin1Char('0'));
    if (dt.seconds != 0)
        s += QStringLiteral(" %1:%2:%3")
                 .arg(dt.seconds / 3600, 2, 10, QLatin1Char('0'))
                 .arg(dt.seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                 .arg(dt.seconds % 60, 2, 10, QLatin1Char('0'));
    return s;
}

static int digitsAt(const QString &s, int pos, int n)
{
    int v = 0;
    for (int i = pos; i < pos + n; ++i) {
        // isDigit also accepts digits of other scripts; the comparison with '9' leaves only 0 to
        // 9. Running past the end of the text gives -1 too, so callers need not check the length.
        if (i >= s.size() || !s[i].isDigit() || s[i].unicode() > '9')
            return -1;
        v = v * 10 + (s[i].unicode() - '0');
    }
    return v;
}

std::optional<Date> fromIsoText(const QString &text)
{
    const QString s = text.trimmed();
    // The length is tested first because the fixed positions are then indexed directly.
    if (s.size() < 10 || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-'))
        return std::nullopt;
    const int y = digitsAt(s, 0, 4), m = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
    if (y < 0 || m < 0 || d < 0 || !validCivil(y, m, d))
        return std::nullopt;
    double secs = 0;
    if (s.size() > 10) {
        if ((s[10] != QLatin1Char(' ') && s[10] != QLatin1Char('T')) || s.size() < 16 || s[13] != QLatin1Char(':'))
            return std::nullopt;
        const int h = digitsAt(s, 11, 2), mi = digitsAt(s, 14, 2);
        int sec = 0;
        int pos = 16;
        if (s.size() > 16) {
            if (s[16] != QLatin1Char(':'))
                return std::nullopt;
            // A cut-off seconds part such as ":5" gives -1 and is refused below, so pos = 19 lies
            // within the text or at its end once that test is passed.
            sec = digitsAt(s, 17, 2);
            pos = 19;
        }
        if (h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59)
            return std::nullopt;
        double fraction = 0;
        if (pos < s.size()) {
            // A fraction is accepted only after seconds and needs at least one digit: "13:45:30.5"
            // gives 49530.5 seconds, "13:45:30." gives nullopt.
            if (s[pos] != QLatin1Char('.') || pos + 1 >= s.size())
                return std::nullopt;
            double scale = 0.1;
            for (int i = pos + 1; i < s.size(); ++i) {
                if (s[i].unicode() < '0' || s[i].unicode() > '9')
                    return std::nullopt;
                fraction += (s[i].unicode() - '0') * scale;
                scale /= 10;
            }
        }
        secs = h * 3600.0 + mi * 60.0 + sec + fraction;
    }
    return Date{serialOf(daysFromCivil(y, m, d), secs)};
}

} // namespace vb

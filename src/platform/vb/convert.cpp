/*
 * Converts Variants and text to numbers, amounts and dates, and provides the rounding, sign and
 * radix functions of VB. Number text takes two roads: Val() reads a leading number with a decimal
 * point and ignores the rest, while parseNumber() and parseCurrency() have normalizeNumber() check
 * the whole text under the regional settings and turn it into a C-style number first. parseDate()
 * cuts a text into tokens, separates the time from the date and then decides which number is the
 * day, month or year. In these parsers unsuitable text gives an empty optional, but a number out
 * of range raises err::Overflow, so callers must expect both. The rounding and sign functions pass
 * a Null Variant through and compute Currency in whole ten-thousandths, without going through a
 * Double.
 */
#include "platform/vb/convert.h"

#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/internal.h"
#include "platform/vb/regional.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace vb {

using namespace internal;

// The rules and errors of these conversions are those of Variant's own methods; a change of
// behaviour belongs there.
QString CStr(const Variant &v) { return v.toString(); }
double CDbl(const Variant &v) { return v.toDouble(); }
Currency CCur(const Variant &v) { return v.toCurrency(); }
int32_t CLng(const Variant &v) { return v.toLong(); }
int16_t CInt(const Variant &v) { return v.toInteger(); }
bool CBool(const Variant &v) { return v.toBool(); }
Date CDate(const Variant &v) { return v.toDate(); }

Date DateValue(const Variant &v)
{
    const Date d = CDate(v);
    return Date{static_cast<double>(split(d.serial).day)};
}

// Divides the seconds of the day by 86400 to get the fraction of a day: 18:00 is 64800 seconds, so
// the serial is 0.75 with no day part.
Date TimeValue(const Variant &v)
{
    const Date d = CDate(v);
    return Date{split(d.serial).seconds / 86400.0};
}

// ---------------------------------------------------------------------------------------
// Numbers in text

// Reads "&H…" / "&O…" / "&…" (octal) from position i; the value is typed as VB types
// such literals: up to 16 bits an Integer, up to 32 bits a Long (so &HFFFF is -1).
static bool readRadix(const QString &s, int &i, double &out, bool strict)
{
    if (i >= s.size() || s[i] != QLatin1Char('&'))
        return false;
    int j = i + 1;
    int base = 8;
    if (j < s.size() && (s[j] == QLatin1Char('H') || s[j] == QLatin1Char('h'))) {
        base = 16;
        ++j;
    } else if (j < s.size() && (s[j] == QLatin1Char('O') || s[j] == QLatin1Char('o'))) {
        ++j;
    }
    uint64_t value = 0;
    int digits = 0;
    while (j < s.size()) {
        const char16_t c = s[j].unicode();
        int dv = -1;
        if (c >= '0' && c <= '9')
            dv = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            dv = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            dv = c - 'A' + 10;
        if (dv < 0 || dv >= base)
            break;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(dv);
        // Tested after each digit, so value cannot wrap around its 64 bits however long the text
        // is.
        if (value > 0xFFFFFFFFull)
            raise(err::Overflow);
        ++digits;
        ++j;
    }
    // Without digits, as in "&H", the strict reading refuses the text and the lenient one goes on
    // with 0.
    if (digits == 0 && strict)
        return false;
    // The casts reinterpret the top bit as a sign: &H8000 gives -32768, while &H10000 is past 16
    // bits and gives 65536. The width follows from the value and not from the number of digits
    // typed, so &H0000FFFF is -1 too.
    if (value <= 0xFFFF)
        out = static_cast<int16_t>(static_cast<uint16_t>(value));
    else
        out = static_cast<int32_t>(static_cast<uint32_t>(value));
    i = j;
    return true;
}

// Takes the point as the decimal sign whatever the regional settings are and stops at the first
// character that does not fit: " 1 2.5 kg" gives 12.5, and a text without a leading number gives
// 0. Only a number too large for a Double raises an error.
double Val(const QString &s)
{
    // Blanks, tabs and line feeds are skipped wherever they are.
    std::string num;
    num.reserve(static_cast<size_t>(s.size()));
    int i = 0;
    auto skip = [&] {
        while (i < s.size() && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\t') || s[i] == QLatin1Char('\n') || s[i] == QLatin1Char('\r')))
            ++i;
    };
    skip();
    if (i < s.size() && s[i] == QLatin1Char('&')) {
        // readRadix() knows nothing of blanks, so they are taken out beforehand: "&H F F" is read
        // as "&HFF", which is 255.
        QString compact;
        for (QChar c : s)
            if (!isBlank(c))
                compact += c;
        int k = 0;
        double out = 0;
        if (readRadix(compact, k, out, false))
            return out;
        return 0;
    }
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        num.push_back(static_cast<char>(s[i].unicode()));
        ++i;
    }
    bool point = false, anyDigit = false;
    for (;;) {
        skip();
        if (i >= s.size())
            break;
        const char16_t c = s[i].unicode();
        if (c >= '0' && c <= '9') {
            num.push_back(static_cast<char>(c));
            anyDigit = true;
            ++i;
        } else if (c == '.' && !point) {
            num.push_back('.');
            point = true;
            ++i;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return 0;
    // Exponent: E or D, optional sign, digits.
    if (i < s.size() && (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e') || s[i] == QLatin1Char('D') || s[i] == QLatin1Char('d'))) {
        int j = i + 1;
        std::string exp = "e";
        auto skipJ = [&] { while (j < s.size() && isBlank(s[j])) ++j; };
        skipJ();
        if (j < s.size() && (s[j] == QLatin1Char('-') || s[j] == QLatin1Char('+')))
            exp.push_back(static_cast<char>(s[j++].unicode()));
        bool expDigit = false;
        for (;;) {
            skipJ();
            if (j < s.size() && s[j].unicode() >= '0' && s[j].unicode() <= '9') {
                exp.push_back(static_cast<char>(s[j++].unicode()));
                expDigit = true;
            } else {
                break;
            }
        }
        if (expDigit)
            num += exp;
    }
    const double v = std::strtod(num.c_str(), nullptr);
    if (!std::isfinite(v))
        raise(err::Overflow);
    return v;
}

// A grouping separator must be followed by exactly three digits, so that "12.5" (a
// number typed with a point) and "1.2.2010" (a date) are not read as 125 and 122010.
static bool groupOfThree(const QString &s, int from, const Regional &r)
{
    for (int k = from; k < from + 3; ++k)
        if (k >= s.size() || s[k].unicode() < '0' || s[k].unicode() > '9')
            return false;
    const int end = from + 3;
    if (end == s.size())
        return true;
    const QChar c = s[end];
    return c == r.groupSeparator || c == r.decimalSeparator || c == QLatin1Char('E') || c == QLatin1Char('e')
           || c == QLatin1Char('D') || c == QLatin1Char('d');
}

// A number under the regional settings as a C-locale text ("-1234.5e3"), or "" when the
// text is not a number. Accepts blanks around it, a sign before or after it, parentheses
// for a negative amount, the currency symbol, grouping separators in the whole part, the
// decimal separator and an exponent.
static std::string normalizeNumber(const QString &text, bool &hexValue, double &hex)
{
    hexValue = false;
    const Regional &r = regional();
    QString s = text.trimmed();
    if (s.isEmpty())
        return {};
    if (s.startsWith(QLatin1Char('&'))) {
        int i = 0;
        double out = 0;
        // Strict reading and the test of i refuse "&H" alone and "&H1G", which Val() would accept
        // in part.
        if (readRadix(s, i, out, true) && i == s.size()) {
            hexValue = true;
            hex = out;
            return "0";
        }
        return {};
    }
    bool negative = false;
    if (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'))) {
        // Parentheses and a minus sign each turn the sign round, so "(5)" is -5 and "(-5)" is 5.
        negative = true;
        s = s.mid(1, s.size() - 2).trimmed();
    }
    if (s.startsWith(r.currencySymbol))
        s = s.mid(r.currencySymbol.size()).trimmed();
    if (s.endsWith(r.currencySymbol))
        s.chop(r.currencySymbol.size());
    s = s.trimmed();
    // One sign is taken, in front or else behind. A second one, as in "--5" or "-5-", stays in the
    // text, stops the digit loop and makes the result empty.
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        if (s[0] == QLatin1Char('-'))
            negative = !negative;
        s = s.mid(1).trimmed();
    } else if (s.endsWith(QLatin1Char('-')) || s.endsWith(QLatin1Char('+'))) {
        if (s.endsWith(QLatin1Char('-')))
            negative = !negative;
        s.chop(1);
        s = s.trimmed();
    }
    // The currency symbol is tried again because the sign may have stood outside it: a minus, the
    // symbol and then the amount is accepted as well as the symbol, a minus and the amount.
    if (s.startsWith(r.currencySymbol))
        s = s.mid(r.currencySymbol.size()).trimmed();
    if (s.endsWith(r.currencySymbol)) {
        s.chop(r.currencySymbol.size());
        s = s.trimmed();
    }
    std::string out;
    if (negative)
        out.push_back('-');
    int i = 0;
    bool digits = false, point = false;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            out.push_back(static_cast<char>(c.unicode()));
            // A group separator counts only after a digit and before the decimal separator. Where
            // it does not, the loop ends at it and the text is refused as a whole, unless the same
            // character is also the decimal separator.
            digits = true;
        } else if (c == r.groupSeparator && !point && digits && groupOfThree(s, i + 1, r)) {
            // grouping separator inside the whole part: skipped
        } else if (c == r.decimalSeparator && !point) {
            out.push_back('.');
            point = true;
        } else {
            break;
        }
        ++i;
    }
    if (!digits)
        return {};
    if (i < s.size() && (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e') || s[i] == QLatin1Char('D') || s[i] == QLatin1Char('d'))) {
        ++i;
        out.push_back('e');
        if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
            out.push_back(static_cast<char>(s[i++].unicode()));
        bool expDigits = false;
        while (i < s.size() && s[i].unicode() >= '0' && s[i].unicode() <= '9') {
            out.push_back(static_cast<char>(s[i++].unicode()));
            expDigits = true;
        }
        if (!expDigits)
            return {};
    }
    // Whatever is left over makes the text no number at all, so "12 kg" is refused here though
    // Val() reads 12.
    if (i != s.size())
        return {};
    return out;
}

// Empty means that the text is no number; a well-formed number too large for a Double, such as
// "1e400", raises err::Overflow instead.
std::optional<double> parseNumber(const QString &s)
{
    bool hexValue = false;
    double hex = 0;
    const std::string n = normalizeNumber(s, hexValue, hex);
    if (hexValue)
        return hex;
    if (n.empty())
        return std::nullopt;
    const double v = std::strtod(n.c_str(), nullptr);
    if (!std::isfinite(v))
        raise(err::Overflow);
    return v;
}

// Exact currency from text: the digits are scaled without passing through a double.
std::optional<Currency> internal::parseCurrency(const QString &s)
{
    bool hexValue = false;
    double hex = 0;
    const std::string n = normalizeNumber(s, hexValue, hex);
    if (hexValue)
        return Currency::fromDouble(hex);
    if (n.empty())
        return std::nullopt;
    // From here the number is a row of digits without a point, and pointPos tells how many of them
    // stand before it: "1234.56785" becomes "123456785" with pointPos 4.
    bool negative = false;
    std::string digits;
    int64_t pointPos = -1, exp = 0;
    size_t k = 0;
    if (n[k] == '-') { negative = true; ++k; }
    for (; k < n.size() && n[k] != 'e'; ++k) {
        if (n[k] == '.')
            pointPos = static_cast<int64_t>(digits.size());
        else
            digits.push_back(n[k]);
    }
    if (k < n.size()) {
        // The exponent saturates: far beyond the range either way it means the same.
        bool expNegative = false;
        ++k;
        if (k < n.size() && (n[k] == '-' || n[k] == '+'))
            expNegative = n[k++] == '-';
        for (; k < n.size(); ++k)
            exp = std::min<int64_t>(exp * 10 + (n[k] - '0'), 1000000);
        if (expNegative)
            exp = -exp;
    }
    if (pointPos < 0)
        pointPos = static_cast<int64_t>(digits.size());
    // Leading zeros go so that whole measures the real size of the number; pointPos moves with
    // them and may turn negative. "0.00015" becomes "15" with pointPos -3.
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return Currency{};
    digits.erase(0, first);
    pointPos -= static_cast<int64_t>(first);
    // The value in ten-thousandths is 0.d1d2… × 10^whole: `whole` digits before its point.
    const int64_t whole = pointPos + exp + 4;
    if (whole > 19) // at least 10^18 × 10: beyond 64 bits
        raise(err::Overflow);
    // Up to 19 digits can exceed a signed 64-bit number, hence the wider type until the range
    // check below. Digits the text lacks are filled with zeros: "12" has whole 6 and gives 120000.
    __int128 v = 0;
    for (int64_t i = 0; i < whole; ++i)
        v = v * 10 + (i < static_cast<int64_t>(digits.size()) ? digits[static_cast<size_t>(i)] - '0' : 0);
    // The rest rounds half to even, as CCur rounds.
    const size_t restFrom = whole > 0 ? static_cast<size_t>(whole) : 0;
    // Example: "0.00015" has whole 1, so v is 1 and the next digit is 5 with nothing beyond it; v
    // is odd, so it goes up to 2, which is 0.0002. "0.00025" stays at 2. With whole below 0 the
    // value is less than a tenth of a unit and remains 0.
    if (whole >= 0 && restFrom < digits.size()) {
        const char next = digits[restFrom];
        const bool beyond = digits.find_first_not_of('0', restFrom + 1) != std::string::npos;
        if (next > '5' || (next == '5' && (beyond || (v & 1))))
            v += 1;
    }
    if (negative)
        v = -v;
    // Checked after rounding and with the sign applied, because the negative side reaches one unit
    // further than the positive one.
    if (v > INT64_MAX || v < INT64_MIN)
        raise(err::Overflow);
    return Currency{static_cast<int64_t>(v)};
}

// ---------------------------------------------------------------------------------------
// Dates in text

namespace {

// value is the number itself, the month from 1 to 12, or the hours an AM/PM mark adds (0 or 12).
// digits counts the digits as typed, leading zeros included, which later helps to tell a year from
// a day.
struct Token {
    enum Kind { Number, Month, AmPm } kind;
    explicit Token(Kind k) : kind(k) {}
    int value = 0;
    int digits = 0;
    QChar after;  // the separator right after the token ('\0' at the end)
    QChar before; // the separator right before the token
};

// Expects w in lower case, as parseDate() passes it, and returns 1 to 12, or 0 when no month
// matches.
int monthOfName(const QString &w)
{
    static const char *english[] = {"january", "february", "march", "april", "may", "june", "july",
                                    "august", "september", "october", "november", "december"};
    // "1. februarja 2010": the month in the genitive, as dates are written in Slovenian
    static const char *genitive[] = {"januarja", "februarja", "marca", "aprila", "maja", "junija", "julija",
                                     "avgusta", "septembra", "oktobra", "novembra", "decembra"};
    const Regional &r = regional();
    for (int m = 0; m < 12; ++m) {
        if (w == r.monthNames[m] || w == r.monthAbbrev[m] || w == QLatin1String(english[m])
            || w == QLatin1String(english[m]).left(3) || w == QLatin1String(genitive[m]))
            return m + 1;
    }
    return 0;
}

bool isDayName(const QString &w)
{
    static const char *english[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
    const Regional &r = regional();
    for (int d = 0; d < 7; ++d)
        if (w == r.dayNames[d] || w == r.dayAbbrev[d] || w == QLatin1String(english[d])
            || w == QLatin1String(english[d]).left(3))
            return true;
    return false;
}

} // namespace

// Works in three passes: text into tokens, tokens into time parts and date numbers, and these into
// a serial. "1. 2. 2010 14:30" gives the date numbers 1, 2, 2010 and the time parts 14, 30, thus 1
// February 2010 with 52200 seconds.
std::optional<Date> parseDate(const QString &text)
{
    const QString s = text.trimmed().toLower();
    if (s.isEmpty())
        return std::nullopt;
    std::vector<Token> tokens;
    QChar lastSep;
    int i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c.isDigit() && c.unicode() <= '9') {
            Token t(Token::Number);
            int64_t v = 0;
            while (i < s.size() && s[i].unicode() >= '0' && s[i].unicode() <= '9') {
                v = v * 10 + (s[i].unicode() - '0');
                // Limits the value inside the loop, so a long row of digits can neither overflow v
                // nor be cut by the cast to int.
                if (v > 100000)
                    return std::nullopt;
                ++t.digits;
                ++i;
            }
            t.value = static_cast<int>(v);
            t.before = lastSep;
            lastSep = QChar();
            tokens.push_back(t);
        } else if (c.isLetter()) {
            int j = i;
            while (j < s.size() && s[j].isLetter())
                ++j;
            const QString w = s.mid(i, j - i);
            Token t(Token::Month);
            // The marks are tested before the names, so a single "a" or "p" is an AM/PM mark and
            // does not reach the month lookup.
            if (w == QLatin1String("am") || w == QLatin1String("a") || w == QLatin1String("dop")) {
                t.kind = Token::AmPm;
                t.value = 0;
            } else if (w == QLatin1String("pm") || w == QLatin1String("p") || w == QLatin1String("pop")) {
                t.kind = Token::AmPm;
                t.value = 12;
            } else if (isDayName(w)) {
                i = j; // a day name adds nothing to the date
                continue;
            } else {
                t.value = monthOfName(w);
                if (t.value == 0)
                    return std::nullopt;
            }
            t.before = lastSep;
            lastSep = QChar();
            tokens.push_back(t);
            i = j;
        } else if (c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char(',')
                   || c == QLatin1Char(':') || isBlank(c)) {
            // after takes the first separator that is not a blank, and lastSep the latest one; a
            // blank is noted only when nothing else was seen. So "10 : 30" is still joined by the
            // colon on both sides.
            if (!tokens.empty() && tokens.back().after.isNull() && !isBlank(c))
                tokens.back().after = c;
            if (!isBlank(c)) {
                lastSep = c;
            } else if (lastSep.isNull()) {
                lastSep = QLatin1Char(' ');
            }
            ++i;
        } else {
            return std::nullopt;
        }
    }

    // Split the time (numbers joined by ':' and an AM/PM mark) from the date.
    std::vector<int> dateNums, dateDigits;
    int month = 0;
    int timeParts[3] = {0, 0, 0};
    int timeCount = 0;
    int ampm = -1;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token &t = tokens[k];
        if (t.kind == Token::AmPm) {
            if (ampm >= 0)
                return std::nullopt;
            ampm = t.value;
            continue;
        }
        if (t.kind == Token::Month) {
            if (month)
                return std::nullopt;
            month = t.value;
            continue;
        }
        // A number is part of the time when a colon touches it or an AM/PM mark follows, as in "3
        // pm". With exactly two date numbers already read, a number before the mark is counted as
        // the third date number unless a colon joins it.
        const bool isTime = t.after == QLatin1Char(':') || t.before == QLatin1Char(':')
                            || (k + 1 < tokens.size() && tokens[k + 1].kind == Token::AmPm && dateNums.size() != 2);
        if (isTime) {
            // Allows hours, minutes and seconds in one chain; a second time elsewhere in the text
            // does not begin with a colon and is refused.
            if (timeCount >= 3 || (timeCount > 0 && t.before != QLatin1Char(':')))
                return std::nullopt;
            timeParts[timeCount++] = t.value;
        } else {
            if (timeCount > 0 && dateNums.size() >= 3)
                return std::nullopt;
            dateNums.push_back(t.value);
            dateDigits.push_back(t.digits);
        }
    }
    if (ampm >= 0 && timeCount == 0)
        return std::nullopt;

    double seconds = 0;
    if (timeCount > 0) {
        int h = timeParts[0];
        const int m = timeParts[1], sec = timeParts[2];
        if (ampm >= 0) {
            if (h < 1 || h > 12)
                return std::nullopt;
            // The remainder turns 12 into 0 before the mark is added: 12 AM is 0, 12 PM is 12 and
            // 3 PM is 15.
            h = h % 12 + ampm;
        }
        if (h > 23 || m > 59 || sec > 59)
            return std::nullopt;
        seconds = h * 3600.0 + m * 60.0 + sec;
    }

    const QDate today = toQDate(Today());
    int y = 0, m = 0, d = 0;
    int yearDigits = 4;
    const size_t n = dateNums.size();
    if (month) {
        m = month;
        if (n == 1) {
            // One number beside a month name is a day of the current year if it can be one, else a
            // year: "5 may" is 5 May, "may 2010" is 1 May 2010.
            if (dateNums[0] <= 31 && dateDigits[0] <= 2) {
                d = dateNums[0];
                y = today.year();
            } else {
                d = 1;
                y = dateNums[0];
                yearDigits = dateDigits[0];
            }
        } else if (n == 2) {
            if (dateDigits[0] >= 3 || dateNums[0] > 31) {
                y = dateNums[0];
                yearDigits = dateDigits[0];
                d = dateNums[1];
            } else {
                d = dateNums[0];
                y = dateNums[1];
                yearDigits = dateDigits[1];
            }
        } else {
            return std::nullopt;
        }
    } else if (n == 0) {
        if (timeCount == 0)
            return std::nullopt;
        // A time alone has no day part, so its serial is just the fraction of a day.
        return Date{seconds / 86400.0};
    } else if (n == 1) {
        return std::nullopt;
    } else if (n == 2) {
        const int a = dateNums[0], b = dateNums[1];
        // A number with three or more digits or above 31 must be the year, and the day is then 1:
        // "2010/5" and "5.2010" both give 1 May 2010. Otherwise the two are day and month of the
        // current year.
        if (dateDigits[0] >= 3 || a > 31) {
            y = a; yearDigits = dateDigits[0]; m = b; d = 1;
        } else if (dateDigits[1] >= 3 || b > 31) {
            m = a; y = b; yearDigits = dateDigits[1]; d = 1;
        } else {
            d = a; m = b; y = today.year();
            if (m > 12 && d <= 12)
                std::swap(d, m);
        }
    } else if (n == 3) {
        if (dateDigits[0] >= 3 || dateNums[0] > 31) {
            y = dateNums[0]; yearDigits = dateDigits[0]; m = dateNums[1]; d = dateNums[2];
        } else {
            d = dateNums[0]; m = dateNums[1]; y = dateNums[2]; yearDigits = dateDigits[2];
            // Day before month is the rule; the two are exchanged only when the month is
            // impossible and the day could be one. "2/25/2010" becomes 25 February, but "2/5/2010"
            // stays 2 May.
            if (m > 12 && d <= 12)
                std::swap(d, m);
        }
    } else {
        return std::nullopt;
    }
    // Puts a short year into the hundred years that end with twoDigitYearMax. If that is 2029, 29
    // becomes 2029, while 30 first becomes 2030, is past the limit and ends as 1930.
    if (yearDigits <= 2) {
        const int max = regional().twoDigitYearMax;
        y += max / 100 * 100;
        if (y > max)
            y -= 100;
    }
    // The code above only assigns the numbers; whether day, month and year form a real date is
    // left to this check.
    if (!validCivil(y, m, d))
        return std::nullopt;
    return Date{serialOf(daysFromCivil(y, m, d), seconds)};
}

// ---------------------------------------------------------------------------------------
// Tests

bool IsNumeric(const Variant &v)
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Double:
    case VarType::Currency:
        return true;
    case VarType::String:
        try {
            return parseNumber(v.stringValue()).has_value();
        } catch (const Error &) {
            return false; // too large for a Double: CDbl would overflow
        }
    default:
        return false;
    }
}

// A number is no date here even if it could serve as a serial. A text with only a time, such as
// "10:30", is one, because parseDate() accepts it.
bool IsDate(const Variant &v)
{
    if (v.type() == VarType::Date)
        return true;
    if (v.type() == VarType::String)
        return parseDate(v.stringValue()).has_value();
    return false;
}

bool IsNull(const Variant &v) { return v.isNull(); }
bool IsEmpty(const Variant &v) { return v.isEmpty(); }
VarType VarTypeOf(const Variant &v) { return v.type(); }

// Replaces Null only; an Empty value is returned as it is.
Variant Nz(const Variant &v, const Variant &ifNull)
{
    return v.isNull() ? ifNull : v;
}

// ---------------------------------------------------------------------------------------
// Rounding and parts of numbers

double Round(double x, int digits)
{
    if (digits < 0)
        raise(err::InvalidProcedureCall);
    // Powers of ten are exact in a double up to 10^22; past that, and for infinity or NaN, x is
    // returned unchanged. The same happens below when the scaled value overflows.
    if (digits > 22 || !std::isfinite(x))
        return x;
    const double scale = std::pow(10.0, digits);
    const double y = x * scale;
    if (!std::isfinite(y))
        return x;
    return std::nearbyint(y) / scale;
}

Currency Round(Currency x, int digits)
{
    if (digits < 0)
        raise(err::InvalidProcedureCall);
    if (digits >= 4)
        return x;
    int64_t unit = 1;
    for (int i = digits; i < 4; ++i)
        unit *= 10;
    int64_t q = x.raw / unit;
    const int64_t rem = x.raw % unit;
    const int64_t twice = 2 * (rem < 0 ? -rem : rem);
    // Division truncates toward zero, so rounding away from zero means one less for a negative
    // amount: -3.5 goes from -3 to -4.
    if (twice > unit || (twice == unit && (q % 2 != 0)))
        q += x.raw < 0 ? -1 : 1;
    int64_t r = 0;
    if (__builtin_mul_overflow(q, unit, &r)) // rounded up past either end of the range
        raise(err::Overflow);
    return Currency{r};
}

// Keeps the type for Integer, Long, Currency and Date. Boolean becomes the Integer -1 or 0, and
// the types without a case, text among them, are rounded as a Double.
Variant Round(const Variant &x, int digits)
{
    switch (x.type()) {
    case VarType::Null: return Variant::null();
    case VarType::Empty: return Variant::integer(0);
    case VarType::Boolean: return Variant::integer(x.boolValue() ? -1 : 0);
    case VarType::Integer:
    case VarType::Long:
        if (digits < 0)
            raise(err::InvalidProcedureCall);
        return x;
    case VarType::Currency: return Variant(Round(x.currencyValue(), digits));
    case VarType::Date: return Variant(Date{Round(x.dateValue().serial, digits)});
    default: return Variant(Round(x.toDouble(), digits));
    }
}

double Int(double x) { return std::floor(x); }
double Fix(double x) { return std::trunc(x); }

static Variant intOrFix(const Variant &x, bool floorIt)
{
    switch (x.type()) {
    case VarType::Null: return Variant::null();
    case VarType::Empty: return Variant::integer(0);
    case VarType::Boolean: return Variant::integer(x.boolValue() ? -1 : 0);
    case VarType::Integer:
    case VarType::Long: return x;
    case VarType::Currency: {
        const int64_t raw = x.currencyValue().raw;
        int64_t q = raw / 10000;
        // Integer division has already cut toward zero, so Int needs one less when a negative
        // amount had a rest: raw -25000 gives -2, then -3.
        if (floorIt && raw < 0 && raw % 10000 != 0)
            --q;
        int64_t r = 0;
        if (__builtin_mul_overflow(q, int64_t{10000}, &r)) // Int of the lowest amounts
            raise(err::Overflow);
        return Variant(Currency{r});
    }
    case VarType::Date: {
        const double s = x.dateValue().serial;
        return Variant(Date{floorIt ? std::floor(s) : std::trunc(s)});
    }
    default: {
        const double d = x.toDouble();
        return Variant(floorIt ? std::floor(d) : std::trunc(d));
    }
    }
}

Variant Int(const Variant &x) { return intOrFix(x, true); }
Variant Fix(const Variant &x) { return intOrFix(x, false); }

double Abs(double x) { return std::fabs(x); }

// True gives 1 here, unlike Round, Int and Fix, which give -1.
Variant Abs(const Variant &x)
{
    switch (x.type()) {
    case VarType::Null: return Variant::null();
    case VarType::Empty: return Variant::integer(0);
    case VarType::Boolean: return Variant::integer(x.boolValue() ? 1 : 0);
    case VarType::Integer: {
        // Calculated in a wider type because -32768 has no positive Integer; its result, 32768, is
        // returned as a Long.
        const int64_t v = x.intValue() < 0 ? -x.intValue() : x.intValue();
        return v > 32767 ? Variant::lng(static_cast<int32_t>(v)) : Variant::integer(static_cast<int16_t>(v));
    }
    case VarType::Long: {
        const int64_t v = x.intValue() < 0 ? -x.intValue() : x.intValue();
        return v > INT32_MAX ? Variant(static_cast<double>(v)) : Variant::lng(static_cast<int32_t>(v));
    }
    case VarType::Currency: {
        const int64_t r = x.currencyValue().raw;
        // The lowest amount has no positive counterpart in 64 bits, so negating it must be
        // prevented.
        if (r == INT64_MIN)
            raise(err::Overflow);
        return Variant(Currency{r < 0 ? -r : r});
    }
    case VarType::Date: return Variant(Date{std::fabs(x.dateValue().serial)});
    default: return Variant(std::fabs(x.toDouble()));
    }
}

// NaN fails both comparisons and gives 0.
int Sgn(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

Variant Sgn(const Variant &x)
{
    if (x.isNull())
        return Variant::null();
    if (x.type() == VarType::Currency) {
        const int64_t r = x.currencyValue().raw;
        return Variant::integer(r > 0 ? 1 : r < 0 ? -1 : 0);
    }
    return Variant::integer(static_cast<int16_t>(Sgn(x.toDouble())));
}

// Negative values are shown in two's complement at the width of their type: -1 gives "FFFF" as an
// Integer and "FFFFFFFF" as a Long. Null gives an empty text and Empty gives "0".
static QString radixText(const Variant &v, int base)
{
    if (v.isNull())
        return {};
    if (v.type() == VarType::Integer || v.type() == VarType::Boolean || v.isEmpty()) {
        const auto u = static_cast<uint16_t>(static_cast<int16_t>(v.isEmpty() ? 0 : v.intValue()));
        return QString::number(u, base).toUpper();
    }
    const int32_t l = v.toLong();
    if (l >= -32768 && l < 0 && v.type() == VarType::Integer)
        return QString::number(static_cast<uint16_t>(l), base).toUpper();
    return QString::number(static_cast<uint32_t>(l), base).toUpper();
}

QString Hex(const Variant &v) { return radixText(v, 16); }
QString Oct(const Variant &v) { return radixText(v, 8); }

} // namespace vb

/*
 * Implements the arithmetic, conversions and comparison of a tagged value, together with the exact
 * decimal money type it can hold. The conversions switch on the type tag and raise an error for
 * Null, for a type that does not fit or for a value out of range. The binary operators settle Null
 * first; +, - and * then go through arith, which ranks the operands and computes in the higher
 * rank, and small result helpers check the range or widen the type. Money is kept as a whole count
 * of ten-thousandths, so rounding to that count happens half to even wherever finer digits arise.
 */
#include "platform/vb/variant.h"

#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/internal.h"
#include "platform/vb/strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vb {

using namespace internal;

// Writes the number as decimal text and gathers the count digit by digit. 1.00015 gives 10001 with
// a following 5; the count is odd, so it becomes 10002. 1.00005 gives 10000, which is even and
// stays.
std::optional<int64_t> tenThousandthsOf(double d)
{
    if (!std::isfinite(d))
        return std::nullopt;
    // Half a ten-thousandth or less: 0, the even neighbour of a half.
    if (std::fabs(d) <= 0.00005)
        return 0;
    // INT64_MAX ten-thousandths are about 9.22e14, so nothing from 1e15 up can fit. The bound also
    // keeps the text within the buffer; the exact limit is tested at the end.
    if (std::fabs(d) >= 1e15)
        return std::nullopt;
    // Not d * 10000 in doubles: that product is rounded again, and a value of thirteen whole
    // digits comes out a ten-thousandth or more away from the amount the double was made from.
    char buf[64];
    // Without a precision argument to_chars writes the shortest digits that read back as the same
    // double, and the fixed format leaves no exponent for the loops below to meet.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    if (ec != std::errc())
        return std::nullopt;
    const char *p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    __int128 raw = 0;
    for (; p < end && *p != '.'; ++p)
        raw = raw * 10 + (*p - '0');
    if (p < end)
        ++p; // the decimal point
    // Decimals the text does not have count as zeros: "2.5" gives 25000.
    for (int i = 0; i < 4; ++i)
        raw = raw * 10 + (p < end ? *p++ - '0' : 0);
    // The digits past the fourth decimal: more than a half rounds up, a half to the even one.
    const int next = p < end ? *p++ - '0' : 0;
    const bool restNonZero = std::any_of(p, static_cast<const char *>(end), [](char c) { return c != '0'; });
    if (next > 5 || (next == 5 && (restNonZero || (raw % 2) != 0)))
        ++raw;
    // The sign comes back only after rounding, so negative amounts round as mirror images of
    // positive ones: -1.00015 gives -10002.
    if (negative)
        raw = -raw;
    if (raw > INT64_MAX || raw < INT64_MIN)
        return std::nullopt;
    return static_cast<int64_t>(raw);
}

// The tolerance is the larger of a fixed 1e-6 of a ten-thousandth and four epsilons of the scaled
// value. The relative part takes over at amounts of about 112,600, where the spacing of doubles
// begins to outweigh the fixed part.
bool isTenThousandths(double d, int64_t raw)
{
    const double scaled = d * 10000.0;
    const double tolerance = std::max(1e-6, std::fabs(scaled) * 4 * std::numeric_limits<double>::epsilon());
    return std::fabs(scaled - static_cast<double>(raw)) <= tolerance;
}

double nearestDouble(int64_t raw)
{
    // The decimal text read back: one correct rounding.
    char buf[32];
    const bool negative = raw < 0;
    // Negated as unsigned, because INT64_MIN has no positive int64_t counterpart.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    // The sign is printed apart from the digits, since the whole part of -5 ten-thousandths is 0
    // and would lose it: the text is "-0.0005". The four-digit padding keeps 10005 from reading as
    // 1.5 instead of 1.0005.
    const int n = std::snprintf(buf, sizeof buf, "%s%llu.%04llu", negative ? "-" : "",
                                static_cast<unsigned long long>(magnitude / 10000),
                                static_cast<unsigned long long>(magnitude % 10000));
    double d = 0;
    std::from_chars(buf, buf + n, d);
    return d;
}

// NaN and the infinities end in the same Overflow error as an amount that is too large.
Currency Currency::fromDouble(double d)
{
    const std::optional<int64_t> raw = tenThousandthsOf(d);
    if (!raw)
        raise(err::Overflow);
    return Currency{*raw};
}

void Currency::overflow()
{
    raise(err::Overflow);
}

// Recordsets hold millions of cells: the type and one payload, nothing more.
static_assert(sizeof(Variant) <= 32);

// stringValue returns a reference, so a variant of another type needs a text that outlives the
// call; this one is shared by all of them.
const QString &Variant::emptyString()
{
    static const QString empty;
    return empty;
}

const std::shared_ptr<Object> &Variant::noObject()
{
    static const std::shared_ptr<Object> none;
    return none;
}

// The new payload is taken before the old one goes: `o` may live inside the object this
// variant holds.
void Variant::assignOther(const Variant &o)
{
    // Copy first, so that a value living inside this variant's own object survives.
    assignOther(Variant(o));
}

// Each branch moves or copies the payload into a local, destroys the old one and only then sets
// type_ and builds the new one. destroy() chooses the destructor by type_, so the tag must not
// change earlier. It may also free the object that contains o, so o is not read after it.
void Variant::assignOther(Variant &&o) noexcept
{
    if (o.type_ == VarType::String) {
        QString s = std::move(o.s_);
        destroy();
        type_ = VarType::String;
        new (&s_) QString(std::move(s));
    } else if (o.type_ == VarType::Object) {
        std::shared_ptr<Object> p = std::move(o.o_);
        destroy();
        type_ = VarType::Object;
        new (&o_) std::shared_ptr<Object>(std::move(p));
    } else {
        const VarType t = o.type_;
        // A Double or Date passes through here too, as the bit pattern of its eight bytes.
        const int64_t raw = o.i_;
        destroy();
        type_ = t;
        i_ = raw;
    }
}

bool Variant::isNumber() const
{
    return type_ == VarType::Integer || type_ == VarType::Long || type_ == VarType::Double
           || type_ == VarType::Currency;
}

// The types must match, so Integer 1 and Long 1 differ here although compare() calls them equal.
// Two NaNs count as the same, and objects are the same only when they are one instance.
bool Variant::sameAs(const Variant &o) const
{
    if (type_ != o.type_)
        return false;
    switch (type_) {
    case VarType::Empty:
    case VarType::Null: return true;
    case VarType::Double:
    case VarType::Date: return d_ == o.d_ || (std::isnan(d_) && std::isnan(o.d_));
    case VarType::String: return s_ == o.s_;
    case VarType::Object: return o_ == o.o_;
    default: return i_ == o.i_;
    }
}

QString Variant::toString() const
{
    switch (type_) {
    case VarType::Empty: return QString();
    case VarType::Null: raise(err::InvalidUseOfNull);
    case VarType::Boolean: return i_ ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Integer:
    case VarType::Long: return QString::number(i_);
    case VarType::Double: return doubleToText(d_);
    case VarType::Currency: return currencyToText(Currency{i_});
    case VarType::Date: return dateToText(Date{d_});
    case VarType::String: return s_;
    case VarType::Object: break;
    }
    raise(err::TypeMismatch);
}

double Variant::toDouble() const
{
    switch (type_) {
    case VarType::Empty: return 0;
    case VarType::Null: raise(err::InvalidUseOfNull);
    // True is stored as -1 and therefore converts to -1, not 1.
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long: return static_cast<double>(i_);
    case VarType::Double:
    case VarType::Date: return d_;
    case VarType::Currency: return Currency{i_}.toDouble();
    case VarType::String: {
        const auto v = parseNumber(s_);
        if (!v)
            raise(err::TypeMismatch);
        return *v;
    }
    case VarType::Object: break;
    }
    raise(err::TypeMismatch);
}

Currency Variant::toCurrency() const
{
    switch (type_) {
    case VarType::Empty: return Currency{};
    case VarType::Null: raise(err::InvalidUseOfNull);
    case VarType::Boolean:
    case VarType::Integer:
    // A Long times 10000 stays near 2.1e13, far inside 64 bits, so no overflow check is needed.
    case VarType::Long: return Currency{i_ * 10000};
    case VarType::Double:
    case VarType::Date: return Currency::fromDouble(d_);
    case VarType::Currency: return Currency{i_};
    case VarType::String: {
        const auto v = parseCurrency(s_);
        if (!v)
            raise(err::TypeMismatch);
        return *v;
    }
    case VarType::Object: break;
    }
    raise(err::TypeMismatch);
}

// Rounds to a whole number with halves to even and checks the range.
static int64_t roundedWhole(const Variant &v, int64_t lo, int64_t hi)
{
    // toLong and toInteger share this and pass their own limits. They turn Null away first, and
    // the returned value lies within the limits, so their narrowing casts lose nothing.
    int64_t r = 0;
    switch (v.type()) {
    case VarType::Empty: return 0;
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long: r = v.intValue(); break;
    case VarType::Currency: {
        const int64_t raw = v.currencyValue().raw;
        int64_t q = raw / 10000;
        const int64_t rem = raw % 10000;
        const int64_t twice = 2 * (rem < 0 ? -rem : rem);
        // Currency is rounded on its integer count, without a detour through double. 2.5 is 25000:
        // q is 2, twice the remainder is exactly 10000 and q is even, so it stays 2. 3.5 goes to 4
        // and -3.5 to -4, as the step follows the sign.
        if (twice > 10000 || (twice == 10000 && q % 2 != 0))
            q += raw < 0 ? -1 : 1;
        r = q;
        break;
    }
    default: {
        const double d = std::nearbyint(v.toDouble());
        // The range is tested before the cast, because casting a double that int64_t cannot hold
        // is undefined. Written as a negated condition, the test also catches NaN.
        if (!(d >= static_cast<double>(lo) - 0.5 && d <= static_cast<double>(hi) + 0.5))
            raise(err::Overflow);
        r = static_cast<int64_t>(d);
    }
    }
    if (r < lo || r > hi)
        raise(err::Overflow);
    return r;
}

int32_t Variant::toLong() const
{
    if (type_ == VarType::Null)
        raise(err::InvalidUseOfNull);
    return static_cast<int32_t>(roundedWhole(*this, INT32_MIN, INT32_MAX));
}

int16_t Variant::toInteger() const
{
    if (type_ == VarType::Null)
        raise(err::InvalidUseOfNull);
    return static_cast<int16_t>(roundedWhole(*this, INT16_MIN, INT16_MAX));
}

// Numbers are true when they are not zero, with no rounding first, so a Currency of 0.0001 is
// True. A text may be the word True or False in any case, or else must read as a number.
bool Variant::toBool() const
{
    switch (type_) {
    case VarType::Empty: return false;
    case VarType::Null: raise(err::InvalidUseOfNull);
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Currency: return i_ != 0;
    case VarType::Double:
    case VarType::Date: return d_ != 0;
    case VarType::String: {
        const QString t = s_.trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        const auto v = parseNumber(s_);
        if (!v)
            raise(err::TypeMismatch);
        return *v != 0;
    }
    case VarType::Object: break;
    }
    raise(err::TypeMismatch);
}

Date Variant::toDate() const
{
    double serial = 0;
    switch (type_) {
    case VarType::Empty: return Date{0};
    case VarType::Null: raise(err::InvalidUseOfNull);
    case VarType::Date: return Date{d_};
    case VarType::String: {
        const auto d = parseDate(s_);
        if (!d)
            raise(err::TypeMismatch);
        return *d;
    }
    case VarType::Object: raise(err::TypeMismatch);
    // Boolean and the numeric types become a day serial and must pass the range check below. Dates
    // and parsed texts have already returned without it.
    default: serial = toDouble(); break;
    }
    if (!isValidDateSerial(serial))
        raise(err::Overflow);
    return Date{serial};
}

// ---------------------------------------------------------------------------------------
// Comparison

static bool numericLike(VarType t)
{
    switch (t) {
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date: return true;
    default: return false;
    }
}

static int compareNumbers(const Variant &a, const Variant &b)
{
    // Two Currency values are compared by their counts, which stays exact at any size.
    if (a.type() == VarType::Currency && b.type() == VarType::Currency)
        return a.currencyValue().raw < b.currencyValue().raw ? -1 : a.currencyValue().raw > b.currencyValue().raw ? 1 : 0;
    // Currency against a Double or Date: both as Double, so that CCur(0.1) equals 0.1
    // (the Currency converted to the nearest Double, as the literal is).
    if ((a.type() == VarType::Currency) != (b.type() == VarType::Currency)) {
        const Variant &o = a.type() == VarType::Currency ? b : a;
        if (o.type() == VarType::Double || o.type() == VarType::Date) {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : x > y ? 1 : 0;
        }
    }
    auto whole = [](VarType t) { return t == VarType::Boolean || t == VarType::Integer || t == VarType::Long; };
    if (whole(a.type()) && whole(b.type()))
        return a.intValue() < b.intValue() ? -1 : a.intValue() > b.intValue() ? 1 : 0;
    // What reaches this point is a Currency against a whole number, or a Double or Date against a
    // whole number or one another.
    auto asLong = [](const Variant &v) -> long double {
        switch (v.type()) {
        case VarType::Currency: return static_cast<long double>(v.currencyValue().raw) / 10000.0L;
        case VarType::Double:
        case VarType::Date: return v.doubleValue();
        default: return static_cast<long double>(v.intValue());
        }
    };
    const long double x = asLong(a), y = asLong(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

static int compareTexts(QStringView a, QStringView b, CompareMode mode)
{
    if (mode == CompareMode::Text) {
        const int c = textCompare(a, b);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    const int c = a.compare(b, Qt::CaseSensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Handles the types in a fixed order: Null first, so that Null against an object gives no result
// instead of an error, then objects, two texts, Empty, two numbers and last a number against a
// text. Each step relies on the earlier ones having returned.
std::optional<int> compare(const Variant &a, const Variant &b, CompareMode mode)
{
    const VarType ta = a.type(), tb = b.type();
    if (ta == VarType::Null || tb == VarType::Null)
        return std::nullopt;
    if (ta == VarType::Object || tb == VarType::Object)
        raise(err::TypeMismatch);
    if (ta == VarType::String && tb == VarType::String)
        return compareTexts(a.stringValue(), b.stringValue(), mode);
    if (ta == VarType::Empty && tb == VarType::Empty)
        return 0;
    // Empty takes the form of its partner: "" against a text, 0 against a number or date.
    if (ta == VarType::Empty)
        return tb == VarType::String ? compareTexts(QStringView(), b.stringValue(), mode)
                                     : compareNumbers(Variant::integer(0), b);
    if (tb == VarType::Empty)
        return ta == VarType::String ? compareTexts(a.stringValue(), QStringView(), mode)
                                     : compareNumbers(a, Variant::integer(0));
    if (numericLike(ta) && numericLike(tb))
        return compareNumbers(a, b);
    // A number against a text: numerically when the text reads as a number (or as a date
    // against a date); otherwise the number sorts before the text.
    const bool textLeft = ta == VarType::String;
    const Variant &text = textLeft ? a : b;
    const Variant &other = textLeft ? b : a;
    std::optional<double> n;
    // Against a date the text is tried as a date first, and only if that fails as a plain number.
    if (other.type() == VarType::Date) {
        if (const auto d = parseDate(text.stringValue()))
            n = d->serial;
    }
    if (!n) {
        // An error raised by parseNumber only means that the text is no number, so it must not
        // leave the comparison.
        try {
            n = parseNumber(text.stringValue());
        } catch (const Error &) {
            n = std::nullopt;
        }
    }
    if (!n)
        return textLeft ? 1 : -1;
    // The text's number is always the left operand here, so the sign is turned when the text stood
    // on the right. For 5 against "10" this compares 10 with 5, gets 1 and returns -1.
    const int c = compareNumbers(Variant(*n), other);
    return textLeft ? c : -c;
}

// ---------------------------------------------------------------------------------------
// Arithmetic

namespace {

// The numeric rank of VB's arithmetic: the result takes the higher rank of the operands.
enum Rank { RInteger = 0, RLong = 1, RDouble = 2, RCurrency = 3, RDate = 4 };

// Also serves as the type check of arithmetic, as an object raises here. Null would fall into the
// Double rank, so the operators must return before calling this.
Rank rankOf(const Variant &v)
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Boolean:
    case VarType::Integer: return RInteger;
    case VarType::Long: return RLong;
    case VarType::Currency: return RCurrency;
    case VarType::Date: return RDate;
    case VarType::Object: raise(err::TypeMismatch);
    default: return RDouble; // Double, and texts read as Double
    }
}

// A text operand of arithmetic, read as a Double.
Variant numeric(const Variant &v)
{
    if (v.type() == VarType::String)
        return Variant(v.toDouble());
    return v;
}

Variant fromDouble(double d)
{
    if (!std::isfinite(d))
        raise(err::Overflow);
    return Variant(d);
}

// An Integer result that does not fit becomes a Long, a Long one a Double.
Variant wholeResult(int64_t r, Rank rank)
{
    // 32767 + 1 in Integer rank gives the Long 32768, and 2147483647 + 1 gives a Double. A result
    // of Long rank stays a Long even when it would fit an Integer.
    if (rank == RInteger && r >= INT16_MIN && r <= INT16_MAX)
        return Variant::integer(static_cast<int16_t>(r));
    if (r >= INT32_MIN && r <= INT32_MAX)
        return Variant::lng(static_cast<int32_t>(r));
    return Variant(static_cast<double>(r));
}

Variant dateResult(double serial)
{
    if (!isValidDateSerial(serial))
        raise(err::Overflow);
    return Variant(Date{serial});
}

// Takes 128 bits so that a sum or product of two counts arrives whole and the range is tested
// before narrowing.
Variant currencyResult(__int128 raw)
{
    if (raw > INT64_MAX || raw < INT64_MIN)
        raise(err::Overflow);
    return Variant(Currency{static_cast<int64_t>(raw)});
}

double asDouble(const Variant &v)
{
    return v.type() == VarType::Empty ? 0.0 : v.toDouble();
}

int64_t asWhole(const Variant &v)
{
    return v.type() == VarType::Empty ? 0 : v.intValue();
}

enum class Op { Add, Sub, Mul };

// Texts become Doubles first, then the higher rank picks the branch. Callers must have dealt with
// Null. Each branch hands its result to a helper that widens the type or raises Overflow.
Variant arith(const Variant &x, const Variant &y, Op op)
{
    const Variant a = numeric(x), b = numeric(y);
    const Rank ra = rankOf(a), rb = rankOf(b);
    const Rank rank = std::max(ra, rb);
    switch (rank) {
    case RInteger:
    case RLong: {
        const int64_t p = asWhole(a), q = asWhole(b);
        // Two factors of Long size give at most 2^62, so the int64_t product cannot overflow;
        // wholeResult then picks the type.
        const int64_t r = op == Op::Add ? p + q : op == Op::Sub ? p - q : p * q;
        return wholeResult(r, rank);
    }
    case RDouble: {
        const double p = asDouble(a), q = asDouble(b);
        return fromDouble(op == Op::Add ? p + q : op == Op::Sub ? p - q : p * q);
    }
    case RCurrency: {
        if (op == Op::Mul) {
            if (ra == RCurrency && rb == RCurrency) {
                // exact product, rounded half to even at the fourth decimal
                const __int128 prod = static_cast<__int128>(a.currencyValue().raw) * b.currencyValue().raw;
                // The product of two counts carries the scale twice, so one 10000 is divided out.
                // 1.5 * 0.0001 is 15000 * 1: q is 1 with exactly half left over, and being odd it
                // becomes 2, that is 0.0002.
                __int128 q = prod / 10000;
                const __int128 rem = prod % 10000;
                const __int128 twice = 2 * (rem < 0 ? -rem : rem);
                if (twice > 10000 || (twice == 10000 && (q % 2 != 0)))
                    q += prod < 0 ? -1 : 1;
                return currencyResult(q);
            }
            const Variant &c = ra == RCurrency ? a : b;
            const Variant &o = ra == RCurrency ? b : a;
            // A whole factor carries no scale, so nothing is divided out or rounded: 2.5 * 3 is
            // 25000 * 3 = 75000.
            if (rankOf(o) <= RLong)
                return currencyResult(static_cast<__int128>(c.currencyValue().raw) * asWhole(o));
            const long double prod = static_cast<long double>(c.currencyValue().raw) * asDouble(o);
            const long double r = std::nearbyint(prod);
            // A coarse bound that keeps the cast to __int128 defined and stops NaN; currencyResult
            // applies the exact limit.
            if (!(r < 9.3e18L && r > -9.3e18L))
                raise(err::Overflow);
            return currencyResult(static_cast<__int128>(r));
        }
        // For sums and differences the other operand is rounded to four decimals before it is
        // used: Currency 1 plus the Double 0.00016 gives 1.0002.
        const Currency p = a.toCurrency(), q = b.toCurrency();
        const __int128 r = op == Op::Add ? static_cast<__int128>(p.raw) + q.raw : static_cast<__int128>(p.raw) - q.raw;
        return currencyResult(r);
    }
    case RDate: {
        const double p = asDouble(a), q = asDouble(b);
        if (op == Op::Mul)
            return fromDouble(p * q);
        // The difference of two dates is a Double count of days. The time line matters for
        // negative serials, whose fraction runs forward from the day: -1.25 is 06:00 on
        // 29.12.1899, which is 0.75 days before serial 0, not 1.25.
        if (op == Op::Sub && ra == RDate && rb == RDate)
            return fromDouble(toLine(p) - toLine(q));
        // A date and a number of days: counted on the time line, so that adding hours to
        // a date before 1900 moves it the right way.
        const double line = ra == RDate ? toLine(p) : toLine(q);
        const double days = ra == RDate ? q : p;
        if (op == Op::Add)
            return dateResult(fromLine(line + days));
        if (ra == RDate)
            return dateResult(fromLine(line - days));
        // A number minus a date subtracts the plain serials, and the result is still a Date.
        return dateResult(p - q);
    }
    }
    raise(err::TypeMismatch);
}

} // namespace

Variant operator+(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    // Only text with text, or text with Empty, is joined. A text with a number goes on to arith,
    // so "2" + 3 is the Double 5, and a text that is no number raises TypeMismatch.
    if (a.isString() && (b.isString() || b.isEmpty()))
        return Variant(a.stringValue() + (b.isString() ? b.stringValue() : QString()));
    if (a.isEmpty() && b.isString())
        return b;
    if (a.isEmpty() && b.isEmpty())
        return Variant::integer(0);
    return arith(a, b, Op::Add);
}

Variant operator-(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    return arith(a, b, Op::Sub);
}

Variant operator*(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    return arith(a, b, Op::Mul);
}

Variant operator/(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    const Variant x = numeric(a), y = numeric(b);
    // The ranks are not used; the two calls are there to raise TypeMismatch for an object operand
    // before any value is read.
    rankOf(x);
    rankOf(y);
    double p, q;
    if (x.type() == VarType::Currency && y.type() == VarType::Currency) {
        // both exact: divide the raw counts to keep every digit
        p = static_cast<double>(x.currencyValue().raw);
        q = static_cast<double>(y.currencyValue().raw);
    } else {
        p = asDouble(x);
        q = asDouble(y);
    }
    // Zero divided by zero raises Overflow, and only another dividend raises DivisionByZero.
    if (q == 0) {
        if (p == 0)
            raise(err::Overflow);
        raise(err::DivisionByZero);
    }
    return fromDouble(p / q);
}

Variant operator-(const Variant &a)
{
    switch (a.type()) {
    case VarType::Null: return a;
    case VarType::Empty: return Variant::integer(0);
    case VarType::Boolean:
    // True is stored as -1, so its negation is the Integer 1. The Integer -32768 has no positive
    // Integer counterpart and comes back as the Long 32768.
    case VarType::Integer: return wholeResult(-a.intValue(), RInteger);
    case VarType::Long: return wholeResult(-a.intValue(), RLong);
    case VarType::Currency:
        if (a.currencyValue().raw == INT64_MIN)
            raise(err::Overflow);
        return Variant(-a.currencyValue());
    case VarType::Date: return dateResult(-a.dateValue().serial);
    case VarType::Double: return Variant(-a.doubleValue());
    case VarType::String: return Variant(-a.toDouble());
    case VarType::Object: break;
    }
    raise(err::TypeMismatch);
}

// The operands of "\" and Mod: rounded to whole numbers (halves to even); a Long or wider
// operand makes the result a Long.
static void wholeOperands(const Variant &a, const Variant &b, int64_t &p, int64_t &q, Rank &rank)
{
    // Types other than Empty, Boolean and Integer go through toLong, which rounds them and raises
    // Overflow beyond 32 bits. The divisor is tested for zero only after that, so 0.4 counts as a
    // division by zero.
    auto one = [](const Variant &v, Rank &r) -> int64_t {
        switch (v.type()) {
        case VarType::Empty:
        case VarType::Boolean:
        case VarType::Integer: return v.isEmpty() ? 0 : v.intValue();
        default: r = RLong; return v.toLong();
        }
    };
    rank = RInteger;
    p = one(a, rank);
    q = one(b, rank);
    if (q == 0)
        raise(err::DivisionByZero);
}

Variant IntDiv(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    int64_t p, q;
    Rank rank;
    wholeOperands(a, b, p, q, rank);
    // C++ division cuts toward zero, so -7 by 2 gives -3. The 64-bit operands let -2147483648 by
    // -1 come out as 2147483648, which wholeResult returns as a Double.
    return wholeResult(p / q, rank);
}

Variant Mod(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    int64_t p, q;
    Rank rank;
    wholeOperands(a, b, p, q, rank);
    // The remainder takes the sign of the dividend: -7 and 3 give -1.
    return wholeResult(p % q, rank);
}

Variant Concat(const Variant &a, const Variant &b)
{
    if (a.isNull() && b.isNull())
        return Variant::null();
    // A single Null is replaced here because toString raises an error on Null; an object operand
    // still raises TypeMismatch.
    const QString x = a.isNull() ? QString() : a.toString();
    const QString y = b.isNull() ? QString() : b.toString();
    return Variant(x + y);
}

} // namespace vb

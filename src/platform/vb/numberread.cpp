#include "platform/vb/numberread.h"

#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/internal.h"

#include <cfloat>
#include <cmath>

namespace vb {

namespace {

// The spellings of a value that is no finite number: "NaN", "Inf", "Infinity" (as C and other
// programs write them) and "1.#INF", "1.#QNAN", "1.#IND" (as older Windows programs did), with
// a sign or not.
bool namesNoFiniteNumber(const QString &text)
{
    QString t = text.trimmed().toLower();
    while (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')))
        t = t.mid(1).trimmed();
    if (t == QLatin1String("nan") || t == QLatin1String("inf") || t == QLatin1String("infinity")
        || t.startsWith(QLatin1String("nan(")))
        return true;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.startsWith(QLatin1String("1.#inf")) || t.startsWith(QLatin1String("1.#qnan"))
           || t.startsWith(QLatin1String("1.#snan")) || t.startsWith(QLatin1String("1.#ind"));
}

NumberRead fault(NumberFault f)
{
    NumberRead r;
    r.fault = f;
    return r;
}

NumberRead held(Variant v)
{
    NumberRead r;
    r.fault = NumberFault::None;
    r.value = std::move(v);
    return r;
}

} // namespace

double NumberRead::number() const
{
    if (!ok())
        return 0;
    switch (value.type()) {
    case VarType::Currency: return value.currencyValue().toDouble();
    case VarType::Double: return value.doubleValue();
    default: return static_cast<double>(value.intValue());
    }
}

double highestOf(NumberType type)
{
    switch (type) {
    case NumberType::Integer: return 32767;
    case NumberType::Long: return 2147483647.0;
    case NumberType::Currency: return 922337203685477.5807;
    case NumberType::Double: return DBL_MAX;
    }
    return 0;
}

double lowestOf(NumberType type)
{
    switch (type) {
    case NumberType::Integer: return -32768;
    case NumberType::Long: return -2147483648.0;
    case NumberType::Currency: return -922337203685477.5808;
    case NumberType::Double: return -DBL_MAX;
    }
    return 0;
}

NumberRead checkNumber(double v, NumberType type)
{
    if (!std::isfinite(v))
        return fault(NumberFault::OutOfRange);
    if (v == 0)
        v = 0; // a negative zero is zero
    switch (type) {
    case NumberType::Double:
        return held(Variant(v));
    case NumberType::Currency: {
        // Rounded to the fourth decimal first: 922 337 203 685 477,58 rounds past the range.
        const std::optional<int64_t> r = tenThousandthsOf(v);
        if (!r)
            return fault(NumberFault::OutOfRange);
        return held(Variant(Currency::fromRaw(*r)));
    }
    case NumberType::Integer:
    case NumberType::Long: {
        const double r = std::nearbyint(v); // halves to the even neighbour
        if (r < lowestOf(type) || r > highestOf(type))
            return fault(NumberFault::OutOfRange);
        return held(type == NumberType::Integer ? Variant::integer(static_cast<int16_t>(r))
                                                : Variant::lng(static_cast<int32_t>(r)));
    }
    }
    return fault(NumberFault::NotNumber);
}

NumberRead readNumber(const QString &text, NumberType type, NumberSyntax syntax)
{
    if (namesNoFiniteNumber(text))
        return fault(NumberFault::OutOfRange);
    try {
        if (syntax == NumberSyntax::Leading)
            return checkNumber(Val(text), type);
        if (type == NumberType::Currency) {
            // Exact: the digits are scaled without a detour through a Double.
            const std::optional<Currency> c = internal::parseCurrency(text);
            if (!c)
                return fault(NumberFault::NotNumber);
            return held(Variant(*c));
        }
        const std::optional<double> d = parseNumber(text);
        if (!d)
            return fault(NumberFault::NotNumber);
        return checkNumber(*d, type);
    } catch (const Error &e) {
        // The readers raise overflow for a number past a Double ("1E400") or a Currency, and
        // for a hexadecimal text past 32 bits.
        return fault(e.number() == err::Overflow ? NumberFault::OutOfRange : NumberFault::NotNumber);
    }
}

QString outOfRangeText(const QString &text)
{
    return QStringLiteral("Število »%1« je zunaj obsega.").arg(text.trimmed());
}

Variant numberOrRaise(const QString &text, NumberType type, NumberSyntax syntax)
{
    NumberRead n = readNumber(text, type, syntax);
    switch (n.fault) {
    case NumberFault::None: return std::move(n.value);
    case NumberFault::OutOfRange: throw Error(err::Overflow, QStringLiteral("ZEV"), outOfRangeText(text));
    case NumberFault::NotNumber: break;
    }
    raise(err::TypeMismatch);
}

} // namespace vb

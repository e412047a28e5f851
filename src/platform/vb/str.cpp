/*
 * Writes a number by parting its sign from the digits of its magnitude, which signedText() joins
 * again for whole numbers, doubles and currency alike. The Variant form of Str picks the route by
 * type: whole numbers and currency stay in integer arithmetic, while a text goes through CDbl() to
 * the double form. Booleans and dates bypass signedText().
 */
#include "platform/vb/str.h"

#include "platform/vb/convert.h"
#include "platform/vb/error.h"

#include <cstdio>

namespace vb {
namespace {

// The digits of a non-negative number as "%.15G" writes them, with the "0" before the
// point dropped as Str does.
QString unsignedText(const QString &digits)
{
    // "0.25" becomes ".25"; a plain "0" has no point and stays.
    if (digits.startsWith(QLatin1String("0.")))
        return digits.mid(1);
    return digits;
}

QString signedText(bool negative, const QString &digits)
{
    return (negative ? QStringLiteral("-") : QStringLiteral(" ")) + unsignedText(digits);
}

QString currencyText(Currency c)
{
    const bool negative = c.raw < 0;
    // Negating as unsigned gives the right magnitude even for the lowest int64_t, where -c.raw
    // would overflow.
    const uint64_t u = negative ? 0 - static_cast<uint64_t>(c.raw) : static_cast<uint64_t>(c.raw);
    QString whole = QString::number(u / 10000);
    // Padding to four places keeps inner zeros: raw 10500 gives "1" and "0500", cut to "05", hence
    // " 1.05".
    QString frac = QStringLiteral("%1").arg(u % 10000, 4, 10, QLatin1Char('0'));
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    QString s = frac.isEmpty() ? whole : whole + QLatin1Char('.') + frac;
    return signedText(negative, s);
}

} // namespace

QString Str(double v)
{
    // Negative zero compares equal to 0 as well, so it gets the blank.
    if (v == 0)
        return QStringLiteral(" 0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", v < 0 ? -v : v);
    return signedText(v < 0, QString::fromLatin1(buf));
}

QString Str(const Variant &v)
{
    switch (v.type()) {
    case VarType::Empty:
        return QStringLiteral(" 0");
    case VarType::Null:
        raise(err::InvalidUseOfNull);
    case VarType::Boolean:
        return v.boolValue() ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Integer:
    case VarType::Long: {
        const int64_t i = v.intValue();
        return signedText(i < 0, QString::number(i < 0 ? -i : i));
    }
    case VarType::Currency:
        return currencyText(v.currencyValue());
    case VarType::Date:
        return CStr(v);
    case VarType::String:
        return Str(CDbl(v));
    default:
        return Str(v.toDouble());
    }
}

} // namespace vb

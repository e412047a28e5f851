/*
 * Turns values into text that can stand inside a query: the string forms all double the quote
 * character, jetLiteral picks a form by the variant's type and hands texts to sqlQuoted, and
 * likeText is separate because a pattern also has wildcards to disarm.
 */
#include "platform/db/sqlliteral.h"

#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"

#include <QDateTime>

#include <cstdint>

namespace db {

QString sqlText(const QString &value)
{
    QString t = value;
    return t.replace(QLatin1Char('\''), QLatin1String("''"));
}

QString sqlQuoted(const QString &value)
{
    return QLatin1Char('\'') + sqlText(value) + QLatin1Char('\'');
}

QString likeText(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    // One pass over the source, so brackets added for one character are not bracketed again: 5%[a
    // becomes 5[%][[]a.
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\'':
            out += QLatin1String("''");
            break;
        case '*':
        case '%':
        case '?':
        case '_':
        case '#':
        case '[':
            out += QLatin1Char('[');
            out += c;
            out += QLatin1Char(']');
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString jetLiteral(const vb::Variant &v)
{
    switch (v.type()) {
    case vb::VarType::Null:
    case vb::VarType::Empty:
        return QStringLiteral("Null");
    case vb::VarType::String:
        return sqlQuoted(v.stringValue());
    case vb::VarType::Boolean:
        return v.boolValue() ? QStringLiteral("True") : QStringLiteral("False");
    case vb::VarType::Integer:
    case vb::VarType::Long:
        return QString::number(v.intValue());
    case vb::VarType::Currency: {
        const int64_t raw = v.currencyValue().raw;
        // The raw amount counts ten-thousandths. The sign is taken off first, in unsigned
        // arithmetic so that the lowest 64-bit value has a magnitude too: raw -5 gives a = 5 and
        // "-0.0005".
        const uint64_t a = raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
        return QStringLiteral("%1%2.%3")
            .arg(raw < 0 ? QStringLiteral("-") : QString())
            .arg(a / 10000)
            .arg(a % 10000, 4, 10, QLatin1Char('0'));
    }
    case vb::VarType::Date:
        return vb::toQDateTime(v.dateValue()).toString(QStringLiteral("'#'MM/dd/yyyy HH:mm:ss'#'"));
    case vb::VarType::Double:
        // Seventeen significant digits are enough to read the same Double back.
        return QString::number(v.doubleValue(), 'g', 17);
    default:
        return sqlQuoted(vb::CStr(v));
    }
}

} // namespace db

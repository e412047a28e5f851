#include "platform/db/sqlliteral.h"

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

} // namespace db

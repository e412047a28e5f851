#include "core/period.h"

#include "core/globals.h"
#include "platform/vb/datetime.h"

#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/typeddate.h"

#include <cmath>

namespace core {

bool IsPeriodInverted(vb::Date od, vb::Date dd) { return std::floor(od.serial) > std::floor(dd.serial); }

QString InvertedPeriodMessage(const QString &what)
{
    QString w = what;
    if (!w.isEmpty())
        w[0] = w[0].toUpper();
    return w + QStringLiteral(" se začne za svojim koncem (datum od je kasnejši od datuma do). Popravite datuma!");
}

bool RefuseInvertedPeriod(vb::Date od, vb::Date dd, const QString &what)
{
    if (!IsPeriodInverted(od, dd))
        return false;
    ui::prompter().msgBox(InvertedPeriodMessage(what), ui::vbInformation, QStringLiteral("Opozorilo"));
    return true;
}

vb::Date ReadPeriodDate(const QString &text, const QString &source, const QString &label)
{
    // Read by the one reader of typed dates: the date checked is the date acted on.
    const vb::TypedDate d = vb::readTypedDate(text);
    if (d.fault == vb::TypedDateFault::YearOutOfRange)
        throw vb::Error(vb::err::TypeMismatch, source, vb::typedDateRefusal(d, label, text));
    if (!d.ok())
        throw vb::Error(vb::err::TypeMismatch, source,
                        QStringLiteral("V polju \"%1\" ni pravilen datum: \"%2\".").arg(label, text.trimmed()));
    return d.date;
}

PeriodDates ReadPeriod(const QString &odText, const QString &doText, const QString &source, const QString &odLabel,
                       const QString &doLabel, const QString &what)
{
    PeriodDates p;
    p.od = ReadPeriodDate(odText, source, odLabel);
    p.dd = ReadPeriodDate(doText, source, doLabel);
    if (IsPeriodInverted(p.od, p.dd))
        throw vb::Error(vb::err::InvalidProcedureCall, source, InvertedPeriodMessage(what));
    return p;
}

bool FirmKeepsLedgerArchive()
{
    const Connections &c = connections();
    return c.cnGKArh && c.cnGKArh != c.cnGKShape;
}

QStringList MonthKeys(vb::Date od, vb::Date dd)
{
    QStringList keys;
    if (IsPeriodInverted(od, dd))
        return keys;
    for (int y = vb::Year(od), m = vb::Month(od); y < vb::Year(dd) || (y == vb::Year(dd) && m <= vb::Month(dd));) {
        keys << QStringLiteral("%1%2").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    return keys;
}

QStringList ArchivedMonthKeys(vb::Date od, vb::Date dd)
{
    QStringList keys;
    if (!FirmKeepsLedgerArchive())
        return keys;
    const long year = settings().workingYear;
    for (const QString &k : MonthKeys(od, dd))
        if (k.left(4).toLong() < year)
            keys << k;
    return keys;
}

QString MonthKeysText(const QStringList &keys)
{
    auto shown = [](const QString &k) { return k.right(2) + QLatin1Char('.') + k.left(4); };
    auto next = [](const QString &k) {
        int y = k.left(4).toInt(), m = k.right(2).toInt() + 1;
        if (m > 12) {
            m = 1;
            ++y;
        }
        return QStringLiteral("%1%2").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
    };
    // Runs of three months and more are named by their first and last month.
    QStringList parts;
    for (qsizetype i = 0; i < keys.size();) {
        qsizetype j = i;
        while (j + 1 < keys.size() && keys[j + 1] == next(keys[j]))
            ++j;
        if (j - i >= 2) {
            parts << shown(keys[i]) + QStringLiteral(" - ") + shown(keys[j]);
        } else {
            for (qsizetype k = i; k <= j; ++k)
                parts << shown(keys[k]);
        }
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace core

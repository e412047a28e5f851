/*
 * Turns typed text into a checked date, and a refused one into a Slovenian message. readTypedDate
 * lets completeTypedDate fill the gaps of a text in masked shape, cuts it into day, month and
 * year, widens a short year, lets QDate judge the calendar day and tests the year range last. The
 * outcome travels in TypedDate: a fault, and a date that is set only when the fault is None.
 * typedDateRefusal words that fault afterwards, while today's date supplies both the missing parts
 * and the upper year limit.
 */
#include "platform/vb/typeddate.h"

#include "platform/vb/datetime.h"
#include "platform/vb/regional.h"

#include <QDate>
#include <QStringList>

namespace vb {
namespace {

bool twoBlanksAt(const QString &text, int index)
{
    return text.mid(index, 2) == QLatin1String("  ");
}

bool allDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A masked field's text: ten characters with the points in their places.
bool isMaskedShape(const QString &text)
{
    return text.size() == 10 && text.at(2) == QLatin1Char('.') && text.at(5) == QLatin1Char('.');
}

// Day, month and year as typed: each part digits only, the year of two or four digits.
bool splitParts(const QString &t, QString &day, QString &month, QString &year)
{
    if (allDigits(t)) {
        if (t.size() != 8 && t.size() != 6)
            return false;
        day = t.left(2);
        month = t.mid(2, 2);
        year = t.mid(4);
        return true;
    }
    QStringList parts = t.split(QLatin1Char('.'));
    // Day and month alone ("5.3", "5.3.") are of this year, as a masked box completes them.
    if (parts.size() == 2 || (parts.size() == 3 && parts[2].trimmed().isEmpty() && !parts[1].trimmed().isEmpty())) {
        // "5.3." splits into "5", "3" and "", so the blank third part is dropped before this year
        // takes its place.
        parts = parts.mid(0, 2);
        parts << QString::number(Year(Today()));
    }
    if (parts.size() != 3)
        return false;
    day = parts[0].trimmed();
    month = parts[1].trimmed();
    year = parts[2].trimmed();
    return allDigits(day) && day.size() <= 2 && allDigits(month) && month.size() <= 2 && allDigits(year)
           && (year.size() == 4 || year.size() == 2);
}

// Puts the year into the century of twoDigitYearMax and steps back a hundred years when that
// passes the limit. With a limit of 2049, 49 gives 2049, while 50 first gives 2050 and then 1950.
int expandTwoDigitYear(int y)
{
    const int max = regional().twoDigitYearMax;
    y += max / 100 * 100;
    if (y > max)
        y -= 100;
    return y;
}

} // namespace

int lastTypedYear()
{
    return Year(Today()) + kTypedYearsAhead;
}

QString completeTypedDate(const QString &text)
{
    QString result = text;
    const QString trimmed = result.trimmed();
    // An untouched field trims to ".  .", which is four characters.
    if (twoBlanksAt(result, 3) && trimmed.size() == 4)
        return {};
    const Date today = Today();
    // Six characters remain when only the year is blank, as in "15.11." or, with the month blank
    // too, "15.  .". The year must be added first, because the month step below keeps the last
    // five characters as point and year.
    if (trimmed.size() == 6)
        result = trimmed + QString::number(Year(today)).rightJustified(4, QLatin1Char('0'));
    if (twoBlanksAt(result, 3))
        return result.left(3) + QString::number(Month(today)).rightJustified(2, QLatin1Char('0')) + result.right(5);
    return result;
}

TypedDate readTypedDate(const QString &text)
{
    TypedDate out;
    const QString completed = isMaskedShape(text) ? completeTypedDate(text) : text;
    QString rest = completed;
    rest.remove(QLatin1Char('.'));
    if (rest.trimmed().isEmpty())
        return out; // Empty
    // From here each early return means NotDate, until a later step sets another fault.
    out.fault = TypedDateFault::NotDate;
    QString day, month, year;
    if (!splitParts(completed.trimmed(), day, month, year))
        return out;
    int y = year.toInt();
    if (year.size() == 2)
        y = expandTwoDigitYear(y);
    // splitParts only checks digits and lengths; a day such as 31.02. is turned down here.
    const QDate d(y, month.toInt(), day.toInt());
    if (!d.isValid())
        return out;
    if (y < kFirstTypedYear || y > lastTypedYear()) {
        out.fault = TypedDateFault::YearOutOfRange;
        return out;
    }
    out.fault = TypedDateFault::None;
    out.date = fromQDate(d);
    return out;
}

QString typedDateRefusal(const TypedDate &read, const QString &fieldName, const QString &text)
{
    switch (read.fault) {
    case TypedDateFault::None:
    case TypedDateFault::Empty:
        return {};
    case TypedDateFault::NotDate:
        return QStringLiteral("Datum v polju \"%1\" ni pravilen: \"%2\".")
            .arg(fieldName, text.trimmed());
    case TypedDateFault::YearOutOfRange:
        return QStringLiteral("Leto datuma v polju \"%1\" mora biti med %2 in %3: \"%4\".")
            .arg(fieldName)
            .arg(kFirstTypedYear)
            .arg(lastTypedYear())
            .arg(text.trimmed());
    }
    return {};
}

QString typedDateText(Date d)
{
    return toQDate(d).toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace vb

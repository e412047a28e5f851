#include "core/dates.h"

#include "core/accountgroups.h"
#include "core/globals.h"
#include "core/period.h"
#include "platform/db/ado.h"
#include "platform/db/recordset.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/strings.h"

#include <QStringList>

namespace core {
namespace {

bool twoBlanksAt(const QString &text, int index)
{
    return text.mid(index, 2) == QLatin1String("  ");
}

} // namespace

QString CompleteDate(const QString &text)
{
    QString result = text;
    const QString trimmed = vb::Trim(result);
    if (twoBlanksAt(result, 3) && trimmed.size() == 4)
        return {};
    const vb::Date today = vb::Today();
    if (trimmed.size() == 6)
        result = trimmed + QString::number(vb::Year(today)).rightJustified(4, QLatin1Char('0'));
    if (twoBlanksAt(result, 3))
        return result.left(3) + QString::number(vb::Month(today)).rightJustified(2, QLatin1Char('0'))
               + result.right(5);
    return result;
}

bool ValidateDateBox(grid::MaskedDateBox &box)
{
    const QString completed = CompleteDate(box.Text());
    if (completed.isEmpty()) {
        box.setMaskedText(QString());
        return true;
    }
    // Day, month and year must each be there: the runtime alone would read "  .05.2024" as May.
    const QStringList parts = completed.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return false;
    for (const QString &part : parts) {
        if (part.trimmed().isEmpty())
            return false;
    }
    if (!vb::IsDate(vb::Variant(completed)))
        return false;
    return box.setMaskedText(completed);
}

void attachDateCompletion(grid::MaskedDateBox &box)
{
    grid::MaskedDateBox *p = &box;
    box.setValidation([p] { return ValidateDateBox(*p); });
}

bool IsDateInAllowedPeriod(vb::Date date)
{
    // One reading of the allowed period for every caller: an empty side is open on that side only.
    return ReadAllowedPeriod().contains(date);
}

bool IsSameDate(const vb::Variant &value, vb::Date date)
{
    if (value.isNull())
        return false;
    return vb::compare(value, vb::Variant(date)) == 0;
}

} // namespace core

/*
 * Reads, checks and compares dates for masked entry fields: attachDateCompletion makes
 * ValidateDateBox a box's own check, and dateBoxRefusal reads the same box again to word a
 * refusal, so neither keeps state between calls.
 */
#include "core/dates.h"

#include "core/accountgroups.h"
#include "core/globals.h"
#include "core/period.h"
#include "platform/db/ado.h"
#include "platform/db/recordset.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/typeddate.h"

namespace core {

QString CompleteDate(const QString &text)
{
    return vb::completeTypedDate(text);
}

bool ValidateDateBox(grid::MaskedDateBox &box)
{
    const vb::TypedDate d = box.typedDate();
    if (d.empty()) {
        box.setMaskedText(QString());
        return true;
    }
    // The typed text stays in the box, so the user can correct it.
    if (!d.ok())
        return false;
    // Acceptance also hangs on the box taking the completed text.
    return box.setMaskedText(vb::typedDateText(d.date));
}

QString dateBoxRefusal(const grid::MaskedDateBox &box, const QString &fieldName)
{
    vb::TypedDate d = box.typedDate();
    // A readable date gets this fault too, so the message never lacks one.
    if (d.empty() || d.ok())
        d.fault = vb::TypedDateFault::NotDate; // a required date left empty
    return vb::typedDateRefusal(d, fieldName, box.Text());
}

void attachDateCompletion(grid::MaskedDateBox &box)
{
    // The check holds a bare pointer and must not run once the box is gone.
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

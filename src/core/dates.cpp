#include "core/dates.h"

#include "core/accountgroups.h"
#include "core/globals.h"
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
    if (!d.ok())
        return false;
    return box.setMaskedText(vb::typedDateText(d.date));
}

QString dateBoxRefusal(const grid::MaskedDateBox &box, const QString &fieldName)
{
    vb::TypedDate d = box.typedDate();
    if (d.empty() || d.ok())
        d.fault = vb::TypedDateFault::NotDate; // a required date left empty
    return vb::typedDateRefusal(d, fieldName, box.Text());
}

void attachDateCompletion(grid::MaskedDateBox &box)
{
    grid::MaskedDateBox *p = &box;
    box.setValidation([p] { return ValidateDateBox(*p); });
}

bool IsDateInAllowedPeriod(vb::Date date)
{
    if (!MainTableExists(QStringLiteral("obdobje")))
        return true;
    db::Recordset rs;
    rs.setCursorLocation(db::adUseClient);
    rs.Open(QStringLiteral("Select * from obdobje"), connections().cnZev, db::adOpenStatic,
            db::adLockOptimistic, db::adCmdText);
    bool allowed = true;
    if (!rs.EOF()) {
        const vb::Variant from = rs.Fields(QStringLiteral("datumod")).Value();
        const vb::Variant to = rs.Fields(QStringLiteral("datumdo")).Value();
        if (!from.isNull() && !to.isNull()) {
            const vb::Variant d(date);
            allowed = vb::compare(from, d).value_or(1) <= 0 && vb::compare(d, to).value_or(1) <= 0;
        }
    }
    rs.Close();
    return allowed;
}

bool IsSameDate(const vb::Variant &value, vb::Date date)
{
    if (value.isNull())
        return false;
    return vb::compare(value, vb::Variant(date)) == 0;
}

} // namespace core

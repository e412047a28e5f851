#include "core/period.h"

#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"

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
    if (!vb::IsDate(vb::Variant(text)))
        throw vb::Error(vb::err::TypeMismatch, source,
                        QStringLiteral("V polju \"%1\" ni pravilen datum: \"%2\".").arg(label, text.trimmed()));
    return vb::CDate(vb::Variant(text));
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

} // namespace core

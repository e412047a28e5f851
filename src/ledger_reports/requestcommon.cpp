#include "ledger_reports/requestcommon.h"

#include "report/frmotisk.h"
#include "report/handover.h"
#include "platform/vb/convert.h"
#include "platform/vb/format.h"

#include <QApplication>

namespace ledger_reports {

namespace {
std::function<void()> &beepHandler()
{
    static std::function<void()> h;
    return h;
}
} // namespace

ReportDates &reportDates()
{
    static ReportDates d;
    return d;
}

QString sqlText(const QString &s)
{
    QString r = s;
    r.replace(QLatin1Char('\''), QLatin1String("''"));
    return r;
}

bool filled(const QString &s)
{
    // Character-code order, case-sensitive: "" and " " are not entered, "  " and "!" are.
    return QString::compare(s, QLatin1String(" "), Qt::CaseSensitive) > 0;
}

QString shortDate(vb::Date d)
{
    return vb::Format(vb::Variant(d), QStringLiteral("Short Date"));
}

vb::Date fieldDate(const QString &text)
{
    if (!filled(text) || !vb::IsDate(vb::Variant(text)))
        return vb::Date{};
    return vb::DateValue(vb::Variant(text));
}

void headerBreak(QString &header)
{
    if (filled(header))
        header += QLatin1String("\r\n");
}

double minimumAmount(const QString &text)
{
    if (!vb::IsNumeric(vb::Variant(text)))
        return 0;
    return vb::CDbl(vb::Variant(vb::CCur(vb::Variant(text))));
}

void setBeepHandler(std::function<void()> handler)
{
    beepHandler() = std::move(handler);
}

void beep()
{
    if (beepHandler())
        beepHandler()();
    else
        QApplication::beep();
}

bool handOver(const Request &request)
{
    report::ReportRequest r;
    r.ImeIzpisa = request.name;
    r.reportParams = request.params;
    r.DOKBREZPOSTAVK = request.withoutItems;
    r.Vsaknasvojostran = request.pageEachGroup;
    r.Rs0 = request.rs0;
    r.hideFax = true;
    if (!report::frmOTISK::handOver(r))
        return false;
    if (request.dateFrom)
        reportDates().from = *request.dateFrom;
    if (request.dateTo)
        reportDates().to = *request.dateTo;
    return true;
}

} // namespace ledger_reports

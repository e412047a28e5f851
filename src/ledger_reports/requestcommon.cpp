#include "ledger_reports/requestcommon.h"

#include "core/globals.h"

#include "report/frmotisk.h"
#include "report/handover.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"

#include <QApplication>
#include <QPushButton>

namespace ledger_reports {

namespace {
std::function<void()> &beepHandler()
{
    static std::function<void()> h;
    return h;
}
// The report name the printer window was loaded with by a request of these windows.
QString &loadedName()
{
    static QString name;
    return name;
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

QString archivedDatesError(const Request &request)
{
    const auto &c = core::connections();
    // Without an archive of its own the firm's ledger holds every year it has.
    if (!c.cnGKArh || c.cnGKArh == c.cnGKShape)
        return {};
    const int year = core::settings().workingYear;
    for (const vb::Date d : request.ledgerDates)
        if (!isZeroDate(d) && vb::Year(d) < year)
            return QStringLiteral("Datum %1 je pred delovnim letom %2. Ta izpis bere glavno knjigo delovnega leta, "
                                  "knjižbe prejšnjih let pa so v arhivu glavne knjige. Vnesite datum v letu %2 ali "
                                  "kasnejšega.")
                .arg(vb::Format(vb::Variant(d), QStringLiteral("dd.mm.yyyy")))
                .arg(year);
    return {};
}

void handOver(const Request &request)
{
    if (request.dateFrom)
        reportDates().from = *request.dateFrom;
    if (request.dateTo)
        reportDates().to = *request.dateTo;
    report::frmOTISK *printer = report::frmOTISK::instance();
    // A printer still listing the definitions of another report would run them with these
    // parameters: it is closed and loads afresh.
    if (printer->isLoaded()
        && (loadedName() != request.name || report::handover().ImeIzpisa != request.name))
        printer->close();
    report::Handover &h = report::handover();
    h.ImeIzpisa = request.name;
    h.reportParams = request.params;
    if (request.withoutItems)
        h.DOKBREZPOSTAVK = true;
    if (request.pageEachGroup)
        h.Vsaknasvojostran = *request.pageEachGroup;
    if (request.rs0)
        h.Rs0 = request.rs0;
    const bool wasLoaded = printer->isLoaded();
    printer->Show();
    if (!wasLoaded)
        loadedName() = request.name;
    if (auto *fax = printer->findChild<QPushButton *>(QStringLiteral("Command3")))
        fax->setVisible(false);
    printer->Show();
}

} // namespace ledger_reports

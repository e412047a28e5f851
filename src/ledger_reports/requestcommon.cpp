#include "ledger_reports/requestcommon.h"

#include "core/ledgersums.h"

#include "core/globals.h"
#include "core/period.h"
#include "core/userlevel.h"
#include "platform/db/ado.h"
#include "platform/db/columnsums.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlliteral.h"

#include "report/frmotisk.h"
#include "report/handover.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"
#include "platform/vb/numberread.h"
#include "platform/vb/typeddate.h"
#include "platform/ui/prompter.h"

#include <QApplication>

#include <algorithm>
#include <utility>
#include <vector>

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

QString costCentreTerms(const QString &column, const QString &typed)
{
    QString terms;
    if (filled(typed))
        terms = QStringLiteral(" and ") + column + QStringLiteral(" like '") + db::likeText(typed) + QStringLiteral("%' ");
    return terms + core::costCentreRestriction(column);
}

QString shortDate(vb::Date d)
{
    return vb::Format(vb::Variant(d), QStringLiteral("Short Date"));
}

vb::Date fieldDate(const QString &text)
{
    const vb::TypedDate d = vb::readTypedDate(text);
    return d.ok() ? d.date : vb::Date{};
}

void headerBreak(QString &header)
{
    if (filled(header))
        header += QLatin1String("\r\n");
}

double minimumAmount(const QString &text)
{
    // A text that is no amount, or one too large for the money type (which its box refuses
    // before any request), stands for 0.
    const vb::NumberRead n = vb::readNumber(text, vb::NumberType::Currency);
    return n.ok() ? n.number() : 0;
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

namespace {
QString dayText(vb::Date d) { return vb::Format(vb::Variant(d), QStringLiteral("dd.mm.yyyy")); }

// The words for dates after the working year, whose months no ledger file holds: the dates, and
// the months from the first such date to the last.
QString datesAfterWorkingYearError(const Request &request)
{
    std::vector<vb::Date> late;
    for (const auto *dates : {&request.ledgerDates, &request.invoiceDates})
        for (const vb::Date d : *dates)
            if (!isZeroDate(d) && !core::LedgerFilesOfPeriod(d, d).held())
                late.push_back(d);
    if (late.empty())
        return {};
    const auto [first, last] = std::minmax_element(late.begin(), late.end(),
                                                   [](vb::Date a, vb::Date b) { return a.serial < b.serial; });
    QStringList days;
    for (const vb::Date d : late)
        if (!days.contains(dayText(d)))
            days << dayText(d);
    const int year = core::settings().workingYear;
    return core::LedgerFilesOfPeriod(*first, *last)
               .refusal(QStringLiteral("Izpisa ni mogoče narediti za %1 %2.")
                            .arg(days.size() == 1 ? QStringLiteral("datum") : QStringLiteral("datume"),
                                 days.join(QStringLiteral(", "))))
           + QStringLiteral(" Vnesite datum v letu %1 ali prejšnjega.").arg(year);
}
} // namespace

QString archivedDatesError(const Request &request)
{
    if (QString late = datesAfterWorkingYearError(request); !late.isEmpty())
        return late;
    // Without an archive of its own the firm's ledger holds every year it has: the one rule of
    // which file holds a month says so.
    const int year = core::settings().workingYear;
    for (const vb::Date d : request.ledgerDates)
        if (!isZeroDate(d) && core::LedgerFilesOfPeriod(d, d).archive)
            return QStringLiteral("Datum %1 je pred delovnim letom %2. Ta izpis bere glavno knjigo delovnega leta, "
                                  "knjižbe prejšnjih let pa so v arhivu glavne knjige. Vnesite datum v letu %2 ali "
                                  "kasnejšega.")
                .arg(vb::Format(vb::Variant(d), QStringLiteral("dd.mm.yyyy")))
                .arg(year);
    for (const vb::Date d : request.invoiceDates)
        if (!isZeroDate(d) && core::LedgerFilesOfPeriod(d, d).archive)
            return QStringLiteral("Datum računa %1 je pred delovnim letom %2. Odprti računi prejšnjih let so v glavno "
                                  "knjigo delovnega leta preneseni z otvoritvijo z dnem %3. Vnesite datum %3 ali "
                                  "kasnejšega.")
                .arg(vb::Format(vb::Variant(d), QStringLiteral("dd.mm.yyyy")))
                .arg(year)
                .arg(vb::Format(vb::Variant(vb::DateSerial(year, 1, 1)), QStringLiteral("dd.mm.yyyy")));
    return {};
}

void refuseUnassignedFigures(Request &request, const QString &typedCentre)
{
    if (core::costCentresRestricted() && !filled(typedCentre))
        // A cost centre typed would not mend it: only the movements and postings marked with the
        // centre are read, which is no stock and no balance (articles negative, receivables nil).
        request.refusal = core::unassignedFiguresRefusal()
                          + QStringLiteral(" Izpis s stroškovnim mestom zajame le premike in knjižbe, označene s tem "
                                           "stroškovnim mestom, zato ne pokaže ne zaloge ne salda; celoten izpis lahko "
                                           "naredi uporabnik brez omejitve stroškovnih mest.");
}

bool handOver(const Request &request)
{
    if (!request.refusal.isEmpty() && request.figureElements.empty()) {
        ui::prompter().msgBox(request.refusal, ui::vbExclamation, QStringLiteral("Opozorilo"));
        return false;
    }
    // The printer sums the stored rows by the request's SQL: amounts that cannot all be added
    // are told by the column and the rows in a plain box, and nothing is printed.
    try {
        if (request.sumsLedger || request.sumsForeign)
            core::requireLedgerSums(core::connections().cnGK, request.sumsForeign);
        if (!request.stockSums.empty())
            core::requireSummedAmounts(core::connections().cnGax, request.stockSums);
        if (!request.ownSums.empty())
            core::requireSummedAmounts(core::connections().cnZev, request.ownSums);
    } catch (const db::SumNotHeld &e) {
        core::tellSumNotHeld(e);
        return false;
    }
    report::ReportRequest r;
    r.ImeIzpisa = request.name;
    r.reportParams = request.params;
    // The header of a user limited to some cost centres says whose cost centres it holds.
    core::addUserCentresToHeader(r.reportParams);
    r.DOKBREZPOSTAVK = request.withoutItems;
    r.Vsaknasvojostran = request.pageEachGroup;
    r.Rs0 = request.rs0;
    r.hideFax = true;
    if (!request.refusal.isEmpty()) {
        r.figuresRefusal = request.refusal;
        r.figureElements = request.figureElements;
    }
    if (!report::frmOTISK::handOver(r))
        return false;
    if (request.dateFrom)
        reportDates().from = *request.dateFrom;
    if (request.dateTo)
        reportDates().to = *request.dateTo;
    return true;
}

} // namespace ledger_reports

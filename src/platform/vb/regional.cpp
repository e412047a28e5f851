/*
 * Fills one record of settings from literals on the first call of regional() and hands out a const
 * reference to that same record from then on, so callers may hold the reference while the program
 * runs.
 */
#include "platform/vb/regional.h"

namespace vb {

// The int members have no default initialiser, so one added to Regional is indeterminate until it
// is set here.
static Regional makeSlovenian()
{
    Regional r;
    r.decimalSeparator = QLatin1Char(',');
    r.groupSeparator = QLatin1Char('.');
    r.groupSize = 3;
    r.dateSeparator = QLatin1Char('.');
    r.timeSeparator = QLatin1Char(':');
    r.currencyDigits = 2;
    r.currencySymbol = QStringLiteral("€");
    r.shortDatePattern = QStringLiteral("d/m/yyyy");
    r.longDatePattern = QStringLiteral("d\". \"mmmm yyyy");
    r.mediumDatePattern = QStringLiteral("d\". \"mmm yy");
    r.longTimePattern = QStringLiteral("h:nn:ss");
    r.shortTimePattern = QStringLiteral("h:nn");
    r.twoDigitYearMax = 2049;
    r.firstDayOfWeek = 2;
    r.monthNames = {QStringLiteral("januar"), QStringLiteral("februar"), QStringLiteral("marec"),
                    QStringLiteral("april"), QStringLiteral("maj"), QStringLiteral("junij"),
                    QStringLiteral("julij"), QStringLiteral("avgust"), QStringLiteral("september"),
                    QStringLiteral("oktober"), QStringLiteral("november"), QStringLiteral("december")};
    r.monthAbbrev = {QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                     QStringLiteral("apr"), QStringLiteral("maj"), QStringLiteral("jun"),
                     QStringLiteral("jul"), QStringLiteral("avg"), QStringLiteral("sep"),
                     QStringLiteral("okt"), QStringLiteral("nov"), QStringLiteral("dec")};
    // Index 0 is Sunday although the week starts on Monday: with Sunday counted as 1, the index is
    // the weekday number minus 1, so Monday (2) finds "ponedeljek" at 1.
    r.dayNames = {QStringLiteral("nedelja"), QStringLiteral("ponedeljek"), QStringLiteral("torek"),
                  QStringLiteral("sreda"), QStringLiteral("četrtek"), QStringLiteral("petek"),
                  QStringLiteral("sobota")};
    r.dayAbbrev = {QStringLiteral("ned"), QStringLiteral("pon"), QStringLiteral("tor"),
                   QStringLiteral("sre"), QStringLiteral("čet"), QStringLiteral("pet"),
                   QStringLiteral("sob")};
    return r;
}

const Regional &regional()
{
    // A local static is built once even when threads race for the first call.
    static const Regional r = makeSlovenian();
    return r;
}

} // namespace vb

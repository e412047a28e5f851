/*
 * Turns the fields of the open-items window into a report request: a name, 17 parameters, dates
 * and flags. odprteError checks the account on its own, and buildOdprte does not repeat that
 * check. buildOdprte gathers conditions in strings while it writes the same choices into a
 * readable header, then stores each string under its fixed element number. The report reads the
 * elements by position, so a number changed here must change there too.
 */
#include "ledger_reports/odprte.h"
#include "core/userlevel.h"

#include "report/sqlsource.h"
#include "platform/db/sqlliteral.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"

namespace ledger_reports {

namespace {
// The lead brings the column and the operator, and the closing space keeps the next piece apart. A
// lead of " and  promet.dur<=" gives " and  promet.dur<=datevalue('...') ".
QString dateCond(const QString &lead, vb::Date d)
{
    return lead + QStringLiteral("datevalue('") + shortDate(d) + QStringLiteral("') ");
}
} // namespace

QString odprteError(const OdprteInput &in)
{
    // This is a text comparison, not a numeric one: an empty field sorts before "0" and gives the
    // message, while "0" itself and "1200" pass.
    if (QString::compare(in.konto, QLatin1String("0"), Qt::CaseSensitive) < 0)
        return QStringLiteral("VNESI KONTO!");
    return {};
}

Request buildOdprte(const OdprteInput &in)
{
    Request r;
    const vb::Date asOf = fieldDate(in.datumdo);
    const vb::Date comparison = fieldDate(in.primerjavado);
    const vb::Date dueAfter = fieldDate(in.minval);
    const vb::Date issuedFrom = fieldDate(in.mindur);
    const vb::Date issuedTo = fieldDate(in.maxdur);
    r.dateTo = asOf;
    // The dates also travel as values, apart from the conditions built below, with zero dates
    // included.
    r.ledgerDates = {asOf, comparison};
    r.invoiceDates = {issuedFrom, issuedTo};
    r.name = in.samoZapadle ? QStringLiteral("POR_zapadle") : QStringLiteral("POR_odprte");

    // Elements 0 to 16. Element 7 is filled only for the overdue report and otherwise stays an
    // unset Variant.
    r.params.assign(17, vb::Variant());
    // A leading "&" marks expression text, as against plain values such as the header. Strings
    // that start with TRUE can take any number of " and ..." pieces and still form a condition
    // when none is added.
    QString e1 = QStringLiteral("& promet.STATUS<>'S'");
    QString e4 = QStringLiteral("& PARTNER.idepa='") + sqlText(in.idepa) + QStringLiteral("' ");
    QString e9 = QStringLiteral("& promet.status<>'S'");
    QString header;
    // Unlike e6, e10 and e12 this has no TRUE, so with a partner given it begins with "and" and
    // can only continue a condition.
    QString e5 = QStringLiteral("& ");
    QString e6 = QStringLiteral("& TRUE ");
    QString e10 = QStringLiteral("& TRUE ");
    QString e12 = QStringLiteral("& TRUE ");
    QString e14 = QStringLiteral("& promet.STATUS<>'S'");
    // Account, cost centre and currency must limit elements 1, 9 and 14 alike, or the as-of and
    // comparison figures would cover different postings. Only the date conditions are added
    // separately.
    const auto toPostings = [&](const QString &piece) {
        e1 += piece;
        e14 += piece;
        e9 += piece;
    };

    // A zero date adds neither a condition nor a header text. The header repeats the field as
    // typed, while the condition uses the parsed date.
    if (!isZeroDate(asOf)) {
        const QString c = dateCond(QStringLiteral(" and  promet.dur<="), asOf);
        e1 += c;
        e9 += c;
        header += QStringLiteral(" Stanje na dan: ") + in.datumdo + QStringLiteral("   ");
    }
    if (!isZeroDate(comparison)) {
        e14 += dateCond(QStringLiteral(" and  promet.dur<="), comparison);
        header += QStringLiteral(" Primerjalno stanje na dan: ") + in.primerjavado + QStringLiteral("   ");
    }
    headerBreak(header);
    if (filled(in.idepa)) {
        e5 += QStringLiteral(" and promet.idepa='") + sqlText(in.idepa) + QStringLiteral("' ");
        e6 += QStringLiteral(" and idepa='") + sqlText(in.idepa) + QStringLiteral("' ");
    }
    if (filled(in.odgovorni))
        e6 += QStringLiteral(" and email LIKE'") + db::likeText(in.odgovorni) + QStringLiteral("%' ");
    // The referent typed is a value, also when it begins with "&".
    r.params[13] = filled(in.referent) ? report::dataParam(vb::Variant(in.referent)) : vb::Variant(QStringLiteral(" "));
    if (filled(in.konto)) {
        // The trailing % makes this a match on the beginning: 12 takes in 1200 and 1210.
        toPostings(QStringLiteral(" and promet.konto like '") + db::likeText(in.konto) + QStringLiteral("%' "));
        header += QStringLiteral(" Konto: ") + in.konto + QStringLiteral(" ") + in.kontoLabel;
    }
    // Called even when no cost centre is typed, as is the user's restriction on the next line;
    // only the header text and the exact match depend on the field.
    toPostings(costCentreTerms(QStringLiteral("promet.strm"), in.nalog));
    e10 += core::costCentreRestriction(QStringLiteral("nalog"));
    if (filled(in.nalog)) {
        header += QStringLiteral(" Stroškovno mesto: ") + in.nalog;
        e10 += QStringLiteral(" and nalog = '") + sqlText(in.nalog) + QStringLiteral("' ");
    }
    if (filled(in.skl)) {
        toPostings(QStringLiteral(" and promet.tujavaluta like '") + db::likeText(in.skl) + QStringLiteral("%' "));
        header += QStringLiteral(" Valuta: ") + in.skl;
    }
    if (!isZeroDate(issuedFrom)) {
        // The conditions in e12 use min and max, so they test a group of postings as a whole: its
        // earliest dur and its latest valuta. Both bounds include the day typed.
        e12 += dateCond(QStringLiteral(" and  min(dur)>= "), issuedFrom);
        header += QStringLiteral(" Računi od: ") + in.mindur + QStringLiteral("  ");
    }
    if (!isZeroDate(issuedTo)) {
        e12 += dateCond(QStringLiteral(" and  min(dur)<= "), issuedTo);
        header += QStringLiteral(" Računi do: ") + in.maxdur + QStringLiteral("  ");
    }
    if (!isZeroDate(dueAfter)) {
        e12 += dateCond(QStringLiteral(" and  max(valuta)>= "), dueAfter);
        header += QStringLiteral(" Zapadli po: ") + in.minval + QStringLiteral("  ");
    }
    if (filled(in.minsaldo)) {
        // The header shows the amount as parsed, not the text typed, so the printout states the
        // limit that is really applied.
        const double amount = minimumAmount(in.minsaldo);
        header += QStringLiteral(" Saldo nad: ") + vb::Format(vb::Variant(amount), QStringLiteral("##,##0.00"));
        r.params[3] = vb::Variant(amount);
    } else {
        r.params[3] = vb::Variant::integer(0);
    }
    headerBreak(header);
    if (in.samoZapadle) {
        // The overdue limit is the as-of date, or today without one, moved back by the days typed.
        // As of 31 March with 30 days it becomes 1 March.
        vb::Date cutoff = isZeroDate(asOf) ? vb::Today() : asOf;
        if (filled(in.dni)) {
            const double days = vb::Val(in.dni);
            cutoff = vb::Date{cutoff.serial - days};
            header += QStringLiteral(" Zapadlost nad: ") + vb::Format(vb::Variant(days), QStringLiteral("##,##0"))
                      + QStringLiteral(" dni ");
        }
        r.params[7] = vb::Variant(QStringLiteral("& datevalue('") + shortDate(cutoff) + QStringLiteral("')"));
    }
    // Both arrays are indexed by itemOrder and must keep the same sequence, or the header would
    // name another order than the one used.
    static const char *const fragments[] = {"& sdur", "& sstevdok", "& svaluta", "& ssaldo", "& sidepa"};
    static const char *const words[] = {"datumu", "številki računa", "zapadlosti", "saldu", "partnerju"};
    // Keeps the index inside the five entries: -1 becomes 0 and 7 becomes 4.
    const int order = std::clamp(in.itemOrder, 0, 4);
    QString e2 = QString::fromUtf8(fragments[order]);
    header += QStringLiteral(" Ureditev po: ") + QString::fromUtf8(words[order]);
    headerBreak(header);
    if (in.itemsDescending)
        e2 += QStringLiteral(" DESC");
    // One choice sets the order of both partners and cost centres, by name or by code; the
    // descending flag reaches the partners alone.
    QString e8 = in.partnersByName ? QStringLiteral("& naziv") : QStringLiteral("& idepa");
    const QString e11 = in.partnersByName ? QStringLiteral("& opis") : QStringLiteral("& nalog");
    if (in.partnersDescending)
        e8 += QStringLiteral(" DESC");

    r.params[0] = header;
    r.params[1] = e1;
    r.params[2] = e2;
    r.params[4] = e4;
    r.params[5] = e5;
    r.params[6] = e6;
    r.params[8] = e8;
    r.params[9] = e9;
    r.params[10] = e10;
    r.params[11] = e11;
    r.params[12] = e12;
    r.params[14] = e14;
    // The day the overdue days are counted to: the as-of date, today when none is given.
    r.params[15] = vb::Variant(isZeroDate(asOf) ? QStringLiteral("& DATE()")
                                                : QStringLiteral("& datevalue('") + shortDate(asOf) + QStringLiteral("')"));
    // The comparison column is filled only when a comparison date is given: without one element 14
    // has no date and would take every posting.
    r.params[16] = vb::Variant(isZeroDate(comparison) ? QStringLiteral("& FALSE ") : QStringLiteral("& TRUE "));
    r.withoutItems = in.withoutItems;
    r.pageEachGroup = in.pageEachPartner;
    refuseUnassignedFigures(r, in.nalog);
    r.sumsLedger = true;
    return r;
}

} // namespace ledger_reports

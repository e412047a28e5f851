/*
 * Builds the request for the stock lists out of the window's fields. There is one heading, p0, but
 * the selection is spread over several elements: article terms collect in p1, warehouse terms in
 * p7, and the terms on movements in p3, p4 and p5. A new filter therefore has to be added to the
 * right strings, not just to one. The check on the cost centre comes last and may leave a refusal
 * in the request.
 */
#include "sales_reports/invliste.h"

#include "sales_reports/stocksums.h"

#include "platform/db/sqlliteral.h"
#include "platform/vb/datetime.h"

namespace sales_reports {

using ledger_reports::filled;
using ledger_reports::sqlText;

namespace {
// One code or a range into the header and the selection. `single`, `lower` and `upper` are the
// fragments before the code ("' " follows each).
void codeRange(QString &p0, QString &where, const QString (&box)[2], const QString &title, const QString &single,
               const QString &lower, const QString &upper)
{
    // The first box decides: when it is empty nothing is added, even if the second is filled.
    if (!filled(box[0]))
        return;
    p0 += title;
    if (!filled(box[1])) {
        // A single code is an equality: " and  skl='" with code 01 gives " and  skl='01' ".
        p0 += QStringLiteral(": ") + box[0] + QStringLiteral("   ");
        where += single + sqlText(box[0]) + QStringLiteral("' ");
    } else {
        // `upper` also closes the quote opened by `lower`, so 01 and 05 give " and  skl>='01' and
        // skl<='05' ". Both ends are inclusive.
        p0 += QStringLiteral(" od: ") + box[0] + QStringLiteral(" do: ") + box[1] + QStringLiteral("     ");
        where += lower + sqlText(box[0]) + upper + sqlText(box[1]) + QStringLiteral("' ");
    }
}
} // namespace

ledger_reports::Request buildInvliste(const InvlisteInput &in)
{
    ledger_reports::Request r;
    r.name = QStringLiteral("POR_invlista");
    const vb::Date day = ledger_reports::fieldDate(in.dan);
    // Just the end date is set: the list shows a state on one day, and the movements are bounded
    // from above alone.
    r.dateTo = day;
    // Elements 6 and 8 are not filled below and stay as created here.
    r.params.assign(9, vb::Variant());
    QString p3 = QStringLiteral("& Status<>'S' ");
    QString p4 = QStringLiteral("& Status<>'S'");
    QString p1 = QStringLiteral("&   ");
    QString p0 = QStringLiteral(" ");
    QString p5 = QStringLiteral("&   ");
    QString p7 = QStringLiteral("& ");
    if (!ledger_reports::isZeroDate(day)) {
        const QString bound = QStringLiteral(" and  promet.datumdok<datevalue('") +
                              ledger_reports::shortDate(vb::DateAdd(QStringLiteral("d"), 1, day)) +
                              QStringLiteral("') ");
        // p3 does not get the day bound, so it selects movements regardless of date, while p4 and
        // p5 stop at the end of the chosen day. p5 in turn carries no Status term.
        p4 += bound;
        p5 += bound;
        p0 += QStringLiteral("Na dan: ") + in.dan + QStringLiteral("   ");
    }
    ledger_reports::headerBreak(p0);
    codeRange(p0, p7, in.skl, QStringLiteral("Skladišče"), QStringLiteral(" and  skl='"), QStringLiteral(" and  skl>='"),
              QStringLiteral("' and skl<='"));
    const QString cc = ledger_reports::costCentreTerms(QStringLiteral("promet.nalog"), in.nalog);
    p5 += cc;
    p3 += cc;
    p4 += cc;
    if (filled(in.nalog)) {
        p0 += QStringLiteral("Stroškovno mesto: ") + in.nalog;
    }
    codeRange(p0, p1, in.artikli, QStringLiteral("Artikli"), QStringLiteral(" and  katalog.ident='"),
              QStringLiteral(" and  katalog.ident>='"), QStringLiteral("' and  katalog.ident<='"));
    codeRange(p0, p1, in.tarife, QStringLiteral("Davčne tarife"), QStringLiteral(" and  ddvtar='"),
              QStringLiteral(" and  DDVtar>='"), QStringLiteral("' and  katalog.ddvtar<='"));
    codeRange(p0, p1, in.klas, QStringLiteral("Blagovna skupina"), QStringLiteral(" and  klas='"),
              QStringLiteral(" and  klas>='"), QStringLiteral("' and  klas<='"));
    ledger_reports::headerBreak(p0);
    p0 += QStringLiteral("Ureditev po: ");
    QString p2;
    // The first flag that is set wins: name, then code, then class. With none set p2 stays empty
    // and the heading names no order.
    if (in.byName) {
        p2 = QStringLiteral("& snaziv");
        p0 += QStringLiteral("nazivih artiklov");
    } else if (in.byCode) {
        p2 = QStringLiteral("& SIDENT");
        p0 += QStringLiteral("šifrah artiklov");
    } else if (in.byClass) {
        // The DESC for sident is appended below, giving "& klas DESC,sident DESC".
        p2 = in.descending ? QStringLiteral("& klas DESC,sident") : QStringLiteral("& klas,sident");
        p0 += QStringLiteral("klasifikaciji");
    }
    p0 += QStringLiteral("\r\n");
    // Without an order the element stays empty, so the definition sees no order at all.
    if (in.descending && !p2.isEmpty())
        p2 += QStringLiteral(" DESC");
    r.params[0] = p0;
    r.params[1] = p1;
    if (!p2.isEmpty())
        r.params[2] = p2;
    r.params[3] = p3;
    r.params[4] = p4;
    r.params[5] = p5;
    r.params[7] = p7;
    r.withoutItems = in.withoutItems;
    r.pageEachGroup = in.pageEachWarehouse;
    ledger_reports::refuseUnassignedFigures(r, in.nalog);
    // The stock is summed from the movements the elements 3 to 5 select; the price list reads
    // the articles alone and holds no figure of anyone's.
    r.figureElements = {3, 4, 5};
    // Must come after refuseUnassignedFigures, which is handed the request and can fill the
    // refusal; the sentence added here tells the user that the price list can still be printed.
    if (!r.refusal.isEmpty())
        r.refusal += QStringLiteral(" Cenik artiklov iz seznama »Vrsta izpisa« lahko natisnete.");
    r.stockSums = stockValueSums();
    return r;
}

} // namespace sales_reports

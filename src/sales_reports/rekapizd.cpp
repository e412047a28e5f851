/*
 * Builds the request of the sales recapitulation as text, growing a readable header (p0) alongside
 * the SQL conditions (p1 and p4). buildRekap takes dates, document kinds, customer, codes and sort
 * order in turn, and that sequence is also the order of the words in the header. Texts pass
 * through sqlText and document numbers through number() on their way into the conditions. The
 * windows refuse with acceptableDocumentNumber the same texts that number() would replace.
 */
#include "sales_reports/rekapizd.h"

#include "sales_reports/stocksums.h"

#include "platform/db/sqlliteral.h"
#include "platform/vb/datetime.h"

namespace sales_reports {

using ledger_reports::filled;
using ledger_reports::sqlText;

// Signs, decimal points and inner spaces are refused, so "-5" and "1.5" fail while " 42 " passes.
// Nine digits at most keep the value at 999999999 or below, which fits a 32-bit integer.
bool acceptableDocumentNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return t.size() <= 9;
}

namespace {
// A number as it goes into SQL: a whole number only (anything else would change the selection).
QString number(const QString &text)
{
    // The result goes into the SQL without quotes, so a text that is not a plain number is
    // replaced by -1. Empty text counts as acceptable and comes back empty, which is why callers
    // test filled() first.
    return acceptableDocumentNumber(text) ? text.trimmed() : QStringLiteral("-1");
}
} // namespace

// The number range binds IZD documents alone. With izd on and numbers 5 to 9 the condition amounts
// to (sifradok<>'IZD' or (stevdok>=5 and stevdok<=9)), so other kinds pass whatever their number.
// With izd on and no numbers nothing is added; with izd off, IZD documents are excluded.
void appendDocumentKinds(QString &header, QString &where, const QString &q, bool izd, const QString &stevod,
                         const QString &stevdo, bool blagajnaOn, const QString &blagajna, bool registerInHeader)
{
    if (izd) {
        if (filled(stevod) || filled(stevdo)) {
            header += QStringLiteral("Številke dokumentov");
            where += QStringLiteral(" and (%1sifradok<>'IZD' or ( ").arg(q);
            // With no lower number "true" takes its place, because the upper bound begins with
            // "and" and needs a term before it.
            if (filled(stevod)) {
                where += QStringLiteral(" %1stevdok>=").arg(q) + number(stevod) + QLatin1Char(' ');
                header += QStringLiteral(" od: ") + stevod;
            } else {
                where += QStringLiteral(" true ");
            }
            // Both branches end with "))", closing the two parentheses opened before the lower
            // bound.
            if (filled(stevdo)) {
                where += QStringLiteral(" and  %1stevdok<=").arg(q) + number(stevdo) + QStringLiteral(" )) ");
                header += QStringLiteral(" do: ") + stevdo;
            } else {
                where += QStringLiteral(" ))");
            }
        }
    } else {
        where += QStringLiteral(" and %1sifradok<>'IZD' ").arg(q);
    }
    // Register kinds begin with B. Choosing "B01" keeps the documents of B01 and those that belong
    // to no register; "<VSE>" or an empty text adds no condition; with blagajnaOn false the B
    // kinds are excluded.
    if (blagajnaOn) {
        if (!blagajna.isEmpty() && blagajna != QLatin1String("<VSE>")) {
            header += QStringLiteral("Številka blagajne");
            if (registerInHeader)
                header += blagajna;
            where += QStringLiteral(" and (left(%1sifradok,1)<>'B' or %1sifradok='").arg(q) + sqlText(blagajna) +
                     QStringLiteral("' ) ");
        }
    } else {
        where += QStringLiteral(" and left(%1sifradok,1)<>'B' ").arg(q);
    }
}

ledger_reports::Request buildRekap(const RekapInput &in)
{
    ledger_reports::Request r;
    r.name = QStringLiteral("POR_IZDREKAP");
    const vb::Date from = ledger_reports::fieldDate(in.datumod);
    const vb::Date to = ledger_reports::fieldDate(in.datumdo);
    r.dateFrom = from;
    r.dateTo = to;
    r.params.assign(6, vb::Variant());
    QString p0 = QStringLiteral(" ");
    // The starting selection leaves out status S and admits IZD and the kinds beginning with B;
    // the terms added later narrow it with "and".
    QString p1 = QStringLiteral("& STATUS<>'S' and ((sifradok='IZD') or left(sifradok,1)='B')");
    QString p4 = QStringLiteral("& ");
    static const char *const prices[] = {"& Popcena ", "& Cena ", "& Fifocena "};
    // A price type outside 0 to 2 falls back to the FIFO column instead of reading past the array.
    const QString p3 = QString::fromLatin1(prices[in.priceType >= 0 && in.priceType <= 2 ? in.priceType : 2]);

    if (!ledger_reports::isZeroDate(from) || !ledger_reports::isZeroDate(to))
        p0 = QStringLiteral("Obdobje");
    if (!ledger_reports::isZeroDate(from)) {
        p1 += QStringLiteral(" and  datumdok>= datevalue('") + ledger_reports::shortDate(from) + QStringLiteral("') ");
        p0 += QStringLiteral(" od: ") + in.datumod + QStringLiteral("  ");
    }
    if (!ledger_reports::isZeroDate(to)) {
        // The upper bound is the day after, compared with "<": a last day of 31 May becomes
        // "before 1 June", so documents with a time of day on 31 May still count. The header shows
        // the date as it was typed.
        p1 += QStringLiteral(" and  datumdok<datevalue('") + ledger_reports::shortDate(vb::DateAdd(QStringLiteral("d"), 1, to)) +
              QStringLiteral("') ");
        p0 += QStringLiteral(" do: ") + in.datumdo + QStringLiteral("   ");
    }
    appendDocumentKinds(p0, p1, QString(), in.izd, in.stevod, in.stevdo, in.blagajnaOn, in.blagajna, false);
    ledger_reports::headerBreak(p0);
    if (filled(in.idepa)) {
        p1 += QStringLiteral(" and idepa='") + sqlText(in.idepa) + QStringLiteral("' ");
        p0 += QStringLiteral("Kupec: ") + in.idepa + QLatin1Char(' ') + in.nazivP + QStringLiteral("\r\n");
    }
    // One value alone means equality, two mean a range with both ends included. The second is
    // looked at only when the first is filled, which fits the windows, where the upper box stays
    // disabled until the lower one holds a code.
    if (filled(in.poraba[0])) {
        p0 += QStringLiteral("Vrsta prodaje");
        if (!filled(in.poraba[1])) {
            p0 += QStringLiteral(": ") + in.poraba[0] + QStringLiteral("  ");
            p1 += QStringLiteral(" and  Poraba='") + sqlText(in.poraba[0]) + QStringLiteral("'   ");
        } else {
            p0 += QStringLiteral(" od: ") + in.poraba[0] + QStringLiteral(" do: ") + in.poraba[1] + QStringLiteral("   ");
            p1 += QStringLiteral(" and  Poraba>='") + sqlText(in.poraba[0]) + QStringLiteral("' and  Poraba<='") +
                  sqlText(in.poraba[1]) + QStringLiteral("' ");
        }
    }
    // Works like the kinds of sale above, but the condition goes into p4, so it travels in a
    // parameter of its own, apart from p1.
    if (filled(in.skl[0])) {
        p0 += QStringLiteral("Skladišče");
        if (!filled(in.skl[1])) {
            p0 += QStringLiteral(": ") + in.skl[0] + QStringLiteral("   ");
            p4 += QStringLiteral(" and  skl='") + sqlText(in.skl[0]) + QStringLiteral("' ");
        } else {
            p0 += QStringLiteral(" od: ") + in.skl[0] + QStringLiteral(" do: ") + in.skl[1] + QStringLiteral("     ");
            p4 += QStringLiteral(" and  skl>='") + sqlText(in.skl[0]) + QStringLiteral("' and  skl<='") +
                  sqlText(in.skl[1]) + QStringLiteral("' ");
        }
    }
    p1 += ledger_reports::costCentreTerms(QStringLiteral("nalog"), in.nalog);
    if (filled(in.nalog)) {
        p0 += QStringLiteral("Stroškovno mesto: ") + in.nalog;
    }
    ledger_reports::headerBreak(p0);
    p0 += QStringLiteral("Ureditev po: ");
    static const char *const orders[][2] = {{"& DATUMDOK", "datumu"},       {"& STEVDOK", "številkah dokumentov"},
                                            {"& NAZIV", "kupcih"},          {"& PORABA", "vrsti prodaje"},
                                            {"& SKL", "skladišču"},         {"& NALOG", "stroškovnem mestu"},
                                            {"& ssmpvr", "vrednosti"}};
    QString p2;
    // The sort column and its wording in the header share a row of the table. Order 3 with
    // descending gives "& PORABA DESC" and "Ureditev po: vrsti prodaje".
    if (in.order >= 0 && in.order < 7) {
        p2 = QString::fromUtf8(orders[in.order][0]);
        p0 += QString::fromUtf8(orders[in.order][1]);
    }
    p0 += QStringLiteral("\r\n");
    if (in.descending)
        p2 += QStringLiteral(" DESC");
    r.params[0] = p0;
    r.params[1] = p1;
    // Without any sort text element 2 keeps its default Variant instead of receiving an empty
    // string.
    if (!p2.isEmpty())
        r.params[2] = p2;
    r.params[3] = p3;
    r.params[4] = p4;
    r.withoutItems = in.withoutItems;
    r.pageEachGroup = in.pageEachWarehouse;
    r.stockSums = issueRecapSums(in.priceType);
    return r;
}

} // namespace sales_reports

/*
 * Builds the request for the issues of material. The same filters are written into several
 * selections, because the elements differ in scope: p1 takes the period, warehouse and articles,
 * p10 the same without the period, p7 and p8 the warehouse alone, p11 the articles alone. Terms
 * for p8 and p11 use bare column names where the others prefix them with promet. The heading p0
 * grows alongside, while the cost centre gets a text of its own in p6.
 */
#include "sales_reports/izdaje.h"

#include "sales_reports/stocksums.h"

#include "platform/db/sqlliteral.h"
#include "platform/vb/datetime.h"

namespace sales_reports {

using ledger_reports::filled;
using ledger_reports::sqlText;

ledger_reports::Request buildIzdaje(const IzdajeInput &in)
{
    ledger_reports::Request r;
    r.name = QStringLiteral("POR_IZDmat");
    const vb::Date from = ledger_reports::fieldDate(in.datumod);
    const vb::Date to = ledger_reports::fieldDate(in.datumdo);
    r.dateFrom = from;
    r.dateTo = to;
    // Elements 12 and 13 are not filled below and stay as created here.
    r.params.assign(16, vb::Variant());
    QString p1 = QStringLiteral("& promet.STATUS<>'S'  and (promet.sifradok='IZD')");
    QString p0 = QStringLiteral(" ");
    QString p4 = QStringLiteral("& "), p5 = QStringLiteral("& "), p6 = QStringLiteral(" ");
    QString p7 = QStringLiteral("& "), p8 = QStringLiteral("& "), p9 = QStringLiteral("& ");
    // Copied before the dates are added, so p10 keeps the status and document kind but not the
    // period. Moving this line below the date terms would limit p10 to the period as well.
    QString p10 = p1;
    // The constant true gives the later " and  ident=..." terms something to follow; without
    // articles the condition lets every row pass.
    QString p11 = QStringLiteral("& true ");
    static const char *const prices[] = {"& Popcena ", "& Promet.Cena ", "& Fifocena "};
    // A price type outside 0 to 2 falls back to the last entry, Fifocena, so the index stays
    // inside the table.
    const QString p3 = QString::fromLatin1(prices[in.priceType >= 0 && in.priceType <= 2 ? in.priceType : 2]);
    // Elements 14 and 15 hold a real date even when a field is empty: today stands in for the
    // missing end. r.dateFrom and r.dateTo keep the field values as read.
    vb::Date p14 = vb::Today(), p15 = vb::Today();
    if (!ledger_reports::isZeroDate(from) || !ledger_reports::isZeroDate(to))
        p0 = QStringLiteral("Obdobje");
    if (!ledger_reports::isZeroDate(from)) {
        p1 += QStringLiteral(" and promet.datumdok>= datevalue('") + ledger_reports::shortDate(from) +
              QStringLiteral("') ");
        p0 += QStringLiteral(" od: ") + in.datumod + QStringLiteral("  ");
        p14 = from;
    }
    // The upper bound is the next day with <, so for 31 March movements at any hour of that day
    // are included.
    if (!ledger_reports::isZeroDate(to)) {
        p1 += QStringLiteral(" and  promet.datumdok<datevalue('") +
              ledger_reports::shortDate(vb::DateAdd(QStringLiteral("d"), 1, to)) + QStringLiteral("') ");
        p0 += QStringLiteral(" do: ") + in.datumdo + QStringLiteral("   ");
        p15 = to;
    }
    ledger_reports::headerBreak(p0);
    // A range needs its first box; a code in the second box alone selects nothing and adds no
    // heading.
    if (filled(in.skl[0])) {
        p0 += QStringLiteral("Skladišče");
        const QString a = sqlText(in.skl[0]);
        if (!filled(in.skl[1])) {
            p0 += QStringLiteral(": ") + in.skl[0] + QStringLiteral("   ");
            const QString q = QStringLiteral(" and  promet.skl='") + a + QStringLiteral("' ");
            p1 += q;
            p10 += q;
            p7 += q;
            // Same codes as q, but on the unprefixed column, so a change to the warehouse filter
            // has to be made in both texts.
            p8 += QStringLiteral(" and  skl='") + a + QStringLiteral("' ");
        } else {
            const QString b = sqlText(in.skl[1]);
            p0 += QStringLiteral(" od: ") + in.skl[0] + QStringLiteral(" do: ") + in.skl[1] + QStringLiteral("     ");
            const QString q = QStringLiteral(" and  promet.skl>='") + a + QStringLiteral("' and  promet.skl<='") + b +
                              QStringLiteral("' ");
            p1 += q;
            p10 += q;
            p7 += q;
            p8 += QStringLiteral(" and  skl>='") + a + QStringLiteral("' and  skl<='") + b + QStringLiteral("' ");
        }
    }
    p4 = QStringLiteral("&") + ledger_reports::costCentreTerms(QStringLiteral("GLADOK.nalog"), in.nalog);
    p5 = QStringLiteral("&") + ledger_reports::costCentreTerms(QStringLiteral("nalog"), in.nalog);
    // A bare "&" means that costCentreTerms returned nothing. Testing p4 is enough for both, since
    // the two calls differ in the column name and share in.nalog.
    if (p4 == QLatin1String("&"))
        p4 = p5 = QStringLiteral("& ");
    if (filled(in.nalog))
        p6 += QStringLiteral("Stroškovno mesto: ") + in.nalog + QLatin1Char(' ') + in.nalopis;
    if (filled(in.artikli[0])) {
        p0 += QStringLiteral("Artikli");
        const QString a = sqlText(in.artikli[0]);
        if (!filled(in.artikli[1])) {
            p0 += QStringLiteral(": ") + in.artikli[0] + QStringLiteral("   ");
            const QString q = QStringLiteral(" and  promet.ident='") + a + QStringLiteral("' ");
            p1 += q;
            p10 += q;
            // p7 and p8 are left out here: they restrict warehouses, not articles.
            p11 += QStringLiteral(" and  ident='") + a + QStringLiteral("' ");
        } else {
            const QString b = sqlText(in.artikli[1]);
            p0 += QStringLiteral(" od: ") + in.artikli[0] + QStringLiteral(" do: ") + in.artikli[1] +
                  QStringLiteral("     ");
            const QString q = QStringLiteral(" and  promet.ident>='") + a + QStringLiteral("' and  promet.ident<='") +
                              b + QStringLiteral("' ");
            p1 += q;
            p10 += q;
            p11 += QStringLiteral(" and  ident>='") + a + QStringLiteral("' and  ident<='") + b + QStringLiteral("' ");
        }
    }
    ledger_reports::headerBreak(p0);
    p0 += QStringLiteral("Ureditev po: ");
    QString p2 = in.byName ? QStringLiteral("& snaziv") : QStringLiteral("& id");
    p0 += in.byName ? QStringLiteral("nazivih") : QStringLiteral("šifri");
    ledger_reports::headerBreak(p0);
    // Both orders have a single column, so one DESC at the end reverses the whole order, and p2 is
    // not empty at this point.
    if (in.descending)
        p2 += QStringLiteral(" DESC");
    r.params[0] = p0;
    r.params[1] = p1;
    r.params[2] = p2;
    r.params[3] = p3;
    r.params[4] = p4;
    r.params[5] = p5;
    r.params[6] = p6;
    r.params[7] = p7;
    r.params[8] = p8;
    r.params[9] = p9;
    r.params[10] = p10;
    r.params[11] = p11;
    r.params[14] = p14;
    r.params[15] = p15;
    r.withoutItems = in.withoutItems;
    r.pageEachGroup = in.pageEachGroup;
    // The sums get the same price type that chose element 3; a change to the list of prices
    // concerns both.
    r.stockSums = materialIssueSums(in.priceType);
    return r;
}

} // namespace sales_reports

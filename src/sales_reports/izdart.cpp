/*
 * Builds the request for the issued articles, either item by item or aggregated, which decides
 * both the report name and the column texts of the order. Heading p0 and main selection p1 are
 * filled together, mostly through range, while p7 and p8 repeat just the warehouse terms. The
 * selection starts wide, with IZD documents and those whose code begins with B, and the cash
 * register step then narrows the B part. The input is not read-only here: the order may be changed
 * in it, and the caller sees that.
 */
#include "sales_reports/izdart.h"

#include "sales_reports/rekapizd.h"

#include "sales_reports/stocksums.h"

#include "platform/db/sqlliteral.h"
#include "platform/vb/datetime.h"

namespace sales_reports {

using ledger_reports::filled;
using ledger_reports::sqlText;

namespace {
// Adds one code or an inclusive range to heading p0 and selection p1; an empty first box adds
// nothing. singleTail ends the single form, while the range form closes its own quote.
void range(QString &p0, QString &p1, const QString (&box)[2], const QString &title, const QString &single,
           const QString &lower, const QString &upper, const QString &singleTail)
{
    if (!filled(box[0]))
        return;
    p0 += title;
    if (!filled(box[1])) {
        p0 += QStringLiteral(": ") + box[0] + QStringLiteral("   ");
        p1 += single + sqlText(box[0]) + singleTail;
    } else {
        p0 += QStringLiteral(" od: ") + box[0] + QStringLiteral(" do: ") + box[1] + QStringLiteral("     ");
        p1 += lower + sqlText(box[0]) + upper + sqlText(box[1]) + QStringLiteral("' ");
    }
}
} // namespace

ledger_reports::Request buildIzdart(IzdartInput &in)
{
    ledger_reports::Request r;
    r.name = in.aggregated ? QStringLiteral("POR_IZDART") : QStringLiteral("POR_IZDPOST");
    const vb::Date from = ledger_reports::fieldDate(in.datumod);
    const vb::Date to = ledger_reports::fieldDate(in.datumdo);
    r.dateFrom = from;
    r.dateTo = to;
    r.params.assign(10, vb::Variant());
    QString p0 = QStringLiteral(" ");
    // The two modes overlap: rows with normpoz 0 pass in both. The STATUS term belongs to the
    // second mode alone.
    QString p1 = in.norms ? QStringLiteral("& promet.normpoz<=0 ")
                          : QStringLiteral("& promet.STATUS<>'S' and promet.normpoz>=0 ");
    // The outer brackets keep the OR together, so the terms appended later apply to IZD and B
    // documents alike.
    p1 += QStringLiteral(" and ((promet.sifradok='IZD') or left(promet.sifradok,1)='B')");
    QString p4 = QStringLiteral("& "), p5 = QStringLiteral("& "), p6 = QStringLiteral(" ");
    QString p7 = QStringLiteral("& "), p8 = QStringLiteral("& ");
    static const char *const prices[] = {"& Popcena ", "& Promet.Cena ", "& Fifocena "};
    // An index outside 0 to 2 is turned into 2, which picks Fifocena.
    const QString p3 = QString::fromLatin1(prices[in.priceType >= 0 && in.priceType <= 2 ? in.priceType : 2]);
    if (!ledger_reports::isZeroDate(from) || !ledger_reports::isZeroDate(to))
        p0 = QStringLiteral("Obdobje");
    if (!ledger_reports::isZeroDate(from)) {
        p1 += QStringLiteral(" and promet.datumdok>= datevalue('") + ledger_reports::shortDate(from) +
              QStringLiteral("') ");
        p0 += QStringLiteral(" od: ") + in.datumod + QStringLiteral("  ");
    }
    // Compared with the day after, so the last day counts in full: 30 June becomes < 1 July.
    if (!ledger_reports::isZeroDate(to)) {
        p1 += QStringLiteral(" and  promet.datumdok<datevalue('") +
              ledger_reports::shortDate(vb::DateAdd(QStringLiteral("d"), 1, to)) + QStringLiteral("') ");
        p0 += QStringLiteral(" do: ") + in.datumdo + QStringLiteral("   ");
    }
    // Issue-document numbers; the register goes on a line of its own here.
    appendDocumentKinds(p0, p1, QStringLiteral("promet."), in.izd, in.stevod, in.stevdo, true, QString(), false);
    ledger_reports::headerBreak(p0);
    if (in.blagajnaOn) {
        // An empty register or <VSE> adds no limit, so all B documents stay in.
        if (!in.blagajna.isEmpty() && in.blagajna != QLatin1String("<VSE>")) {
            p0 += QStringLiteral("Številka blagajne") + in.blagajna + QStringLiteral("\r\n");
            // Limits B documents to one register without losing the others: with B02 chosen, an
            // IZD row passes by the first half, a B02 row by the second, and a B01 row fails both.
            p1 += QStringLiteral(" and (left(promet.sifradok,1)<>'B' or promet.sifradok='") + sqlText(in.blagajna) +
                  QStringLiteral("' ) ");
        }
    } else {
        // With registers switched off the B documents allowed above are taken out again, which
        // leaves IZD.
        p1 += QStringLiteral(" and left(promet.sifradok,1)<>'B' ");
    }
    if (filled(in.idepa)) {
        p1 += QStringLiteral(" and gladok.idepa='") + sqlText(in.idepa) + QStringLiteral("' ");
        p0 += QStringLiteral("Kupec ") + in.idepa + QLatin1Char(' ') + in.nazivP + QStringLiteral("\r\n");
    }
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
    if (filled(in.skl[0])) {
        // Collected apart from p1 so that the identical text can go to p1 and p7.
        QString q;
        range(p0, q, in.skl, QStringLiteral("Skladišče"), QStringLiteral(" and  promet.skl='"),
              QStringLiteral(" and  promet.skl>='"), QStringLiteral("' and  promet.skl<='"), QStringLiteral("' "));
        p1 += q;
        p7 += q;
        // A throwaway heading: the second call is needed for the unprefixed terms in p8, and
        // writing to p0 again would print the warehouse twice.
        QString h;
        range(h, p8, in.skl, QString(), QStringLiteral(" and  skl='"), QStringLiteral(" and  skl>='"),
              QStringLiteral("' and  skl<='"), QStringLiteral("' "));
    }
    p4 = QStringLiteral("&") + ledger_reports::costCentreTerms(QStringLiteral("GLADOK.nalog"), in.nalog);
    p5 = QStringLiteral("&") + ledger_reports::costCentreTerms(QStringLiteral("nalog"), in.nalog);
    // Both texts come from the same in.nalog, so if one has no terms the other has none either,
    // and both get the blank after the "&".
    if (p4 == QLatin1String("&"))
        p4 = p5 = QStringLiteral("& ");
    if (filled(in.nalog))
        p6 += QStringLiteral("Stroškovno mesto: ") + in.nalog + QLatin1Char(' ') + in.nalopis;
    // From here on the filters go into p1 alone; p7 and p8 stay limited to warehouses.
    range(p0, p1, in.artikli, QStringLiteral("Artikli"), QStringLiteral(" and  promet.ident='"),
          QStringLiteral(" and  promet.ident>='"), QStringLiteral("' and  promet.ident<='"), QStringLiteral("' "));
    range(p0, p1, in.tarife, QStringLiteral("Davčne tarife"), QStringLiteral(" and  katalog.ddvtar='"),
          QStringLiteral(" and  katalog.DDVtar>='"), QStringLiteral("' and  katalog.ddvtar<='"), QStringLiteral("' "));
    range(p0, p1, in.klas, QStringLiteral("Blagovna skupina"), QStringLiteral(" and  katalog.klas='"),
          QStringLiteral(" and  katalog.klas>='"), QStringLiteral("' and  katalog.klas<='"), QStringLiteral("' "));
    ledger_reports::headerBreak(p0);
    p0 += QStringLiteral("Ureditev po: ");
    // Aggregated rows are not sorted by date or document number. The table already gives "&
    // snaziv" for orders 0 and 1, so what this changes is the word in the heading, which would
    // otherwise say "datumu" over a list sorted by name. The new value stays in the caller's
    // input.
    if (in.aggregated && (in.order == 0 || in.order == 1))
        in.order = 2;
    // word goes into the heading; items and aggregated are the ascending orders of the two
    // reports. A Desc text is given where an earlier column needs its own DESC, and is null where
    // the one appended at the end is enough.
    struct Order {
        const char *word, *items, *aggregated, *itemsDesc, *aggregatedDesc;
    };
    // Rows are indexed by in.order, so their sequence must match the option numbers, and the limit
    // of 8 below must match their count.
    static const Order orders[] = {
        {"datumu", "& gDATUMDOK,id", "& snaziv", "& gdatumdok DESC,id", nullptr},
        {"številkah dokumentov", "& gstevdok", "& snaziv", nullptr, nullptr},
        {"nazivih", "& pnaziv,gdatumdok", "& snaziv", "& pnaziv DESC,gdatumdok", nullptr},
        {"šifrah", "& ID,gdatumdok", "& ID", "& id DESC,gdatumdok", nullptr},
        {"klasifikaciji", "& klas,id,gdatumdok", "& sklas,ID", "& klas DESC,id DESC,gdatumdok", "& sklas DESC,id"},
        {"vrednosti marže", "& marvr", "& smarvr", nullptr, nullptr},
        {"prodajni vrednosti", "& prodvr", "& sprodvr", nullptr, nullptr},
        {"prodani količini", "& kolicina", "& skolicina", nullptr, nullptr},
    };
    QString p2;
    if (in.order >= 0 && in.order < 8) {
        const Order &o = orders[in.order];
        p0 += QString::fromUtf8(o.word);
        const char *text = in.aggregated ? o.aggregated : o.items;
        const char *desc = in.aggregated ? o.aggregatedDesc : o.itemsDesc;
        // A null Desc text falls back to the ascending one. Order 5 descending gives "& marvr
        // DESC"; order 4 for items starts from "& klas DESC,id DESC,gdatumdok" and gets its last
        // DESC below.
        p2 = QString::fromUtf8(in.descending && desc ? desc : text);
    }
    ledger_reports::headerBreak(p0);
    if (in.descending && !p2.isEmpty())
        p2 += QStringLiteral(" DESC");
    r.params[0] = p0;
    r.params[1] = p1;
    // With an order outside 0 to 7 element 2 keeps its initial value.
    if (!p2.isEmpty())
        r.params[2] = p2;
    r.params[3] = p3;
    r.params[4] = p4;
    r.params[5] = p5;
    r.params[6] = p6;
    r.params[7] = p7;
    r.params[8] = p8;
    r.params[9] = QStringLiteral(" ");
    r.withoutItems = in.withoutItems;
    r.pageEachGroup = in.pageEachGroup;
    r.stockSums = issuedArticleSums(in.priceType);
    return r;
}

} // namespace sales_reports

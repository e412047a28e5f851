/*
 * Turns the fields of the invoice book window into a report request. Two strings grow side by
 * side: p0, the heading for the reader, and p1, the selection, whose terms are appended after a
 * fixed STATUS term. Apart from the document kinds, which go into the selection alone, a filter
 * that is set adds to both, so the heading tells what was selected. The steps follow the reading
 * order of the heading, with lineBreak between its lines, and the sort order is kept apart in p2
 * until the end.
 */
#include "sales_reports/fkn.h"

#include "sales_reports/stocksums.h"

#include "platform/db/sqlliteral.h"
#include "platform/vb/datetime.h"

namespace sales_reports {

using ledger_reports::filled;
using ledger_reports::isZeroDate;
using ledger_reports::shortDate;
using ledger_reports::sqlText;

// Counts from the end, so the words before the bracket may have any length: "Računi (RAC)" has 12
// characters, and mid(8, 3) takes positions 8 to 10. A caption shorter than 4 characters gives an
// empty code instead of a negative start.
QString kindCode(const QString &caption)
{
    return caption.size() < 4 ? QString() : caption.mid(caption.size() - 4, 3);
}

namespace {
// A line break after a header piece; a line that already ended gets no empty line after it.
void lineBreak(QString &p0)
{
    if (filled(p0) && !p0.endsWith(QLatin1String("\r\n")))
        p0 += QStringLiteral("\r\n");
}

// A date range of one column into the selection and the header.
void dateRange(QString &p0, QString &p1, const QString &column, vb::Date from, vb::Date to, const QString &fromText,
               const QString &toText)
{
    // A zero date means an open end and adds neither a term nor a text. The heading shows the text
    // of the field, the selection the converted date.
    if (!isZeroDate(from)) {
        p1 += QStringLiteral(" and  %1>= datevalue('").arg(column) + shortDate(from) + QStringLiteral("') ");
        p0 += QStringLiteral(" od: ") + fromText + QStringLiteral("  ");
    }
    // The bound is the following day compared with <, so a record with a time of day on the last
    // day still counts: 31 January becomes < 1 February.
    if (!isZeroDate(to)) {
        p1 += QStringLiteral(" and  %1<datevalue('").arg(column) + shortDate(vb::DateAdd(QStringLiteral("d"), 1, to)) +
              QStringLiteral("') ");
        p0 += QStringLiteral(" do: ") + toText + QStringLiteral("   ");
    }
}
} // namespace

ledger_reports::Request buildFkn(const FknInput &in)
{
    ledger_reports::Request r;
    r.name = QStringLiteral("POR_FK");
    r.params.assign(3, vb::Variant());
    QString p1 = QStringLiteral("& STATUS<>'S' ");
    bool first = true;
    // The ticked kinds form one bracketed OR group. AND binds tighter than OR, so without the
    // brackets a second kind would escape the STATUS term and the filters that follow. With no
    // kind ticked the group is not opened and kinds are not restricted.
    for (const QString &caption : in.kinds) {
        p1 += first ? QStringLiteral(" and ( ") : QStringLiteral(" OR ");
        p1 += QStringLiteral("vrstadok='") + sqlText(kindCode(caption)) + QStringLiteral("' ");
        first = false;
    }
    if (!first)
        p1 += QStringLiteral(" ) ");
    QString p0 = QStringLiteral(" ");
    const vb::Date from = ledger_reports::fieldDate(in.datumod);
    const vb::Date to = ledger_reports::fieldDate(in.datumdo);
    if (!isZeroDate(from) || !isZeroDate(to))
        p0 = QStringLiteral("Izdani");
    dateRange(p0, p1, QStringLiteral("datumdok"), from, to, in.datumod, in.datumdo);
    // The report dates end as the dispatch dates.
    const vb::Date sentFrom = ledger_reports::fieldDate(in.datumood);
    const vb::Date sentTo = ledger_reports::fieldDate(in.datumodo);
    r.dateFrom = sentFrom;
    r.dateTo = sentTo;
    if (!isZeroDate(sentFrom) || !isZeroDate(sentTo)) {
        // p0 still being exactly one blank means that no issue date has begun the heading; the
        // blank is then replaced, otherwise the text continues. Changing the starting value of p0
        // means changing this test too.
        if (p0 == QLatin1String(" "))
            p0 = QStringLiteral("Odprema");
        else
            p0 += QStringLiteral("Odprema");
    }
    dateRange(p0, p1, QStringLiteral("dur"), sentFrom, sentTo, in.datumood, in.datumodo);
    // One title serves both ends of the number range. Either end may be given alone, and both are
    // inclusive.
    if (filled(in.stevod) || filled(in.stevdo))
        p0 += QStringLiteral("Številke računov");
    if (filled(in.stevod)) {
        p1 += QStringLiteral(" and  strac>='") + sqlText(in.stevod) + QStringLiteral("' ");
        p0 += QStringLiteral(" od: ") + in.stevod;
    }
    if (filled(in.stevdo)) {
        p1 += QStringLiteral(" and  strac<='") + sqlText(in.stevdo) + QStringLiteral("' ");
        p0 += QStringLiteral(" do: ") + in.stevdo;
    }
    lineBreak(p0);
    if (filled(in.idepa)) {
        p1 += QStringLiteral(" and kupec='") + sqlText(in.idepa) + QStringLiteral("' ");
        p0 += QStringLiteral("Kupec ") + in.idepa + QLatin1Char(' ') + in.nazivP + QStringLiteral("\r\n");
    }
    p1 += ledger_reports::costCentreTerms(QStringLiteral("racuni.nalog"), in.nalog);
    if (filled(in.nalog))
        p0 += QStringLiteral("Stroškovno mesto ") + in.nalog;
    lineBreak(p0);
    if (filled(in.referent)) {
        p1 += QStringLiteral(" and referent='") + sqlText(in.referent) + QStringLiteral("' ");
        p0 += QStringLiteral("Referent ") + in.referent + QLatin1Char(' ') + in.nazivr + QStringLiteral("\r\n");
    }
    if (in.taxStatus == 1) {
        p1 += QStringLiteral(" and zavezanec ");
        p0 += QStringLiteral("Za davčne zavezance ");
    } else if (in.taxStatus == 2) {
        p1 += QStringLiteral(" and zavezanec=false ");
        p0 += QStringLiteral("Za davčne nezavezance ");
    }
    lineBreak(p0);
    p0 += QStringLiteral("Ureditev po: ");
    // Columns: ascending order, descending order, words for the heading; the row is in.order. The
    // descending text leaves out DESC for its last column, because it is appended further down:
    // row 3 becomes "& kupec DESC,dur DESC". DESC applies just to the column it follows, so kupec
    // needs its own.
    static const char *const orders[][3] = {{"& DUR", "& DUR", "datumu odpreme"},
                                            {"& DATUMDOK", "& DATUMDOK", "datumu izdaje računa"},
                                            {"& STRAC", "& STRAC", "številkah računov"},
                                            {"& kupec,dur", "& kupec DESC,dur", "kupcih"},
                                            {"& NALOG,dur", "& NALOG DESC,dur", "stroškovnem mestu"},
                                            {"& Znesek", "& Znesek", "znesku računa"}};
    QString p2;
    if (in.order >= 0 && in.order < 6) {
        p2 = QString::fromUtf8(orders[in.order][in.descending ? 1 : 0]);
        p0 += QString::fromUtf8(orders[in.order][2]);
    }
    lineBreak(p0);
    if (in.descending && !p2.isEmpty())
        p2 += QStringLiteral(" DESC");
    r.params[0] = p0;
    r.params[1] = p1;
    // An order outside 0 to 5 leaves element 2 as assign made it, not as an empty string.
    if (!p2.isEmpty())
        r.params[2] = p2;
    // The book's lines are the documents themselves (level 1 of POR_FK): it has no item lines
    // for "Postavke: NE" to leave out, and leaving out its level would print an empty book
    // under a total.
    r.withoutItems = false;
    r.stockSums = invoiceBookSums();
    return r;
}

} // namespace sales_reports

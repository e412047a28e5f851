/*
 * Splits an amount over cost centres in proportion to their bases, to the cent, and builds the SQL
 * texts that supply such bases, the heads and centres to be closed, and the rows to clear. No
 * query is run here: the functions return text, and the caller executes it and reads the columns
 * by their aliases. Three namespaces hold the variants: `monthly` filters on one month key,
 * `corrections` on a range of months, and `yearly` on a year up to its end month or on that end
 * month alone. The total of a basis and its rows by centre come from the same conditions, because
 * proRataShares hands on the whole amount exactly when the bases add up to the total.
 */
#include "allocation/utility.h"

#include "allocation/runsupport.h"

#include "platform/vb/convert.h"

#include <cstdlib>

namespace allocation {

namespace {

// Doubles single quotes so that a value can stand inside a quoted SQL literal: a'b becomes a''b.
// The surrounding quotes are not added here; the calling text supplies them.
QString q(const QString &value)
{
    // The replacement works in place, so it is done on a copy of the caller's string.
    QString v = value;
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return v;
}

// The heads of the sectors 30..37 and the centres 301070, 301072, 301073, left out of the
// basis of the internal overhead.
const QString kNoHeads = QStringLiteral(
    " and left(strm,4)<>'3000' and left(strm,4)<>'3100' and left(strm,4)<>'3200'  and left(strm,4)<>'3300'"
    " and left(strm,4)<>'3400' and left(strm,4)<>'3500'  and left(strm,4)<>'3600' and left(strm,4)<>'3700'");
// Like the other filter fragments it begins with "and", so it can only follow a condition that is
// already in the where clause.
const QString kNo3010 = QStringLiteral(
    " and  left(strm,6)<>'301072' AND LEFT(STRM,6)<>'301073' AND LEFT(STRM,6)<>'301070'");
const QString kNoWages = QStringLiteral(" and skonto<>'2108' and skonto<>'2109' and skonto<>'2110'");
// Leaves out the rows with these three types, the same ones yearly::clearStatements deletes. The
// corrections put it in their bases, where these rows still stand in the statement and would
// otherwise be counted.
const QString kNoAllocationTypes = QStringLiteral(" and tip<>'S' and tip<>'K' and tip<>'R' ");
// A centre without a row in nalogi has a null `rezija` after the outer join. The iif turns that
// null into false, so the centre stays in; a plain NOT of null would be null and would drop its
// rows. The fragment needs kJoinNalogi in the same query.
const QString kNotOverhead = QStringLiteral(" and NOT iif(isnull(nalogi.rezija),0=1,nalogi.rezija)   ");
// An outer join, so that statement rows whose centre is missing from nalogi still count. The sums
// rely on `nalog` being unique there: a second match would count a statement row twice.
const QString kJoinNalogi =
    QStringLiteral(" left outer join tolsif.nalogi on OBOL_KUMULATIVNI.strm=nalogi.nalog ");

} // namespace

// The total is taken as the caller gives it and is compared with the sum of the bases. When the
// two differ, only the part that the bases reach is handed out, not the whole amount.
std::vector<Share> proRataShares(vb::Currency amount, const std::vector<Basis> &bases, vb::Currency total)
{
    // A total of zero gives an empty list, since no proportion can be formed; the amount then
    // stays with the caller.
    std::vector<Share> out;
    if (total == vb::Currency{})
        return out;
    // The unrounded sum is kept beside the rounded shares, because adding up rounded shares would
    // carry their rounding errors into the target.
    double unrounded = 0;
    vb::Currency spread;
    // A basis of the opposite sign to the total makes another's part of it more than the whole:
    // a share money cannot hold names the centre and its basis.
    std::vector<ShareSource> sources;
    for (const Basis &b : bases) {
        spread += b.basis;
        // A centre with a zero basis gets no entry at all rather than a share of 0.00.
        if (b.basis == vb::Currency{})
            continue;
        const double x = amount.toDouble() * (b.basis.toDouble() / total.toDouble());
        unrounded += x;
        // `sources` and `out` grow together, one entry each per share, so that an index into one
        // also fits the other; the choice of `largest` below depends on it.
        sources.push_back(
            {b.strm, baseCause(QStringLiteral("osnova"), b.basis, QStringLiteral("skupne osnove"), total)});
        out.push_back({b.strm.trimmed(), shareCents(x, sources.back())});
    }
    // What the rounding to cents leaves over goes to the largest share: bases that make up the
    // whole total take the whole amount. Shares that are each held may still not be added
    // together: named by the largest.
    std::vector<vb::Currency *> amounts;
    size_t largest = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        // These pointers reach into `out`, so nothing may be added to it from here on; a
        // reallocation would leave them dangling.
        amounts.push_back(&out[i].znesek);
        if (std::abs(out[i].znesek.raw) > std::abs(out[largest].znesek.raw))
            largest = i;
    }
    // With 100.00 over bases 1, 1 and 1 and a total of 3, the shares are 33.33 each and the target
    // is 100.00, so the first becomes 33.34. With a total of 4 the shares are 25.00 each and the
    // target is 75.00: the fourth part is not handed out.
    reckonShare(sources.empty() ? ShareSource{} : sources[largest],
                [&] { settleRounding(amounts, spread == total ? amount : roundCents(unrounded)); });
    return out;
}

QStringList monthSectors()
{
    return {QStringLiteral("30"), QStringLiteral("31"), QStringLiteral("32"), QStringLiteral("33"),
            QStringLiteral("34"), QStringLiteral("35"), QStringLiteral("36"), QStringLiteral("37")};
}

// The year adds sector 40 at the end, after the month's sectors.
QStringList yearSectors()
{
    QStringList s = monthSectors();
    s << QStringLiteral("40");
    return s;
}

// The first seven characters; a shorter code comes back whole.
QString kontoOf(const QString &centre)
{
    return centre.left(7);
}

namespace monthly {

// Deletes the rows of one type in one month; the other types of that month stay.
QString clearMonth(const QString &mesec, const QString &tip)
{
    return QStringLiteral("delete * from OBOL_KUMULATIVNI where mesec='") + q(mesec) + QStringLiteral("' and  tip='") +
           q(tip) + QStringLiteral("' ");
}

// The grouping is by the full code, so MAX(STRM) is simply the code of the group under another
// name. A centre beginning with 5 that has rows on one side only shows 0 on the other.
QString internalCentres(const QString &mesec)
{
    return QStringLiteral("Select MAX(STRM) AS MSTRM,sum(iif(spo='P',znesek,0)) as prihodki, "
                          "sum(iif(spo='S',znesek,0)) as stroski  FROM OBOL_KUMULATIVNI where mesec='") +
           q(mesec) + QStringLiteral("'  AND left(STRM,1)='5'  GROUP BY STRM ");
}

// The conditions must choose the same rows as internalBasis, or the bases no longer add up to this
// total and part of the amount is left over. The sum is named `prihodki` for costs too, so one
// column name serves both kinds of basis. Without matching rows the query still returns one row,
// holding null.
QString internalBasisTotal(const QString &mesec, UtilityBasis b)
{
    QString s = QStringLiteral("Select sum(znesek) as prihodki from OBOL_KUMULATIVNI  where mesec='") + q(mesec) +
                QStringLiteral("'  and left(strm,1)<>'5'") + kNo3010 + kNoHeads;
    if (b == UtilityBasis::Cost)
        return s + QStringLiteral(" and left(strm,4)<>'4000'  and left(strm,1)<>'5'  and skonto<'4000' AND SPO='S' ") +
               kNoWages;
    return s + QStringLiteral("  and left(strm,1)<>'5'  and skonto<'4000' AND SPO='P'  ");
}

// `skonto` is compared as text, character by character: '1800' lies below '4000', and so does
// '12345'. The centre 4000 and the three codes of kNoWages are left out for a cost basis only,
// just as in internalBasisTotal.
QString internalBasis(const QString &mesec, UtilityBasis b)
{
    const bool cost = b == UtilityBasis::Cost;
    QString s = QStringLiteral("Select strm,sum(znesek) as prihodki  from OBOL_KUMULATIVNI  where mesec='") + q(mesec) +
                (cost ? QStringLiteral("' AND SPO='S' ") : QStringLiteral("' AND SPO='P' ")) +
                QStringLiteral(" and left(strm,1)<>'5'") + kNo3010 + kNoHeads;
    if (cost)
        s += QStringLiteral("  and left(strm,4)<>'4000' ");
    s += QStringLiteral(" and skonto<'4000'");
    if (cost)
        s += kNoWages;
    return s + QStringLiteral(" group by strm ");
}

// Codes that agree in their first six characters are added together: 3010701 and 3010702 both
// count under 301070. Rows of all types and sectors take part.
QString keyGroups(const QString &mesec)
{
    return QStringLiteral("Select left(strm,6) as strm6, sum(iif(spo='P',znesek,0)) as prihodki, "
                          "sum(iif(spo='S',znesek,0)) as stroski from OBOL_KUMULATIVNI where  mesec='") +
           q(mesec) + QStringLiteral("'    group by left(strm,6) ");
}

// The head of a sector is its number followed by 00, so '30' finds the codes beginning with 3000.
// Longer codes with that beginning each come as a row of their own.
QString sectorHeads(const QString &mesec, const QString &nn)
{
    return QStringLiteral("Select max(strm) as mstrm,sum(iif(spo='P',znesek,0)) as prihodki, "
                          "sum(iif(spo='S',znesek,0)) as stroski  FROM OBOL_KUMULATIVNI where mesec='") +
           q(mesec) + QStringLiteral("'  AND left(STRM,4)='") + q(nn) + QStringLiteral("00'  group by strm");
}

// Reads `obol` and not the statement, so it selects by date, both end days included, and by the
// exact code of the head. If nothing matches, the one row returned holds null.
QString headInternalShares(const QString &expenseR, const QString &od, const QString &doText, const QString &head)
{
    return QStringLiteral("SELECT SUM(ZNESEK) AS RPLACE from  obol  where izvor='S'  AND VS='") + q(expenseR) +
           QStringLiteral("' and datum>=datevalue('") + q(od) + QStringLiteral("') and datum <= datevalue('") +
           q(doText) + QStringLiteral("')  AND STRM='") + q(head) + QStringLiteral("' ");
}

namespace {
// For a cost basis the two aliases change places: `prihodki` then carries the costs and `stroski`
// the revenues, so the basis is read from `prihodki` in both cases. There is no condition on
// `spo`, so a centre with rows on the other side only appears with a basis of 0, which
// proRataShares skips. The head itself (3000 for sector 30) is left out.
QString sectorSums(const QString &mesec, const QString &nn, UtilityBasis b, bool grouped)
{
    const bool cost = b == UtilityBasis::Cost;
    QString s = grouped ? QStringLiteral("Select strm, ") : QStringLiteral("Select ");
    s += cost ? QStringLiteral("sum(iif(spo='S',znesek,0)) as prihodki, sum(iif(spo='P',znesek,0)) as stroski")
              : QStringLiteral("sum(iif(spo='P',znesek,0)) as prihodki, sum(iif(spo='S',znesek,0)) as stroski");
    // The sector number is compared as a number, as the statement always did.
    s += QStringLiteral(" from OBOL_KUMULATIVNI  where mesec='") + q(mesec) + QStringLiteral("'  and  left(strm,2)=") +
         q(nn) + QStringLiteral(" and  left(strm,4)<>") + q(nn) + QStringLiteral("00 and skonto<'4000' ");
    if (cost)
        s += kNoWages;
    if (grouped)
        s += QStringLiteral("  group by strm ");
    return s;
}
} // namespace

QString sectorBasisTotal(const QString &mesec, const QString &nn, UtilityBasis b)
{
    return sectorSums(mesec, nn, b, false);
}

QString sectorBasis(const QString &mesec, const QString &nn, UtilityBasis b)
{
    return sectorSums(mesec, nn, b, true);
}

} // namespace monthly

namespace corrections {

namespace {
// Month keys of the form yyyymm sort as text in the order of time, so a text comparison is enough;
// both ends are included, and equal ends give one month. The text ends with a blank because some
// callers append their next condition directly.
QString months(const QString &first, const QString &last)
{
    return QStringLiteral("mesec>='") + q(first) + QStringLiteral("'  and mesec<='") + q(last) + QStringLiteral("' ");
}
} // namespace

QString endDateRows(const QString &doText)
{
    return QStringLiteral("select * from  obol  where izvor='P' and datum=datevalue('") + q(doText) +
           QStringLiteral("') ");
}

// Adds up what each centre was charged under one `skonto` over all the months of the range, as one
// sum per centre and not one per month.
QString sectorCancel(const QString &first, const QString &last, const QString &expenseS)
{
    return QStringLiteral("Select  strm,sum(znesek) as stroski from OBOL_KUMULATIVNI where spo='S' and ") +
           months(first, last) + QStringLiteral(" and skonto='") + q(expenseS) + QStringLiteral("'  group by strm");
}

QString sectorHeads(const QString &first, const QString &last, const QString &revenueS, const QString &nn)
{
    return QStringLiteral("Select max(strm) as mstrm,sum(znesek) as prihodki  FROM OBOL_KUMULATIVNI where spo='P' "
                          "AND SKONTO='") +
           q(revenueS) + QStringLiteral("'  AND ") + months(first, last) + QStringLiteral("AND left(STRM,4)='") + q(nn) +
           QStringLiteral("00'  group by strm");
}

// Because of the grouping, a head without rows in these months gives no row at all, not a row of
// nulls.
QString headSums(const QString &first, const QString &last, const QString &head)
{
    return QStringLiteral("Select max(strm) as mstrm,sum(iif(spo='P',znesek,0)) as prihodki, "
                          "sum(iif(spo='S',znesek,0)) as stroski  FROM OBOL_KUMULATIVNI where ") +
           months(first, last) + QStringLiteral("AND STRM='") + q(head) + QStringLiteral("' group by strm");
}

namespace {
// Unlike its monthly twin it leaves out the types S, K and R, so that amounts already allocated do
// not shift the proportions, and it returns the basis column alone.
QString sectorSums(const QString &first, const QString &last, const QString &nn, UtilityBasis b, bool grouped)
{
    const bool cost = b == UtilityBasis::Cost;
    QString s = grouped ? QStringLiteral("Select strm, ") : QStringLiteral("Select ");
    s += cost ? QStringLiteral("sum(iif(spo='S',znesek,0)) as prihodki") : QStringLiteral("sum(iif(spo='P',znesek,0)) as prihodki");
    s += QStringLiteral(" from OBOL_KUMULATIVNI where ") + months(first, last) + kNoAllocationTypes +
         QStringLiteral(" and  left(strm,2)=") + q(nn) + QStringLiteral(" and  left(strm,4)<>") + q(nn) +
         QStringLiteral("00 and skonto<'4000' ");
    if (cost)
        s += kNoWages;
    if (grouped)
        s += QStringLiteral("  group by strm ");
    return s;
}

// Here `spo` is a condition of the query, so a centre without rows of the chosen side is absent
// instead of standing there with 0. Both forms share everything after the select list except the
// grouping, which keeps the total equal to the sum of the bases.
QString internalSums(const QString &first, const QString &last, UtilityBasis b, bool grouped)
{
    const bool cost = b == UtilityBasis::Cost;
    QString s = grouped ? QStringLiteral("Select strm,sum(znesek) as prihodki from OBOL_KUMULATIVNI where spo='")
                        : QStringLiteral("Select SUM(znesek) as prihodki from OBOL_KUMULATIVNI where spo='");
    s += (cost ? QStringLiteral("S") : QStringLiteral("P")) + QStringLiteral("' AND ") + months(first, last) +
         QStringLiteral(" and left(strm,1)<>'5'") + kNo3010 + kNoHeads;
    if (cost)
        s += QStringLiteral(" and left(strm,4)<>'4000' ");
    s += kNoAllocationTypes + QStringLiteral(" and skonto<'4000' ");
    if (cost)
        s += kNoWages;
    if (grouped)
        s += QStringLiteral(" group by strm ");
    return s;
}
} // namespace

QString sectorBasisTotal(const QString &first, const QString &last, const QString &nn, UtilityBasis b)
{
    return sectorSums(first, last, nn, b, false);
}

QString sectorBasis(const QString &first, const QString &last, const QString &nn, UtilityBasis b)
{
    return sectorSums(first, last, nn, b, true);
}

// The description must end in exactly these six characters; rows with the same `vs` but another
// ending are not counted. The days are inclusive at both ends.
QString internalCancel(const QString &expenseR, const QString &od, const QString &doText)
{
    return QStringLiteral("seleCt  strm,sum(znesek) as STROSKI from  obol  where vs='") + q(expenseR) +
           QStringLiteral("' and datum>=datevalue('") + q(od) + QStringLiteral("') and datum <= datevalue('") +
           q(doText) + QStringLiteral("')  AND RIGHT(OPIS,6)='(R-PR)' GROUP BY STRM");
}

// Returns only those centres beginning with 5 that hold revenue under the given `skonto` in the
// range.
QString internalCentres(const QString &first, const QString &last, const QString &revenueR)
{
    return QStringLiteral("Select MAX(STRM) AS MSTRM,sum(znesek) as prihodki FROM OBOL_KUMULATIVNI where spo='P' AND "
                          "SKONTO='") +
           q(revenueR) + QStringLiteral("'  and ") + months(first, last) + QStringLiteral(" AND left(STRM,1)='5'  GROUP BY STRM ");
}

QString internalBasisTotal(const QString &first, const QString &last, UtilityBasis b)
{
    return internalSums(first, last, b, false);
}

QString internalBasis(const QString &first, const QString &last, UtilityBasis b)
{
    return internalSums(first, last, b, true);
}

} // namespace corrections

namespace yearly {

// With year 2024 and end month 202405 the longer form takes 202401 to 202405. The condition on the
// year is needed because the upper bound alone would also admit the months of all earlier years.
// The blanks at both ends let the text be joined to its neighbours.
QString Months::where() const
{
    if (oneMonth)
        return QStringLiteral(" mesec='") + q(endMonth) + QStringLiteral("' ");
    return QStringLiteral(" left(mesec,4)='") + q(year) + QStringLiteral("' and  mesec<='") + q(endMonth) +
           QStringLiteral("' ");
}

// One delete per type, all of which the caller has to execute. Outside the one-month form they
// clear every month of the year up to the end month, not just the last.
QStringList clearStatements(const Months &m)
{
    QStringList out;
    for (const char *t : {"S", "K", "R"})
        out << QStringLiteral("delete * from OBOL_KUMULATIVNI where ") + m.where() + QStringLiteral(" and  tip='") +
                   QString::fromLatin1(t) + QStringLiteral("' ");
    return out;
}

QString keyGroups(const Months &m)
{
    return QStringLiteral("Select left(strm,6) as strm6, sum(iif(spo='P',znesek,0)) as prihodki, "
                          "sum(iif(spo='S',znesek,0)) as stroski from OBOL_KUMULATIVNI where  ") +
           m.where() + QStringLiteral("    group by left(strm,6) ");
}

// The join serves kNotOverhead: a head marked `rezija` in nalogi gives no row, while one missing
// from nalogi does.
QString sectorHeads(const Months &m, const QString &ss)
{
    return QStringLiteral("Select max(strm) as mstrm,sum(iif(spo='P',znesek,0)) as prihodki, "
                          "sum(iif(spo='S',znesek,0)) as stroski  FROM OBOL_KUMULATIVNI") +
           kJoinNalogi + QStringLiteral(" where ") + m.where() + kNotOverhead + QStringLiteral(" AND left(STRM,4)='") +
           q(ss) + QStringLiteral("00'  group by strm");
}

namespace {
// The costs are named `stroski` in the total but `prihodki` in the rows by centre, so the two
// results are read by different names. `pkljuc` adds up the rows of `skonto` 1800 whatever their
// `spo`. The sector is compared as text here, not as a number.
QString sectorSums(const Months &m, const QString &ss, bool grouped)
{
    return (grouped ? QStringLiteral("Select strm, sum(iif(spo='S',znesek,0)) as prihodki, ")
                    : QStringLiteral("Select sum(iif(spo='S',znesek,0)) as stroski, ")) +
           QStringLiteral("sum(iif(skonto='1800',znesek,0)) as pkljuc from OBOL_KUMULATIVNI") + kJoinNalogi +
           QStringLiteral("  where ") + m.where() + kNotOverhead + QStringLiteral(" and  left(strm,2)='") + q(ss) +
           QStringLiteral("' and  left(strm,4)<>'") + q(ss) + QStringLiteral("00' and skonto<'4000'") + kNoWages +
           (grouped ? QStringLiteral("  group by strm ") : QStringLiteral(" "));
}

// Costs are the only basis in the yearly form, and centres marked `rezija` are left out of the
// total and of the rows alike.
QString internalSums(const Months &m, bool grouped)
{
    // The one-month twin leaves out 301070, 301072 and 301073 where the year leaves out 4000.
    const QString tail = m.oneMonth ? kNo3010 : QStringLiteral(" and left(strm,4)<>'4000' ");
    return (grouped ? QStringLiteral("Select strm,sum(znesek) as prihodki  from OBOL_KUMULATIVNI")
                    : QStringLiteral("Select sum(znesek) as prihodki from OBOL_KUMULATIVNI")) +
           kJoinNalogi + QStringLiteral("  where ") + m.where() + QStringLiteral(" and  SPO='S' ") + kNotOverhead +
           QStringLiteral(" and left(strm,1)<>'5' ") + kNoHeads + tail + QStringLiteral(" and skonto<'4000'") + kNoWages +
           (grouped ? QStringLiteral(" group by strm ") : QStringLiteral(" "));
}
} // namespace

QString sectorTotal(const Months &m, const QString &ss)
{
    return sectorSums(m, ss, false);
}

QString sectorBasis(const Months &m, const QString &ss)
{
    return sectorSums(m, ss, true);
}

// No join with nalogi here, so centres beginning with 5 are returned whatever their `rezija` says.
QString internalCentres(const Months &m)
{
    return QStringLiteral("Select MAX(STRM) AS MSTRM,sum(iif(spo='P',znesek,0)) as prihodki, "
                          "sum(iif(spo='S',znesek,0)) as stroski  FROM OBOL_KUMULATIVNI where ") +
           m.where() + QStringLiteral(" AND left(STRM,1)='5'  GROUP BY STRM ");
}

QString internalTotal(const Months &m)
{
    return internalSums(m, false);
}

QString internalBasis(const Months &m)
{
    return internalSums(m, true);
}

} // namespace yearly

} // namespace allocation

/*
 * Turns the entries of two request windows into report requests: a list of open partner balances
 * at one date, and a list of turnover over a period with an optional comparison period. Each
 * builder picks the report name, then grows criteria strings that open with "& " by appending "
 * and ..." terms, while a header text records the choices in words. The finished pieces go into
 * numbered slots of `params`, so a slot's position is what gives it meaning and must not shift.
 * Zero dates and unfilled fields mostly add no term. Neither builder shows messages;
 * salodprteError() is a separate check that buildSalodprte() does not repeat.
 */
#include "ledger_reports/salodprte.h"

#include "platform/db/sqlliteral.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"

namespace ledger_reports {

namespace {
// `lead` brings the " and ", the column and the operator, so the result can be appended as it is.
// A zero date is not tested here; callers do that first. `trailingBlank` changes only the spacing,
// not the condition.
QString dateCond(const QString &lead, vb::Date d, bool trailingBlank = true)
{
    return lead + QStringLiteral("datevalue('") + shortDate(d) + (trailingBlank ? QStringLiteral("') ") : QStringLiteral("')"));
}

// Matches by beginning: code "12" gives like '12%' and so takes 12, 120 and 1205. Rows whose
// column is null drop out as soon as the term is present, so callers add it only for a filled
// field.
QString like(const QString &column, const QString &code)
{
    return QStringLiteral(" and ") + column + QStringLiteral(" like '") + db::likeText(code) + QStringLiteral("%' ");
}

// Formats the same minimumAmount() value that goes into slot 3, so the header shows the limit
// actually applied rather than the typed text.
QString amountText(const QString &minsaldo)
{
    return vb::Format(vb::Variant(minimumAmount(minsaldo)), QStringLiteral("##,##0.00"));
}
} // namespace

QString salodprteError(const SalodprteInput &in)
{
    // This is a text comparison, not a numeric one: an empty account sorts before "0" and is
    // refused, as is text starting with a blank, while "0" itself passes. An empty result means
    // accepted.
    if (QString::compare(in.konto, QLatin1String("0"), Qt::CaseSensitive) < 0)
        return QStringLiteral("VNESI KONTO!");
    return {};
}

Request buildSalodprte(const SalodprteInput &in)
{
    Request r;
    const vb::Date from = fieldDate(in.datumod);
    const vb::Date to = fieldDate(in.datumdo);
    r.dateFrom = from;
    r.dateTo = to;
    // The oldest posting date only chooses partners; the balances are read up to the as-of date.
    r.ledgerDates = {to};
    r.invoiceDates = {from};
    // Two choices give four names: overdue only or not, and with or without a currency.
    // `sumsForeign` at the end uses the same isEmpty() test on `skl`, so change both together.
    if (in.samoZapadle)
        r.name = in.skl.isEmpty() ? QStringLiteral("POR_salzapadle") : QStringLiteral("POR_saldevzapadle");
    else
        r.name = in.skl.isEmpty() ? QStringLiteral("POR_salodprte") : QStringLiteral("POR_saldevodprte");

    r.params.assign(8, vb::Variant());
    QString e1 = QStringLiteral("& promet.STATUS<>'S'");
    QString header = QStringLiteral(" ");
    // Written even when `idepa` is empty, unlike the partner term in `e1`, which is added only for
    // a filled field.
    r.params[4] = QStringLiteral("& idepa='") + sqlText(in.idepa) + QStringLiteral("' ");
    r.params[6] = QString();
    if (!isZeroDate(to)) {
        e1 += dateCond(QStringLiteral(" and  promet.dur<="), to);
        header += QStringLiteral(" Stanje na dan: ") + in.datumdo + QStringLiteral("   ");
    }
    headerBreak(header);
    if (filled(in.idepa))
        e1 += QStringLiteral(" and promet.idepa='") + sqlText(in.idepa) + QStringLiteral("' ");
    if (filled(in.odgovorni))
        e1 += QStringLiteral(" and partner.email like'") + db::likeText(in.odgovorni) + QStringLiteral("%' ");
    if (filled(in.konto)) {
        e1 += like(QStringLiteral("promet.konto"), in.konto);
        header += QStringLiteral(" Konto: ") + in.konto;
    }
    // Called for an empty `nalog` too, so costCentreTerms() decides what that adds; only the
    // header depends on the field being filled.
    e1 += costCentreTerms(QStringLiteral("promet.strm"), in.nalog);
    if (filled(in.nalog))
        header += QStringLiteral(" Stroškovno mesto: ") + in.nalog;
    if (filled(in.skl)) {
        e1 += like(QStringLiteral("promet.tujavaluta"), in.skl);
        header += QStringLiteral(" Valuta: ") + in.skl;
    }
    if (!filled(in.minsaldo)) {
        r.params[3] = vb::Variant::integer(0);
    } else {
        header += QStringLiteral(" Saldo nad: ") + amountText(in.minsaldo);
        r.params[3] = minimumAmount(in.minsaldo);
    }
    header += QLatin1String("\r\n");

    // Counts back from the as-of date, or from today without one. With 31 March and 30 days the
    // cutoff is 1 March; since the test below is a strict "<", a due date of 1 March, exactly 30
    // days old, does not yet count, but the day before does. Val() gives 0 for text without a
    // leading number, which leaves the date unchanged.
    vb::Date cutoff = isZeroDate(to) ? vb::Today() : to;
    if (filled(in.dni))
        cutoff = vb::Date{cutoff.serial - vb::Val(in.dni)};
    // Both conditions work on grouped sums. `overdue` compares the latest due date of the group,
    // so a single posting due on or after the cutoff keeps the whole group out. A missing due date
    // is read as 01.01.1900 and therefore counts as long overdue instead of making the comparison
    // null.
    const QString nonZero = QStringLiteral("& sum(sitdebet-sitkredit)<> 0");
    const QString overdue = QStringLiteral("& sum(sitdebet-sitkredit)<>0 and max( iif( isnull(promet.valuta),"
                                           "datevalue('01.01.1900'),promet.valuta ) ) < datevalue('")
                            + shortDate(cutoff) + QStringLiteral("')");
    QString e5;
    // The two conditions swap places: slot 5 gets the one that matches the chosen list and slot 7
    // the other.
    if (in.samoZapadle) {
        if (filled(in.dni)) {
            const vb::Variant days(in.dni);
            header += QStringLiteral(" Zapadlost nad: ")
                      + (vb::IsNumeric(days) ? vb::Format(vb::Variant(vb::CDbl(days)), QStringLiteral("##,##0")) : in.dni)
                      + QStringLiteral(" dni ");
        }
        e5 = overdue;
        r.params[7] = nonZero;
    } else {
        e5 = nonZero;
        r.params[7] = overdue;
    }
    // Tests the oldest posting of the group, so it belongs with the grouped condition and not in
    // `e1`, where it would cut postings out of the balance. It is added after slot 7 was filled
    // and does not reach that slot.
    if (!isZeroDate(from)) {
        e5 += dateCond(QStringLiteral(" and  min(dur)<="), from);
        header += QStringLiteral(" Računi do: ") + in.datumod + QStringLiteral("   ");
    }
    // The two arrays are parallel: index 2 sorts by "& ssaldo" and prints "saldu". Clamping keeps
    // an out-of-range choice inside them, so 5 acts as 2 and -1 as 0.
    static const char *const fragments[] = {"& id", "& naziv", "& ssaldo"};
    static const char *const words[] = {"šifri partnerja", "nazivu partnerja", "saldu"};
    const int order = std::clamp(in.order, 0, 2);
    QString e2 = QString::fromUtf8(fragments[order]);
    header += QStringLiteral(" Ureditev po: ") + QString::fromUtf8(words[order]) + QStringLiteral("\r\n");
    if (in.descending)
        e2 += QStringLiteral(" DESC");

    r.params[0] = header;
    r.params[1] = e1;
    r.params[2] = e2;
    r.params[5] = e5;
    r.withoutItems = in.withoutItems;
    refuseUnassignedFigures(r, in.nalog);
    r.sumsLedger = true;
    // The balance lists by currency sum the amounts in foreign currency as well.
    r.sumsForeign = !in.skl.isEmpty();
    return r;
}

// Six criteria run side by side. `e1`, `e10` and `e14` follow the customers' account `konto`;
// `e4`, `e11` and `e12` follow the suppliers' account `konto2`. Within each trio they cover the
// period, the comparison period and the time before the period. A new criterion must reach all six
// through `toAll`, or the matching three, or the columns stop being comparable.
Request buildSalprometa(const SalprometaInput &in)
{
    Request r;
    const vb::Date from = fieldDate(in.datumod);
    const vb::Date to = fieldDate(in.datumdo);
    const vb::Date cfrom = fieldDate(in.datumodP);
    const vb::Date cto = fieldDate(in.datumdoP);
    r.dateFrom = from;
    r.dateTo = to;
    r.ledgerDates = {from, to, cfrom, cto};
    r.name = in.onlyWithBalance ? QStringLiteral("POR_salprometa1") : QStringLiteral("POR_salprometa");

    // Slots 5, 7, 8 and 9 are not assigned below and stay empty variants; they hold the later
    // slots at their numbers.
    r.params.assign(15, vb::Variant());
    const QString base = QStringLiteral("& STATUS<>'S'");
    // e12 and e14: the suppliers' and the customers' postings before the period, the opening of
    // each side's balance, so that both "saldo" columns are closing balances.
    QString e1 = base, e4 = base, e10 = base, e11 = base, e12 = base, e14 = base;
    QString e6 = QStringLiteral("& TRUE ");
    QString header = QStringLiteral(" ");
    if (!isZeroDate(from) || !isZeroDate(to))
        header = QStringLiteral(" Obdobje");
    if (!isZeroDate(from)) {
        // ">=" for the period and "<" for the opening split the postings at the first day: one
        // dated on that day counts as turnover and not as opening balance too.
        e1 += dateCond(QStringLiteral(" and  dur>= "), from);
        e4 += dateCond(QStringLiteral(" and  dur>= "), from);
        e12 += dateCond(QStringLiteral(" and  dur< "), from);
        e14 += dateCond(QStringLiteral(" and  dur< "), from);
        header += QStringLiteral(" od: ") + in.datumod + QStringLiteral("  ");
    }
    if (!isZeroDate(to)) {
        e1 += dateCond(QStringLiteral(" and  dur<="), to);
        e4 += dateCond(QStringLiteral(" and  dur<="), to, false);
        header += QStringLiteral(" do: ") + in.datumdo + QStringLiteral("   ");
    }
    if (!isZeroDate(cfrom) || !isZeroDate(cto))
        header += QStringLiteral(" Primerjalno obdobje");
    if (!isZeroDate(cfrom)) {
        e10 += dateCond(QStringLiteral(" and  dur>= "), cfrom);
        e11 += dateCond(QStringLiteral(" and  dur>= "), cfrom);
        header += QStringLiteral(" od: ") + in.datumodP + QStringLiteral("  ");
    }
    if (!isZeroDate(cto)) {
        e10 += dateCond(QStringLiteral(" and  dur<="), cto);
        e11 += dateCond(QStringLiteral(" and  dur<="), cto, false);
        header += QStringLiteral(" do: ") + in.datumdoP + QStringLiteral("   ");
    }
    headerBreak(header);
    const auto toAll = [&](const QString &piece) {
        e1 += piece;
        e4 += piece;
        e10 += piece;
        e11 += piece;
        e12 += piece;
        e14 += piece;
    };
    // A given partner code takes precedence: `oznaka` and `sektor` are then ignored, in the
    // criteria and in the header. Those two match anywhere in the column, with "%" on both sides,
    // unlike the account terms, which match the beginning.
    if (!filled(in.idepa)) {
        if (filled(in.oznaka)) {
            e6 = QStringLiteral("& oznaka LIKE '%") + db::likeText(in.oznaka) + QStringLiteral("%' ");
            header += QStringLiteral(" Oznaka: ") + in.oznaka + QStringLiteral(" ");
        }
        if (filled(in.sektor)) {
            e6 = QStringLiteral("& sektor LIKE '%") + db::likeText(in.sektor) + QStringLiteral("%' ");
            header += QStringLiteral(" Sektor: ") + in.sektor + QStringLiteral(" ");
        }
    } else {
        toAll(QStringLiteral(" and promet.idepa='") + sqlText(in.idepa) + QStringLiteral("' "));
        e6 = QStringLiteral("& IDEPA='") + sqlText(in.idepa) + QStringLiteral("' ");
    }
    if (filled(in.konto)) {
        const QString c = like(QStringLiteral("promet.konto"), in.konto);
        e1 += c;
        e10 += c;
        e14 += c;
        header += (isZeroDate(cfrom) ? QStringLiteral(" Konto - kupci: ") : QStringLiteral(" Konto: ")) + in.konto;
    }
    if (filled(in.konto2)) {
        const QString c = like(QStringLiteral("promet.konto"), in.konto2);
        e4 += c;
        e11 += c;
        e12 += c;
        if (isZeroDate(cfrom))
            header += QStringLiteral(" Konto - dobavitelji: ") + in.konto2;
    }
    toAll(costCentreTerms(QStringLiteral("promet.strm"), in.nalog));
    if (filled(in.nalog))
        header += QStringLiteral(" Stroškovno mesto: ") + in.nalog;
    if (filled(in.skl)) {
        toAll(like(QStringLiteral("promet.tujavaluta"), in.skl));
        header += QStringLiteral(" Valuta: ") + in.skl;
    }
    if (!filled(in.minsaldo)) {
        r.params[3] = vb::Variant::integer(0);
    } else {
        header += QStringLiteral(" Promet nad: ") + amountText(in.minsaldo);
        r.params[3] = minimumAmount(in.minsaldo);
    }
    headerBreak(header);
    static const char *const fragments[] = {"& idepa", "& naziv", "& ssitdebet", "& dsitkredit"};
    static const char *const words[] = {"šifri partnerja", "nazivu partnerja", "prometu kupcev", "prometu dobaviteljev"};
    const int order = std::clamp(in.order, 0, 3);
    QString e2 = QString::fromUtf8(fragments[order]);
    header += QStringLiteral(" Ureditev po: ") + QString::fromUtf8(words[order]) + QStringLiteral("\r\n");
    if (in.descending)
        e2 += QStringLiteral(" DESC");

    r.params[0] = header;
    r.params[1] = e1;
    r.params[2] = e2;
    r.params[4] = e4;
    r.params[6] = e6;
    r.params[10] = e10;
    r.params[11] = e11;
    // A period without a first day starts with the ledger: nothing is before it, and its
    // turnover is the whole balance already.
    const QString noOpening = QStringLiteral("& FALSE ");
    // Without a first day `e12` and `e14` hold no "dur<" term and would match the period's own
    // postings, counting them a second time in the closing balance.
    r.params[12] = isZeroDate(from) ? noOpening : e12;
    r.params[14] = isZeroDate(from) ? noOpening : e14;
    // The comparison columns are summed only when a comparison period is given: without one their
    // criteria hold no dates and would sum every posting.
    r.params[13] = vb::Variant((isZeroDate(cfrom) && isZeroDate(cto)) ? QStringLiteral("& FALSE ")
                                                                      : QStringLiteral("& TRUE "));
    r.withoutItems = in.withoutItems;
    refuseUnassignedFigures(r, in.nalog);
    r.sumsLedger = true;
    return r;
}

} // namespace ledger_reports

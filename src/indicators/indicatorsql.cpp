/*
 * Builds the texts of the ledger queries and runs none of them. Each function starts a SHAPE
 * select over promet, appends conditions on date, account prefix, cost centre and counted
 * postings, then closes the brace with a COMPUTE clause that names the total vsota. The code that
 * runs the texts reads its figure under that name. The pieces are joined as plain text, so their
 * order matters: the conditions begin with "and" and must follow the where, and nothing of the
 * inner select may come after the closing brace.
 */
#include "indicators/indicatorsql.h"

#include "codelists/codelistwindow.h"
#include "core/ledgerstatus.h"
#include "core/userlevel.h"
#include "platform/db/sqlliteral.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/strings.h"
#include "platform/vb/typeddate.h"

namespace indicators {

namespace {

QString q(const QString &s)
{
    return codelists::sqlQuote(s);
}

// Cuts the time of day off before the conversion, since CStr of a date with a fraction would write
// the time into the query as well.
QString shortDate(vb::Date d)
{
    return vb::CStr(vb::Variant(vb::Date{double(qint64(d.serial))}));
}

// The cost centres summed: those beginning with `strm` (every one when blank), and always only
// the user's.
QString strmPiece(const QString &strm)
{
    return (aboveBlank(strm) ? QStringLiteral(" and (strm like '") + db::likeText(strm) + QStringLiteral("%' )") : QString())
        + core::costCentreRestriction(QStringLiteral("strm"));
}

// Closes the brace the caller opened with SHAPE, so it comes after the last condition. B and D sum
// the plain debit or credit column; the sign a query gave its saldo counts only in the last case,
// which takes every other letter and a blank too.
QString computePiece(const QString &stran)
{
    if (stran == QLatin1String("B"))
        return QStringLiteral("  } as rsp COMPUTE rsp,sum(rsp.sitdebet) as vsota ");
    if (stran == QLatin1String("D"))
        return QStringLiteral("  } as rsp COMPUTE rsp,sum(rsp.sitkredit) as vsota ");
    return QStringLiteral("  } as rsp COMPUTE rsp,sum(rsp.saldo) as vsota ");
}

// Leaves out the journals whose number begins with Z4_ or Z7_. The ledger sum and the graph
// queries add it; the overdue queries do not.
const char *kJournals = " and (left(temeljnica,3)<>'Z4_' and left(temeljnica,3)<>'Z7_')";

} // namespace

bool aboveBlank(const QString &s)
{
    // Two blanks count as filled, because a longer text with the same beginning compares greater.
    return s > QStringLiteral(" ");
}

bool flagOf(const vb::Variant &v)
{
    if (v.isNull() || v.isEmpty())
        return false;
    try {
        return vb::CBool(v);
    } catch (const vb::Error &) {
        return false;
    }
}

vb::Date fieldDate(const QString &text)
{
    // The one reading of a typed date; a text it does not take (checked before) as CDate reads it.
    if (const vb::TypedDate d = vb::readTypedDate(text); d.ok())
        return d.date;
    return vb::CDate(vb::Variant(text));
}

QString fieldText(const QString &text)
{
    if (const vb::TypedDate d = vb::readTypedDate(text); d.ok())
        return vb::typedDateText(d.date);
    return text;
}

QString gkSumQuery(const QString &konto, const QString &strm, const QString &stran, const vb::Variant &datumod,
                   vb::Date datumdo)
{
    const QString to = shortDate(datumdo);
    QString s = QStringLiteral("SHAPE {select konto,strm, sitdebet, sitkredit, sitdebet-sitkredit as saldo ");
    // Z sums from the first posting of the file even when a from-date is given; a Null from-date
    // does the same for the other letters.
    if (stran == QLatin1String("Z") || datumod.isNull()) {
        s += QStringLiteral(" from promet where dur<=datevalue('") + to + QStringLiteral("') ");
    } else {
        const QString od = vb::CStr(datumod);
        // Only whole days are compared. From 01.03.2012 to 31.03.2012 gives a range; with the
        // to-date also 01.03.2012 a single equality is written. A from-date that CDate cannot read
        // raises its error here.
        if (qint64(vb::CDate(datumod).serial) != qint64(datumdo.serial))
            s += QStringLiteral(" from promet where dur>=datevalue('") + q(od) + QStringLiteral("') and dur<=datevalue('")
                + to + QStringLiteral("') ");
        else
            s += QStringLiteral(" from promet where dur=datevalue('") + q(od) + QStringLiteral("') ");
    }
    s += QStringLiteral(" and ( konto like '") + db::likeText(konto) + QStringLiteral("%') ");
    s += strmPiece(strm);
    s += QLatin1String(kJournals);
    s += core::countedPostings();
    s += computePiece(stran);
    return s;
}

int overdueDays(const QString &oznaka)
{
    if (oznaka.size() <= 4)
        return 0;
    // Val skips blanks and stops at the first character that is no number, so "KUPZ30" and "DOBZ
    // 30" both give 30, and a label with letters after its fourth character gives 0.
    return int(vb::Round(vb::Val(oznaka.mid(4))));
}

QString overdueQuery(bool customers, const QString &konto, const QString &strm, const QString &oznaka,
                     vb::Date datumdo)
{
    const QString d = shortDate(datumdo);
    const int n = overdueDays(oznaka);
    // Without a day count each posting is judged alone. For customers a debit not yet due at the
    // date counts 0 and everything else counts as debit minus credit: 100 due later, 50 already
    // due and a payment of 30 give 0 + 50 - 30 = 20. For suppliers the credits are tested instead,
    // but the sign stays debit minus credit, so an open debt comes out negative.
    if (n == 0) {
        QString s = customers
            ? QStringLiteral("SHAPE {SELECT konto,strm,valuta, sitdebet, sitkredit,  iif(sitdebet>0 and valuta>datevalue('")
            : QStringLiteral("SHAPE {SELECT konto,strm,valuta, sitdebet, sitkredit,  iif(sitKREDIT>0 and valuta>datevalue('");
        s += d + QStringLiteral("'),0,SITDEBET-SITKREDIT) AS ZAPADLO ");
        s += QStringLiteral(" from promet where dur<=datevalue('") + d + QStringLiteral("') and ");
        s += QStringLiteral(" konto like '") + db::likeText(konto) + QStringLiteral("%' ");
        s += strmPiece(strm);
        s += core::countedPostings();
        s += QStringLiteral(" } as rs COMPUTE rs, SUM(RS.ZAPADLO) AS vsota ");
        return s;
    }
    // With a day count whole documents are judged. For 31.03.2012 and 30 days the limit is
    // 01.03.2012: a document of an account counts with its full balance when its latest valuta is
    // 29.02.2012 or earlier, and one later valuta leaves all of it out.
    const QString e = shortDate(vb::Date{datumdo.serial - n});
    QString s = QStringLiteral("SHAPE{ SELECT sum(sitdebet-sitkredit) as zapadlo ");
    s += QStringLiteral("  from promet where dur<=datevalue('") + d + QStringLiteral("') and ");
    s += QStringLiteral(" konto like '") + db::likeText(konto) + QStringLiteral("%' ");
    s += strmPiece(strm);
    s += core::countedPostings();
    s += QStringLiteral("GROUP BY konto,stevdok having max(valuta) < datevalue('") + e + QStringLiteral("') } as rs");
    s += QStringLiteral("  COMPUTE rs, SUM(RS.ZAPADLO) AS vsota ");
    return s;
}

QString graphMonthQuery(int which, bool resultMode, const QString &konto, const QString &strm, const QString &stran,
                        const QString &pm, const QString &od, const QString &do_)
{
    QString s;
    const QString tail = QStringLiteral(" as saldo , year(dur) as leto, month(dur) as mesec, day(dur) as dan ");
    // Result mode ignores pm and the account. Its two texts differ only in spacing and letter
    // case, so both periods are summed alike.
    if (resultMode)
        s = which == 1 ? QStringLiteral("SHAPE {select konto,strm, sitdebet, sitkredit, sitkredit -SITDEBET ") + tail
                       : QStringLiteral("SHAPE {select konto,strm, sitdebet, sitkredit, SITKREDIT-sitdebet") + tail;
    else if (pm == QLatin1String("-"))
        s = QStringLiteral("SHAPE {select konto,strm, sitdebet, sitkredit, sitkredit-sitdebet") + tail;
    else
        s = QStringLiteral("SHAPE {select konto,strm, sitdebet, sitkredit, sitdebet-sitkredit") + tail;
    if (qint64(fieldDate(od).serial) != qint64(fieldDate(do_).serial))
        s += QStringLiteral(" from promet where dur>=datevalue('") + q(od) + QStringLiteral("') and dur<=datevalue('")
            + q(do_) + QStringLiteral("') ");
    else
        s += QStringLiteral(" from promet where dur=datevalue('") + q(od) + QStringLiteral("') ");
    if (resultMode)
        s += which == 1 ? QStringLiteral(" and ( konto like '4%' OR KONTO LIKE '7%' )")
                        : QStringLiteral(" and ( konto like '4%' OR KONTO LIKE '7%' ) ");
    else
        s += which == 1 ? QStringLiteral(" and ( konto like '") + db::likeText(konto) + QStringLiteral("%' )")
                        : QStringLiteral(" and ( konto like '") + db::likeText(konto) + QStringLiteral("%') ");
    s += QLatin1String(kJournals);
    s += core::countedPostings();
    s += strmPiece(strm);
    s += computePiece(stran);
    // Gives one row for each account in a month, not one for each month. The graph adds rows
    // together while leto and mesec stay the same.
    s += QStringLiteral(", any(rsp.leto), any(rsp.mesec), any(rsp.konto) by leto,mesec,konto ");
    return s;
}

// The comparison is strictly before the date, so a posting on the from-date itself is left to the
// monthly query and not counted twice. The balance is always debit minus credit; the caller turns
// the sign when pm is "-".
QString graphOpeningQuery(const QString &konto, const QString &strm, const QString &before)
{
    QString s = QStringLiteral("SHAPE {select konto, strm, sitdebet-sitkredit as saldo  ");
    s += QStringLiteral(" from promet where dur<datevalue('") + q(before) + QStringLiteral("')  ");
    s += QStringLiteral(" and ( konto like '") + db::likeText(konto) + QStringLiteral("%' )");
    s += QLatin1String(kJournals);
    s += core::countedPostings();
    s += strmPiece(strm);
    s += QStringLiteral("  } as rsp COMPUTE rsp,sum(rsp.saldo) as vsota ");
    return s;
}

} // namespace indicators

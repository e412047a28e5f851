#include "indicators/evaluation.h"

#include "core/period.h"
#include "core/tols.h"
#include "indicators/indicatorsql.h"
#include "platform/db/columnsums.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlliteral.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/typeddate.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace indicators {

namespace {

const QString kSource = QStringLiteral("Kazalniki");

vb::Currency signedSum(vb::Currency v, const QString &pm)
{
    return pm == QLatin1String("-") ? -v : v;
}


bool sameDate(const vb::Variant &stamp, vb::Date d)
{
    if (stamp.isNull() || stamp.isEmpty())
        return false;
    try {
        return qint64(vb::CDate(stamp).serial) == qint64(d.serial);
    } catch (const vb::Error &) {
        return false;
    }
}


vb::Currency money(const vb::Variant &v)
{
    return core::NzCurrency(v);
}

// The row's terms, read before the walk moves to the indicator's first row.
struct Terms {
    QString konto, strm, pm, oznaka;
};

vb::Currency rowSum(LedgerQueries &q, const Terms &t, const QString &stran, const vb::Variant &od, vb::Date to)
{
    if (t.oznaka.startsWith(QLatin1String("KUPZ")))
        return KUPZvsota(q, t.konto, t.strm, t.pm, t.oznaka, to);
    if (t.oznaka.startsWith(QLatin1String("DOBZ")))
        return DOBZvsota(q, t.konto, t.strm, t.pm, t.oznaka, to);
    return GKvsota(q, t.konto, t.strm, stran, t.pm, od, to);
}

// Adds a term to a figure of the indicator `aop`. A figure no amount holds (its terms, each of
// which the ledger holds, add up past the range of money, or a term's own sum does) is refused by
// the figure's caption and the indicator, never stored cut.
void addTerm(vb::Currency &figure, const char *caption, const QString &aop, const std::function<vb::Currency()> &term)
{
    try {
        figure = figure + term();
    } catch (const vb::Error &e) {
        if (e.number() != vb::err::Overflow)
            throw;
        throw db::SumNotHeld(QString::fromUtf8(caption), {aop.trimmed()});
    }
}

} // namespace

QString ledgerPeriodsRefusal(const EvaluationInput &in)
{
    const struct {
        const QString &from, &to;
        const char *what;
    } periods[] = {{in.F, in.T, "obdobje"}, {in.FP, in.TP, "primerjalno obdobje"}};
    QStringList out;
    for (const auto &p : periods) {
        // A text that is no date is named by the dates' own check.
        const vb::TypedDate from = vb::readTypedDate(p.from), to = vb::readTypedDate(p.to);
        if (!from.ok() || !to.ok())
            continue;
        const vb::Date od = from.date, dd = to.date;
        const QString refusal = core::LedgerFilesOfPeriod(od, dd).refusal(
            QStringLiteral("Kazalnikov ni mogoče izračunati za %1 ").arg(QString::fromUtf8(p.what))
            + core::PeriodText(od, dd) + QLatin1Char('.'));
        if (!refusal.isEmpty())
            out << refusal;
    }
    return out.join(QLatin1Char('\n'));
}

void checkDates(const EvaluationInput &in)
{
    const struct {
        const QString &text;
        const char *label;
    } fields[] = {{in.F, "Obdobje od:"}, {in.T, "Obdobje do:"}, {in.FP, "Primerjalno obdobje od:"},
                  {in.TP, "Primerjalno obdobje do:"}};
    for (const auto &f : fields)
        if (const vb::TypedDate d = vb::readTypedDate(f.text); !d.ok())
            throw vb::Error(vb::err::InvalidPropertyValue, kSource,
                            vb::typedDateRefusal(d.empty() ? vb::TypedDate{vb::TypedDateFault::NotDate, {}} : d,
                                                 QString::fromUtf8(f.label), f.text));
    // An inverted period sums nothing and would be stored as the indicators' figures.
    if (core::IsPeriodInverted(fieldDate(in.F), fieldDate(in.T)))
        throw vb::Error(vb::err::InvalidPropertyValue, kSource, core::InvertedPeriodMessage());
    if (core::IsPeriodInverted(fieldDate(in.FP), fieldDate(in.TP)))
        throw vb::Error(vb::err::InvalidPropertyValue, kSource,
                        core::InvertedPeriodMessage(QStringLiteral("primerjalno obdobje")));
}

vb::Currency GKvsota(LedgerQueries &q, const QString &konto, const QString &strm, const QString &stran,
                     const QString &pm, const vb::Variant &datumod, vb::Date datumdo)
{
    const QString sql = gkSumQuery(konto, strm, stran, datumod, datumdo);
    // A balance up to the to-date is read from that date's file alone (the working year's opening
    // entry carries the archive's balance); the postings of a period are read from every file
    // that holds days of it.
    if (stran == QLatin1String("Z") || datumod.isNull())
        return signedSum(q.sum(sql, datumdo), pm);
    return signedSum(q.periodSum(sql, vb::CDate(datumod), datumdo), pm);
}

vb::Currency KUPZvsota(LedgerQueries &q, const QString &konto, const QString &strm, const QString &pm,
                       const QString &oznaka, vb::Date datumdo)
{
    return signedSum(q.sum(overdueQuery(true, konto, strm, oznaka, datumdo), datumdo), pm);
}

vb::Currency DOBZvsota(LedgerQueries &q, const QString &konto, const QString &strm, const QString &pm,
                       const QString &oznaka, vb::Date datumdo)
{
    return signedSum(q.sum(overdueQuery(false, konto, strm, oznaka, datumdo), datumdo), pm);
}

QStringList posodobi_kazalnike(const EvaluationInput &typed, db::Recordset &rs, LedgerQueries &q,
                               const std::function<void()> &repaint)
{
    // The period texts as the one reader read them, in full ("1.3.12" is "01.03.2012"): the
    // queries write the from-dates as these texts.
    EvaluationInput in = typed;
    for (QString *text : {&in.F, &in.T, &in.FP, &in.TP})
        *text = fieldText(*text);
    // A month no ledger file holds would be summed as nothing: refused naming it before any
    // figure is written.
    if (const QString refusal = ledgerPeriodsRefusal(in); !refusal.isEmpty())
        throw vb::Error(vb::err::InvalidProcedureCall, kSource, refusal);
    QStringList refused;
    rs.setFilter(QString());
    if (repaint)
        repaint();
    auto backToVisible = [&rs] {
        rs.setFilter(QStringLiteral("aktiven=true"));
        if (!rs.EOF() || !rs.BOF())
            if (rs.RecordCount() > 0)
                rs.MoveFirst();
    };
    if (rs.RecordCount() == 0) {
        backToVisible();
        return refused;
    }
    const vb::Date F = fieldDate(in.F), T = fieldDate(in.T), FP = fieldDate(in.FP), TP = fieldDate(in.TP);
    const vb::Date dayBefore{double(qint64(F.serial) - 1)};

    // The indicators in the list's order: the rows of one AOP together, the visible row first
    // and rows whose AKTIVEN is Null counted as hidden (they would sort first in the query).
    struct Row {
        vb::Variant bookmark;
        QString aop;
        bool aktiven;
    };
    std::vector<Row> rows;
    rs.MoveFirst();
    while (!rs.EOF()) {
        rows.push_back({rs.Bookmark(), core::NzString(rs.Fields(QStringLiteral("AOP"))),
                        flagOf(rs.Fields(QStringLiteral("AKTIVEN")).Value())});
        rs.MoveNext();
    }
    std::vector<std::vector<Row>> groups;
    for (const Row &r : rows) {
        if (r.aop.trimmed().isEmpty())
            continue; // a row without AOP belongs to no indicator
        if (groups.empty() || groups.back().front().aop != r.aop)
            groups.push_back({});
        groups.back().push_back(r);
    }
    for (auto &g : groups)
        std::stable_sort(g.begin(), g.end(), [](const Row &a, const Row &b) { return a.aktiven && !b.aktiven; });

    auto field = [&rs](const char *name) { return rs.Fields(QString::fromLatin1(name)); };
    bool ledgerChecked = false;
    // Whether the accounts beginning with a prefix hold postings of no cost centre, in the files
    // of the period's and the comparison period's last days.
    QHash<QString, bool> unassigned;
    auto holdsUnassigned = [&](const QString &konto) {
        const auto found = unassigned.constFind(konto);
        if (found != unassigned.constEnd())
            return *found;
        const QString sql = QStringLiteral("SELECT TOP 1 konto FROM promet WHERE konto like '") + db::likeText(konto.trimmed())
                            + QStringLiteral("%' AND (strm IS NULL OR strm <= ' ')");
        bool any = false;
        for (const vb::Date d : {T, TP})
            any = any || !q.open(sql, d)->EOF();
        unassigned.insert(konto, any);
        return any;
    };
    for (const auto &g : groups) {
        if (!g.front().aktiven)
            continue; // an indicator without a visible row shows nothing
        const vb::Variant first = g.front().bookmark;
        const QString &aop = g.front().aop;
        bool period = false, comparison = false;
        try {
            // Every term is read before the indicator's first row is changed.
            std::vector<Terms> terms;
            for (const Row &r : g) {
                rs.setBookmark(r.bookmark);
                Terms t;
                t.konto = core::NzString(field("KONTO"));
                t.strm = aboveBlank(in.C) ? in.C : core::NzString(field("STRM"));
                t.pm = core::NzString(field("PM"));
                t.oznaka = core::NzString(field("OZNAKA"));
                terms.push_back(t);
            }
            rs.setBookmark(first);
            const QString izvor = core::NzString(field("IZVOR"));
            if (in.wholeOnly && izvor == QLatin1String("GK")
                && std::any_of(terms.begin(), terms.end(), [&](const Terms &t) {
                       return !aboveBlank(t.strm) && aboveBlank(t.konto) && holdsUnassigned(t.konto);
                   })) {
                // Not the user's figure, nor the company's: left empty, and said so by the caller.
                for (const char *f : {"KUMULATIVNO", "NADAN", "PRIMERJAVA", "INDEX"})
                    field(f).setValue(vb::Variant::null());
                field("AKTUALEN").setValue(vb::Variant(false));
                rs.Update();
                refused << aop.trimmed();
                if (repaint)
                    repaint();
                continue;
            }
            const QString stran = core::NzString(field("STRAN"));
            const bool aktualen = flagOf(field("AKTUALEN").Value());
            period = in.R || !sameDate(field("DATUMDO").Value(), T) || !sameDate(field("DATUMOD").Value(), F)
                || !aktualen;
            comparison = in.R || !sameDate(field("DATUMDOP").Value(), TP) || !sameDate(field("DATUMODP").Value(), FP)
                || !aktualen;
            if ((period || comparison) && !ledgerChecked) {
                // Before the first figure is computed: ledger amounts that cannot all be added
                // are named by their column and rows.
                q.requireSummable();
                ledgerChecked = true;
            }
            vb::Currency kumulativno = money(field("KUMULATIVNO").Value());
            vb::Currency nadan = money(field("NADAN").Value());
            vb::Currency primerjava = money(field("PRIMERJAVA").Value());
            if (period) {
                field("KUMULATIVNO").setValue(vb::Variant(vb::Currency{}));
                field("NADAN").setValue(vb::Variant(vb::Currency{}));
                kumulativno = nadan = vb::Currency{};
            }
            if (comparison) {
                field("PRIMERJAVA").setValue(vb::Variant(vb::Currency{}));
                primerjava = vb::Currency{};
            }
            for (const Terms &t : terms) {
                const bool counts = izvor == QLatin1String("GK") && aboveBlank(t.konto);
                if (period && counts) {
                    addTerm(kumulativno, "V obdobju", aop, [&] { return rowSum(q, t, stran, vb::Variant(in.F), T); });
                    addTerm(nadan, "Začetno stanje", aop,
                            [&] { return rowSum(q, t, stran, vb::Variant::null(), dayBefore); });
                    field("KUMULATIVNO").setValue(vb::Variant(kumulativno));
                    field("NADAN").setValue(vb::Variant(nadan));
                    field("DATUMOD").setValue(vb::Variant(F));
                    field("DATUMDO").setValue(vb::Variant(T));
                }
                if (comparison && counts) {
                    addTerm(primerjava, "Primerjava", aop, [&] { return rowSum(q, t, stran, vb::Variant(in.FP), TP); });
                    field("PRIMERJAVA").setValue(vb::Variant(primerjava));
                    field("DATUMODP").setValue(vb::Variant(FP));
                    field("DATUMDOP").setValue(vb::Variant(TP));
                }
                if (primerjava.raw != 0)
                    field("INDEX").setValue(vb::Variant(double(kumulativno.raw) / double(primerjava.raw)));
                else
                    field("INDEX").setValue(vb::Variant::null());
                field("AKTUALEN").setValue(vb::Variant(true));
                rs.Update();
                if (repaint)
                    repaint();
            }
        } catch (...) {
            // The indicator in progress holds a partial sum: it must be recomputed next time, and
            // the figures it was computing are not shown meanwhile (a cut sum reads as a figure).
            try {
                rs.CancelUpdate();
            } catch (...) {
            }
            try {
                rs.setBookmark(first);
                field("AKTUALEN").setValue(vb::Variant(false));
                if (period) {
                    field("KUMULATIVNO").setValue(vb::Variant::null());
                    field("NADAN").setValue(vb::Variant::null());
                }
                if (comparison)
                    field("PRIMERJAVA").setValue(vb::Variant::null());
                if (period || comparison)
                    field("INDEX").setValue(vb::Variant::null());
                rs.Update();
            } catch (...) {
            }
            try {
                backToVisible();
            } catch (...) {
            }
            throw;
        }
    }
    backToVisible();
    return refused;
}

} // namespace indicators

// The comparison, plan and index grid of the cumulative window.
#include "obol/comparisongrid.h"
#include "obol/statementgrid.h"

#include "core/lookups.h"
#include "core/globals.h"
#include "core/registry.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "core/ledgersums.h"
#include "platform/db/columnsums.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlliteral.h"
#include "platform/grid/flexgrid.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"

#include <QSet>

#include <vector>

namespace obol {

namespace {

// The end mark that nextVSP returns and FillP::run stops on. It travels in the same QString as
// real codes, so no kind may have the code "EOF".
const QString kEOF = QStringLiteral("EOF");

QString text(db::Recordset &rs, const char *name) { return core::NzString(rs.Fields(QString::fromLatin1(name))); }
// An amount of the statement as the grid shows it (a group's: the sum of its centres' as shown).
vb::Currency amount(db::Recordset &rs) { return shownStatementAmount(rs, rs.Fields(QStringLiteral("ZNESEK")).Index()); }
// A null pointer, a closed recordset and an empty one all count as having no rows; the tests run
// in that order so that RecordCount is read only from an open one.
bool hasRows(const std::shared_ptr<db::Recordset> &rs)
{
    return rs && rs->State() == db::adStateOpen && rs->RecordCount() > 0;
}
// The kind's criterion, quoted so that letter codes are found as well as digit codes.
QString kindCriterion(const QString &code) { return QStringLiteral("skonto = '") + quoted(code) + QLatin1Char('\''); }

// Leaves rs on the kind's row, which FillP::run then reads with amount() and text(). Find searches
// from the current row on, hence the MoveFirst, and that needs a row to move to, so callers test
// the count first.
bool findKind(db::Recordset &rs, const QString &code)
{
    rs.MoveFirst();
    rs.Find(kindCriterion(code));
    return !rs.EOF();
}

} // namespace

namespace {

// The plan's rows the comparison of `rows` reads, in the order of the index by kind, or an empty
// text when it reads the whole plan.
QString planRowsSql(const PlanRows &rows)
{
    // Unset kinds mean every kind, while an empty list means no row; only the unset one, with no
    // centre and no restriction, leads to the whole plan.
    const QString own = core::costCentreRestriction(QStringLiteral("Strm"));
    if (own.isEmpty() && rows.centres.isEmpty() && !rows.kinds)
        return {};
    QString where = own;
    // The cost centre or group shown: a range of the index by cost centre.
    if (!rows.centres.isEmpty())
        where += QStringLiteral(" and Strm LIKE '") + db::likeText(rows.centres.trimmed()) + QStringLiteral("*' ");
    // The kinds shown, found in that range of the index.
    if (rows.kinds) {
        // With no code the condition becomes 1=0, because an IN with empty brackets is not valid
        // SQL.
        QStringList codes;
        for (const QString &k : *rows.kinds)
            codes << db::sqlQuoted(k);
        where += codes.isEmpty() ? QStringLiteral(" and 1=0 ")
                                 : QStringLiteral(" and vsp IN (") + codes.join(QLatin1Char(',')) + QStringLiteral(") ");
    }
    // WHERE 1=1 lets the conditions above begin with "and"; ORDER BY is joined on without a blank,
    // so they also end in one. planznesek depends on this order: the rows of one kind stand
    // together with their cost centres ascending.
    return QStringLiteral("SELECT * FROM [Plan] WHERE 1=1") + where + QStringLiteral("ORDER BY vsp, Strm");
}

} // namespace

std::shared_ptr<db::Recordset> openPlan(const PlanRows &rows)
{
    // The plan's amounts are added by kind over cost centres and into the comparison's totals: a
    // plan whose amounts cannot all be added is refused by its column and rows before any of it
    // is shown. Only the rows the comparison reads are checked, in the pass that reads them.
    auto rs = std::make_shared<db::Recordset>();
    const QString sql = planRowsSql(rows);
    if (sql.isEmpty()) {
        // The whole plan: its sums checked once for each change of its file.
        core::requireStoredSums(core::connections().cnZev, QStringLiteral("Plan"), QStringLiteral("znesek"),
                                {QStringLiteral("vsp"), QStringLiteral("Strm")}, QStringLiteral("Znesek"));
        rs->Open(QStringLiteral("Plan"), core::connections().cnZev, db::adOpenKeyset, db::adLockReadOnly,
                 db::adCmdTableDirect);
        // This index gives the whole table the same order, kind and then cost centre, as the query
        // below, so planznesek can walk either recordset.
        rs->setIndex(QStringLiteral("strm"));
        return rs;
    }
    // Only the rows of the cost centre or group and the kinds shown (a plan of every kind by
    // every cost centre is not read whole for one of them), and for a user limited to some cost
    // centres those of theirs, so that a group sums their members only. The rows in the order of
    // the index by kind, found by their key (the seeks fall back to finds in that order).
    rs->setCursorLocation(db::adUseClient);
    rs->Open(sql, core::connections().cnZev, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    db::requireSumsHeldInRows(*rs, QStringLiteral("znesek"), {QStringLiteral("vsp"), QStringLiteral("Strm")},
                              db::adCurrency, QStringLiteral("Znesek"));
    return rs;
}

std::shared_ptr<db::Recordset> openPlan(const QString &centres)
{
    return openPlan(PlanRows{centres, std::nullopt});
}

void requirePlanSums(const PlanRows &rows)
{
    // The recordset is dropped at once; what counts is the exception openPlan throws for sums that
    // do not hold, which passes on to the caller.
    openPlan(rows);
}

QStringList kindsOf(const db::Recordset &rs, const QString &kindField, const QString &centreField,
                    const QString &centre)
{
    QStringList out;
    if (rs.State() != db::adStateOpen)
        return out;
    // An unknown field gives an empty list, not an error. Without a centre field c stays -1, which
    // switches off the centre test in the loop.
    const int k = rs.fieldIndex(kindField);
    const int c = centreField.isEmpty() ? -1 : rs.fieldIndex(centreField);
    if (k < 0 || (!centreField.isEmpty() && c < 0))
        return out;
    QSet<QString> seen;
    // Rows are read by number, starting at 1, so the current row of rs stays where its owner left
    // it.
    for (long i = 1, n = rs.RecordCount(); i <= n; ++i) {
        if (c >= 0 && core::NzString(rs.fieldValueAt(i, c)).trimmed().compare(centre.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        const QString code = core::NzString(rs.fieldValueAt(i, k));
        // Codes differing only in case count as one and the first spelling is kept: "a1", "A1",
        // "b2" give "a1", "b2".
        if (!seen.contains(code.toUpper())) {
            seen.insert(code.toUpper());
            out << code;
        }
    }
    return out;
}

double planShare(const QString &datumod, const QString &datumdo)
{
    const vb::Date od = vb::CDate(vb::Variant(datumod));
    const vb::Date dd = vb::CDate(vb::Variant(datumdo));
    // A full leap year would otherwise give 366/365, more than the annual plan.
    if (vb::Day(od) == 1 && vb::Month(od) == 1 && vb::Day(dd) == 31 && vb::Month(dd) == 12)
        return 1.0;
    // Both end days count, hence the 1: 1 January to 31 March of a common year is 90 days, a share
    // of 90/365 or about 0.247.
    return (dd.serial - od.serial + 1.0) / 365.0;
}

// Needs rsTplan ordered by kind and then cost centre, and moves its current row. A missing row or
// a Null amount counts as zero, so the caller cannot tell "no plan" from a plan of zero.
vb::Currency planznesek(db::Recordset &rsTplan, const QString &tvs, const QString &Tstrm, Level level, int n)
{
    vb::Currency result;
    if (level == Level::Analiticno) {
        if (core::SeekEqual(rsTplan, core::SeekKey::array({vb::Variant(tvs), vb::Variant(Tstrm)}))) {
            const vb::Variant z = rsTplan.Fields(QStringLiteral("znesek")).Value();
            result = z.isNull() ? vb::Currency{} : vb::CCur(z);
        }
        return result;
    }
    // The length of the group code: Tstrm must have just this many characters, or the comparison
    // in the loop fails at once and the sum is zero.
    const int len = level == Level::Enomestno ? 1 : n;
    // Lands on the first row at or after the kind and group code, from where the members follow
    // one another. With n = 4 and group "1200", rows 1200-0001 and 1200-0002 are added and
    // 1300-0001 ends the loop.
    if (!core::SeekAtLeast(rsTplan, core::SeekKey::array({vb::Variant(tvs), vb::Variant(Tstrm)})))
        return result;
    while (!rsTplan.EOF() && text(rsTplan, "vsp") == tvs && text(rsTplan, "Strm").left(len) == Tstrm) {
        const vb::Variant z = rsTplan.Fields(QStringLiteral("znesek")).Value();
        if (!z.isNull())
            result += vb::CCur(z);
        rsTplan.MoveNext();
    }
    return result;
}

// An empty oldvs starts the list again, any other value steps on from the list's current row, not
// from the code passed. The list must therefore not be moved between calls.
QString nextVSP(const ComparisonInput &in, const QString &oldvs)
{
    db::Recordset &list = *in.rsSeznamVS;
    if (oldvs > QLatin1String(" ")) {
        if (list.EOF())
            return kEOF;
        list.MoveNext();
    } else {
        list.MoveFirst();
    }
    // A kind stays if the period or the comparison has a row for it, even one of zero, or if its
    // annual plan is not zero. The recordsets must already be filtered to the cost centre, and
    // these searches move them, so FillP::run looks up each row afresh.
    if (in.samoAktivneVS) {
        while (!list.EOF()) {
            const QString code = text(list, "vsp");
            if (hasRows(in.rsObol) && findKind(*in.rsObol, code))
                break;
            if (in.primerjava && hasRows(in.rsObolP) && findKind(*in.rsObolP, code))
                break;
            if (in.plan && in.rsPlan && in.hasNalog
                && planznesek(*in.rsPlan, code, in.nalog, in.level, in.n) != vb::Currency{})
                break;
            list.MoveNext();
        }
    }
    return list.EOF() ? kEOF : text(list, "vsp");
}

namespace {

// Fills the grid for one cost centre. In each Sums, slot 0 holds the period, slot 1 the comparison
// and slot L-1 the plan, when these are shown. With a plan, slot L stands for its index column and
// stays zero, as nothing is added to it.
class FillP {
public:
    FillP(grid::FlexGrid &g, const ComparisonInput &in) : g(g), in(in) {}
    FillEnd run();

private:
    using Sums = std::vector<vb::Currency>;
    // Steps over the comparison's index in column 4: with comparison and plan, slots 0 to 3 go to
    // columns 2, 3, 5 and 6; with the plan alone, slots 0 to 2 go to 2, 3 and 4.
    int column(int k) const { return (in.primerjava && k >= 2) ? k + 3 : k + 2; }
    void lookUp(const QString &code);
    void summary(int row, const QString &caption, const Sums &s, bool addedValue = false);
    int first(int r);
    int further(int previous);
    static bool internal(const QString &desc) { return desc.left(5) == QLatin1String("INTER"); }

    grid::FlexGrid &g;
    const ComparisonInput &in;
    int L = 1;
    QString desc, cls, prevCls;
    Sums prihBrez, prih, odhBrez, odh, dodana;
};

// An unknown kind, like the end mark, gets the description "?" and keeps the class of the kind
// before it, so it does not itself set off the revenue summary. A class other than P counts as S.
void FillP::lookUp(const QString &code)
{
    if (code != kEOF && core::SeekEqual(*in.rsVsp, core::SeekKey(code))) {
        desc = text(*in.rsVsp, "Opis");
        cls = text(*in.rsVsp, "PO") == QLatin1String("P") ? QStringLiteral("P") : QStringLiteral("S");
    } else {
        desc = QStringLiteral("?");
    }
}

// Takes the last row used and returns the row for a summary, with thin rows before and after it: r
// = 7 gives thin rows 8 and 10 and the summary in 9.
int FillP::first(int r)
{
    const int line = r + 2;
    g.setRows(line + 3);
    g.setRowHeight(r + 1, 10);
    g.setRowHeight(line + 1, 10);
    return line;
}

// The thin row before this line was already made by the previous call, so only the one after it is
// set: after row 9 comes row 11, with 12 thin.
int FillP::further(int previous)
{
    const int line = previous + 2;
    g.setRows(line + 3);
    g.setRowHeight(line + 1, 10);
    return line;
}

void FillP::summary(int row, const QString &caption, const Sums &s, bool addedValue)
{
    g.setTextMatrix(row, 0, QString());
    g.setCellPicture(row, 0, in.sigma);
    g.setTextMatrix(row, 1, caption);
    for (int k = 0; k <= L; ++k) {
        // Added value leaves zero sums blank and has no plan figures, so the plan's slot and its
        // index slot are skipped.
        if (addedValue && (s[size_t(k)] == vb::Currency{} || (in.plan && k >= L - 1)))
            continue;
        // With neither comparison nor plan L is still 1, and slot 1 would fall in column 3 of a
        // grid that has only columns 0 to 2.
        const int c = column(k);
        if (c < g.Cols())
            g.setTextMatrix(row, c, formatAmount(s[size_t(k)]));
    }
    if (in.primerjava && s[1] != vb::Currency{})
        g.setTextMatrix(row, 4, formatAmount(vb::Currency::fromDouble(Indfun(vb::CDbl(vb::Variant(s[0])),
                                                                              vb::CDbl(vb::Variant(s[1]))))));
    if (in.plan && !addedValue) {
        // The index comes from the sums themselves, not from the indexes of the rows. When the
        // planned sum is zero, the zero of slot L is written instead.
        const vb::Currency base = s[size_t(L - 1)];
        const QString idx = base != vb::Currency{}
            ? formatAmount(vb::Currency::fromDouble(Indfun(vb::CDbl(vb::Variant(s[0])), vb::CDbl(vb::Variant(base)))))
            : formatAmount(s[size_t(L)]);
        g.setTextMatrix(row, g.Cols() - 1, idx);
    }
}

FillEnd FillP::run()
{
    g.setTextMatrix(0, 0, QStringLiteral("Vs"));
    g.setTextMatrix(0, 1, QStringLiteral("Opis"));
    g.setTextMatrix(0, 2, QStringLiteral("V obdobju"));
    int c = 3;
    if (in.primerjava) {
        g.setTextMatrix(0, c++, QStringLiteral("Primerjava"));
        g.setTextMatrix(0, c++, QStringLiteral("Index"));
    }
    double share = 0;
    if (in.plan) {
        g.setTextMatrix(0, c++, QStringLiteral("Plan"));
        g.setTextMatrix(0, c++, QStringLiteral("Index"));
        share = planShare(in.datumod, in.datumdo);
    }
    // Slot 1 serves the comparison or, when only the plan is shown, the plan; with both, the plan
    // moves to slot 2.
    L = in.primerjava && in.plan ? 3 : in.plan ? 2 : 1;
    for (Sums *s : {&prihBrez, &prih, &odhBrez, &odh, &dodana})
        s->assign(size_t(L + 1), vb::Currency{});
    // Without a current cost centre the grid keeps its headings and one blank row, and this still
    // counts as filled.
    if (!in.hasNalog)
        return FillEnd::Filled;

    db::Recordset &obol = *in.rsObol;
    const QString filter = QStringLiteral("nalog='") + quoted(in.nalog) + QStringLiteral("' ");
    // Must come before the first nextVSP, which judges by these rows whether a kind is active.
    // polniTabp removes both filters again.
    obol.setFilter(filter);
    if (in.primerjava && in.rsObolP)
        in.rsObolP->setFilter(filter);

    QString kind = nextVSP(in, QString());
    obol.setSort(QStringLiteral("SKONTO"));
    lookUp(kind);
    prevCls.clear();
    bool revenueOpen = true;
    int r = 0;
    while (kind != kEOF) {
        // Asked once per kind; a stop leaves the rows written so far in the grid, without the
        // closing sums.
        if (in.yieldStop && in.yieldStop())
            return FillEnd::Stopped;
        ++r;
        if (r > 1)
            g.setRows(r + 1);
        g.setTextMatrix(r, 0, kind);
        g.setTextMatrix(r, 1, desc);
        vb::Currency v;
        const bool inter = internal(desc);
        // The filter may leave no row for this cost centre, and findKind needs one; v then stays
        // zero while comparison and plan are still shown.
        if (obol.RecordCount() > 0 && findKind(obol, kind)) {
            v = amount(obol);
            g.setTextMatrix(r, 2, formatAmount(v));
            // Actual amounts are sorted into revenue and expense by the SPO of their own row,
            // whereas the plan below goes by cls, taken from the PO of rsVsp.
            if (text(obol, "SPO") == QLatin1String("P")) {
                prih[0] += v;
                if (!inter)
                    prihBrez[0] += v;
            } else {
                odh[0] += v;
                if (!inter)
                    odhBrez[0] += v;
            }
            // The kind's sign in izbran decides its part in added value: "+" adds the amount, "-"
            // subtracts it, anything else leaves it out.
            if (core::SeekEqual(*in.rsVsp, core::SeekKey(text(obol, "skonto")))) {
                const QString izbran = text(*in.rsVsp, "izbran");
                if (izbran == QLatin1String("+"))
                    dodana[0] += v;
                else if (izbran == QLatin1String("-"))
                    dodana[0] -= v;
            }
        }
        // Beyond the search, the code found must equal kind character for character before its
        // amount is used.
        if (in.primerjava && hasRows(in.rsObolP) && findKind(*in.rsObolP, kind)
            && text(*in.rsObolP, "skonto") == kind) {
            db::Recordset &p = *in.rsObolP;
            const vb::Currency z = amount(p);
            g.setTextMatrix(r, 3, formatAmount(z));
            if (z != vb::Currency{})
                g.setTextMatrix(r, 4, formatAmount(vb::Currency::fromDouble(Indfun(vb::CDbl(vb::Variant(v)),
                                                                                  vb::CDbl(vb::Variant(z))))));
            if (text(p, "SPO") == QLatin1String("P")) {
                prih[1] += z;
                if (!inter)
                    prihBrez[1] += z;
            } else {
                odh[1] += z;
                if (!inter)
                    odhBrez[1] += z;
            }
            if (core::SeekEqual(*in.rsVsp, core::SeekKey(text(p, "skonto")))) {
                const QString izbran = text(*in.rsVsp, "izbran");
                if (izbran == QLatin1String("+"))
                    dodana[1] += z;
                else if (izbran == QLatin1String("-"))
                    dodana[1] -= z;
            }
        }
        if (in.plan && in.rsPlan) {
            const vb::Currency annual = planznesek(*in.rsPlan, kind, in.nalog, in.level, in.n);
            // The prorated amount goes through shownAmount before it is added, so the sums add up
            // the figures in the rows: 36,500 a year over 90 days gives 9,000.
            const vb::Currency pz = shownAmount(vb::Currency::fromDouble(vb::CDbl(vb::Variant(annual)) * share));
            g.setTextMatrix(r, g.Cols() - 2, formatAmount(pz));
            if (pz != vb::Currency{})
                g.setTextMatrix(r, g.Cols() - 1, formatAmount(vb::Currency::fromDouble(Indfun(
                                                     vb::CDbl(vb::Variant(v)), vb::CDbl(vb::Variant(pz))))));
            const size_t e = size_t(L - 1);
            if (cls == QLatin1String("P")) {
                prih[e] += pz;
                if (!inter)
                    prihBrez[e] += pz;
            } else {
                odh[e] += pz;
                if (!inter)
                    odhBrez[e] += pz;
            }
        }
        prevCls = cls;
        // The next kind is fetched before the summary test, since the change from revenue to
        // expense shows only when its class is known.
        kind = nextVSP(in, kind);
        lookUp(kind);
        if (kind == kEOF)
            break;
        // Written once, at the first step from P to S, with what has been added so far; the list
        // must therefore bring the revenue kinds first for the summary to hold them all.
        if (cls == QLatin1String("S") && prevCls == QLatin1String("P") && revenueOpen) {
            const int a = first(r);
            summary(a, QStringLiteral("PRIHODKI BREZ INTERNIH PRIHODKOV"), prihBrez);
            const int b = further(a);
            summary(b, QStringLiteral("PRIHODKI SKUPAJ"), prih);
            revenueOpen = false;
            // Continues after the thin row under the summary, so the next kind lands just below
            // it.
            r = b + 1;
        }
    }
    // With no kind written, no closing sums appear either.
    if (r > 0) {
        const int a = first(r);
        summary(a, QStringLiteral("ODHODKI BREZ INTERNIH ODHODKOV"), odhBrez);
        const int b = further(a);
        summary(b, QStringLiteral("ODHODKI SKUPAJ"), odh);
        Sums result(size_t(L + 1));
        // Taken slot by slot, so the result has its own comparison and plan figures, and summary()
        // works out its indexes from these differences.
        for (size_t k = 0; k < result.size(); ++k)
            result[k] = prih[k] - odh[k];
        const int d = further(b);
        summary(d, in.komunala ? QStringLiteral("REZULTAT") : QStringLiteral("DOBIČEK"), result);
        if (in.komunala) {
            // Cuts the spare row that further() added for another summary, as none follows here.
            g.setRows(d + 2);
        } else {
            const int e = further(d);
            summary(e, QStringLiteral("DODANA VREDNOST"), dodana, true);
        }
    }
    g.setRow(1);
    g.setCol(2);
    return FillEnd::Filled;
}

} // namespace

FillEnd polniTabp(grid::FlexGrid &g, const ComparisonInput &in)
{
    g.setCols(1);
    g.setRows(1);
    g.Clear();
    // Gives 3, 5 or 7 columns; comparison and plan each bring an amount and an index.
    int cols = 3 + (in.primerjava ? 2 : 0) + (in.plan ? 2 : 0);
    g.setCols(cols);
    g.setRows(2);
    g.setFixedCols(in.stalenOpis ? 2 : 1);
    g.setFixedRows(1);
    g.setColWidth(0, 4 * in.unitTwips);
    g.setColWidth(1, 24 * in.unitTwips);
    g.setColWidth(2, 10 * in.unitTwips);
    if (cols > 3) {
        g.setColWidth(3, 10 * in.unitTwips);
        g.setColWidth(4, 5 * in.unitTwips);
    }
    if (cols > 5) {
        g.setColWidth(5, 10 * in.unitTwips);
        g.setColWidth(6, 5 * in.unitTwips);
    }
    for (int r = 0; r < 2; ++r)
        g.setRowHeight(r, -1);
    // Tests rsObol before any filter is set, so Empty means a statement without rows at all, not a
    // cost centre without any.
    if (!hasRows(in.rsObol) || !in.rsSeznamVS || !in.rsVsp)
        return FillEnd::Empty;
    FillP fill(g, in);
    FillEnd end = FillEnd::Filled;
    try {
        end = fill.run();
    } catch (...) {
        // The recordsets belong to the caller as well; a filter left on would show it only this
        // one cost centre, so it is removed on failure too.
        in.rsObol->setFilter(QString());
        if (in.primerjava && in.rsObolP)
            in.rsObolP->setFilter(QString());
        throw;
    }
    in.rsObol->setFilter(QString());
    if (in.primerjava && in.rsObolP)
        in.rsObolP->setFilter(QString());
    // Runs last because the widths depend on the figures now in the grid; a stopped fill gets it
    // too.
    fitFigureColumns(g, in.unitTwips);
    return end;
}

} // namespace obol

/*
 * Turns a range of cost centres and a list of kinds into printable sheets. rangeQuery and
 * loadKinds decide which centres and kinds appear and in what order; buildSheet gets the figures
 * from an amount function, inserts the total lines, and sheetRecordset puts the result into a
 * recordset. AmountReader is such an amount function, reading the statement table through
 * amountQuery. buildSheet finds groups and sections by changes between neighbouring kinds, so it
 * depends on the order loadKinds gives them.
 */
#include "obolprint/masssheet.h"

#include "core/globals.h"
#include "core/ledgersums.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "obol/statementgrid.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace obolprint {

namespace {

// Doubles apostrophes so that a code such as 1'2 stays inside its SQL literal, as '1''2'.
QString quoted(QString s) { return s.replace(QLatin1Char('\''), QStringLiteral("''")); }

} // namespace

QString rangeQuery(const QString &from, const QString &to, int check1, int check2, int check3, int check4)
{
    // The bounds are inclusive and compared as text, not as numbers: from 10 to 20 takes in 1999
    // but not 201.
    QString sql = QStringLiteral("SELECT * FROM NALOGI where  Nalog >='") + quoted(from.trimmed()) +
                  QStringLiteral("'  and ") + QStringLiteral(" Nalog <='") + quoted(to.trimmed()) + QStringLiteral("' ");
    // A centre whose print mark is null counts as marked.
    if (check4 == 1)
        sql += QStringLiteral(" and  iif(isnull(izpis),true,izpis) ");
    // Code length stands for the level. These conditions combine with the one for check3 below:
    // check1 alone leaves length 1, check2 alone 2 to 4, check3 alone 5 or more. With none set the
    // two limits exclude each other and no centre is found.
    const bool one = check1 != 0, summary = check2 != 0;
    if (!one && !summary)
        sql += QStringLiteral(" and len(nalog)>4 ");
    else if (summary && !one)
        sql += QStringLiteral(" and len(nalog)>1 ");
    else if (one && !summary)
        sql += QStringLiteral(" and ( len(nalog)=1 or len(nalog)>4 ) ");
    if (check3 == 0)
        sql += QStringLiteral(" and  len(nalog)<5 ");
    // Only the cost centres the user may see, as the statement windows list them.
    sql += core::nalogiCondition();
    sql += QStringLiteral(" order by nalog ");
    return sql;
}

std::vector<Kind> loadKinds(bool komunalaOrder)
{
    const QString table = core::settings().obolVspTable;
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    if (komunalaOrder) {
        // Codes of up to two characters sort as if they ended in 99: 12 becomes 1299 and so
        // follows 1201 and 1202, which lets a group kind sum members already read.
        rs->Open(QStringLiteral("SELECT *, iif(len(vsp)>2,vsp,vsp & '99') as svsp FROM ") + table,
                 core::connections().cnGK, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
        rs->setSort(QStringLiteral("SVSP"));
        // The sort keeps the current row: read from the first one in the new order.
        if (rs->RecordCount() > 0)
            rs->MoveFirst();
    } else {
        // Descending text order puts P before O, and buildSheet writes the revenue totals at the
        // change from P to O. Sorting by vsp within each side keeps codes with the same first two
        // characters together.
        rs->Open(QStringLiteral("SELECT * FROM ") + table + QStringLiteral("  order by   po desc ,vsp"),
                 core::connections().cnGK, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    }
    std::vector<Kind> kinds;
    for (; !rs->EOF(); rs->MoveNext()) {
        Kind k;
        k.vsp = core::NzString(rs->Fields(QStringLiteral("vsp")).Value());
        k.opis = core::NzString(rs->Fields(QStringLiteral("Opis")).Value());
        k.po = core::NzString(rs->Fields(QStringLiteral("PO")).Value());
        k.tip = core::NzString(rs->Fields(QStringLiteral("TIP")).Value());
        k.izbran = core::NzString(rs->Fields(QStringLiteral("izbran")).Value());
        kinds.push_back(k);
    }
    rs->Close();
    return kinds;
}

// Goes through the kinds once, keeping running totals per centre, and after each kind looks at the
// next one to see whether total lines belong in between. Without kinds there are no lines at all.
// Index k means the same centre in centres, in the sums and in SheetLine::z.
std::vector<SheetLine> buildSheet(const std::vector<Kind> &kinds, const QStringList &centres, const AmountFn &amount,
                                  const SheetOptions &options)
{
    const size_t n = size_t(centres.size());
    using Sums = std::vector<vb::Currency>;
    Sums prihodki(n), prihodkiBrez(n), odhodki(n), odhodkiBrez(n), dodana(n), group(n);
    // The marks of the kinds table, looked up by code; a blank code is never found.
    QHash<QString, QString> marks;
    // For a code that occurs more than once the first mark wins. Keys are upper case, as is the
    // lookup below, so case does not matter.
    for (const Kind &k : kinds)
        if (k.vsp.trimmed() != QString() && !marks.contains(k.vsp.toUpper()))
            marks.insert(k.vsp.toUpper(), k.izbran);

    std::vector<SheetLine> lines;
    auto total = [&](const QString &opis, const Sums &z) { lines.push_back({QString(), opis, z}); };
    auto difference = [&] {
        Sums d(n);
        for (size_t k = 0; k < n; ++k)
            d[k] = prihodki[k] - odhodki[k];
        return d;
    };
    auto revenueLines = [&] {
        total(QStringLiteral("PRIHODKI BREZ INTERNIH PRIHODKOV"), prihodkiBrez);
        total(QStringLiteral("PRIHODKI SKUPAJ"), prihodki);
    };
    auto expenseLines = [&] {
        total(QStringLiteral("ODHODKI BREZ INTERNIH ODHODKOV"), odhodkiBrez);
        total(QStringLiteral("ODHODKI SKUPAJ"), odhodki);
    };

    QString previousGroup;
    QString section = QStringLiteral("1");
    for (size_t i = 0; i < kinds.size(); ++i) {
        const Kind &kind = kinds[i];
        SheetLine line{kind.vsp, kind.opis, Sums(n)};
        // A subtotal kind shows the sum of the kinds before it with the same first two characters.
        // With 1201 = 100 and 1202 = 50, a V kind 1299 shows 150; it goes into no total, as its
        // members are already counted.
        const bool subtotal = options.subtotals && kind.tip == QLatin1String("V");
        const QString kindGroup = kind.vsp.left(2);
        vb::Currency lineTotal;
        for (size_t k = 0; k < n; ++k) {
            // previousGroup changes only after the loop over the centres, so the group sum is
            // reset for every centre and not just for the first.
            if (options.subtotals && kindGroup != previousGroup)
                group[k] = vb::Currency{};
            vb::Currency z;
            if (subtotal) {
                z = group[k];
            } else {
                z = amount(kind.vsp, centres[int(k)]);
                // Internal kinds are known only by a description that begins with INTER in
                // capitals; they count in the full totals but not in the BREZ ones.
                const bool internal = line.opis.startsWith(QLatin1String("INTER"));
                // A kind whose po is anything but P, blank included, counts as an expense.
                if (kind.po == QLatin1String("P")) {
                    prihodki[k] += z;
                    if (!internal)
                        prihodkiBrez[k] += z;
                } else {
                    odhodki[k] += z;
                    if (!internal)
                        odhodkiBrez[k] += z;
                }
                // The marks steer this total: + adds, - subtracts, anything else leaves it alone.
                // Kinds of 500 marked + and 200 marked - give 300.
                if (line.vsp.trimmed() != QString()) {
                    const auto mark = marks.constFind(line.vsp.toUpper());
                    if (mark != marks.cend() && *mark == QLatin1String("+"))
                        dodana[k] += z;
                    else if (mark != marks.cend() && *mark == QLatin1String("-"))
                        dodana[k] -= z;
                }
                if (options.subtotals)
                    group[k] += z;
            }
            line.z[k] = z;
            lineTotal += z;
        }
        if (subtotal) {
            line.opis = kind.vsp + QLatin1Char(' ') + kind.opis;
            if (kind.vsp > QLatin1String(" "))
                line.vsp.clear();
        }
        previousGroup = kindGroup;
        // Except under komunala, a line whose amounts add up to zero across the sheet is not
        // printed; its amounts are in the totals already.
        if (options.komunala || lineTotal != vb::Currency{})
            lines.push_back(line);

        const Kind *next = i + 1 < kinds.size() ? &kinds[i + 1] : nullptr;
        if (options.komunala) {
            if (!next) {
                total(QStringLiteral("CELOTNI POSLOVNI IZID"), difference());
            } else if (next->tip == QLatin1String("2") && section == QLatin1String("1")) {
                section = QStringLiteral("2");
                expenseLines();
                total(QStringLiteral("REZULTAT I"), difference());
            } else if (next->tip == QLatin1String("3") && section == QLatin1String("2")) {
                section = QStringLiteral("3");
                total(QStringLiteral("POSLOVNI IZID IZ POSLOVANJA"), difference());
            } else if (next->tip == QLatin1String("4") && section == QLatin1String("3")) {
                section = QStringLiteral("4");
                total(QStringLiteral("POSLOVNI IZID REDNEGA DELOVANJA"), difference());
            } else if (section == QLatin1String("1") && kind.po == QLatin1String("P") && next->po == QLatin1String("O")) {
                revenueLines();
            }
        } else if (!next) {
            expenseLines();
            total(QStringLiteral("DOBIČEK"), difference());
            total(QStringLiteral("DODANA VREDNOST"), dodana);
        } else if (kind.po == QLatin1String("P") && next->po == QLatin1String("O")) {
            revenueLines();
        }
    }
    return lines;
}

std::shared_ptr<db::Recordset> sheetRecordset(const std::vector<SheetLine> &lines, int n)
{
    auto rs = std::make_shared<db::Recordset>();
    rs->Fields().Append(QStringLiteral("VSP"), db::adVarWChar, 8);
    rs->Fields().Append(QStringLiteral("Opis"), db::adVarWChar, 50);
    QStringList names{QStringLiteral("VSP"), QStringLiteral("Opis")};
    for (int k = 1; k <= n; ++k) {
        rs->Fields().Append(QStringLiteral("Z%1").arg(k), db::adCurrency);
        names << QStringLiteral("Z%1").arg(k);
    }
    rs->Open();
    for (const SheetLine &l : lines) {
        // The values follow the order of names. A line with fewer than n amounts is filled up with
        // zeros, and amounts beyond n are left out.
        std::vector<vb::Variant> values{vb::Variant(l.vsp), vb::Variant(l.opis)};
        for (int k = 0; k < n; ++k)
            values.emplace_back(k < int(l.z.size()) ? l.z[size_t(k)] : vb::Currency{});
        rs->AddNew(names, values);
    }
    if (rs->RecordCount() > 0)
        rs->MoveFirst();
    return rs;
}

QString amountQuery(const QString &imetab, const QString &vsp, const QString &strm, bool cumulative,
                    const QString &m1, const QString &m2)
{
    QString sql = QStringLiteral("select sum(ZNESEK) as sznesek  ") + QStringLiteral("FROM ") + imetab;
    if (cumulative) {
        sql += m1 == m2 ? QStringLiteral(" where mesec='") + m1 + QStringLiteral("' ")
                        : QStringLiteral(" where mesec>='") + m1 + QStringLiteral("' and mesec<='") + m2 +
                              QStringLiteral("' ");
        sql += QStringLiteral(" and skonto='") + quoted(vsp) + QStringLiteral("' ");
    } else {
        sql += QStringLiteral(" where skonto='") + quoted(vsp) + QStringLiteral("' ");
    }
    const QString code = strm.trimmed();
    if (code.length() > 4)
        sql += QStringLiteral(" and strm = '") + quoted(strm) + QStringLiteral("' ");
    else
        sql += QStringLiteral(" and left(strm,") + QString::number(code.length()) + QStringLiteral(" ) = '") +
               quoted(code) + QStringLiteral("' ");
    // The text ends inside the where clause, so that the caller can append more conditions and a
    // grouping.
    return sql;
}

AmountReader::AmountReader(QString imetab, bool cumulative, QString m1, QString m2)
    : imetab_(std::move(imetab)), m1_(std::move(m1)), m2_(std::move(m2)), cumulative_(cumulative)
{
    // The sheets add the statement's amounts by kinds and cost centres: a statement another
    // program wrote whose amounts cannot all be added is refused by its column and rows first.
    QStringList keys{QStringLiteral("SKONTO"), QStringLiteral("STRM")};
    if (cumulative_)
        keys.prepend(QStringLiteral("MESEC"));
    core::requireStoredSums(core::connections().cnZevShape, imetab_, QStringLiteral("ZNESEK"), keys,
                            QStringLiteral("Znesek"));
    own_ = core::costCentreRestriction(QStringLiteral("strm"));
}

vb::Currency AmountReader::operator()(const QString &vsp, const QString &strm) const
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    // One sum per cost centre, each rounded to the cent as the statement shows that centre: a
    // group's figure is the sum of its centres' figures, as at "Zbirno" in the windows.
    rs->Open(amountQuery(imetab_, vsp, strm, cumulative_, m1_, m2_) + own_ + QStringLiteral(" group by strm "),
             core::connections().cnZevShape, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    // Without matching rows the result stays zero. Two centres of 10.004 count as 10.00 each and
    // give 20.00, while rounding their sum would give 20.01.
    vb::Currency z;
    for (; !rs->EOF(); rs->MoveNext())
        z += obol::shownAmount(core::NzCurrency(rs->Fields(QStringLiteral("sznesek")).Value()));
    rs->Close();
    return z;
}

} // namespace obolprint

/*
 * Builds the SQL and message texts for the stock list and adds up its totals. The text functions
 * only return strings and leave running them to the caller. StockTotals reads one row at each
 * add(), so the caller moves through the recordset and takes the formatted texts at the end.
 */
#include "codelists/stocklist.h"

#include "codelists/codelistwindow.h"
#include "core/sqlserver.h"
#include "core/tols.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlliteral.h"
#include "platform/vb/format.h"

namespace codelists {

// The tables are joined on Ident, so a stock row without an article in katalog is not listed.
QString stockListQuery(const QString &warehouse)
{
    QString q = QStringLiteral("SELECT Sklad.*, katalog.Ident AS katid, katalog.Klas AS Klas, ") +
                QStringLiteral(" katalog.Koda AS katkoda, katalog.Naziv AS naziv ") +
                QStringLiteral("From Sklad, Katalog WHERE Sklad.Ident = katalog.Ident");
    // The replaced words must match the text above letter for letter, or the warehouse condition
    // is silently lost. For "01" the result reads WHERE sklad.skl='01'  and Sklad.Ident =
    // katalog.Ident.
    if (warehouse > QStringLiteral(" "))
        q.replace(QStringLiteral("WHERE Sklad.Ident"),
                  QStringLiteral("WHERE sklad.skl='") + sqlQuote(warehouse) + QStringLiteral("'  and Sklad.Ident"));
    return q;
}

QString stockDeleteQuestion(const QString &skl, const QString &ident, const QString &name)
{
    // All three values go into one arg() call, so a "%3" inside an article name is not taken for a
    // placeholder.
    return QStringLiteral("Zaloga artikla %1 %2 v skladišču %3 bo izbrisana iz baze prodaje in zalog. Želite "
                          "izbrisati zalogo?")
        .arg(ident.trimmed(), name.trimmed(), skl.trimmed());
}

QString stockDeleteStatement(const QString &skl, const QString &ident, bool sqlServer)
{
    QString sql = QStringLiteral("delete * from sklad where skl='") + sqlQuote(skl) + QStringLiteral("' and  ident='") +
                  sqlQuote(ident) + QStringLiteral("' ");
    // "delete * from" is the Access form; for SQL Server the text is rewritten in place.
    if (sqlServer)
        core::TranslateSqlForServer(sql);
    return sql;
}

QString stockTypeAheadCriterion(const QString &field, const QString &typed)
{
    // The closing % is added after likeText() and so remains a wildcard: "ka" on ident gives ident
    // like 'ka%'.
    return field + QStringLiteral(" like '") + db::likeText(typed) + QStringLiteral("%'");
}

std::vector<core::SummedAmount> stockValueSums()
{
    const QStringList keys{QStringLiteral("skl"), QStringLiteral("ident")};
    // These three products mirror the grow() calls in StockTotals::add; a price changed in one
    // place has to change in the other.
    return {{QStringLiteral("Sklad"), QStringLiteral("(kolicina*Cena)"), QStringLiteral("Nabavna vrednost"), keys, {}},
            {QStringLiteral("Sklad"), QStringLiteral("(kolicina*Vpcena)"), QStringLiteral("VP vrednost"), keys, {}},
            {QStringLiteral("Sklad"), QStringLiteral("(kolicina*Mpcena)"), QStringLiteral("MP vrednost"), keys, {}}};
}

bool StockTotals::add(db::Recordset &rs)
{
    const vb::Variant q = rs.Fields(QStringLiteral("kolicina")).Value();
    const double qty = q.isNull() || q.isEmpty() ? 0.0 : q.toDouble();
    // Zero, negative and missing quantities leave the totals untouched.
    if (!(qty > 0))
        return false;
    ++articles;
    auto grow = [&](vb::Currency &sum, const char *price) {
        const double p = core::NzCurrency(rs.Fields(QString::fromLatin1(price)).Value()).toDouble();
        // A quantity of 2.5 at a price of 4.00 adds 10.00. The sum goes back to currency after
        // each row, so rounding happens row by row. A row with a Null price adds 0 here but still
        // counts in articles.
        sum = vb::Currency::fromDouble(sum.toDouble() + p * qty);
    };
    grow(purchase, "Cena");
    grow(wholesale, "Vpcena");
    grow(retail, "Mpcena");
    return true;
}

QString StockTotals::articlesText() const
{
    return vb::Format(vb::Variant(static_cast<double>(articles)), QStringLiteral("########0.00#"));
}

QString StockTotals::valueText(vb::Currency value)
{
    return vb::Format(vb::Variant(value), QStringLiteral("###,###,##0.00"));
}

} // namespace codelists

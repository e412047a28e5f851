#include "codelists/sessionwriterule.h"

#include "codelists/codecatalogue.h"

#include <algorithm>
#include "core/userlevel.h"

namespace codelists {

const QStringList &companyWideTables()
{
    static const QStringList tables = {
        // Code lists: the allocation factors (an overhead centre's factors share it among every
        // receiving centre, so one factor changes the others' shares), the firm's data, the work
        // places.
        QStringLiteral("Delitev"), QStringLiteral("maticni"), QStringLiteral("prodm"),
        // Ledger: the balance forms' definitions, the firm's constants.
        QStringLiteral("defpost"), QStringLiteral("izppost"), QStringLiteral("obrazci"), QStringLiteral("konst"),
        QStringLiteral("eursit"),
        // Sales and stock: stock, articles, warehouses and the other lists of the sales program.
        QStringLiteral("Sklad"), QStringLiteral("katalog"), QStringLiteral("sifsklad"), QStringLiteral("porabe"),
        QStringLiteral("klasif"), QStringLiteral("enote"), QStringLiteral("davki"),
        // Partners: currencies.
        QStringLiteral("Valute"),
    };
    return tables;
}

QList<db::GuardedTable> sessionGuardedTables()
{
    QList<db::GuardedTable> out;
    auto known = [&](const QString &table) {
        return std::any_of(out.begin(), out.end(), [&](const db::GuardedTable &g) {
            return g.table.compare(table, Qt::CaseInsensitive) == 0;
        });
    };
    auto readOnly = [&](const QString &table) {
        if (!known(table))
            out.push_back({table, {}});
    };
    // The lists and the rows that belong to a listed thing (a partner's contract data and
    // phones); the agreements with a partner are a log the partner desk keeps, not its data.
    for (const CatalogueList &list : codeListCatalogue()) {
        readOnly(list.table);
        for (const CatalogueColumn &c : list.columns)
            if (c.role == CodeRole::Dependent && c.table.compare(QLatin1String("DOGOVORI"), Qt::CaseInsensitive) != 0)
                readOnly(c.table);
    }
    for (const QString &t : companyWideTables())
        readOnly(t);
    // The columns that hold a cost centre, per table: a table's first one it has is its centre
    // (tables of one name in different databases keep it in different columns).
    const CatalogueList *centres = catalogueList(QStringLiteral("NALOGI"));
    const qsizetype firstCentreTable = out.size();
    if (centres)
        for (const CatalogueColumn &c : centres->columns) {
            if (c.role != CodeRole::Reference)
                continue;
            auto it = std::find_if(out.begin(), out.end(), [&](const db::GuardedTable &g) {
                return g.table.compare(c.table, Qt::CaseInsensitive) == 0;
            });
            if (it == out.end())
                out.push_back({c.table, {c.column}});
            else if (it - out.begin() >= firstCentreTable && !it->centreColumns.contains(c.column, Qt::CaseInsensitive))
                it->centreColumns << c.column;
        }
    // An indicator's centre adds the centres below it, and the rows of one indicator (its AOP)
    // make one figure: a limited user's indicator is one all of whose rows are theirs.
    for (db::GuardedTable &g : out)
        if (g.table.compare(QLatin1String("KAZALNIKI"), Qt::CaseInsensitive) == 0) {
            g.prefixCentre = true;
            g.groupColumn = QStringLiteral("AOP");
        }
    return out;
}

void registerSessionWriteRule() { core::setWriteRuleTables(sessionGuardedTables()); }

} // namespace codelists

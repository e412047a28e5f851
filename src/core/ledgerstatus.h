#pragma once
// The one rule every reader of the ledger applies: postings of status 'S' are left out of every
// figure (the statement, the indicators, the balance forms, the ledger reports, the graphs and
// their rankings, the projects' overview), so that no figure counts what the one beside it leaves
// out.
#include <QString>

namespace core {

// The condition, to append to a WHERE clause of PROMET: " and status<>'S' ", the column
// qualified with `table` when one is given.
inline QString countedPostings(const QString &table = QString())
{
    return QStringLiteral(" and ") + (table.isEmpty() ? QString() : table + QLatin1Char('.'))
           + QStringLiteral("status<>'S' ");
}

} // namespace core

#pragma once
// The stock list of the sales and stock database: its query for one warehouse or all, the
// delete of one stock row, the criterion of the type-ahead search, and the totals of a list
// (articles in stock and the purchase, wholesale and retail value of the stock).
#include "core/ledgersums.h"
#include "platform/vb/variant.h"

#include <QString>

#include <vector>

namespace db {
class Recordset;
}

namespace codelists {

// Every stock row with its article; a blank warehouse gives all warehouses.
QString stockListQuery(const QString &warehouse);
// The question asked before a stock row of the sales and stock program is deleted.
QString stockDeleteQuestion(const QString &skl, const QString &ident, const QString &name);
// Deletes the stock row of one warehouse and article (in the server's dialect when asked).
QString stockDeleteStatement(const QString &skl, const QString &ident, bool sqlServer);
// The search of the type-ahead: the field's values that begin with the typed text.
QString stockTypeAheadCriterion(const QString &field, const QString &typed);

// The running totals: only rows with a positive quantity count; a price that is Null counts
// as 0. Each value is held as a currency amount.
// The amounts the totals add (each stock row's quantity times its purchase, wholesale and retail
// price), as the sums rule checks them before anything is added.
std::vector<core::SummedAmount> stockValueSums();

struct StockTotals {
    long articles = 0;
    vb::Currency purchase, wholesale, retail;

    // Adds the current row of the list; true when the row counted.
    bool add(db::Recordset &rs);
    QString articlesText() const;  // "1,00"
    static QString valueText(vb::Currency value); // "1.234,50"
};

} // namespace codelists

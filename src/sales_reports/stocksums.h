#pragma once
// The amounts of the stock and sales file the sales and stock reports sum, each named as the
// report's column names it: quantities times prices of the stock movements and the invoice book's
// amounts. A request carries them so that amounts another program stored past what can be added
// are refused before the report is printed (ledger_reports::handOver).
#include "core/ledgersums.h"

#include <QString>

#include <vector>

namespace sales_reports {

// The movements' purchase price column of the price option (0 average, 1 LIFO, 2 FIFO; anything
// else FIFO, as the requests take it).
QString purchasePriceColumn(int priceType);

// Issued articles (by article and by movement): the sales value and the margin.
std::vector<core::SummedAmount> issuedArticleSums(int priceType);
// The recapitulation of issues: the sales value, the purchase value and their difference.
std::vector<core::SummedAmount> issueRecapSums(int priceType);
// Material issues by cost centre: the purchase value.
std::vector<core::SummedAmount> materialIssueSums(int priceType);
// Stock lists: the purchase value, received amounts added and issued ones subtracted.
std::vector<core::SummedAmount> stockValueSums();
// The invoice book: the invoices' amounts, credit notes subtracted.
std::vector<core::SummedAmount> invoiceBookSums();

} // namespace sales_reports

#pragma once
// The lookup pairs of the ledger report windows: accounts and cost centres of the code lists,
// partners and currencies of the partner database.
#include "ledger_reports/requestwindow.h"

namespace ledger_reports {

LookupPair accountPair();
LookupPair costCentrePair();
LookupPair partnerPair();
LookupPair currencyPair();

} // namespace ledger_reports

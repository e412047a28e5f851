#pragma once
// What a sales window and the report printer showing its report hold of the stock database:
// the shared plain connection (cnGax) and, beside it, the data-shaping connection (cnGaxShape)
// on which the reports with item lines under their documents run. The shaping connection is
// counted the same way: the first hold opens it, the last one closes what it opened.
#include "core/stockconnection.h"

namespace sales_reports {

class StockHold {
public:
    // Throws vb::Error when the plain connection cannot be opened. A shaping connection that
    // cannot be opened is left closed: the reports that need it say so when they run.
    StockHold();
    ~StockHold();
    StockHold(const StockHold &) = delete;
    StockHold &operator=(const StockHold &) = delete;

private:
    core::StockConnectionHold plain_;
};

// Holds of the shaping connection not given back (tests).
int stockShapeHolds();

} // namespace sales_reports

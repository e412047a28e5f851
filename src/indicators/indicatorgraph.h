#pragma once
// The monthly graph of one indicator: the ledger sums of each month of the period and of the
// comparison period as two line series in thousands, written into the program's graph
// definition (the full-screen chart draws it). The k-th month with postings of the period shares
// its place with the k-th month with postings of the comparison period.
#include "indicators/ledger.h"
#include "platform/vb/variant.h"

#include <QString>

#include <functional>
#include <memory>

namespace db {
class Recordset;
}

namespace indicators {

// The indicator row the graph is drawn for (its own terms, not the hidden rows').
struct GraphRow {
    QString oznaka, konto, strm, stran, pm, opis;
    vb::Variant nadan;     // the stored opening value
    vb::Variant datumod;   // the stamp it was computed for
    vb::Variant aktualen;
};

struct GraphPeriods {
    QString F, T, FP, TP; // the date fields' texts
};

// Shows the progress of reading a recordset (the window passes the shared progress window).
using ReadProgress = std::function<void(const std::shared_ptr<db::Recordset> &)>;

// Fills the graph definition and the legend table. False when the period has no postings:
// nothing is drawn then. The date texts must be dates (error 13 otherwise); database errors
// before the first row is read reach the caller.
bool buildIndicatorGraph(const GraphRow &row, const GraphPeriods &p, LedgerQueries &q, bool eurSit,
                         const ReadProgress &progress = {});

} // namespace indicators

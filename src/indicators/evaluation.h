#pragma once
// The evaluation of the business indicators over the rows of KAZALNIKI: for every indicator
// (the rows of one AOP, the visible row first) its value in the period, its opening value (the
// day before the period), its value in the comparison period and their index, written with
// the periods on the visible row. Stored results are reused while their stamps match.
//
//   indicators::EvaluationInput in{"01.03.2012", "31.03.2012", "01.03.2011", "31.03.2011", "", true};
//   indicators::checkDates(in);
//   indicators::posodobi_kazalnike(in, *rs, indicators::programLedger());
#include "indicators/ledger.h"
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace db {
class Recordset;
}

namespace indicators {

struct EvaluationInput {
    QString F, T, FP, TP; // the four date fields' texts
    QString C;            // the cost-centre field: replaces every row's STRM when filled
    bool R = false;       // recompute even when the stamps match
    // A user limited to some cost centres: an indicator of every cost centre whose accounts hold
    // postings of no cost centre (receivables, payables, bank) is not summed over the user's
    // rows alone; its figures are left empty and its AOP is given back.
    bool wholeOnly = false;
};

// Raises error 13 naming the field's label when one of the four texts is no date.
void checkDates(const EvaluationInput &in);
// The words refusing a period or comparison period that reaches months no ledger file holds
// (after the working year), naming them; empty when both periods can be read.
QString ledgerPeriodsRefusal(const EvaluationInput &in);

vb::Currency GKvsota(LedgerQueries &q, const QString &konto, const QString &strm, const QString &stran,
                     const QString &pm, const vb::Variant &datumod, vb::Date datumdo);
vb::Currency KUPZvsota(LedgerQueries &q, const QString &konto, const QString &strm, const QString &pm,
                       const QString &oznaka, vb::Date datumdo);
vb::Currency DOBZvsota(LedgerQueries &q, const QString &konto, const QString &strm, const QString &pm,
                       const QString &oznaka, vb::Date datumdo);

// Walks every row of `rs` (its filter is cleared for the walk and set back to the visible rows
// after it) and writes the results row by row. `repaint` runs after each written row. An error
// inside an indicator marks that indicator as not current (AKTUALEN False) and reaches the
// caller; the recordset is then filtered to the visible rows again.
// Gives back the AOPs of the indicators left empty under `wholeOnly`.
QStringList posodobi_kazalnike(const EvaluationInput &in, db::Recordset &rs, LedgerQueries &q,
                               const std::function<void()> &repaint = {});

} // namespace indicators

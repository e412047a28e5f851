#pragma once
// ZevObol.Kreiraj_obolDirektne: the allocation rows (type letters S, K and R) of one month of
// OBOL_KUMULATIVNI replaced by the direct postings of origin "S" of that month, without a full
// rebuild; then the statement is opened again over the window's months.
#include "obol/obolstate.h"

namespace obol {

// `tdatumod`..`Mdatumdo`: the days of the direct postings taken (the whole last day included);
// `tabmesecod`..`tabmesecdo`: the months of the statement ("yyyymm"); `tabmesecdo` is the month
// whose rows are replaced. One transaction; errors reach the caller after the rollback.
void Kreiraj_obolDirektne(ObolWindowState &state, ObolChoices &choices, BuildProgress &progress, const QString &imetab,
                          vb::Date tdatumod, vb::Date Mdatumdo, const QString &tabmesecod, const QString &tabmesecdo);

} // namespace obol

#pragma once
// The realization report of the cumulative window ("Izpis realizacije"): the revenues of the
// entered months by cost centre and kind, read by the report's own queries from
// OBOL_KUMULATIVNI.
#include "obol/realization.h"

namespace obol {
class StatementWindow;
}

namespace obolprint {

using obol::monthOf;

// The cumulative window's parameters (obol::realizationParams) for the date texts `od`..`dd`,
// with the header of the period last applied.
std::vector<vb::Variant> realizationParams(const QString &od, const QString &dd, vb::Date obdobjeOd,
                                           vb::Date obdobjeDo);

// The menu entry: refuses with a message while OBOL_KUMULATIVNI does not exist, otherwise hands
// the parameters to the report printer and shows it.
void printRealization(obol::StatementWindow &w);

} // namespace obolprint

#pragma once
// The realization report of the cumulative window ("Izpis realizacije"): the revenues of the
// entered months by cost centre and kind, read by the report's own queries from
// OBOL_KUMULATIVNI.
#include "platform/vb/datetime.h"
#include "platform/vb/variant.h"

#include <QString>

#include <vector>

namespace obol {
class StatementWindow;
}

namespace obolprint {

// Elements 0 to 5 of the report parameters: the header with the period last applied, the table
// (unquoted), the two date texts and their months "yyyymm".
std::vector<vb::Variant> realizationParams(const QString &od, const QString &dd, vb::Date obdobjeOd,
                                           vb::Date obdobjeDo);

// A date text as its month "yyyymm"; a text that is no date comes back as it is.
QString monthOf(const QString &dateText);

// The menu entry: refuses with a message while OBOL_KUMULATIVNI does not exist, otherwise hands
// the parameters to the report printer and shows it.
void printRealization(obol::StatementWindow &w);

} // namespace obolprint

/*
 * Holds the legend table and its shown flag as statics created on first use.
 */
#include "graphs/modruk.h"

namespace graphs {

LegendTable &legend()
{
    static LegendTable t;
    return t;
}

bool &legendShown()
{
    static bool shown = false;
    return shown;
}

void clearLegend()
{
    legend() = LegendTable{};
    legendShown() = false;
}

} // namespace graphs

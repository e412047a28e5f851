/*
 * Keeps the one drill-down handler in a function-local static, built on first use, so installing
 * it needs no initialisation order.
 */
#include "obol/drilldown.h"

namespace obol {

namespace {
DrillDownHandler &handler()
{
    static DrillDownHandler h;
    return h;
}
} // namespace

void setDrillDownHandler(DrillDownHandler h) { handler() = std::move(h); }

bool hasDrillDownHandler() { return static_cast<bool>(handler()); }

void POKAZI_PROMET(const DrillDownRequest &request)
{
    if (handler())
        handler()(request);
}

} // namespace obol

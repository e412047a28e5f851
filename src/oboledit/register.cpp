/*
 * Hands out window factories by name and a handler that passes each drill-down request on, so
 * callers need not know the classes behind them.
 */
#include "oboledit/register.h"

#include "obol/drilldown.h"
#include "oboledit/sifknjizbe.h"
#include "oboledit/sifobol.h"
#include "oboledit/sifplan.h"
#include "shell/windowregistry.h"

namespace oboledit {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("sifobol"), [] { return new sifobol; });
    shell::registerWindow(QStringLiteral("sifPLAN"), [] { return new sifPLAN; });
    obol::setDrillDownHandler([](const obol::DrillDownRequest &r) { showDrillDown(r); });
}

} // namespace oboledit

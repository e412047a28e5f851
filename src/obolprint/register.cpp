#include "obolprint/register.h"

#include "obol/printhooks.h"
#include "obol/statementwindow.h"
#include "obolprint/menus.h"
#include "obolprint/realization.h"

namespace obolprint {

void registerWindows()
{
    // The entries a window's menu offers go to their dialogs; the statement windows are the
    // only ones that call.
    obol::setPrintEntryHook([](QWidget *window, const QString &entry) {
        auto *w = dynamic_cast<obol::StatementWindow *>(window);
        if (!w)
            return;
        // The realization and the report are the cumulative window's own entries.
        if (!w->cumulative() && (entry == QLatin1String("mnurealizacija") || entry == QLatin1String("mnuportisk")))
            return;
        if (entry == QLatin1String("mnurealizacija"))
            printRealization(*w);
        else if (entry == QLatin1String("menutiskaj"))
            menutiskaj(*w);
        else if (entry == QLatin1String("mnuMASizpis"))
            mnuMASizpis(*w);
        else if (entry == QLatin1String("mnuportisk"))
            mnuportisk(*w);
    });
}

} // namespace obolprint

#include "obolprint/register.h"

#include "obol/kreirajtab.h"
#include "obol/printhooks.h"
#include "obol/statementwindow.h"
#include "obolprint/menus.h"
#include "obolprint/realization.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/typeddate.h"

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
        // A printout of months the cumulative statement is not built for, or built for other days
        // or before their ledger changed, would print other figures under its dates: the months are
        // brought up to date where the user may build them, otherwise the user is told which.
        if (w->cumulative()) {
            const auto &s = w->state().shown;
            // The boxes as their own check reads them: a text it refuses names no months.
            const vb::TypedDate od = vb::readTypedDate(s.opened ? s.od : w->datumod->Text());
            const vb::TypedDate dd = vb::readTypedDate(s.opened ? s.dd : w->datumdo->Text());
            if (od.ok() && dd.ok() && !obol::cumulativeMonthsReadable(od.date, dd.date))
                return;
        }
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

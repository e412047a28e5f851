#include "obolprint/register.h"

#include "obol/printhooks.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "obolprint/menus.h"
#include "obolprint/realization.h"

namespace obolprint {

void registerWindows()
{
    obol::setPrintEntryHook([](QWidget *window, const QString &entry) {
        if (auto *zev = dynamic_cast<obol::ZevObol *>(window)) {
            if (entry == QLatin1String("mnurealizacija"))
                printRealization(*zev);
            else if (entry == QLatin1String("menutiskaj"))
                menutiskaj(*zev);
            else if (entry == QLatin1String("mnuMASizpis"))
                mnuMASizpis(*zev);
            else if (entry == QLatin1String("mnuportisk"))
                mnuportisk(*zev);
        } else if (auto *ruk = dynamic_cast<obol::RukObol *>(window)) {
            if (entry == QLatin1String("menutiskaj"))
                menutiskaj(*ruk);
            else if (entry == QLatin1String("mnuMASizpis"))
                mnuMASizpis(*ruk);
        }
    });
}

} // namespace obolprint

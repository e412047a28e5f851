#include "obolprint/register.h"

#include "obol/printhooks.h"
#include "obol/zevobol.h"
#include "obolprint/realization.h"

namespace obolprint {

void registerWindows()
{
    obol::setPrintEntryHook([](QWidget *window, const QString &entry) {
        if (auto *zev = dynamic_cast<obol::ZevObol *>(window)) {
            if (entry == QLatin1String("mnurealizacija"))
                printRealization(*zev);
        }
    });
}

} // namespace obolprint

#include "communication/register.h"

#include "communication/dialer.h"
#include "communication/dogovori.h"
#include "communication/dopisi.h"
#include "communication/kuverta.h"
#include "shell/windowregistry.h"

namespace communication {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("kuverta"), [] { return new kuverta; });
    shell::registerWindow(QStringLiteral("DOPISI"), [] { return new DOPISI; });
    shell::registerWindow(QStringLiteral("DIALER"), [] { return new DIALER; });
    // The agreements belong to the list's current partner: without one the window stays shut.
    shell::registerWindow(QStringLiteral("Dogovori"), []() -> QWidget * {
        return Dogovori::canOpen() ? new Dogovori : nullptr;
    });
}

} // namespace communication

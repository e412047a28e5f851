#include "communication/register.h"

#include "communication/dopisi.h"
#include "shell/windowregistry.h"

namespace communication {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("DOPISI"), [] { return new DOPISI; });
}

} // namespace communication

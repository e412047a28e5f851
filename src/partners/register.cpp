#include "partners/register.h"

#include "partners/sifstranke.h"
#include "shell/windowregistry.h"

namespace partners {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("sifStranke"), [] { return new sifStranke; });
}

} // namespace partners

/*
 * Registers a factory for each partner window under the name the shell opens it by; sifStranke
 * uses two of these names itself.
 */
#include "partners/register.h"

#include "partners/izpispart.h"
#include "partners/sifskupine.h"
#include "partners/sifstranke.h"
#include "shell/windowregistry.h"

namespace partners {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("sifStranke"), [] { return new sifStranke; });
    shell::registerWindow(QStringLiteral("sifskupine"), [] { return new sifskupine; });
    shell::registerWindow(QStringLiteral("Izpis_part"), [] { return new Izpis_part; });
}

} // namespace partners

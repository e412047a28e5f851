/*
 * Ties each code-list window's name to a function that creates it, and sets up the recovery of
 * broken-off renames along with them.
 */
#include "codelists/register.h"

#include "codelists/renamejournal.h"
#include "codelists/sifkonti.h"
#include "codelists/sifvsp.h"
#include "codelists/sifnal.h"
#include "codelists/sifposte.h"
#include "codelists/sifuporabniki.h"
#include "codelists/sifzaloge.h"
#include "codelists/vmaticni.h"
#include "shell/windowregistry.h"

namespace codelists {

void registerWindows()
{
    // Each function returns a newly allocated window and keeps no pointer to it, so whoever calls
    // it takes the window over. The name is the key given to the registry, so it must match what
    // callers ask for.
    shell::registerWindow(QStringLiteral("sifposte"), [] { return new sifposte; });
    shell::registerWindow(QStringLiteral("sifkonti"), [] { return new sifkonti; });
    shell::registerWindow(QStringLiteral("sifVSP"), [] { return new sifVSP; });
    shell::registerWindow(QStringLiteral("sifNAL"), [] { return new sifNAL; });
    shell::registerWindow(QStringLiteral("sifuporabniki"), [] { return new sifuporabniki; });
    shell::registerWindow(QStringLiteral("sifzaloge"), [] { return new sifzaloge; });
    shell::registerWindow(QStringLiteral("Vmaticni"), [] { return new Vmaticni; });
    // A rename of a cost centre broken off between its commits is finished when a firm opens.
    registerRenameRecovery();
}

} // namespace codelists

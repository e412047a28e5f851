#include "codelists/register.h"

#include "codelists/renamejournal.h"
#include "codelists/sifkonti.h"
#include "codelists/sifvsp.h"
#include "codelists/sifnal.h"
#include "codelists/sifposte.h"
#include "codelists/sifuporabniki.h"
#include "codelists/sifzaloge.h"
#include "codelists/vmaticni.h"
#include "core/userlevel.h"
#include "shell/windowregistry.h"

namespace codelists {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("sifposte"), [] { return new sifposte; });
    shell::registerWindow(QStringLiteral("sifkonti"), [] { return new sifkonti; });
    shell::registerWindow(QStringLiteral("sifVSP"), [] { return new sifVSP; });
    shell::registerWindow(QStringLiteral("sifNAL"), [] { return new sifNAL; });
    shell::registerWindow(QStringLiteral("sifuporabniki"), [] { return new sifuporabniki; });
    // The stock is the company's, no cost centre's: not for a user limited to some of them.
    shell::registerWindow(QStringLiteral("sifzaloge"), []() -> QWidget * {
        return core::refuseUnassignedFiguresWindow(QStringLiteral("Stanje zalog")) ? nullptr : new sifzaloge;
    });
    shell::registerWindow(QStringLiteral("Vmaticni"), [] { return new Vmaticni; });
    // A rename of a cost centre broken off between its commits is finished when a firm opens.
    registerRenameRecovery();
}

} // namespace codelists

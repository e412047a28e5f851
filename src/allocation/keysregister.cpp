/*
 * Gives the shell a factory under the name sifDELITEV; each call makes a new window.
 */
#include "allocation/keysregister.h"

#include "allocation/keyseditor.h"
#include "shell/windowregistry.h"

namespace allocation {

void registerKeysWindow()
{
    shell::registerWindow(QStringLiteral("sifDELITEV"), [] { return new sifDELITEV; });
}

} // namespace allocation

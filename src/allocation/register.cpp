#include "allocation/register.h"

#include "allocation/defaultrun.h"
#include "allocation/factorrun.h"
#include "allocation/sectorrun.h"
#include "allocation/windowhost.h"
#include "obol/allocationhooks.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"

#include <map>

// The key-table and utility runs come from their own table (see findRun).
#include "allocation/utilityruns.h"

namespace allocation {

namespace {

const std::map<QString, Run> &runs()
{
    static const std::map<QString, Run> table = {
        {QStringLiteral("VGPDELITEV"), [](Host &h) { VGPDELITEV(h); }},
        {QStringLiteral("VGPsektorDELITEV"), [](Host &h) { VGPsektorDELITEV(h); }},
        {QStringLiteral("delitevVGP"), [](Host &h) { delitevVGPsfaktorji(h); }},
    };
    return table;
}

} // namespace

Run findRun(const QString &name)
{
    const auto &t = runs();
    const auto it = t.find(name);
    return it == t.end() ? keyAndUtilityRun(name) : it->second;
}

void registerWindows()
{
    obol::AllocationHooks hooks;
    hooks.available = [](const QString &name) { return bool(findRun(name)); };
    hooks.run = [](QWidget *window, const QString &name) {
        const Run run = findRun(name);
        if (!run)
            return;
        if (auto *zev = dynamic_cast<obol::ZevObol *>(window)) {
            ZevObolHost host(*zev);
            run(host);
        } else if (auto *ruk = dynamic_cast<obol::RukObol *>(window)) {
            RukObolHost host(*ruk);
            run(host);
        }
    };
    obol::setAllocationHooks(std::move(hooks));
}

} // namespace allocation

/*
 * Keeps the process's one set of hooks in a function-local static, created at first use, so
 * setters and readers need no initialisation order.
 */
#include "obol/allocationhooks.h"

namespace obol {

namespace {
AllocationHooks &hooksSlot()
{
    static AllocationHooks hooks;
    return hooks;
}
} // namespace

void setAllocationHooks(AllocationHooks hooks) { hooksSlot() = std::move(hooks); }

const AllocationHooks &allocationHooks() { return hooksSlot(); }

bool allocationAvailable(const QString &run)
{
    const AllocationHooks &h = hooksSlot();
    return h.run && h.available && h.available(run);
}

} // namespace obol

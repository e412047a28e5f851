/*
 * Holds the single print hook in a function-local static, built at first use.
 */
#include "obol/printhooks.h"

namespace obol {

namespace {
PrintEntryHook &hookSlot()
{
    static PrintEntryHook hook;
    return hook;
}
} // namespace

void setPrintEntryHook(PrintEntryHook hook) { hookSlot() = std::move(hook); }

const PrintEntryHook &printEntryHook() { return hookSlot(); }

} // namespace obol

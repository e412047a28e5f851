#pragma once
// The overhead allocation runs live in a subsystem above this one. The windows reach them
// through hooks that the allocation sets at start-up: `run` receives the window and the name
// of the run ("VGPDELITEV", "VGPsektorDELITEV", "KVTDELITEV", "delitevVGP", the utility runs
// "komunalaDELITEVsEKTORJA" ...), `available` tells whether a run of that name is there. While
// no hook is set (or a run is missing) the entries that start it stay disabled.
#include <QString>

#include <functional>

class QWidget;

namespace obol {

struct AllocationHooks {
    std::function<void(QWidget *window, const QString &run)> run;
    std::function<bool(const QString &run)> available;
};

void setAllocationHooks(AllocationHooks hooks);
const AllocationHooks &allocationHooks();
// True when the hooks are set and offer the run.
bool allocationAvailable(const QString &run);

} // namespace obol

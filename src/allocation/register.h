#pragma once
// The allocation runs by the names the statement windows ask for them.
#include "allocation/host.h"

#include <QString>

#include <functional>
#include <vector>

namespace allocation {

using Run = std::function<void(Host &host)>;

// The run of that name, or an empty function when there is none.
Run findRun(const QString &name);

// Every run by its name with the windows that start it (whether their menus show the entry or
// not).
struct RegisteredRun {
    QString name;
    std::vector<Window> windows;
};
const std::vector<RegisteredRun> &registeredRuns();

// Connects the allocation entries of the statement windows to the runs (called at start-up).
void registerWindows();

} // namespace allocation

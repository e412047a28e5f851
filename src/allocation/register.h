#pragma once
// The allocation runs by the names the statement windows ask for them.
#include "allocation/host.h"

#include <QString>

#include <functional>

namespace allocation {

using Run = std::function<void(Host &host)>;

// The run of that name, or an empty function when there is none.
Run findRun(const QString &name);

// Connects the allocation entries of the statement windows to the runs (called at start-up).
void registerWindows();

} // namespace allocation

#pragma once

namespace planning {

// Registers the project planning windows with the shell under their names.
void registerWindows();

} // namespace planning

#pragma once
// Every window of the subsystems by name for the menus, and the hooks the dialogs lend the
// grids: what the program registers before its first window, and the window tests with it.

namespace app {

void registerAllWindows();

} // namespace app

#pragma once
// What the shell calls but other parts of the program provide: the first-run setup, the
// upgrade of the own database, the maintenance command and the end of the process. Each
// defaults to doing nothing (the end of the process: leaving the event loop).
#include <QString>

#include <functional>

namespace shell {

struct ShellHooks {
    // First-run setup of the program folder, run by the splash before the main window loads.
    std::function<void()> firstRun;
    // A pending upgrade file of the own database: the upgrade window, shown modally.
    std::function<void(const QString &upgradeFile)> upgrade;
    // "&Vzdrževanje": maintenance of the own database. The entry is disabled without it.
    std::function<void()> maintenance;
    // Ends the process once windows and connections are closed.
    std::function<void()> exitProgram;
};

ShellHooks &hooks();

// Asks every window to let go (each saving what it has pending, asking, or refusing), then
// closes the shared connections and ends the program. When a window refuses, nothing else
// happens: that window is in front and the program runs on. Once it has ended the program,
// later calls do nothing.
void CloseDatabasesAndExit();
bool exitStarted();
// For tests: allows CloseDatabasesAndExit to run again.
void resetExitState();

// The name of the user logged on to this computer; empty when it cannot be found.
QString networkUserName();

} // namespace shell

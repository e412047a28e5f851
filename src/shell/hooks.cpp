#include "shell/hooks.h"

#include "core/globals.h"
#include "core/registry.h"
#include "platform/grid/closeguard.h"

#include <QApplication>
#include <QWidget>

#include <pwd.h>
#include <unistd.h>

namespace shell {
namespace {
bool g_exiting = false;
}

ShellHooks &hooks()
{
    static ShellHooks h;
    return h;
}

bool exitStarted() { return g_exiting; }
void resetExitState() { g_exiting = false; }

void CloseDatabasesAndExit()
{
    if (g_exiting) return;
    // Every window is asked to let go the normal way first, so that what it has pending is saved
    // while its connections are still open; a window that refuses keeps the program running, in
    // front. The main window goes last.
    QWidget *main = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("AKazalo")) main = w;
    if (!grid::letGoOfWindows(main)) return;
    g_exiting = true;
    if (main && main->isVisible()) main->close();

    auto &c = core::connections();
    for (const auto &cn : {c.cnTol, c.cnPart, c.cnGK, c.cnGKShape, c.cnZev, c.cnZevShape, c.cnGKArh,
                           c.cnGax, c.cnGaxShape})
        core::closeQuietly(cn);

    if (hooks().exitProgram) hooks().exitProgram();
    else QCoreApplication::exit(0);
}

QString networkUserName()
{
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace shell

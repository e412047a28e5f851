// The program ZEV: the splash window starts everything on its first timer tick.
#include "app/allwindows.h"
#include "app/quitwhenshown.h"
#include "shell/formvizitka.h"
#include "shell/frmupg.h"
#include "platform/db/connection.h"
#include "platform/db/odbcbackend.h"
#include "platform/db/shape.h"
#include "platform/fonts/facenames.h"
#include "platform/ui/appstyle.h"
#include "platform/ui/guardedapp.h"
#include "platform/ui/placement.h"
#include "platform/ui/qttranslations.h"
#include "platform/vb/files.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringList>


int main(int argc, char *argv[])
{
    db::configureSqlite();
    // No error that leaves an event handler ends the program: it is shown and the work goes on.
    ui::GuardedApplication app(argc, argv);
    // A relative ZEV_HOME names a folder of where the program was started: resolved now, before
    // anything makes another folder current, for the program and what it starts.
    if (const QString home = qEnvironmentVariable("ZEV_HOME"); !home.isEmpty() && QDir::isRelativePath(home))
        qputenv("ZEV_HOME", QFile::encodeName(vb::appPath()));
    QApplication::setApplicationName(QStringLiteral("ZEV"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    QApplication::setStyle(new ui::AppStyle);
    // A window whose remembered or designed place does not fit the screen opens inside it.
    ui::keepWindowsOnScreen(app);
    // The windows' layouts were made for 8-point MS Sans Serif: its stand-in of our font table.
    QApplication::setFont(fonts::windowFont());
    // The program keeps running while only the hidden splash is left; it ends through the
    // main window's shutdown.
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's own dialogs and buttons in Slovenian.
    ui::installSlovenianQt(app);

    // The data-shaping provider and the SQL Server path of the database layer.
    db::registerDataShaping();
    db::registerOdbcBackend();

    // The windows of the subsystems, by name for the menus.
    app::registerAllWindows();

    // First-run setup, the upgrade window and the maintenance command.
    shell::installUpgradeHooks();

    const QStringList args = QApplication::arguments().mid(1);
    shell::FormVizitka splash(args.join(QLatin1Char(' ')));
    startup::QuitWhenShown::installFromEnvironment(app);
    splash.show();
    return app.exec();
}

/*
 * Takes the splash window from its first timer tick to its reuse as the about box. A counting hook
 * replaces the first-run setup, so the test can check that it runs once and before the main
 * window's load opens its connections.
 */
#include "shellfixture.h"

#include "shell/formvizitka.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using shelltest::Firm;
using shelltest::Shell;

TEST(Splash, FirstTickRunsTheSetupLoadsTheMainWindowAndHides)
{
    Shell s;
    s.ini(QStringLiteral("ZEV.ini"), QStringLiteral("[PROGRAM]\nfirma=Glavna\nOS=XPSP2\n") +
                                         Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot")));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.4.7"));
    int setups = 0;
    bool mainLoadedBeforeSetup = false;
    // Looks at the code list connection at the moment the setup runs; finding it open would mean
    // the main window had loaded first.
    shell::hooks().firstRun = [&] {
        ++setups;
        mainLoadedBeforeSetup = core::connections().cnTol && core::connections().cnTol->isOpen();
    };
    {
        shell::FormVizitka splash;
        EXPECT_EQ(splash.windowTitle(), QStringLiteral("Vizitka"));
        EXPECT_FALSE(splash.OK->isEnabled());
        splash.show();
        EXPECT_EQ(splash.Label3->text(), QStringLiteral("2.4.7")); // settings not read yet
        // Waiting here runs the event loop, without which the timer could not fire.
        ASSERT_TRUE(QTest::qWaitFor([&] { return splash.mainWindow() && splash.mainWindow()->isVisible(); }, 2000));
        EXPECT_EQ(setups, 1);
        EXPECT_FALSE(mainLoadedBeforeSetup);
        EXPECT_FALSE(splash.isVisible());
        EXPECT_TRUE(splash.OK->isEnabled());
        EXPECT_FALSE(splash.Timer1->isActive());

        // The about box: the splash again, with the suffix now that OS is known.
        splash.mainWindow()->action(QStringLiteral("Vizitka"))->trigger();
        EXPECT_TRUE(splash.isVisible());
        EXPECT_EQ(splash.Label3->text(), QStringLiteral("2.4.7 (XPsp2) "));
        splash.OK->click();
        EXPECT_FALSE(splash.isVisible());
        QApplication::processEvents();
        EXPECT_FALSE(splash.Timer1->isActive());
        EXPECT_EQ(setups, 1); // the timer never ticks again
    }
    // The version belongs to the whole process, so it is cleared for the tests that follow.
    QCoreApplication::setApplicationVersion(QString());
}

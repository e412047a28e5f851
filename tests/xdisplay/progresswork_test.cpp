// A task known only by its progress window, on a real display: the graph preparation
// ("PRIPRAVA GRAFA") of the graphs window. While it runs the user switches the firm (refused in
// words naming the task) and asks for Konec (told once, without a stop button the window lacks):
// the graph is prepared to its end and the program ends after it.
#include "xdisplay/switchandend.h"

#include "core/longwork.h"
#include "graphs/rukgrafi.h"
#include "shell/hooks.h"
#include "shell/progress.h"
#include "shell/windowregistry.h"
#include "platform/vb/datetime.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

TEST(ProgressWorkOnRealDisplay, TheGraphPreparationKeepsTheFirmAndTheProgramsEndFollowsIt)
{
    // A day of the demo firm's year, whose ledger the graph reads.
    vb::setClockForTesting(QDateTime(QDate(2025, 11, 15), QTime(10, 0)));
    xdisplay::DemoProgram p;
    ASSERT_TRUE(p.loaded);
    const QString firmTitle = p.main->windowTitle();
    QPointer<graphs::RUKGRAFI> w =
        dynamic_cast<graphs::RUKGRAFI *>(shell::WindowRegistry::instance().show(QStringLiteral("RUKGRAFI")));
    ASSERT_TRUE(w);
    ASSERT_TRUE(xdisplay::activate(w));
    ASSERT_TRUE(xdisplay::waitUntil([&] { return w && !w->building(); }));
    const int builds = w->buildCount();

    // The graphs prepared, as last seen (the last look is at the program's end).
    int buildsSeen = -1;
    const xdisplay::SwitchAndEnd run = xdisplay::switchFirmAndEndDuring(
        p, [&] { xdisplay::click(w->Command5); }, // by kinds of revenue and expense
        [&] {
            buildsSeen = w ? w->buildCount() : -1;
            return w && w->building() && shell::Grafstat::current() && shell::Grafstat::current()->isVisible();
        });
    ASSERT_TRUE(run.ended) << "the end did not follow the graph; boxes: " << run.boxes.join(" | ").toStdString()
                           << ", running: " << core::longWorkRunning().join(", ").toStdString();
    EXPECT_TRUE(run.asked) << "the graph was prepared before the user's commands";
    EXPECT_FALSE(run.busyAtExit) << "the program ended during the graph's preparation";
    EXPECT_EQ(run.runningAtExit, QStringList());
    EXPECT_EQ(buildsSeen, builds + 1);
    ASSERT_EQ(run.boxes.size(), 2) << run.boxes.join('\n').toStdString();
    EXPECT_TRUE(run.boxes[0].contains(QStringLiteral("ni mogoč, dokler teče opravilo programa")))
        << run.boxes[0].toStdString();
    EXPECT_TRUE(run.boxes[0].contains(QStringLiteral("»PRIPRAVA GRAFA«"))) << run.boxes[0].toStdString();
    EXPECT_EQ(run.boxes[1], QStringLiteral("Opravilo »PRIPRAVA GRAFA« še teče. Program se bo končal, ko se opravilo "
                                           "konča."));
    EXPECT_EQ(p.main->windowTitle(), firmTitle);
    vb::setClockForTesting(QDateTime());
}

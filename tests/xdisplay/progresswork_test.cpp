// A task known only by its progress window, on a real display: the graph preparation
// ("PRIPRAVA GRAFA") of the graphs window. While it runs the user switches the firm (refused in
// words naming the task) and asks for Konec (told once, without a stop button the window lacks):
// the graph is prepared to its end and the program ends after it.
#include "xdisplay/answeredboxes.h"
#include "xdisplay/demoprogram.h"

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

    // At the end: whether the graph was still being prepared, and how many were prepared.
    bool busyAtExit = false;
    int buildsAtExit = -1;
    shell::hooks().exitProgram = [&] {
        ++p.exits;
        busyAtExit = w && w->building();
        buildsAtExit = w ? w->buildCount() : -1;
    };
    int step = 0;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        shell::Grafstat *progress = shell::Grafstat::current();
        if (!w || !w->building() || !progress || !progress->isVisible() || QApplication::activeModalWidget())
            return;
        if (step == 0) {
            ++step;
            p.main->mnufirma[2]->trigger();
        } else if (step == 1) {
            ++step;
            p.main->action(QStringLiteral("konec"))->trigger();
        }
    });
    xdisplay::AnsweredBoxes boxes({"Return", "Return"});
    user.start();
    xdisplay::click(w->Command5); // by kinds of revenue and expense
    ASSERT_TRUE(xdisplay::waitUntil([&] { return p.exits > 0; }))
        << "the end did not follow the graph; step " << step << ", boxes: " << boxes.texts.join(" | ").toStdString()
        << ", running: " << core::longWorkRunning().join(", ").toStdString();
    user.stop();
    EXPECT_EQ(step, 2) << "the graph was prepared before the user's commands";
    EXPECT_FALSE(busyAtExit) << "the program ended during the graph's preparation";
    EXPECT_EQ(buildsAtExit, builds + 1);
    ASSERT_EQ(boxes.texts.size(), 2) << boxes.texts.join('\n').toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("ni mogoč, dokler teče opravilo programa")))
        << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("»PRIPRAVA GRAFA«"))) << boxes.texts[0].toStdString();
    EXPECT_EQ(boxes.texts[1], QStringLiteral("Opravilo »PRIPRAVA GRAFA« še teče. Program se bo končal, ko se opravilo "
                                             "konča."));
    EXPECT_EQ(p.main->windowTitle(), firmTitle);
    vb::setClockForTesting(QDateTime());
}

// Where every window the menus open stands on a real display with a window manager: a window
// without a place of its own opens centred over the window it is opened from (as near as the
// screen allows), wherever that window stands; one with a place of its own stays on the screen.
#include "xdisplay/realinput.h"

#include "app/allwindows.h"
#include "core/globals.h"
#include "platform/ui/placement.h"
#include "platform/ui/scriptedprompter.h"
#include "platform/vb/datetime.h"
#include "shell/windowregistry.h"
#include "support/demofirm.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Every question is answered at once with its default button; the texts are not checked here.
class QuietPrompter : public ui::ScriptedPrompter {
public:
    QuietPrompter() { setProblemHandler([](const Call &) {}); }
};

// Where a frame of `size` centred on `over` lands once kept inside `avail`.
QPoint centredWithin(const QRect &over, const QSize &size, const QRect &avail)
{
    const int x = over.left() + (over.width() - size.width()) / 2;
    const int y = over.top() + (over.height() - size.height()) / 2;
    return {std::max(avail.left(), std::min(x, avail.left() + avail.width() - size.width())),
            std::max(avail.top(), std::min(y, avail.top() + avail.height() - size.height()))};
}

class PlacementWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::writeDemoFirm(dir.path(), 300);
        testsupport::openDemoFirm(dir.path(), [&](core::Settings &s) {
            s.reportsFolder = testsupport::installedReports();
            s.delovniImenik = dir.path() + QLatin1Char('/');
        });
        vb::setClockForTesting(QDateTime(QDate(2025, 11, 20), QTime(9, 0)));
        app::registerAllWindows();
        ui::keepWindowsOnScreen(*qApp);
    }
    void TearDown() override
    {
        for (QWidget *w : shell::WindowRegistry::instance().openWindows())
            w->close();
        xdisplay::drain();
        vb::setClockForTesting(QDateTime());
        testsupport::closeDemoFirm();
    }

    QTemporaryDir dir;
    testsupport::EnvGuard windir{"ZEV_WINDIR", dir.path()};
    testsupport::EnvGuard home{"HOME", dir.path()};
    QuietPrompter prompts;
    ui::PrompterGuard guard{prompts};
};

} // namespace

TEST_F(PlacementWalk, EveryRegisteredWindowOpensOverItsCallerOrAtItsOwnPlaceOnTheScreen)
{
    // A modal window a window shows while it loads is closed: only the window itself is looked at.
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            if (auto *d = qobject_cast<QDialog *>(m))
                d->reject();
            else
                m->close();
        }
    });
    closer.start();

    auto &registry = shell::WindowRegistry::instance();
    QStringList placed;
    const QPoint callerAt[] = {QPoint(420, 300), QPoint(60, 90)};
    for (const QString &name : registry.names()) {
        SCOPED_TRACE(name.toStdString());
        struct Seen {
            QRect frame, expected;
        };
        QList<Seen> seen;
        bool ownPlace = false;
        for (const QPoint at : callerAt) {
            QWidget caller;
            caller.setWindowTitle(QStringLiteral("Klicatelj"));
            caller.resize(600, 420);
            caller.move(at);
            ASSERT_TRUE(xdisplay::activate(&caller));
            ASSERT_TRUE(xdisplay::waitFramed(&caller));
            QWidget *w = registry.show(name, [&ownPlace](QWidget *shown) { ownPlace = shown->testAttribute(Qt::WA_Moved); });
            if (!w)
                break; // a window that refuses to open on this firm has no place to check
            // Its place is where the window manager framed and mapped it (a maximized window is
            // maximized by then).
            EXPECT_TRUE(xdisplay::waitFramed(w));
            const QRect frame = xdisplay::serverFrame(w), avail = w->screen()->availableGeometry();
            const QRect owner = xdisplay::serverFrame(&caller);
            seen.append({frame, QRect(centredWithin(owner, frame.size(), avail), frame.size())});
            if (frame.width() <= avail.width() && frame.height() <= avail.height())
                EXPECT_TRUE(avail.contains(frame)) << "off the screen at " << frame.x() << "," << frame.y();
            w->close();
            xdisplay::drain();
        }
        if (seen.size() < 2)
            continue;
        const auto near = [](QPoint a, QPoint b) { return std::abs(a.x() - b.x()) <= 20 && std::abs(a.y() - b.y()) <= 30; };
        const bool overCaller = near(seen[0].frame.topLeft(), seen[0].expected.topLeft())
                                && near(seen[1].frame.topLeft(), seen[1].expected.topLeft());
        // A window that places itself as it is shown (the code lists centred under the top of the
        // screen) stands at the same place whoever opens it; never in the screen's corner.
        const bool itsOwn = ownPlace || near(seen[0].frame.topLeft(), seen[1].frame.topLeft());
        const bool corner = seen[0].frame.x() <= 5 && seen[0].frame.y() <= 60;
        EXPECT_TRUE(overCaller || (itsOwn && !corner))
            << "at " << seen[0].frame.x() << "," << seen[0].frame.y() << " and " << seen[1].frame.x() << ","
            << seen[1].frame.y() << ", over the caller " << seen[0].expected.x() << "," << seen[0].expected.y()
            << " and " << seen[1].expected.x() << "," << seen[1].expected.y();
        placed << name + (overCaller ? QString() : QStringLiteral(" (own place)"));
    }
    EXPECT_FALSE(placed.isEmpty());
    std::cout << "placed: " << placed.join(QStringLiteral(", ")).toStdString() << std::endl;
}

// Where boxes and dialogs open on a real display with a window manager: over the window that
// raised them, not in a corner of the screen.
#include "xdisplay/realinput.h"

#include "report/zaslon.h"
#include "platform/ui/placement.h"
#include "platform/ui/prompter.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One way of raising a window. The text in `what` goes into the failure trace, so a miss names the
// case it came from.
struct Opened {
    const char *what;
    // Opens a window from the active caller; returns its frame once it is shown.
    std::function<QRect()> open;
};

// Shows `w`, waits until it is active and framed, and reads its frame from the server before
// closing it, since a closed window has no place left to measure. The waits use EXPECT because
// ASSERT cannot be used in a function that returns a value.
QRect shownFrame(QWidget &w)
{
    w.show();
    EXPECT_TRUE(xdisplay::waitUntil([&w] { return w.isVisible() && QApplication::activeWindow() == &w; }));
    EXPECT_TRUE(xdisplay::waitFramed(&w));
    const QRect r = xdisplay::serverFrame(&w);
    w.close();
    return r;
}

} // namespace

TEST(PlacementOnRealDisplay, BoxesAndWindowsOpenCentredOnTheWindowTheyAreOpenedFrom)
{
    ui::keepWindowsOnScreen(*qApp);
    const Opened cases[] = {
        {"message box",
         [] {
             // Set up before the box is raised, because msgBox returns only once the box has been
             // answered.
             xdisplay::ModalAnswer answer("Return", {});
             ui::prompter().msgBox(QStringLiteral("VNESI KONTO!"), ui::vbOKOnly | ui::vbExclamation,
                                   QStringLiteral("NAPAKA PRI VNOSU"));
             EXPECT_TRUE(answer.waitAnswered());
             return answer.frame;
         }},
        {"window without a place of its own",
         [] {
             QWidget w;
             w.setWindowTitle(QStringLiteral("Kuverta"));
             w.setFixedSize(450, 330);
             return shownFrame(w);
         }},
        {"dialog without a parent",
         [] {
             QDialog d;
             d.setWindowTitle(QStringLiteral("OBDOBJE"));
             d.setFixedSize(300, 150);
             return shownFrame(d);
         }},
    };
    // Two places, so that a window opening at one fixed spot cannot pass both: the caller's centre
    // moves from about (720, 510) to (360, 300), far more than the tolerances below.
    for (const QPoint at : {QPoint(420, 300), QPoint(60, 90)}) {
        QWidget caller;
        caller.setWindowTitle(QStringLiteral("Klicatelj"));
        caller.resize(600, 420);
        caller.move(at);
        ASSERT_TRUE(xdisplay::activate(&caller));
        ASSERT_TRUE(xdisplay::waitFramed(&caller));
        const QRect owner = xdisplay::serverFrame(&caller);
        for (const Opened &c : cases) {
            SCOPED_TRACE(c.what);
            // The case before took the activation, and each window must open from an active
            // caller.
            ASSERT_TRUE(xdisplay::activate(&caller));
            const QRect opened = c.open();
            // Centres are compared, not corners, so the size of the opened window does not matter.
            EXPECT_LE(std::abs(opened.center().x() - owner.center().x()), 20) << opened.x() << "," << opened.y();
            EXPECT_LE(std::abs(opened.center().y() - owner.center().y()), 30) << opened.x() << "," << opened.y();
        }
    }
}

TEST(PlacementOnRealDisplay, ThePreviewOpensShowingAWholePageWidthAsTallAsTheScreen)
{
    ui::keepWindowsOnScreen(*qApp);
    QWidget caller; // the print dialog it is opened from
    caller.resize(420, 300);
    caller.move(300, 200);
    ASSERT_TRUE(xdisplay::activate(&caller));
    for (const bool lying : {false, true}) {
        SCOPED_TRACE(lying ? "lying" : "upright");
        auto *z = report::Zaslon::load();
        z->Lezece = lying;
        z->startRun();
        z->show();
        ASSERT_TRUE(xdisplay::waitFramed(z));
        const QRect avail = z->screen()->availableGeometry(), frame = xdisplay::serverFrame(z);
        // Whole-number division: 793 upright, 1122 lying.
        const int pageWidth = (lying ? 16838 : 11906) / 15;
        // A screen narrower than the page lowers the demand: with 1024 available, a lying page
        // needs 1004, not 1122.
        EXPECT_GE(z->width(), std::min(pageWidth, avail.width() - 20));
        EXPECT_GE(frame.height(), avail.height() - 10);
        // Together with the height check, this holds the frame between the available height less
        // 10 and the full available height.
        EXPECT_TRUE(avail.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        z->close();
        xdisplay::drain();
    }
}

// Windows placed by their frame: the title bar stays on the screen.
#include "platform/ui/placement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Positions are measured from the usable area of the primary screen, so the expected values hold
// even where a panel moves its corner away from 0,0.
QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

} // namespace

TEST(Placement, TheFrameGoesWhereAskedAndNeverAboveOrLeftOfTheScreen)
{
    const QRect avail = available();
    const struct {
        const char *what;
        QSize size;
        QPoint asked;
        // A position past the top or left edge is pulled back to that edge, so y -60 becomes 0 and
        // x -80 becomes 0, while the other coordinate is kept. The window taller than the screen
        // moves up from 50 to 0.
        QPoint expected; // the frame's top-left corner
    } cases[] = {
        {"inside", {300, 200}, avail.topLeft() + QPoint(40, 30), avail.topLeft() + QPoint(40, 30)},
        {"at the top", {300, 200}, avail.topLeft() + QPoint(40, 0), avail.topLeft() + QPoint(40, 0)},
        {"above the top", {300, 200}, avail.topLeft() + QPoint(40, -60), avail.topLeft() + QPoint(40, 0)},
        {"left of the screen", {300, 200}, avail.topLeft() + QPoint(-80, 20), avail.topLeft() + QPoint(0, 20)},
        {"taller than the screen", {300, avail.height() + 100}, avail.topLeft() + QPoint(10, 50),
         avail.topLeft() + QPoint(10, 0)},
    };
    for (const auto &c : cases) {
        // The frame's margins are known only once a window has been shown, so placing before and
        // after show() are both tried.
        for (bool shownFirst : {true, false}) {
            QWidget w;
            w.resize(c.size);
            if (shownFirst) {
                w.show();
                QApplication::processEvents();
            }
            ui::placeFrame(w, c.asked);
            if (!shownFirst)
                w.show();
            QApplication::processEvents();
            EXPECT_EQ(w.frameGeometry().topLeft(), c.expected) << c.what << (shownFirst ? " (shown)" : "");
            // Placing moves the window but does not shrink it, even when it is too tall.
            EXPECT_EQ(w.size(), c.size) << c.what;
        }
    }
}

TEST(Placement, CentredAcrossTheScreenBelowItsTop)
{
    const QRect avail = available();
    QWidget w;
    w.resize(300, 200);
    w.show();
    QApplication::processEvents();
    ui::placeFrameCentred(w, 13);
    QApplication::processEvents();
    const QRect frame = w.frameGeometry();
    EXPECT_EQ(frame.top(), avail.top() + 13);
    // Centres are whole pixels, so an odd difference in width can leave them one apart.
    EXPECT_LE(std::abs(frame.center().x() - avail.center().x()), 1);
}

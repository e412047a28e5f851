#pragma once
// Placing the program's top-level windows on the screen by their frame, title bar included.
#include <QMargins>
#include <QPoint>

class QApplication;
class QWidget;

namespace ui {

// The frame the window manager draws around `w`: its own once it is shown and framed, else that
// of another framed top-level window of the program (the frame is not known before the window
// manager has framed the window), else none.
QMargins frameMargins(const QWidget &w);

// Moves the top-level window `w` so that the top-left corner of its frame is at `frameTopLeft`
// (screen pixels), kept inside the available area of its screen: the title bar never goes
// above the screen's top or under a panel, the frame never past the left edge, and the right
// and bottom edges only where the window is larger than the screen.
void placeFrame(QWidget &w, QPoint frameTopLeft);

// placeFrame: centred across the available area of the screen, the frame's top `belowTop`
// pixels below that area's top.
void placeFrameCentred(QWidget &w, int belowTop);

// Moves the top-level window `w` inside the available area of its screen when its frame runs
// past an edge of it (a remembered or designed place that does not fit the screen it opens on).
// A window larger than the area keeps its top-left corner in it. Nothing for a window that fits.
void keepOnScreen(QWidget &w);

// Centres the top-level window `w` over the window it is opened from (its parent's window, else
// the active window), or on the screen when there is none; kept on the screen.
void placeOverCaller(QWidget &w);

// For every top-level window of the program as it is shown: a window without a place of its own
// (never moved, no remembered place) opens over the window it is opened from, as a dialog does;
// then keepOnScreen.
void keepWindowsOnScreen(QApplication &app);

} // namespace ui

#pragma once
// What a control holds that its window must not lose when it closes: the check runs on every way
// the window is closed (its close button, Alt+F4, a key or menu entry of the window's own that
// closes it), before the window's own closeEvent. It stores what it can or asks; false keeps the
// window open.
//
//   grid::guardWindowClose(grid, [grid] { return grid->settleBeforeClose(); });
#include <functional>

class QWidget;

namespace grid {

// Watches the top-level window `inside` stands in (found again whenever `inside` is shown, so a
// control placed in its window later is covered); the check goes with `inside`.
void guardWindowClose(QWidget *inside, std::function<bool()> mayClose);

// Every way the program lets go of a window goes through here: the window is asked the way its
// own close asks it (the checks of its controls, then its own closeEvent), so what is typed is
// stored, the user is asked, or the window refuses. True when the window closed; one that
// refuses stays open and comes to the front.
bool letGo(QWidget *window);

// When the program lets go of every window, `window` is asked before `owner` as a window opened
// over it is: an editor that works on a list's current row goes before the list, which keeps
// itself open while the editor holds its row.
void letGoBefore(QWidget *window, QWidget *owner);

// Asks every open window of the program but `keep` to let go, each window opened over another
// (or named to go before it) before the one under it. Stops at the first that refuses (it comes to the front) and returns
// false; the windows asked before it are closed.
bool letGoOfWindows(QWidget *keep);

// Before a button of `window` saves or closes it: every grid of the window writes its open cell
// as leaving the cell would. False when a check refused it; that cell stays open with what was
// typed.
bool settleOpenCells(QWidget *window);

} // namespace grid

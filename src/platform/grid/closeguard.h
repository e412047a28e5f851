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

} // namespace grid

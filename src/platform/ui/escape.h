#pragma once
// Esc in a window that is no dialog of Qt's: it presses the window's cancel button, as Esc does
// in a dialog.
class QAbstractButton;

namespace ui {

// Esc anywhere in `button`'s window clicks `button` while it is visible and enabled; a control
// that takes Esc itself (an open list, a picker) keeps it.
void cancelOnEscape(QAbstractButton *button);

} // namespace ui

#pragma once
// Labels show their text as it is. A label of Qt's own guesses from its text whether it is
// markup, so a partner's name, a description or a file name holding "<b>" or "<i>" would be shown
// bold or cut short instead of as typed. Every label of the application takes its text as plain
// text unless its window asks for markup (sets a text format of its own before it is shown).
class QObject;

namespace ui {

// The rule on every label of the application; installed by the program's application object.
void installPlainLabels(QObject *application);

} // namespace ui

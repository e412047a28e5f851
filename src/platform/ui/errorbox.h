#pragma once
// The program's error box: title "Napaka", an OK button, and the text
// "Številka napake: " followed at once by the label of the failing step and the error
// number, then the error's source and its description, each after a carriage return.
// Without a label it is "Številka napake: " and the number.
#include "platform/vb/error.h"

#include <QString>

namespace ui {

// The error number of a task refused while other work of the program runs: its description names
// the work and says when the task may be started. Shown as a warning, not as a fault.
constexpr long kWorkRunning = 32005;

QString errorBoxText(const QString &label, long number, const QString &source,
                     const QString &description);

// Shows the box through the current prompter; the refusal of a write the session's user may not
// make is shown as the warning its words are.
void showErrorBox(const QString &label, long number, const QString &source,
                  const QString &description);
void showErrorBox(const QString &label, const vb::Error &e);
void showErrorBox(const vb::Error &e);

} // namespace ui

#pragma once
// A write the user started (saving a partner, a code-list row) that finds the database locked
// by another user after the lock wait: the user is asked "Poskusi znova" / "Prekliči", and what
// was typed stays in the window either way.
#include <QString>

#include <functional>

namespace core {

// True when the error number means that another user or connection held the database locked
// for longer than the lock wait.
bool isLockedError(long number);

// Runs `write`. While it fails because the database is locked, shows the error's text with the
// buttons "Poskusi znova" and "Prekliči" (title `title`) and runs it again on "Poskusi znova".
// Returns true when `write` finished, false when the user cancelled. Other errors pass through.
bool retryWhileLocked(const std::function<void()> &write, const QString &title);

} // namespace core

#pragma once
// A write the user started (saving a partner, a code-list row, deleting a row) that finds the
// database locked by another user after the lock wait: the user is asked "Poskusi znova" /
// "Prekliči", and what was typed stays in the window either way; a row the user wanted deleted
// stays where it was until a try succeeds.
#include <QString>

#include <functional>

namespace core {

// True when the error number means that another user or connection held the database locked
// for longer than the lock wait.
bool isLockedError(long number);

// What the locked write was: the question names it.
enum class LockedWrite { Save, Delete };

// The question itself, for a write that already failed with `description` because the database
// was locked: the description and what is left ("Vneseni podatki ostanejo v oknu. Poskusim znova
// shraniti?", or "Zapis ni izbrisan. Poskusim znova izbrisati?"), the buttons "Poskusi znova" and
// "Prekliči" under `title`. True for "Poskusi znova". While a task of this program holds a
// database's transaction and the caller runs inside its wait (the question could not let the
// task end), it is no question: the box tells that the write waits until the task ends and that
// the typing stays in the window (or the row where it was), blames no other user, and false is
// returned.
bool askRetryLocked(const QString &description, const QString &title, LockedWrite what = LockedWrite::Save);

// Runs `write`. While it fails because the database is locked, asks the question above and runs
// it again on "Poskusi znova". Returns true when `write` finished, false when the user cancelled.
// Other errors pass through.
bool retryWhileLocked(const std::function<void()> &write, const QString &title,
                      LockedWrite what = LockedWrite::Save);

// The same for a delete the user asked for.
inline bool deleteWhileLocked(const std::function<void()> &remove, const QString &title)
{
    return retryWhileLocked(remove, title, LockedWrite::Delete);
}

// A delete the user asked for, asking again as above while the database is locked; any other
// failure is told under `title`: `refused` ("Zapisa ni bilo mogoče izbrisati.") and the reason.
// True when the delete was done.
bool deleteOrTell(const std::function<void()> &remove, const QString &title,
                  const QString &refused = QStringLiteral("Zapisa ni bilo mogoče izbrisati."));

} // namespace core

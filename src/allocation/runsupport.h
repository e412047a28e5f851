#pragma once
// What every allocation run does around its own reckoning: the period of the window, the
// user-level and one-month checks, the refusal of a period whose table may no longer be built,
// the cost centres opened for seeking, the refresh of the window, the transaction that makes a
// run whole or nothing, and the handler that turns an error into the error box.
#include "allocation/host.h"
#include "platform/vb/variant.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Recordset;
}

namespace allocation {

// The window's period: the texts as typed and their dates. Reading it converts both texts, so
// an invalid date raises the conversion error before anything has changed.
struct Period {
    QString odText, doText;
    vb::Date od, dd;
    // The month key of the start date ("yyyymm").
    QString mesec() const;
    // The period table of the period window ("Obol_<ddmmyyyy>_<ddmmyyyy>").
    QString periodTable() const;
    // Both dates in the same calendar month of the same year.
    bool oneMonth() const;
};
Period readPeriod(const Host &host);

// Level "01" or higher; otherwise "Akcija ni dovoljena. Potreben nivo uporabnika 01"
// (information, "Opozorilo") and false.
bool levelAllowsRun();

// The message of a period of several months: a refusal (critical) or a question (Yes/No;
// true for Yes).
void refuseSeveralMonths();
bool askSeveralMonths();

// The period window drops its table after a run and builds it anew; a table that may no longer
// be built (a date outside the allowed period, or a user who may not build statements) would be
// lost, so the run is refused first with a message. Always true for the cumulative window.
bool periodMayBeRebuilt(const Host &host, const Period &period);

// A read-only snapshot of a query on the own database, the statement passed as it is.
std::shared_ptr<db::Recordset> openSums(const QString &sql);

// NALOGI opened for SeekEqual: the table with its index "nalogi", or an ordered query where
// the database offers no index seek.
std::shared_ptr<db::Recordset> openNalogi();

// The refresh after a run. Cumulative window: normal pointer, kreirajTAB(True), and polni_tab
// while the statement is open. Period window: the period table dropped (errors ignored), normal
// pointer, kreirajTAB, polni_tab.
void refreshWindow(Host &host, const Period &period);

// The changes a run makes in the own database, as one transaction on cnZev: begun before the
// first delete, committed after the last row. It takes the write lock at once, so a second
// user's run waits for the first to end (under the busy timeout) and never interleaves with it.
// Left without commit (an error, a stop, a refused question, a missing kind) it rolls back.
class RunTransaction {
public:
    RunTransaction();
    ~RunTransaction();
    RunTransaction(const RunTransaction &) = delete;
    RunTransaction &operator=(const RunTransaction &) = delete;
    void commit();

private:
    bool open_ = false;
};

// Runs `run`. An error or a stop shows its message and says that nothing was changed when the
// run's transaction was rolled back; the grid is then refilled from what is stored. A run that
// waited in vain for another user's run is told so. The normal pointer comes back.
void guarded(Host &host, const std::function<void()> &run);

// Tells the handler that changes of the run that fails now could not be taken back (so its
// message does not say that nothing was changed).
void noteChangesKept();

// Puts back what a run that rebuilds the statement between its stages changed (see RunBackup),
// then reopens the window's statement and refills the grid.
class RunBackup;
void putBack(Host &host, RunBackup &backup);

// The message of a run that found the own database locked by another user.
QString busyMessage();
// The words added to an error's description when the run's changes were rolled back.
QString nothingChangedText();

// Round(x, 2) of a double, halves to the even cent, as currency.
vb::Currency roundCents(double x);

// Gives what rounding left over to the largest share (the first of equal ones), so that the
// shares add up to `target` exactly. Nothing happens without shares.
void settleRounding(std::vector<vb::Currency *> shares, vb::Currency target);

} // namespace allocation

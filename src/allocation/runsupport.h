#pragma once
// What every allocation run does around its own reckoning: the period of the window, the
// user-level and one-month checks, the refusal of a period whose table may no longer be built,
// the cost centres opened for seeking, the refresh of the window, and the handler that turns
// an error into the error box (what was committed stays).
#include "allocation/host.h"
#include "platform/vb/variant.h"

#include <QString>

#include <functional>
#include <memory>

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

// Runs `run`; an error shows the error box "Napaka" and puts the normal pointer back.
void guarded(const std::function<void()> &run);

// Round(x, 2) of a double, halves to the even cent, as currency.
vb::Currency roundCents(double x);

} // namespace allocation

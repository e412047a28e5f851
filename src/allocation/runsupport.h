#pragma once
// What every allocation run does around its own reckoning: the period of the window, the
// user-level and one-month checks, the refusal of a period whose table may no longer be built,
// the cost centres opened for seeking, the refresh of the window, the transaction that makes a
// run whole or nothing, and the handler that turns an error into the error box.
#include "allocation/host.h"
#include "allocation/writers.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Recordset;
}
namespace obol {
class CallerTransaction;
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
// A period of several months: the cumulative window, which recomputes one month's statement,
// refuses it; the period window asks. False when the run does not go on.
bool monthsAllowed(const Host &host, const Period &period);
// A question asked before a run's transaction; a question answered Yes in an earlier pass of the
// same run (see QuestionFirst) is not asked again.
bool askOnce(const QString &text, int style, const QString &title = {});

// A run builds the statement of its period anew (the month, or the period window's table); a
// statement that may no longer be built (a date outside the allowed period, or a user who may
// not build statements) would be lost, so the run is refused first with a message.
bool periodMayBeRebuilt(const Host &host, const Period &period);
// The months of from..to a run builds from those days may be built (core::MonthsOfPeriod);
// otherwise the refusal names them (false).
bool statementMayBeBuilt(vb::Date from, vb::Date to);

// Before a run reckons anything: the amounts it adds up, those of the window's statement (the
// cumulative table, or the period window's table) and of `obol`, must all be summable; stored
// amounts that are not (written by another program) throw db::SumNotHeld naming the column and
// the rows. periodMayBeRebuilt checks them; a run that does not rebuild its period calls this.
// Should a run's own additions still pass the range of money (costs less revenues of amounts
// that are each held), `guarded` names the rows that cannot be added and subtracted together.
void requireStatementSumsHeld(const Host &host, const Period &period);

// The allocation a run writes: the origins (`izvor`) of its rows in `obol`, the days it reckons
// over (a run of the year to date: from January 1), and the types (`TIP`) of the statement rows
// it clears before it reckons. Its rows carry these days (DelitevOd, DelitevDo) besides their
// date. `layersOn` names the origins of the allocations the run reckons on top of (the
// corrections of the utility runs over their allocation): those are kept.
struct Allocation {
    QStringList origins;
    vb::Date from, to;
    QStringList clears;
    QStringList layersOn;
    // Whose rows of origin S the run writes: the sector run of the default entry and the KOMUNALA
    // entry's runs share the origin, and neither takes the other's rows for its own (rowsOf).
    RowsOf writes = RowsOf::Unknown;
};
// The days of the period itself: a run builds the statement of exactly these days before it
// reckons (the cumulative window the month of the start date from the start to the end date,
// the period window the table of its period), so they are the days its statement holds.
Allocation periodOf(const Period &period, const QStringList &origins, const QStringList &clears);
// From January 1 of the end date's year to the end date: the months before the end date's as
// they are built, the end month built from its first day to the end date.
Allocation yearToDateOf(const Period &period, const QStringList &origins, const QStringList &clears);
// Both dates of the period in one year; otherwise the run is refused with a message.
bool periodWithinOneYear(const Period &period);
// The months from..to (keys "yyyymm") that the cumulative statement holds no rows of. A run that
// reckons from months as they are built builds these first (buildMonths), so that none is left
// out of its reckoning unsaid; a month outside the allowed period cannot be built, and the run is
// refused before anything changes, naming those months (false).
QStringList monthsWithoutStatement(vb::Date from, vb::Date to);
bool monthsMayBeBuilt(const QStringList &months);
// Inside the run's transaction: each month built whole; the builds' notices are returned, with
// one naming the months that hold a statement now.
QStringList buildMonths(Host &host, const QStringList &months);

// Inside the run's transaction, before its first row: a run replaces exactly the allocation it
// recomputes. Every earlier allocation of the origins whose days lie within the new one's is
// deleted. Asked about before anything is written (askBeforeWriting), each named by its days (or
// its date) and the amount it closed, and deleted whole on Yes, are the earlier allocations the
// run would otherwise leave partly lost or twice in the statement:
//  - one of its origins whose days reach outside the new days;
//  - one of any other origin whose days meet the new days, whatever the types of its rows (two
//    firms' entries on one database, two kinds of run: both would close the same overhead),
//    except the origins the run layers on;
//  - one written before the days were kept on the rows (an older version of the program): its
//    days are not known, so it counts as reaching back to January 1 of its date's year.
// The rows the run writes from here on carry the new allocation's days. True when rows were
// deleted.
bool replaceAllocation(const Allocation &allocation);
// The allocation whose rows the running run writes (none outside replaceAllocation's run).
const Allocation *allocationWritten();

// A read-only snapshot of a query on the own database, the statement passed as it is.
std::shared_ptr<db::Recordset> openSums(const QString &sql);

// NALOGI opened for SeekEqual: the table with its index "nalogi", or an ordered query where
// the database offers no index seek.
std::shared_ptr<db::Recordset> openNalogi();

// Inside the run's transaction, after its last row: the statement of from..to built anew on
// the same connection (the window's rebuildStatement), so that the allocation and the statement
// are committed together. The build's notices are returned for showStatement.
QStringList rebuildStatement(Host &host, vb::Date from, vb::Date to);
// Inside the run's transaction, before it reckons: the earlier allocations go (replaceAllocation)
// and the statement of from..to is built anew without them, so that the run reckons from the days
// it names as its own, not from whatever was built before (another part of the month, or no
// statement at all). The build's notices are returned.
QStringList replaceAndBuild(Host &host, const Allocation &allocation, vb::Date from, vb::Date to);
// After the commit: the window opens its statement as stored (kreirajTAB(False)) and refills the
// grid while the statement is open; then the build's notices are shown.
void showStatement(Host &host, const QStringList &notices = {});

// The changes a run makes in the own database, as one transaction on cnZev: begun before the
// first delete, committed after the statement is built anew. It takes the write lock at once,
// so a second user's run waits for the first to end (under the busy timeout) and never
// interleaves with it. Builds of the statement run inside it. Copy tables that an older version
// of the runs left behind ("DelitevKopijaObol…", "DelitevKopijaKum…") are dropped in it. Left
// without commit (an error, a stop, a missing kind) it rolls back.
class RunTransaction {
public:
    RunTransaction();
    ~RunTransaction();
    RunTransaction(const RunTransaction &) = delete;
    RunTransaction &operator=(const RunTransaction &) = delete;
    void commit();
    // Rolls back now (as leaving without commit does).
    void rollback();

private:
    bool open_ = false;
    std::unique_ptr<obol::CallerTransaction> joined_;
};

// A question a run asks before it writes (keys that do not add up, ...). Inside the run's
// transaction askBeforeWriting throws it unless the same question was answered Yes already; the
// transaction rolls back, the question is asked with no lock held, and on Yes the run is done
// again with the answer. A question whose text has changed meanwhile (the data changed) is asked
// anew, so the run never writes what the user did not see.
class QuestionFirst : public std::exception {
public:
    explicit QuestionFirst(QString text) : text_(std::move(text)) {}
    const char *what() const noexcept override { return "question before writing"; }
    const QString &text() const { return text_; }

private:
    QString text_;
};
// The questions answered Yes in the passes before this one.
const QStringList &acceptedQuestions();
// Returns when `text` was answered Yes before; otherwise throws QuestionFirst.
void askBeforeWriting(const QString &text);

// A message of a run. While the run's transaction is open it waits until the transaction ends
// (so no box is open while the run holds the write lock); a message already shown in an earlier
// pass of the same run is not shown again.
void runNotice(const QString &text, int style, const QString &title);

// Runs `run`. An error or a stop shows its message and says that nothing was changed when the
// run's transaction was rolled back; the grid is then refilled from what is stored. A run that
// waited in vain for another user's run is told so. The normal pointer comes back.
void guarded(Host &host, const std::function<void()> &run);

// The message of a run that found the own database locked by another user.
QString busyMessage();
// The words added to an error's description when the run's changes were rolled back.
QString nothingChangedText();

// Round(x, 2) of a double, halves to the even cent, as currency.
vb::Currency roundCents(double x);

// A share a run reckons as a product (a factor, a part of a base) can pass the range of money
// although every amount it is reckoned from is held. Such a share is refused by words naming the
// cost centre that would bear it and what made it so large: "Delež stroškovnega mesta <centre>
// je prevelik, program ga ne more izračunati (<cause>)."
struct ShareSource {
    QString centre;
    QString cause;
    // Instead of "stroškovnega mesta <centre>" for a share that no cost centre bears ("za KLJUČ 1").
    QString whose;
};
// "faktor <value> v polju "<caption>"", and " stroškovnega mesta <owner>" when the factor is
// another centre's (a sector's factor).
QString factorCause(double factor, const QString &caption, const QString &owner = {});
// The same with the factor as it was typed.
QString factorCause(const QString &factor, const QString &caption, const QString &owner = {});
// "<what> <part> od <base>", amounts as the statement shows them.
QString baseCause(const QString &what, vb::Currency part, const QString &base, vb::Currency total);

// The refusal of a share money cannot hold.
class ShareNotHeld : public vb::Error {
public:
    explicit ShareNotHeld(const ShareSource &source);
};
// An overflow that no message names yet (not a ShareNotHeld, nor the sums of stored columns).
bool bareOverflow(const vb::Error &e);

// Runs `reckon`, the reckoning of one share (its product, and the sums and differences it takes
// part in); an overflow in it refuses the run by the words of `source`. Other errors go on, and so
// does an overflow when `source` names nobody.
template <class F>
decltype(auto) reckonShare(const ShareSource &source, F &&reckon)
{
    try {
        return std::forward<F>(reckon)();
    } catch (const vb::Error &e) {
        if (!bareOverflow(e) || (source.centre.trimmed().isEmpty() && source.whose.isEmpty()))
            throw;
        throw ShareNotHeld(source);
    }
}
// roundCents of a share; a share money cannot hold (past the range, or no number at all, as a
// factor of INF gives) is refused by the words of `source`.
vb::Currency shareCents(double x, const ShareSource &source);
// The same to four decimals, as currency keeps it.
vb::Currency shareAmount(double x, const ShareSource &source);

// Gives what rounding left over to the largest share (the first of equal ones), so that the
// shares add up to `target` exactly. Nothing happens without shares.
void settleRounding(std::vector<vb::Currency *> shares, vb::Currency target);

// Factors that add up to 1 within 0,0001 hand on the whole amount (three thirds of 0,33333, a
// factor typed as 0,60009): keys, sector factors and the keys editor's sum judge them alike.
bool factorsMakeOne(double sum);

// "Nalog <code> ni definiran!": a cost centre of the statement that the code list lacks.
QString undefinedCentreText(const QString &code);

} // namespace allocation

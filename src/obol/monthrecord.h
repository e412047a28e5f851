#pragma once
// What a month of OBOL_KUMULATIVNI was built from: the days it holds and what it read of the
// ledger (its ledger pass: the rows by kind and cost centre) and of the direct postings `obol`
// (their number and sum, allocations included), kept in a companion table of the own database,
// one row per month. The columns of OBOL_KUMULATIVNI, which other programs read, stay as they are.
//
// Whoever reads months asks monthsOutOfDate for those whose record differs from what it needs:
// another part of the month, a ledger that changed since, no record at all (a month built by an
// older version), or no statement. Those are built anew where the user may build them, or the
// reading is refused naming them and their days.
#include "core/period.h"
#include "platform/db/filemark.h"
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace db {
class Recordset;
}

namespace obol {

// The companion table.
extern const QString kMonthRecords;

// The days of from..to whose postings a statement takes from the ledger: from the cut-off TGKOD
// on, none at all when it lies after `to` (false). A cut-off that is no date is left to the build
// to refuse: the days are then taken as given.
bool ledgerDays(vb::Date from, vb::Date to, vb::Date &first);
// The statement's pass over the ledger's postings of from..to: their amounts summed by kind and
// cost centre (ledgerQuery), read whole on the ledger's own connection. `caseForm` as there. With
// the rows, what they were read for (the days and the settings that choose and sum the postings)
// and the marks of the files they were read from (the ledger with its kinds, the accounts' code
// list): while those stand, a pass gives the same rows.
struct LedgerPass {
    std::shared_ptr<db::Recordset> rows;
    QString key;
    std::vector<std::optional<db::FileMark>> marks; // empty where a file cannot be marked
};
LedgerPass openLedgerPass(vb::Date from, vb::Date to, bool caseForm);

// What a statement of a run of days read: of the ledger, the rows of its ledger pass (their
// number, the sums of the cost kinds and of the revenue kinds, and a digest of every row's kind,
// cost centre and amount); of the direct postings `obol`, their number and sum (allocations
// included). So a month is out of date exactly when building it again would change what it took
// from either: a posting booked, changed or deleted in its days on an account and cost centre it
// reads, a posting moved to another kind or centre, a direct posting of its days. A change to a
// posting the statement does not take (another class of accounts, a posting left out by its
// status or document) leaves it as it is.
struct LedgerState {
    qint64 count = 0;
    vb::Currency debit, credit;
    QString lastChange; // the digest of the ledger rows
    qint64 directCount = 0;
    vb::Currency directSum;
    bool operator==(const LedgerState &) const = default;
};
// The state of the days as they are now: a ledger pass is made for it unless its files have not
// changed since the ledger's part of these days was last taken (by a build or a reader).
LedgerState ledgerStateOf(vb::Date from, vb::Date to);
// The ledger's part of a state from the rows of a ledger pass (set, the rows left at their first;
// kept for ledgerStateOf while the pass's files stand), and the direct postings' part: a build
// takes its state from the pass it builds from.
void addLedgerRows(LedgerState &s, const LedgerPass &pass);
void addDirectPostings(LedgerState &s, vb::Date from, vb::Date to);

// Records (inside the caller's transaction, on cnZev) that `month` ("yyyymm") holds the days
// from..to as the ledger state gives them; creates the table when it is missing.
void recordMonth(const QString &month, vb::Date from, vb::Date to, const LedgerState &state);
// The record of a month as text (for a build that compares the month before and after).
QString monthRecordText(const QString &month);
// After the direct rows of a month were refreshed from `obol` for from..to: a month recorded for
// exactly those days records the direct postings as they are now (what it took of the ledger stays
// as recorded).
void refreshMonthRecord(const QString &month, vb::Date from, vb::Date to);

// The period tables Obol_<ddmmyyyy>_<ddmmyyyy> record the same in a sibling table, one row per
// table (its days are in its name): what the ledger and the direct postings held of its days when
// it was built. Its name does not begin with "Obol_", which names the period tables themselves.
extern const QString kPeriodRecords;
// Records (inside the build's transaction, on cnZev) that `table` was built from the state given.
void recordPeriodTable(const QString &table, const LedgerState &state);
// Whether a period table of from..to is what a reader of those days needs.
enum class PeriodTableState {
    Current,       // built from the ledger as it is now
    Unknown,       // no record (an older version built it): read as it is
    LedgerChanged, // built before the ledger or the direct postings of its days changed
};
PeriodTableState periodTableState(const QString &table, vb::Date from, vb::Date to);
// "Obol_01022012_29022012 (obdobje 01.02.2012 - 29.02.2012) je kreiran pred spremembo knjižb ..."
QString periodTableOutOfDateText(vb::Date from, vb::Date to);

// A month whose statement is not what a reader needs.
struct MonthOutOfDate {
    enum Why {
        NotBuilt,      // no rows and no record
        Unknown,       // rows without a record (an older version built it)
        OtherDays,     // built for other days of the month
        LedgerChanged, // built before the ledger of its days changed
    } why = NotBuilt;
    QString key;
    vb::Date from, to;             // the days the reader needs
    vb::Date storedFrom, storedTo; // the days it holds (OtherDays, LedgerChanged)
};
// The months of from..to (each month's days as `days` takes them) whose statement differs from
// what the reader needs. `withUnknown`: months without a record count as out of date.
std::vector<MonthOutOfDate> monthsOutOfDate(vb::Date from, vb::Date to, core::MonthDays days, bool withUnknown = true);
QStringList keysOf(const std::vector<MonthOutOfDate> &months);
// "02.2025 (shranjeni dnevi 01.02.2025 - 14.02.2025, potrebni 01.02.2025 - 28.02.2025)", one per month.
QString outOfDateText(const std::vector<MonthOutOfDate> &months);

} // namespace obol

#pragma once
// What a month of OBOL_KUMULATIVNI was built from: the days it holds and what it read of the
// ledger (the number, the debit and credit sums and the last booking date of the postings of
// those days) and of the direct postings `obol` (their number and sum, allocations included),
// kept in a companion table of the own database, one row per month. The columns of
// OBOL_KUMULATIVNI, which other programs read, stay as they are.
//
// Whoever reads months asks monthsOutOfDate for those whose record differs from what it needs:
// another part of the month, a ledger that changed since, no record at all (a month built by an
// older version), or no statement. Those are built anew where the user may build them, or the
// reading is refused naming them and their days.
#include "core/period.h"
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace obol {

// The companion table.
extern const QString kMonthRecords;

// What the ledger and the direct postings hold of a run of days.
struct LedgerState {
    qint64 count = 0;
    vb::Currency debit, credit;
    QString lastChange; // the latest booking date, as text; empty without postings
    qint64 directCount = 0;
    vb::Currency directSum;
    bool operator==(const LedgerState &) const = default;
};
LedgerState ledgerStateOf(vb::Date from, vb::Date to);

// Records (inside the caller's transaction, on cnZev) that `month` ("yyyymm") holds the days
// from..to as the ledger state gives them; creates the table when it is missing.
void recordMonth(const QString &month, vb::Date from, vb::Date to, const LedgerState &state);
// The record of a month as text (for a build that compares the month before and after).
QString monthRecordText(const QString &month);
// After the direct rows of a month were refreshed from `obol` for from..to: a month recorded for
// exactly those days records the direct postings as they are now.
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

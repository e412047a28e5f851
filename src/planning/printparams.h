#pragma once
// What the two plan print dialogs hand to the report printer: the report name and the parameter
// array for a to-date and a range of projects.
#include "core/ledgersums.h"
#include "platform/vb/variant.h"

#include <QString>

#include <vector>

namespace planning {

enum class PlanReport { Summary, Analytic };

struct PlanReportInfo {
    QString objectName; // the dialog's name
    QString caption;
    QString reportName;
};
const PlanReportInfo &planReportInfo(PlanReport kind);

// The parameter array (0..13, or 0..14 for the analytic plan, and 15: the ledger postings the
// actual figures are read from, `ledger`, as counted postings: those of status 'S' left out, as
// every reader of the ledger leaves them out). `to` is the to-date, or the zero date when none;
// `toText` the date field's text as shown; `from`/`until` the project range as typed (single
// quotes are doubled here, the printer puts these elements in raw).
std::vector<vb::Variant> planReportParams(PlanReport kind, vb::Date to, const QString &toText, const QString &from,
                                          const QString &until, const QString &ledger = QStringLiteral("GK.promet"));

// The amounts of the own database a plan printout sums: the analytic plan the values of every
// kind's plan lines (planned and actual apart), the summary plan each project's items, totals and
// result (planned and recomputed apart).
std::vector<core::SummedAmount> planReportSums(PlanReport kind);

// The ledger postings a plan printout reads its actual figures from for the to-date `to`: the
// working year's ledger ("GK.promet"), or, for a date before the working year, the firm's ledger
// archive when it keeps one ("GKARH.promet", the archive attached to the own database for it),
// as the indicators read it. Empty, with the words for the user in `error`, when the archive
// cannot be read so (an archive or own database on a database server), or when the date lies after
// the working year, in no ledger file (core::LedgerFilesOfPeriod).
QString planLedger(vb::Date to, QString &error);

// The to-date a dialog opens with: the last day of the month before the previous one, within the
// years the ledger files hold (core::WithinLedgerYears).
vb::Date defaultToDate(vb::Date today);

// The name of a month (1..12) in capitals, as the plan reports head their month.
QString monthName(int month);

} // namespace planning

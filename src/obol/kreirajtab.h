#pragma once
// The build drivers of the two statement windows (kreirajTAB): read the window's period, decide
// from the user level, the allowed date period and the table's existence whether rows are built,
// run the builder for the period or month by month, and open the statement recordset rsObol (and
// rsObolP for the comparison) at the window's cost-centre level. Messages and questions go
// through the prompter; a build stopped by the user is reported and leaves obolOdprt False.
#include "core/period.h"
#include "obol/obolstate.h"

#include <QString>
#include <QStringList>

namespace obol {

// ZevObol.kreirajTAB(Posodobi): the cumulative window.
void kreirajTABKumulativni(ObolWindowState &state, ObolChoices &choices, BuildProgress &progress, bool Posodobi);

// RukObol.kreirajTAB(): the period window.
void kreirajTABPeriod(ObolWindowState &state, ObolChoices &choices, BuildProgress &progress);

// The statement built anew inside the caller's open transaction (CallerTransaction): the
// cumulative window's month of `from` (the days from..to) in OBOL_KUMULATIVNI, or the period
// window's table of from..to, that table and the tables enclosing its period replaced as the
// statement request replaces them. The statement recordset is left closed (obolOdprt False);
// the build's notices are returned.
QStringList rebuildStatementInTransaction(ObolWindowState &state, BuildProgress &progress, Mode mode, vb::Date from,
                                          vb::Date to);

// The months from..to (keys "yyyymm") that OBOL_KUMULATIVNI holds no rows of (none when the
// table is not there: that is told on its own).
QStringList unbuiltCumulativeMonths(vb::Date from, vb::Date to);
// The words for months of a period (or of the comparison period) the cumulative statement is not
// built for (each for the days the reader needs): which they are, those no build can fill and why
// (the archive's, those after the working year, those outside the allowed period), and who may
// build the others.
QString unbuiltCumulativeMonthsMessage(const core::PeriodMonths &missing, bool comparison = false);
// Tells the user those words when months of from..to are not built; false when there are such
// months.
bool tellUnbuiltCumulativeMonths(vb::Date from, vb::Date to, bool comparison = false);
// The one way a reader outside the statement windows (the printouts of the cumulative statement,
// "Izpis poročila", the realization, the mass printout) takes the months of OBOL_KUMULATIVNI for
// the days from..to, read as the cumulative window reads them (each month for the days of it the
// period covers): a month built for other days or before its ledger changed is built anew
// where the user may build it, or the reading is refused naming the month and its days; months
// not built are told. False when the months may not be read as they are.
bool cumulativeMonthsReadable(vb::Date from, vb::Date to, bool comparison = false);
// The same for a period table Obol_<ddmmyyyy>_<ddmmyyyy> a printout reads: a table built before the
// ledger or the direct postings of its days changed is built anew where the user may build it, or
// the reading is refused naming its period. False when it may not be read as it is.
bool periodTableReadable(const QString &table);
// The refusal to build a period (or the comparison period) with months the ledger archive holds.
QString archivedBuildRefusal(const QStringList &months, bool comparison);
// The refusal to build months that may not be built (core::MonthsOfPeriod), naming them and why.
QString buildRefusal(const core::PeriodMonths &months, bool comparison);

// Creates OBOL_KUMULATIVNI with its index "kljuc" in the own database (cnZev).
void createKumulativni();

// The statement (or comparison) recordset on cnZevShape: client-side, static, optimistic. `sql`
// reads `table`; stored amounts of it the query cannot add are refused (db::SumNotHeld) naming the
// column "Znesek" and the table's rows.
std::shared_ptr<db::Recordset> openStatement(const QString &sql, const QString &table);

// Who may build a statement, shown under a statement a user finds not built.
extern const QString kBuiltByLevel01;
// The text "Kreiranje ... prekinjeno" shown after a stopped build.
extern const QString kBuildStoppedMessage;
// The line shown under what is wrong with a source file the build could not use.
extern const QString kBuildRefusedMessage;

} // namespace obol

#pragma once
// The plan header shared by the plan windows: the list of plans with its filter options, the
// record counter, the project picker's query, finding a project's plan, the check before a
// plan is written and the warning about a change not yet saved.
#include <QString>

class QWidget;

namespace db {
class Recordset;
}
namespace grid {
class BoundFields;
}

namespace planning {

// The list options of the plan windows: "Aktivni", "Neaktivni", "Vsi".
enum PlanListOption { ActivePlans = 0, InactivePlans = 1, AllPlans = 2 };
// The filter of an option ("aktiven = #true# ", "aktiven = #false# ", or none).
QString planListFilter(int option);

// At load: when the list has rows, only the active plans sorted by `sortField`, read again.
void applyLoadOrder(db::Recordset &rs, const QString &sortField);
// An option chosen: its filter, then the list read again under it.
void applyPlanListOption(db::Recordset &rs, int option);

// The record counter: the current row's position, "/" and the number of rows ("3/17"); the
// empty text when there is no current row.
QString recordCounter(const db::Recordset &rs);

// A text put between single quotes in a query or a criterion, its quotes doubled.
QString sqlText(const QString &text);

// The cost centres the project picker offers (open ones: not of status "Z" or "N") and the code
// it starts from. A typed text longer than one character (trimmed) picks the codes containing
// it, from the first; a shorter one picks all, from the first code not below it.
struct ProjectPickerQuery {
    QString sql;
    QString search;
};
ProjectPickerQuery projectPickerQuery(const QString &boxText);
// The criterion that finds a code from `search` on: "nalog >='…' ".
QString pickerStartCriterion(const QString &search);

// Finds the plan of a project in the list. The list's filter may hide it: then the whole list is
// searched, and when the plan is there the filter is cleared (the caller shows "Vsi") and the list
// stands on it. With no plan the list stands past its last row.
enum class PlanLocation { NotFound, Shown, ShownAfterClearingTheFilter };
PlanLocation locatePlan(db::Recordset &rs, const QString &projekt);

// The check before a plan is written: with a project in the project box the boxes go into the
// current row and the row is written (true); else "Vnesi projekt!", the focus goes to the project
// box and nothing is written (false).
bool kontrola(const QString &projectBoxText, grid::BoundFields &fields, QWidget *projectBox);

// "Trenuten zapis še ni shranjen! " and "Izberi najprej gumb SHRANI ali OPUSTI" on two lines,
// titled "Opozorilo!".
QString pendingChangeText();
void warnPendingChange();

} // namespace planning

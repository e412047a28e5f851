#pragma once
// The filter dialog's memory and its condition builder, apart from the dialog's widgets.
// Each of the 31 filter slots keeps, for the run of the program, the conditions built so far
// (each with its own joining operator in front, so the filter text is their plain
// concatenation), the filter text last shown and the saved filters. Lists that name the same
// slot share all of it.
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace dialogs {

constexpr int kFilterSlots = 31;
constexpr int kFilterConditions = 41; // places 0 to 40
constexpr int kSavedFilters = 21;     // places 0 to 20; 20 kept at a confirmation

struct FilterSlot {
    std::array<QString, kFilterConditions> filterConditions;
    int filterConditionCount = 0;
    QString filterCurrentText;
    std::array<QString, kSavedFilters> filterSavedFilters;
};

// The slot of a number, or nullptr outside 0 to 30.
FilterSlot *filterSlot(int ast);
// Every slot empty again (the program's start).
void resetFilterSlots();

// The literal of a value for a field of an ADO type (-1: the recordset has no such field):
// "#v#" for dates (7, 8, 135; a value that is no date as a text, which such a field refuses),
// 'v' with its quotes doubled for texts (10, 12, 129, 130, 200 to 203), and for anything else
// the value read as a number under the regional settings and written with a point ("" when it
// is no number).
QString filterLiteral(int adoType, const QString &value);
bool isFilterTextType(int adoType);

// A value typed for a number field (an ADO type other than a text or a date; -1, no such field,
// takes anything) read by the one rule of typed numbers: nullopt when the field holds it, else
// the message that refuses it by the field's name ("abc", an empty text, a number past the
// field's type).
std::optional<QString> valueRefusal(int adoType, const QString &field, const QString &value);

// The operator and literal of a condition: "=" on a text field asks for a prefix (Like 'v%'),
// "==" is an exact "=", anything else is used as typed.
struct ConditionParts {
    QString op;
    QString literal;
};
ConditionParts conditionParts(int adoType, const QString &operacija, const QString &value);

// The filter text of a slot's conditions from place 0 to `last`.
QString conditionsText(const FilterSlot &s, int last);

// Builds one condition and stores it at the slot's next place (the last place is replaced
// when all are in use). Returns the new filter text. sqlText is the filter text shown now: an
// empty one (or a slot without conditions) starts the list again without a joining operator.
QString buildCondition(FilterSlot &s, const QString &sqlText, int adoType, const QString &field,
                       const QString &operacija, const QString &value, const QString &logical);

// Removes the last condition. Returns the filter text of those left; `cleared` when none is.
QString undoCondition(FilterSlot &s, bool &cleared);

// The saved filter becomes the whole filter (one condition).
QString replaceWithSaved(FilterSlot &s, const QString &saved);
// The saved filter is joined to the filter as a further condition.
QString addSaved(FilterSlot &s, const QString &sqlText, const QString &logical, const QString &saved);

// True when a text compares, character code by character code, greater than one blank.
bool greaterThanBlank(const QString &s);

} // namespace dialogs

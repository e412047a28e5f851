#pragma once
// The period and comparison date fields of the statement windows: the whole text selected on
// entering, Enter moves on to the next field, and on leaving the text is completed (a missing
// year or month taken from today). A period field must hold a date; a comparison field may also
// stay empty. `left` runs after the field has been left with an accepted text, told how it was
// left and which widget took the focus then.
#include <Qt>

#include <functional>

class QWidget;

namespace grid {
class MaskedDateBox;
}

namespace obol {

using DateFieldLeft = std::function<void(Qt::FocusReason reason, QWidget *to)>;
void attachStatementDateField(grid::MaskedDateBox &box, bool required, DateFieldLeft left = {});

// The check on leaving, as attached above (also for tests): true when the field may be left.
bool checkStatementDateField(grid::MaskedDateBox &box, bool required);

} // namespace obol

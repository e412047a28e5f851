#pragma once
// Date entry in the masked "##.##.####" fields and the company-wide allowed date period kept in
// the table `obdobje` of the own database.
#include "platform/vb/variant.h"

#include <QString>

namespace grid {
class MaskedDateBox;
}

namespace core {

// The completed text of a masked date field (vb::completeTypedDate), given its 10-character text with the blanks of the
// untyped places (day in positions 1-2, month 4-5, year 7-10):
//  - an untouched field (only the two points left) gives "";
//  - day and month without a year get the current year;
//  - a text without a month gets the current month;
//  - anything else comes back as it is.
// Today's date comes from vb::Today(), so tests fix it with vb::setClockForTesting.
QString CompleteDate(const QString &text);

// The check of a date field, by the one reader of typed dates (vb/typeddate.h): the completed
// text "" empties the field and is accepted, a date of the firm's years is written back whole
// and accepted, anything else is refused (the field keeps the focus). It shows nothing: on
// leaving the field the box itself has named the fault already; a caller that checks later
// names it with dateBoxRefusal.
bool ValidateDateBox(grid::MaskedDateBox &box);
// The message that refuses the box's text by the field's name (an empty box: no date).
QString dateBoxRefusal(const grid::MaskedDateBox &box, const QString &fieldName);
// Installs ValidateDateBox as the field's check on leaving it.
void attachDateCompletion(grid::MaskedDateBox &box);

// True when the date lies in the allowed period (both ends included) or there is no limit: no
// table named exactly "obdobje" in the own database or no row. A Null in one column leaves the
// period open on that side only (core::ReadAllowedPeriod). The period is read anew on every call.
// Database errors reach the caller.
bool IsDateInAllowedPeriod(vb::Date date);

// False for Null; otherwise whether the value equals the date by VB's comparison (a value with a
// time of day is not equal to the bare date).
bool IsSameDate(const vb::Variant &value, vb::Date date);

} // namespace core

#pragma once
// The one reading of a date a user typed: into a masked date box, a grid's date column or a
// dialog. The check on leaving a field and the code that acts on the value afterwards both take
// the date this reader gives, never a second reading of the text.
//
// A typed date has a day, a month and a year, in that order, separated by points ("15.11.2026",
// "15.6.26"; the blanks a masked box leaves in the places not typed are skipped), or is eight or
// six digits in a row ("15112026", "150626"). Day and month alone ("5.3", "5.3.") are of this
// year, as the masked box completes them. The year has four digits, or two, which are read by
// the regional rule that CDate follows as well (regional.h: 00..49 are 2000..2049, 50..99
// 1950..1999). A year of one or three digits ("15.11.202"), a missing day or month (".06.2026"),
// a time of day or anything else is no typed date.
//
// The year must lie in the firm's plausible range: from kFirstTypedYear (1990) to
// kTypedYearsAhead (10) years after this year by vb::Today(); a date outside is refused as such.
//
// The masked box's own completion (a missing year or month taken from today) comes first:
// completeTypedDate.
//
//   const vb::TypedDate d = vb::readTypedDate(box.Text());
//   if (!d.ok() && !d.empty()) refuse(vb::typedDateRefusal(d, "Datum od", box.Text()));
#include "platform/vb/variant.h"

#include <QString>

namespace vb {

constexpr int kFirstTypedYear = 1990;
constexpr int kTypedYearsAhead = 10;
// The last year a typed date may have (this year + kTypedYearsAhead).
int lastTypedYear();

enum class TypedDateFault { None, Empty, NotDate, YearOutOfRange };

struct TypedDate {
    TypedDateFault fault = TypedDateFault::Empty;
    Date date{};
    bool ok() const { return fault == TypedDateFault::None; }
    bool empty() const { return fault == TypedDateFault::Empty; }
};

// The completed text of a masked "##.##.####" field (10 characters, blanks in the places not
// typed; day in positions 1-2, month 4-5, year 7-10):
//  - an untouched field (only the two points left) gives "";
//  - day and month without a year get the current year;
//  - a text without a month gets the current month;
//  - anything else comes back as it is.
QString completeTypedDate(const QString &maskedText);

// Reads a typed text; a masked field's text is completed first. An empty text, or one of only
// blanks and points, is Empty.
TypedDate readTypedDate(const QString &text);

// The message that refuses a typed date by the field's name; "" for a date that is ok or empty.
QString typedDateRefusal(const TypedDate &read, const QString &fieldName, const QString &text);

// The canonical text of a date as a masked field holds it: "dd.mm.yyyy".
QString typedDateText(Date d);

} // namespace vb

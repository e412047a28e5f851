#pragma once
// The one conversion of a number that comes from outside the program: a typed field, a settings
// key, a report definition, a graph file, a workbook cell, a dBASE field, a modem file. It never
// raises an error: a text that is no number, or a number the asked type cannot hold, comes back
// as a fault the caller reports by the field's or the key's name.
//
// Cannot be held: past the type's range (Currency beyond ±922 337 203 685 477,5807, Double beyond
// ±1,8E308, "1E400"), and the values that are no finite number at all: NaN and ±infinity (as
// texts "NaN", "Inf", "-Infinity", "1.#INF" …, or as the doubles a binary file holds). A negative
// zero ("-0", "-0,00") is zero.
//
//   const vb::NumberRead n = vb::readNumber(box->text(), vb::NumberType::Currency);
//   if (n.fault == vb::NumberFault::OutOfRange) ... "Število v polju … je preveliko!"
//   else if (n.ok()) amount = n.value.currencyValue();
#include "platform/vb/variant.h"

#include <QString>

namespace vb {

enum class NumberFault { None, NotNumber, OutOfRange };

// The type the number is to be held in. Integer and Long round half to the even neighbour, as
// CInt and CLng do.
enum class NumberType { Integer, Long, Double, Currency };

// How a text is read:
//  - Regional: the whole text as a number under the regional settings, as CDbl and CCur read it
//    ("1.234,5", "(12)", "-3 €", "1,5E3"); anything else is NotNumber;
//  - Leading: the leading number as Val reads it ("2011abc" is 2011, "abc" is 0, "." the only
//    decimal point, blanks anywhere skipped): never NotNumber.
enum class NumberSyntax { Regional, Leading };

struct NumberRead {
    NumberFault fault = NumberFault::NotNumber;
    // The number in the asked type (Integer, Long, Double or Currency); Empty on a fault.
    Variant value;
    bool ok() const { return fault == NumberFault::None; }
    // The value as a Double (0 on a fault).
    double number() const;
};

NumberRead readNumber(const QString &text, NumberType type, NumberSyntax syntax = NumberSyntax::Regional);
// A number a file holds in binary form (a workbook cell, a dBASE field as its reader gives it).
NumberRead checkNumber(double value, NumberType type);

// For readers that report a failing key or line through their own error path: the number, or
// error 6 (overflow) whose description names the text ("Število »1E400« je zunaj obsega.") for
// a number the type cannot hold, error 13 (type mismatch) for a Regional text that is no number.
Variant numberOrRaise(const QString &text, NumberType type, NumberSyntax syntax = NumberSyntax::Leading);
// The description of that error for a text.
QString outOfRangeText(const QString &text);

// The largest and the smallest value a type holds (Double: ±DBL_MAX).
double highestOf(NumberType type);
double lowestOf(NumberType type);

} // namespace vb

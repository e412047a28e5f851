#pragma once
// VB's Str: a number as text for files and machines, whatever the regional settings.
#include "platform/vb/variant.h"

#include <QString>

namespace vb {

// A blank before a number that is not negative, a minus sign before a negative one; "." as
// the decimal point, no grouping, and no "0" before the point of a number below one:
// Str(123) = " 123", Str(-2.5) = "-2.5", Str(0.25) = " .25", Str(1E+20) = " 1E+20".
// Doubles keep 15 significant digits as CStr does. A text is read as a number under the
// regional settings first (error 13 when it is none); Empty gives " 0"; Null raises 94;
// a Boolean gives "True" or "False", a date its CStr text.
QString Str(const Variant &v);
QString Str(double v);

} // namespace vb

#pragma once
// VB's Format function under the regional settings.
//
// Numbers: "0" digit or zero, "#" digit or nothing, "." decimal point, "," grouping (and,
// right before the point, scaling by 1000), "%" percent, "E+0"/"E-0" exponent, literal text,
// "\x" one literal character, "…" quoted text; up to four sections separated by ";":
// positive;negative;zero;Null. Halves round away from zero. Named: "General Number",
// "Currency", "Fixed", "Standard", "Percent", "Scientific", "Yes/No", "True/False", "On/Off".
// Dates: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right after h or before s),
// y yy yyyy, q, w, ww, h hh, n nn, s ss, AM/PM, am/pm, A/P, a/p, AMPM, c, "/" the date
// separator ("."), ":" the time separator. Named: "General Date", "Long Date",
// "Medium Date", "Short Date", "Long Time", "Medium Time", "Short Time".
// Text: "@" character or blank, "&" character or nothing, "<" lower case, ">" upper case,
// "!" fills from the left.
// Without a pattern Format is CStr, except that Null gives "" and Empty "".
#include "platform/vb/variant.h"

#include <QString>

namespace vb {

QString Format(const Variant &v, const QString &pattern = {});

} // namespace vb

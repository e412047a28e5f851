#pragma once
// VB's conversion and test functions. Text is read under the regional settings
// (regional.h): CDbl("1.234,5") = 1234.5, CDate("1.2.2010") = 1 February 2010.
// Errors are raised as vb::Error: 13 type mismatch, 6 overflow, 94 invalid use of Null.
#include "platform/vb/variant.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace vb {

QString CStr(const Variant &v);
double CDbl(const Variant &v);
Currency CCur(const Variant &v);
int32_t CLng(const Variant &v);
int16_t CInt(const Variant &v);
bool CBool(const Variant &v);
Date CDate(const Variant &v);
// The date part and the time part of CDate(v).
Date DateValue(const Variant &v);
Date TimeValue(const Variant &v);

// VB Val: the leading number of a text; blanks, tabs and line feeds anywhere are skipped,
// "." is the decimal point whatever the regional settings, "&H"/"&O" read hexadecimal/octal.
// Val("12,5") = 12, Val(" 1 2 3") = 123, Val("&HFF") = 255, Val("abc") = 0.
double Val(const QString &s);

// True when CDbl would succeed: a number, Empty, a Boolean, or a text that reads as a
// number under the regional settings. Null and dates are not numeric. The grouping
// separator "." counts only before groups of three digits, so "12.5" and "1.2.2010" are
// not numbers.
bool IsNumeric(const Variant &v);
// True when CDate would succeed on a text or a date: a Date, or a text that reads as a
// date or time ("1.2.2010", "01.02.10", "1/2/2010", "2010-02-01", "1. februar 2010",
// "13:45"). A number, or a text of one number, is no date.
bool IsDate(const Variant &v);

// Text read under the regional settings; nullopt when it is not a number or a date.
std::optional<double> parseNumber(const QString &s);
std::optional<Date> parseDate(const QString &s);

// VB Round: halves go to the even neighbour (banker's rounding). Digits 0..22.
double Round(double x, int digits = 0);
Currency Round(Currency x, int digits = 0);
// Keeps the type of its argument (a text becomes Double); Null gives Null.
Variant Round(const Variant &x, int digits = 0);

// Int rounds down, Fix toward zero; both keep the type (Null gives Null).
double Int(double x);
double Fix(double x);
Variant Int(const Variant &x);
Variant Fix(const Variant &x);
double Abs(double x);
Variant Abs(const Variant &x);
int Sgn(double x);
Variant Sgn(const Variant &x);

// Hexadecimal and octal text of a whole number (Hex(255) = "FF", Hex(-1) = "FFFFFFFF");
// Null gives "".
QString Hex(const Variant &v);
QString Oct(const Variant &v);

bool IsNull(const Variant &v);
bool IsEmpty(const Variant &v);
VarType VarTypeOf(const Variant &v);
// Access's Nz: the value, or `ifNull` when it is Null (Empty when not given).
Variant Nz(const Variant &v, const Variant &ifNull = Variant());

} // namespace vb

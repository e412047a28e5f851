#pragma once
// Small text routines used throughout the program: tokens and lines, conversion of the
// Slovenian letters for DOS-era targets, Null-safe field values, filling to a width, and a
// few window and recordset tests.
#include "platform/vb/variant.h"

#include <QString>

namespace db {
class Field;
class Recordset;
}

namespace core {

// Texts handled by the token, line and code-page routines hold at most this many
// characters; a longer one raises error 6 (overflow).
constexpr int kMaxRoutineText = 32767;

// The first token of a list; `text` keeps the rest. "," outside quotes separates tokens and
// ";" outside quotes ends the list (what follows is dropped). A single or double quote
// toggles quoting and is dropped; the character of code 1 stands for a double quote.
// Blanks inside and around a token stay; the rest after a "," loses its leading blanks.
QString NextToken(QString &text);

// The text before the first carriage return; `text` keeps what follows it (a line feed
// right after the carriage return is consumed too). A lone line feed ends no line.
QString NextLine(QString &text);

// The text with the Slovenian letters converted for a DOS-era target, by mode:
//  "000"  unchanged (Null raises error 94);
//  "437"  the Yugoslav 7-bit forms (š {, Š [, ž `, Ž @, č ~, Č ^, đ |, Đ \);
//  "SCZ"  the plain letters, and ";" becomes ",";
//  other  the code page 852 bytes.
// Each character of the result stands for one byte, as Windows-1250 reads it, so
// text::encodeCp1250 of the result gives the bytes to send. Null and an empty result
// give a single blank.
QString WindowsToCodePage(const vb::Variant &value, const QString &mode);
// š Š ž Ž č Č to their Yugoslav 7-bit forms; đ, Đ and ";" stay. Null or an empty result
// gives a single blank.
QString WindowsToYuAscii(const vb::Variant &value);

// Null gives 0; a value that does not convert gives 0 too.
vb::Currency NzCurrency(const vb::Variant &value);
// Null gives the empty text; other values as CStr (conversion errors pass on).
QString NzString(const vb::Variant &value);
// Null gives False; other values as CBool (conversion errors pass on).
bool NzBoolean(const vb::Variant &value);
// True for Null and Empty only.
bool IsNullOrEmpty(const vb::Variant &value);
// The same for the current value of a recordset field.
vb::Currency NzCurrency(const db::Field &field);
QString NzString(const db::Field &field);
bool NzBoolean(const db::Field &field);
bool IsNullOrEmpty(const db::Field &field);

// The text filled in front (PadLeft) or behind (PadRight) with `fill` to `length`
// characters; a longer text is cut from the left (PadLeft) or the right (PadRight). A length
// of 0 or less gives the empty text. An empty fill for a text that is too short raises
// error 5.
QString PadLeft(const QString &text, int length, const QString &fill);
QString PadRight(const QString &text, int length, const QString &fill);

// True when a loaded window (a top-level widget) has that object name, in any letter case.
bool IsFormLoaded(const QString &formName);

// True when the recordset has a field of that name, in any letter case.
bool FieldExists(db::Recordset &rs, const QString &fieldName);

// Lets pending window events run (the user's input waits for the caller's work to end), then
// shows the hourglass pointer (HourglassOn) or the normal pointer (HourglassOff). No nesting:
// one HourglassOff ends any number of HourglassOn.
void HourglassOn();
void HourglassOff();

} // namespace core

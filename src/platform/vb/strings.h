#pragma once
// VB's string functions, 1-based as in VB. The QString forms work on texts; the Variant
// forms (chosen only for a vb::Variant argument) propagate Null as VB does
// (Mid(Null, 1) is Null) and convert other values with CStr.
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <concepts>

namespace vb {

// Characters from `start` (1-based; error 5 below 1); len < 0 means to the end.
QString Mid(const QString &s, int start, int len = -1);
QString Left(const QString &s, int len);  // error 5 on a negative length
QString Right(const QString &s, int len); // error 5 on a negative length
int Len(const QString &s);
// Blanks only (U+0020), as VB trims; tabs stay.
QString Trim(const QString &s);
// Trim on the string itself: without a copy where the string holds its text alone.
void TrimInPlace(QString &s);
QString LTrim(const QString &s);
QString RTrim(const QString &s);
QString UCase(const QString &s);
QString LCase(const QString &s);
// The longest text Space and String make (a VB string's length in bytes is a signed 32-bit
// count). A negative count raises error 5; a longer one, or one the memory cannot hold, 14.
constexpr int kMaxStringLength = 0x3FFFFFFF;
QString Space(int n);
QString String(int n, QChar ch);
QString String(int n, const QString &s); // the first character of s; error 5 when s is empty
QString StrReverse(const QString &s);

// Position (1-based) of s2 in s1 from `start`, 0 when not found; InStr(s, "") = start
// (0 when start is beyond the end). Text mode ignores case.
int InStr(int start, const QString &s1, const QString &s2, CompareMode mode = CompareMode::Binary);
int InStr(const QString &s1, const QString &s2, CompareMode mode = CompareMode::Binary);
// Searches backwards from `start` (-1 = the end).
int InStrRev(const QString &s1, const QString &s2, int start = -1, CompareMode mode = CompareMode::Binary);
// VB Replace: the result starts at `start`; count -1 replaces all.
QString Replace(const QString &s, const QString &find, const QString &with, int start = 1,
                int count = -1, CompareMode mode = CompareMode::Binary);
// -1, 0 or 1. Binary compares character codes; Text uses textCompare.
int StrComp(const QString &a, const QString &b, CompareMode mode = CompareMode::Binary);
QStringList Split(const QString &s, const QString &delimiter = QStringLiteral(" "), int limit = -1,
                  CompareMode mode = CompareMode::Binary);
QString Join(const QStringList &parts, const QString &delimiter = QStringLiteral(" "));

// Windows-1250 codes: Asc("č") = 232, Chr(232) = "č". Asc of an empty text and Chr outside
// 0..255 raise error 5; a character without a Windows-1250 byte gives Asc 63 ("?").
int Asc(const QString &s);
QString Chr(int code);
int AscW(const QString &s);
QString ChrW(int code);

// VB Like: "*" any run, "?" one character, "#" one digit, "[a-z]" "[!x]" character lists
// (a "-" first or last is literal); Text mode ignores case and compares as textCompare.
bool Like(const QString &text, const QString &pattern, CompareMode mode = CompareMode::Binary);

// The order of VB's text compare and of the database's text columns under the regional
// settings: case-insensitive, Slovenian alphabet (č after c, š after s, ž after z, ć and đ
// after č and d); other accented letters sort with their base letter and, between texts
// otherwise equal, after it. Blanks and punctuation come before digits, digits before
// letters. Texts equal but for case compare equal. Returns <0, 0 or >0; a strict weak
// ordering, without allocation.
int textCompare(const QString &a, const QString &b);
int textCompare(QStringView a, QStringView b);

namespace detail {
Variant Mid(const Variant &s, const Variant &start, const Variant &len);
Variant Left(const Variant &s, const Variant &len);
Variant Right(const Variant &s, const Variant &len);
Variant Len(const Variant &s);
Variant Trim(const Variant &s);
Variant LTrim(const Variant &s);
Variant RTrim(const Variant &s);
Variant UCase(const Variant &s);
Variant LCase(const Variant &s);
Variant InStr(const Variant &start, const Variant &s1, const Variant &s2, CompareMode mode);
Variant StrComp(const Variant &a, const Variant &b, CompareMode mode);
} // namespace detail

// Variant forms: only a vb::Variant argument selects them, so texts and literals keep
// using the QString forms.
template <std::same_as<Variant> V>
Variant Mid(const V &s, int start, int len = -1) { return detail::Mid(s, Variant(start), len < 0 ? Variant() : Variant(len)); }
template <std::same_as<Variant> V>
Variant Mid(const V &s, const V &start, const V &len = Variant()) { return detail::Mid(s, start, len); }
template <std::same_as<Variant> V>
Variant Left(const V &s, int len) { return detail::Left(s, Variant(len)); }
template <std::same_as<Variant> V>
Variant Left(const V &s, const V &len) { return detail::Left(s, len); }
template <std::same_as<Variant> V>
Variant Right(const V &s, int len) { return detail::Right(s, Variant(len)); }
template <std::same_as<Variant> V>
Variant Right(const V &s, const V &len) { return detail::Right(s, len); }
template <std::same_as<Variant> V>
Variant Len(const V &s) { return detail::Len(s); }
template <std::same_as<Variant> V>
Variant Trim(const V &s) { return detail::Trim(s); }
template <std::same_as<Variant> V>
Variant LTrim(const V &s) { return detail::LTrim(s); }
template <std::same_as<Variant> V>
Variant RTrim(const V &s) { return detail::RTrim(s); }
template <std::same_as<Variant> V>
Variant UCase(const V &s) { return detail::UCase(s); }
template <std::same_as<Variant> V>
Variant LCase(const V &s) { return detail::LCase(s); }
template <std::same_as<Variant> V>
Variant InStr(const V &s1, const V &s2, CompareMode mode = CompareMode::Binary) { return detail::InStr(Variant(1), s1, s2, mode); }
template <std::same_as<Variant> V>
Variant InStr(int start, const V &s1, const V &s2, CompareMode mode = CompareMode::Binary) { return detail::InStr(Variant(start), s1, s2, mode); }
template <std::same_as<Variant> V>
Variant InStr(const V &start, const V &s1, const V &s2, CompareMode mode = CompareMode::Binary) { return detail::InStr(start, s1, s2, mode); }
template <std::same_as<Variant> V>
Variant StrComp(const V &a, const V &b, CompareMode mode = CompareMode::Binary) { return detail::StrComp(a, b, mode); }

} // namespace vb

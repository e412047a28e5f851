// The VB/Jet functions the Jet SQL translator emits ("jet_<name>"), implemented with the VB
// runtime so that a query computes what the program computes. Texts are read straight from
// SQLite's UTF-8 where VB's rules allow it, so the common calls do not allocate.
#include "platform/db/sqliteext_internal.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/regional.h"
#include "platform/vb/strings.h"

#include <cmath>
#include <cstring>
#include <string>

namespace db::sqliteext {

namespace {

// SQLITE_DETERMINISTIC promises the same result for the same arguments, which lets SQLite compute
// a call with constant arguments once and accept the function in an index expression.
// SQLITE_INNOCUOUS keeps the functions usable in views and triggers of a schema SQLite is told not
// to trust.
constexpr int kDeterministic = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
// For the functions that read the clock. Without the deterministic flag SQLite does not fold their
// calls into constants and refuses them in index expressions.
constexpr int kVolatile = SQLITE_UTF8 | SQLITE_INNOCUOUS;

// SQLite copies the message before sqlite3_result_error returns, so the local byte array may go
// out of scope right after the call.
void setError(sqlite3_context *ctx, const vb::Error &e)
{
    QByteArray message = e.description().toUtf8();
    sqlite3_result_error(ctx, message.constData(), message.size());
}

// Runs the body of a SQL function and turns its exceptions into an error of the statement: SQLite
// calls these functions from C code, and an exception must not unwind through its frames. The
// bodies set their result through ctx, so the `return` inside them just leaves the lambda.
template <typename F>
void guarded(sqlite3_context *ctx, F &&body)
{
    try {
        body();
    } catch (const vb::Error &e) {
        setError(ctx, e);
    } catch (const std::exception &e) {
        // The length -1 makes SQLite read the message up to its terminating zero.
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

bool isNull(sqlite3_value *v) { return sqlite3_value_type(v) == SQLITE_NULL; }
bool isText(sqlite3_value *v) { return sqlite3_value_type(v) == SQLITE_TEXT; }

// A text argument that can be read straight from SQLite's bytes.
bool plainText(sqlite3_value *v) { return isText(v); }

// Looks at the first argc values it is told of. Callers with optional arguments pass the number of
// required ones instead of their own argc, so a Null in an optional place does not make the whole
// result Null.
bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i]))
            return true;
    return false;
}

// A whole-number argument as VB takes it (CLng, banker's rounding); Null raises error 94.
int32_t intArg(sqlite3_value *v)
{
    // An INTEGER needs no Variant, but its range must be tested before the cast: 3000000000 would
    // otherwise turn into -1294967296 instead of raising the overflow error.
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        sqlite3_int64 i = sqlite3_value_int64(v);
        if (i < INT32_MIN || i > INT32_MAX)
            throw vb::Error(vb::err::Overflow, QStringLiteral("Jet"), QStringLiteral("Prekoračitev"));
        return static_cast<int32_t>(i);
    }
    // Reals, texts and Null take VB's own conversion: 2.5 gives 2 and 3.5 gives 4.
    return vb::CLng(toVariant(v));
}

// A text as it stands (one in the form of a stored date too: the translation gives a date's
// regional text where the value is a date), a number as VB writes it.
QString textArg(sqlite3_value *v) { return vb::CStr(toVariant(v, false)); }

// Meant for arguments that are texts: a number would arrive in SQLite's spelling, with "." as the
// decimal point, where textArg gives VB's.
QString stringArg(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// Does not return. Callers count on that: the code after their range test runs with a valid
// argument, and the throw ends in guarded as the statement's error.
void invalidCall()
{
    throw vb::Error(vb::err::InvalidProcedureCall, QStringLiteral("Jet"),
                    QStringLiteral("Neveljaven klic procedure ali argument"));
}

// ---- texts -------------------------------------------------------------------------------------

// Left, Right and Mid on a UTF-8 text: the result is a slice of the argument's bytes.
void sliceResult(sqlite3_context *ctx, sqlite3_value *s, int fromUnit, int units)
{
    // Positions and lengths are UTF-16 units, as VB counts characters, while the slice is cut in
    // bytes. In "čaj" (4 bytes, "č" taking two) unit 1 starts at byte 2, and one unit from there
    // ends at byte 3, which gives "a".
    const unsigned char *t = sqlite3_value_text(s);
    int bytes = sqlite3_value_bytes(s);
    int begin = byteOffsetOfUnit(t, bytes, fromUnit);
    // The second search starts at `begin`, so its answer is relative and has to be added to it. A
    // negative `units` means up to the end of the text.
    int end = units < 0 ? bytes : begin + byteOffsetOfUnit(t + begin, bytes - begin, units);
    // The slice lies inside the argument's own buffer, so SQLite is told to take a copy at once.
    sqlite3_result_text(ctx, reinterpret_cast<const char *>(t + begin), end - begin, SQLITE_TRANSIENT);
}

// A Null text gives Null before the count is looked at; a Null count is an error, raised by
// intArg. A number is first written as VB writes it and then cut, so it takes the slower path
// through QString.
void jetLeft(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        int n = intArg(argv[1]);
        if (n < 0)
            invalidCall();
        if (plainText(argv[0]))
            return sliceResult(ctx, argv[0], 0, n);
        setTextResult(ctx, vb::Left(textArg(argv[0]), n));
    });
}

void jetRight(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        int n = intArg(argv[1]);
        if (n < 0)
            invalidCall();
        if (plainText(argv[0])) {
            // Right has to know the length to find its start: of 5 units the last 2 begin at unit
            // 3. When n reaches or passes the length the start is 0, never a negative unit.
            int len = utf16Length(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]));
            return sliceResult(ctx, argv[0], n >= len ? 0 : len - n, -1);
        }
        setTextResult(ctx, vb::Right(textArg(argv[0]), n));
    });
}

void jetMid(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        int start = intArg(argv[1]);
        // -1 stands for "to the end of the text", for a length that is absent or Null. A negative
        // length given by the query is refused below, so it cannot be mistaken for this mark.
        int len = -1;
        if (argc == 3 && !isNull(argv[2])) {
            len = intArg(argv[2]);
            if (len < 0)
                invalidCall();
        }
        if (start < 1)
            invalidCall();
        // VB counts positions from 1, sliceResult from 0: Mid("abcdef", 3, 2) asks for 2 units
        // from unit 2, "cd".
        if (plainText(argv[0]))
            return sliceResult(ctx, argv[0], start - 1, len);
        setTextResult(ctx, vb::Mid(textArg(argv[0]), start, len));
    });
}

void jetLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        // Counts UTF-16 units, neither bytes nor the code points of SQLite's length(): "čaj" is 3
        // though it takes 4 bytes, and a character outside the basic plane counts 2.
        if (plainText(argv[0]))
            return sqlite3_result_int(ctx, utf16Length(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0])));
        sqlite3_result_int(ctx, vb::Len(textArg(argv[0])));
    });
}

// One body for Trim, LTrim and RTrim; the two flags are fixed at compile time by the table in
// registerFunctions.
template <bool Leading, bool Trailing>
void jetTrim(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        if (!plainText(argv[0])) {
            QString text = textArg(argv[0]);
            return setTextResult(ctx, Leading && Trailing ? vb::Trim(text) : Leading ? vb::LTrim(text) : vb::RTrim(text));
        }
        // Comparing bytes is enough, since in UTF-8 the byte of a blank never occurs inside a
        // longer character. Blanks alone are removed; tabs and line ends stay. For a text of
        // nothing but blanks the first loop brings begin up to end, the second has nothing left,
        // and the result is an empty text, not Null.
        const char *t = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
        int begin = 0, end = sqlite3_value_bytes(argv[0]);
        if (Leading)
            while (begin < end && t[begin] == ' ')
                ++begin;
        if (Trailing)
            while (end > begin && t[end - 1] == ' ')
                --end;
        sqlite3_result_text(ctx, t + begin, end - begin, SQLITE_TRANSIENT);
    });
}

template <bool Upper>
void jetCase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        if (plainText(argv[0])) {
            const unsigned char *t = sqlite3_value_text(argv[0]);
            int bytes = sqlite3_value_bytes(argv[0]);
            // A single byte of 0x80 or more sends the whole text to vb::UCase or vb::LCase,
            // because letters such as "č" cannot be changed byte by byte.
            bool ascii = true;
            for (int i = 0; i < bytes && ascii; ++i)
                ascii = t[i] < 0x80;
            if (ascii) {
                // The buffer keeps its capacity from call to call, so repeated calls on a thread
                // seldom allocate. The next call overwrites it, hence the copy SQLite is asked to
                // make.
                thread_local std::string buffer;
                buffer.assign(reinterpret_cast<const char *>(t), static_cast<size_t>(bytes));
                for (char &c : buffer) {
                    // Upper and lower ASCII letters lie 32 apart: "a" is 97, "A" is 65. The length
                    // in bytes does not change, so `bytes` still holds for the result.
                    if (Upper && c >= 'a' && c <= 'z')
                        c = char(c - 32);
                    else if (!Upper && c >= 'A' && c <= 'Z')
                        c = char(c + 32);
                }
                return sqlite3_result_text(ctx, buffer.data(), bytes, SQLITE_TRANSIENT);
            }
        }
        QString s = textArg(argv[0]);
        setTextResult(ctx, Upper ? vb::UCase(s) : vb::LCase(s));
    });
}

void jetSpace(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        setTextResult(ctx, vb::Space(intArg(argv[0])));
    });
}

void jetString(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        if (anyNull(2, argv))
            return sqlite3_result_null(ctx);
        int n = intArg(argv[0]);
        if (isText(argv[1]))
            return setTextResult(ctx, vb::String(n, stringArg(argv[1])));
        // A second argument that is not a text is a character code: String(3, 65) gives "AAA". The
        // cast keeps the low 16 bits, so 65601 is again 65.
        setTextResult(ctx, vb::String(n, QChar(char16_t(intArg(argv[1])))));
    });
}

// VB Str: a leading blank for positive numbers, "." as the decimal point, no zero before it.
void jetStr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        double d = vb::CDbl(toVariant(argv[0]));
        // CStr supplies VB's digits but with the regional decimal separator, which is put back to
        // "." here. The tests for "0." below depend on this having been done first.
        QString s = vb::CStr(vb::Variant(d)).replace(vb::regional().decimalSeparator, QLatin1Char('.'));
        if (s.startsWith(QLatin1String("0.")))
            s.remove(0, 1);
        else if (s.startsWith(QLatin1String("-0.")))
            s.remove(1, 1);
        // Zero counts as positive here. With a comma as separator 0.5 goes "0,5", "0.5", ".5" and
        // ends as " .5"; -0.5 ends as "-.5", its sign standing in the place of the blank.
        if (d >= 0)
            s.prepend(QLatin1Char(' '));
        setTextResult(ctx, s);
    });
}

// 0 is the binary comparison; any other whole number, 2 included, compares as text. A Null mode
// raises intArg's error instead of falling back to the default.
vb::CompareMode compareArg(sqlite3_value *v)
{
    return intArg(v) == 0 ? vb::CompareMode::Binary : vb::CompareMode::Text;
}

// InStr([start,] s1, s2 [, compare]); a query compares as text unless told otherwise.
void jetInstr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        // The optional start comes first, so its presence shifts the texts: with two arguments
        // they are at 0 and 1, with three or four at 1 and 2. A compare mode can be given in the
        // form with four arguments only, which means a start must be given with it.
        int start = 1;
        int first = 0;
        if (argc >= 3) {
            if (isNull(argv[0]))
                return sqlite3_result_null(ctx);
            start = intArg(argv[0]);
            first = 1;
        }
        // Tested before the range of start, so InStr(0, Null, "a") is Null and not an error.
        if (isNull(argv[first]) || isNull(argv[first + 1]))
            return sqlite3_result_null(ctx);
        vb::CompareMode mode = argc == 4 ? compareArg(argv[3]) : vb::CompareMode::Text;
        if (start < 1)
            invalidCall();
        sqlite3_result_int(ctx, vb::InStr(start, textArg(argv[first]), textArg(argv[first + 1]), mode));
    });
}

void jetReplace(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        // Just the three texts make the result Null. A Null start, count or compare mode reaches
        // intArg and fails the statement.
        if (anyNull(3, argv))
            return sqlite3_result_null(ctx);
        int start = argc >= 4 ? intArg(argv[3]) : 1;
        // -1 is VB's value for replacing every occurrence.
        int count = argc >= 5 ? intArg(argv[4]) : -1;
        vb::CompareMode mode = argc >= 6 ? compareArg(argv[5]) : vb::CompareMode::Text;
        setTextResult(ctx, vb::Replace(textArg(argv[0]), textArg(argv[1]), textArg(argv[2]), start, count, mode));
    });
}

void jetStrComp(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        if (anyNull(2, argv))
            return sqlite3_result_null(ctx);
        // Text comparison is the default, so "abc" and "ABC" compare as equal, 0, unless the query
        // passes mode 0.
        vb::CompareMode mode = argc == 3 ? compareArg(argv[2]) : vb::CompareMode::Text;
        sqlite3_result_int(ctx, vb::StrComp(textArg(argv[0]), textArg(argv[1]), mode));
    });
}

void jetAsc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        // A number is written out first, so Asc(5) is the code of the character "5", 53.
        sqlite3_result_int(ctx, vb::Asc(textArg(argv[0])));
    });
}

void jetChr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        setTextResult(ctx, vb::Chr(intArg(argv[0])));
    });
}

// VB "&": texts joined, Null counting as "" unless every part is Null.
void jetConcat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        // Reused between calls on the same thread, so it must be cleared before the first part is
        // added.
        thread_local std::string buffer;
        buffer.clear();
        // Tells an empty result from a Null one: "" & Null is "", Null & Null is Null.
        bool allNull = true;
        for (int i = 0; i < argc; ++i) {
            switch (sqlite3_value_type(argv[i])) {
            case SQLITE_NULL:
                break;
            case SQLITE_TEXT:
            // SQLite writes an integer with the same plain digits as VB, so its bytes can be
            // appended directly.
            case SQLITE_INTEGER:
                allNull = false;
                buffer.append(reinterpret_cast<const char *>(sqlite3_value_text(argv[i])),
                              static_cast<size_t>(sqlite3_value_bytes(argv[i])));
                break;
            // Reals need VB's spelling: with a comma as decimal separator 1.5 joins as "1,5",
            // where SQLite's own text would be "1.5".
            default:
                allNull = false;
                buffer.append(textArg(argv[i]).toStdString());
                break;
            }
        }
        if (allNull)
            return sqlite3_result_null(ctx);
        sqlite3_result_text(ctx, buffer.data(), static_cast<int>(buffer.size()), SQLITE_TRANSIENT);
    });
}

// ---- numbers -------------------------------------------------------------------------------------

// A text compared with a number: the text's number when it reads as one, else the text itself
// (and a number then sorts before any text, as VB compares a number with a text).
void jetToNum(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        sqlite3_value *v = argv[0];
        // Numbers and Null pass through unchanged, so the translator may wrap an operand whose
        // type is not known beforehand.
        if (!isText(v))
            return sqlite3_result_value(ctx, v);
        const unsigned char *t = sqlite3_value_text(v);
        int bytes = sqlite3_value_bytes(v);
        int b = 0, e = bytes;
        while (b < e && t[b] == ' ')
            ++b;
        while (e > b && t[e - 1] == ' ')
            --e;
        // Whole numbers are read here without building a QString. For " -12 " the blanks leave b =
        // 1 and e = 4, the sign moves i to 2, the digits give 12, and the result is the integer
        // -12.
        int i = b;
        bool negative = false;
        if (i < e && (t[i] == '-' || t[i] == '+'))
            negative = t[i++] == '-';
        // Eighteen digits always fit in 64 bits, nineteen might not. The test i < e keeps a blank
        // text or a lone sign out: with no digit to read, k would equal e at once and the text
        // would pass for 0.
        if (i < e && e - i <= 18) {
            long long value = 0;
            int k = i;
            while (k < e && t[k] >= '0' && t[k] <= '9')
                value = value * 10 + (t[k++] - '0');
            // The loop must have reached the end; "12a" or "1,5" stops it early and goes on to
            // VB's number parser.
            if (k == e)
                return sqlite3_result_int64(ctx, negative ? -value : value);
        }
        try {
            if (auto d = vb::parseNumber(stringArg(v)))
                return sqlite3_result_double(ctx, *d);
        } catch (const vb::Error &) {
            // beyond a Double ("9D373"): compared as the text, as VB compares it
        }
        // Not a number: the original value goes back, with the blanks it had.
        sqlite3_result_value(ctx, v);
    });
}

void jetVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        if (!isText(argv[0]))
            return sqlite3_result_value(ctx, argv[0]);
        double d = vb::Val(stringArg(argv[0]));
        // A whole result becomes an INTEGER: "12abc" gives 12, not 12.0. Below 9.0e15 a double
        // still holds every whole number exactly (the limit is 2^53, about 9.007e15), so the cast
        // loses nothing.
        if (d == std::trunc(d) && std::fabs(d) < 9.0e15)
            sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
        else
            sqlite3_result_double(ctx, d);
    });
}

// jet_serial(x): a stored date as its serial number, where a number is taken ("dur * 1",
// "Val(dur)"); any other value as it stands.
void jetSerial(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    if (isText(v)) {
        if (const auto date = parseIsoDate(sqlite3_value_text(v), sqlite3_value_bytes(v))) {
            // A day without a time has a whole serial number and comes back as an INTEGER:
            // "2012-02-28" is 40967, "2012-02-28 12:00:00" is the real 40967.5.
            if (date->serial == std::trunc(date->serial))
                return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(date->serial));
            return sqlite3_result_double(ctx, date->serial);
        }
    }
    sqlite3_result_value(ctx, v);
}

// A one-argument VB function of a Variant: Null gives Null, errors become SQL errors.
template <vb::Variant (*F)(const vb::Variant &), bool Dates = false>
void variantFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        // Null is answered here, so the conversions passed as F do not have to deal with it.
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        // `Dates` decides what F sees in a text such as "2012-02-28": the date with its serial
        // number, or the plain text.
        setResult(ctx, F(toVariant(argv[0], Dates)));
    });
}

// These wrappers give the VB functions one common signature, which variantFunction needs to take
// them as a template argument.
vb::Variant cdbl(const vb::Variant &v) { return vb::Variant(vb::CDbl(v)); }
// The detour through float drops the digits a Single cannot hold: 0.1 comes out as about
// 0.10000000149.
vb::Variant csng(const vb::Variant &v) { return vb::Variant(static_cast<double>(static_cast<float>(vb::CDbl(v)))); }
vb::Variant ccur(const vb::Variant &v) { return vb::Variant(vb::CCur(v)); }
vb::Variant cint(const vb::Variant &v) { return vb::Variant::integer(vb::CInt(v)); }
vb::Variant clng(const vb::Variant &v) { return vb::Variant::lng(vb::CLng(v)); }
vb::Variant cbool(const vb::Variant &v) { return vb::Variant(vb::CBool(v)); }
vb::Variant cstr(const vb::Variant &v) { return vb::Variant(vb::CStr(v)); }
vb::Variant cdate(const vb::Variant &v) { return vb::Variant(vb::CDate(v)); }
vb::Variant datevalue(const vb::Variant &v) { return vb::Variant(vb::DateValue(v)); }

// CCur of a whole number within Currency's range is the number itself.
void jetCcur(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // The largest 64-bit integer divided by 10000 is 922337203685477.5807; its whole part is the
    // last whole number that still fits once scaled.
    constexpr sqlite3_int64 kMostWhole = 922337203685477; // Currency holds ten-thousandths in 64 bits
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        const sqlite3_int64 i = sqlite3_value_int64(argv[0]);
        if (i >= -kMostWhole && i <= kMostWhole)
            return sqlite3_result_int64(ctx, i);
    }
    // Larger integers, reals, texts and Null go through vb::CCur, which decides on rounding and
    // overflow.
    variantFunction<&ccur>(ctx, argc, argv);
}

// CDate of a stored day ("2025-03-31") is that day as it is stored.
void jetCdate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Ten bytes is the length of "YYYY-MM-DD". The parse is still needed, as "31.03.2025" is just
    // as long and has to be read by vb::CDate. A stored date with a time is longer and also takes
    // the path below.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_bytes(argv[0]) == 10
        && parseIsoDate(sqlite3_value_text(argv[0]), 10))
        return sqlite3_result_value(ctx, argv[0]);
    variantFunction<&cdate, true>(ctx, argc, argv);
}
vb::Variant timevalue(const vb::Variant &v) { return vb::Variant(vb::TimeValue(v)); }
// Int and Fix part below zero: Int(-2.5) is -3, Fix(-2.5) is -2.
vb::Variant intOf(const vb::Variant &v) { return vb::Int(v); }
vb::Variant fixOf(const vb::Variant &v) { return vb::Fix(v); }
vb::Variant absOf(const vb::Variant &v) { return vb::Abs(v); }
vb::Variant sgnOf(const vb::Variant &v) { return vb::Sgn(v); }
vb::Variant sqrOf(const vb::Variant &v)
{
    // std::sqrt of a negative number is NaN, which SQLite would hand on as Null; the test makes it
    // VB's error instead.
    double d = vb::CDbl(v);
    if (d < 0)
        invalidCall();
    return vb::Variant(std::sqrt(d));
}

void jetRound(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        // A Null number of digits counts as an absent one and rounds to a whole number.
        int digits = argc == 2 && !isNull(argv[1]) ? intArg(argv[1]) : 0;
        setResult(ctx, vb::Round(toVariant(argv[0]), digits));
    });
}

void jetIsNumeric(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // There is no Null test, as the question has an answer for Null too. True is -1, as in Jet.
    guarded(ctx, [&] { sqlite3_result_int(ctx, vb::IsNumeric(toVariant(argv[0])) ? -1 : 0); });
}

void jetIsDate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Read with dates recognised, so a text in the stored form counts as a date whatever the
    // regional date order is.
    guarded(ctx, [&] { sqlite3_result_int(ctx, vb::IsDate(toVariant(argv[0], true)) ? -1 : 0); });
}

// With `Dates`, a text in the stored form of a date is a date (an operand that is a date, or may
// be one as only its value tells); without, every text is a text.
template <vb::Variant (*F)(const vb::Variant &, const vb::Variant &), bool Dates = true>
void binaryOperator(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Null is not caught here but passed on, so each operator applies its own rule to it. jet_add
    // and jet_addtexts share addOp and differ in `Dates` alone: the first reads "2025-03-31" as a
    // date to calculate with, the second as a text.
    guarded(ctx, [&] { setResult(ctx, F(toVariant(argv[0], Dates), toVariant(argv[1], Dates))); });
}

vb::Variant addOp(const vb::Variant &a, const vb::Variant &b) { return a + b; }
vb::Variant subOp(const vb::Variant &a, const vb::Variant &b) { return a - b; }
vb::Variant intDivOp(const vb::Variant &a, const vb::Variant &b) { return vb::IntDiv(a, b); }
vb::Variant modOp(const vb::Variant &a, const vb::Variant &b) { return vb::Mod(a, b); }
vb::Variant powOp(const vb::Variant &a, const vb::Variant &b)
{
    // Needed before CDbl, which raises an error on Null.
    if (a.isNull() || b.isNull())
        return vb::Variant::null();
    double base = vb::CDbl(a), exponent = vb::CDbl(b);
    // A negative base has no real power for a fractional exponent, and std::pow would return NaN,
    // a Null to SQLite. (-2)^3 passes and gives -8; (-8)^0.5 is an error.
    if (base < 0 && exponent != std::trunc(exponent))
        invalidCall();
    return vb::Variant(std::pow(base, exponent));
}

// ---- dates ---------------------------------------------------------------------------------------

enum class Part { Year, Month, Day, Hour, Minute, Second };

// The part is a template argument, so each SQL function gets its own instance and the switch is
// settled at compile time.
template <Part P>
void jetDatePartFast(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        sqlite3_value *v = argv[0];
        if (isNull(v))
            return sqlite3_result_null(ctx);
        vb::Date d;
        std::optional<vb::Date> iso;
        // The stored form is parsed straight from SQLite's bytes; other texts, such as
        // "31.3.2025", and numbers go through vb::CDate.
        if (isText(v))
            iso = parseIsoDate(sqlite3_value_text(v), sqlite3_value_bytes(v));
        d = iso ? *iso : vb::CDate(toVariant(v));
        int r = 0;
        switch (P) {
        case Part::Year: r = vb::Year(d); break;
        case Part::Month: r = vb::Month(d); break;
        case Part::Day: r = vb::Day(d); break;
        case Part::Hour: r = vb::Hour(d); break;
        case Part::Minute: r = vb::Minute(d); break;
        case Part::Second: r = vb::Second(d); break;
        }
        sqlite3_result_int(ctx, r);
    });
}

// Expects a value that is not Null: its callers test for that first.
vb::Date dateArg(sqlite3_value *v)
{
    if (isText(v)) {
        if (auto iso = parseIsoDate(sqlite3_value_text(v), sqlite3_value_bytes(v)))
            return *iso;
    }
    return vb::CDate(toVariant(v));
}

void jetWeekday(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        int first = argc == 2 && !isNull(argv[1]) ? intArg(argv[1]) : vb::vbSunday;
        // The "use the system's" setting is replaced by the regional first day before the call.
        // The choice moves the result: Monday 31.3.2025 is day 2 of a week starting on Sunday and
        // day 1 of one starting on Monday.
        if (first == vb::vbUseSystemDayOfWeek)
            first = vb::regional().firstDayOfWeek;
        sqlite3_result_int(ctx, vb::Weekday(dateArg(argv[0]), first));
    });
}

void jetDatePart(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        // Only the interval and the date can make the result Null; a Null first day or first week
        // takes VB's default, Sunday and the week of 1 January.
        if (anyNull(2, argv))
            return sqlite3_result_null(ctx);
        int first = argc >= 3 && !isNull(argv[2]) ? intArg(argv[2]) : vb::vbSunday;
        int week = argc >= 4 && !isNull(argv[3]) ? intArg(argv[3]) : vb::vbFirstJan1;
        sqlite3_result_int(ctx, vb::DatePart(stringArg(argv[0]), dateArg(argv[1]), first, week));
    });
}

void jetDateDiff(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        if (anyNull(3, argv))
            return sqlite3_result_null(ctx);
        int first = argc >= 4 && !isNull(argv[3]) ? intArg(argv[3]) : vb::vbSunday;
        int week = argc >= 5 && !isNull(argv[4]) ? intArg(argv[4]) : vb::vbFirstJan1;
        // The 64-bit result leaves room for counts of seconds past 2147483647, which a span of
        // about 68 years reaches.
        sqlite3_result_int64(ctx, vb::DateDiff(stringArg(argv[0]), dateArg(argv[1]), dateArg(argv[2]), first, week));
    });
}

void jetDateAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        if (anyNull(3, argv))
            return sqlite3_result_null(ctx);
        // The count is passed as a Double and not through intArg, so vb::DateAdd decides what a
        // fraction means and the 32-bit range test does not apply here.
        setDateResult(ctx, vb::DateAdd(stringArg(argv[0]), vb::CDbl(toVariant(argv[1])), dateArg(argv[2])));
    });
}

void jetDateSerial(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        if (anyNull(3, argv))
            return sqlite3_result_null(ctx);
        // Month and day are not range-checked here; values such as month 13 are left to
        // vb::DateSerial.
        setDateResult(ctx, vb::DateSerial(intArg(argv[0]), intArg(argv[1]), intArg(argv[2])));
    });
}

void jetTimeSerial(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        if (anyNull(3, argv))
            return sqlite3_result_null(ctx);
        setDateResult(ctx, vb::TimeSerial(intArg(argv[0]), intArg(argv[1]), intArg(argv[2])));
    });
}

void jetToday(sqlite3_context *ctx, int, sqlite3_value **)
{
    guarded(ctx, [&] { setDateResult(ctx, vb::Today()); });
}

void jetNow(sqlite3_context *ctx, int, sqlite3_value **)
{
    guarded(ctx, [&] { setDateResult(ctx, vb::Now()); });
}

void jetTime(sqlite3_context *ctx, int, sqlite3_value **)
{
    guarded(ctx, [&] {
        // The clock is read once, so both operands of the subtraction belong to the same moment
        // even around midnight. The fraction of the serial number is the time of day: 40967.75
        // leaves 0.75, which is 18:00.
        vb::Date now = vb::Now();
        setDateResult(ctx, vb::Date{now.serial - std::floor(now.serial)});
    });
}

void jetMonthName(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        // Any whole number but 0 abbreviates, so Jet's True, -1, works as well as 1.
        bool abbreviate = argc == 2 && !isNull(argv[1]) && sqlite3_value_int(argv[1]) != 0;
        setTextResult(ctx, vb::MonthName(intArg(argv[0]), abbreviate));
    });
}

// Format(value [, pattern]): a stored date text formats as a date.
void jetFormat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        // A Null pattern is treated like a missing one. A Null value is not answered here, unlike
        // in most functions above, but handed to vb::Format.
        QString pattern = argc >= 2 && !isNull(argv[1]) ? stringArg(argv[1]) : QString();
        setTextResult(ctx, vb::Format(toVariant(argv[0], true), pattern));
    });
}

// A row of the table below: one SQL name with one number of arguments.
struct FunctionDef {
    const char *name;
    int args; // -1: any number
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
    // Deterministic unless a row says otherwise, so a new function that reads the clock or other
    // changing state must name its flags.
    int flags = kDeterministic;
};

} // namespace

// The numeric conversions and Int and Fix take a stored date as the date it is (its serial
// number), as Jet hands a date column to them: CDbl of 28.2.2012 is 40967, Int(Now()) today.
void registerFunctions(sqlite3 *handle)
{
    // SQLite picks a function by name and number of arguments, so each accepted count has its own
    // row and a call with another count fails when the statement is prepared. The functions rely
    // on it: they read their required arguments without checking argc. jet_concat takes any
    // number, and with none it gives Null.
    const FunctionDef defs[] = {
        {"jet_left", 2, &jetLeft},
        {"jet_right", 2, &jetRight},
        {"jet_mid", 2, &jetMid},
        {"jet_mid", 3, &jetMid},
        {"jet_len", 1, &jetLen},
        {"jet_trim", 1, &jetTrim<true, true>},
        {"jet_ltrim", 1, &jetTrim<true, false>},
        {"jet_rtrim", 1, &jetTrim<false, true>},
        {"jet_ucase", 1, &jetCase<true>},
        {"jet_lcase", 1, &jetCase<false>},
        {"jet_space", 1, &jetSpace},
        {"jet_string", 2, &jetString},
        {"jet_str", 1, &jetStr},
        {"jet_instr", 2, &jetInstr},
        {"jet_instr", 3, &jetInstr},
        {"jet_instr", 4, &jetInstr},
        {"jet_replace", 3, &jetReplace},
        {"jet_replace", 4, &jetReplace},
        {"jet_replace", 5, &jetReplace},
        {"jet_replace", 6, &jetReplace},
        {"jet_strcomp", 2, &jetStrComp},
        {"jet_strcomp", 3, &jetStrComp},
        {"jet_asc", 1, &jetAsc},
        {"jet_chr", 1, &jetChr},
        {"jet_concat", -1, &jetConcat},
        {"jet_tonum", 1, &jetToNum},
        {"jet_val", 1, &jetVal},
        {"jet_serial", 1, &jetSerial},
        {"jet_cdbl", 1, &variantFunction<&cdbl, true>},
        {"jet_csng", 1, &variantFunction<&csng, true>},
        {"jet_ccur", 1, &jetCcur},
        {"jet_cint", 1, &variantFunction<&cint, true>},
        {"jet_clng", 1, &variantFunction<&clng, true>},
        {"jet_cbool", 1, &variantFunction<&cbool>},
        {"jet_cstr", 1, &variantFunction<&cstr>},
        {"jet_cdate", 1, &jetCdate},
        {"jet_datevalue", 1, &variantFunction<&datevalue, true>},
        {"jet_timevalue", 1, &variantFunction<&timevalue, true>},
        {"jet_int", 1, &variantFunction<&intOf, true>},
        {"jet_fix", 1, &variantFunction<&fixOf, true>},
        {"jet_abs", 1, &variantFunction<&absOf>},
        {"jet_sgn", 1, &variantFunction<&sgnOf>},
        {"jet_sqr", 1, &variantFunction<&sqrOf>},
        {"jet_round", 1, &jetRound},
        {"jet_round", 2, &jetRound},
        {"jet_isnumeric", 1, &jetIsNumeric},
        {"jet_isdate", 1, &jetIsDate},
        {"jet_add", 2, &binaryOperator<&addOp>},
        {"jet_addtexts", 2, &binaryOperator<&addOp, false>},
        {"jet_sub", 2, &binaryOperator<&subOp>},
        {"jet_intdiv", 2, &binaryOperator<&intDivOp>},
        {"jet_mod", 2, &binaryOperator<&modOp>},
        {"jet_pow", 2, &binaryOperator<&powOp>},
        {"jet_year", 1, &jetDatePartFast<Part::Year>},
        {"jet_month", 1, &jetDatePartFast<Part::Month>},
        {"jet_day", 1, &jetDatePartFast<Part::Day>},
        {"jet_hour", 1, &jetDatePartFast<Part::Hour>},
        {"jet_minute", 1, &jetDatePartFast<Part::Minute>},
        {"jet_second", 1, &jetDatePartFast<Part::Second>},
        {"jet_weekday", 1, &jetWeekday},
        {"jet_weekday", 2, &jetWeekday},
        {"jet_datepart", 2, &jetDatePart},
        {"jet_datepart", 3, &jetDatePart},
        {"jet_datepart", 4, &jetDatePart},
        {"jet_datediff", 3, &jetDateDiff},
        {"jet_datediff", 4, &jetDateDiff},
        {"jet_datediff", 5, &jetDateDiff},
        {"jet_dateadd", 3, &jetDateAdd},
        {"jet_dateserial", 3, &jetDateSerial},
        {"jet_timeserial", 3, &jetTimeSerial},
        {"jet_date", 0, &jetToday, kVolatile},
        {"jet_now", 0, &jetNow, kVolatile},
        {"jet_time", 0, &jetTime, kVolatile},
        {"jet_monthname", 1, &jetMonthName},
        {"jet_monthname", 2, &jetMonthName},
        {"jet_format", 1, &jetFormat},
        {"jet_format", 2, &jetFormat},
    };
    // The function goes in the place for scalar functions; the step and final callbacks stay null,
    // as those belong to aggregates. Registering the same name and count again on a handle
    // replaces the earlier entry.
    for (const FunctionDef &d : defs)
        sqlite3_create_function_v2(handle, d.name, d.args, d.flags, nullptr, d.fn, nullptr, nullptr, nullptr);
}

} // namespace db::sqliteext

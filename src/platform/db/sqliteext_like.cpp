// Jet's LIKE on SQLite: the LIKE operator's function replaced by one with Jet's wildcards
// ("*" and "%" any run, "?" and "_" one character, "#" one digit, "[a-z]" and "[!x]" character
// lists) that ignores case the Slovenian way (č matches Č, not c). Like SQLite's other
// conditions it gives 1 for true; the translator turns a condition used as a value into -1.
#include "platform/db/sqliteext_internal.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"

#include <QChar>
#include <QStringView>

#include <algorithm>
#include <vector>

namespace db::sqliteext {

namespace {

inline char32_t fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - 32 : c;
    return QChar::toUpper(c);
}

// The next character of a text; an ASCII byte without the call of the full decoder.
inline char32_t nextChar(const unsigned char *t, int bytes, int &pos)
{
    const unsigned char c = t[pos];
    if (c < 0x80) {
        ++pos;
        return c;
    }
    return decodeUtf8(t, bytes, pos);
}

int textOrder(char32_t a, char32_t b)
{
    if (a == b)
        return 0;
    char16_t ua[2], ub[2];
    qsizetype na = 1, nb = 1;
    auto put = [](char32_t c, char16_t *out, qsizetype &n) {
        if (c >= 0x10000) {
            c -= 0x10000;
            out[0] = char16_t(0xD800 + (c >> 10));
            out[1] = char16_t(0xDC00 + (c & 0x3FF));
            n = 2;
        } else {
            out[0] = char16_t(c);
        }
    };
    put(a, ua, na);
    put(b, ub, nb);
    return vb::textCompare(QStringView(ua, na), QStringView(ub, nb));
}

struct Element {
    enum Kind { AnyRun, OneChar, Digit, Literal, List } kind = Literal;
    char32_t ch = 0;                                 // Literal: folded character
    bool negated = false;                            // List: "[!…]"
    std::vector<std::pair<char32_t, char32_t>> ranges; // List: folded single characters and ranges
};

struct Pattern {
    std::vector<Element> elements;
    // The usual pattern has no run before its end ("4*", "Z4_%", "40#"): its first `lead`
    // elements each take one character and the text either ends there or, with `openEnd`, goes
    // on with anything. Such a text is matched in one walk over the lead, without reading on.
    bool leadOnly = false;
    bool openEnd = false;
    size_t lead = 0;
};

Pattern compile(const unsigned char *p, int bytes, char32_t escape, bool hasEscape)
{
    Pattern pattern;
    int pos = 0;
    while (pos < bytes) {
        char32_t c = decodeUtf8(p, bytes, pos);
        Element e;
        if (hasEscape && c == escape && pos < bytes) {
            e.ch = fold(decodeUtf8(p, bytes, pos));
        } else if (c == '*' || c == '%') {
            if (!pattern.elements.empty() && pattern.elements.back().kind == Element::AnyRun)
                continue;
            e.kind = Element::AnyRun;
        } else if (c == '?' || c == '_') {
            e.kind = Element::OneChar;
        } else if (c == '#') {
            e.kind = Element::Digit;
        } else if (c == '[') {
            // Find the closing bracket; without one the bracket is an ordinary character.
            int end = pos;
            int scan = pos;
            bool closed = false;
            bool first = true;
            while (scan < bytes) {
                int before = scan;
                char32_t k = decodeUtf8(p, bytes, scan);
                if (k == ']' && !first) {
                    end = before;
                    closed = true;
                    break;
                }
                if (k == ']' && first) { // "[]" : an empty list, matches nothing at this place
                    end = before;
                    closed = true;
                    break;
                }
                first = false;
            }
            if (!closed) {
                e.ch = '[';
            } else {
                e.kind = Element::List;
                int q = pos;
                if (q < end && p[q] == '!') {
                    e.negated = true;
                    ++q;
                }
                std::vector<char32_t> chars;
                while (q < end)
                    chars.push_back(decodeUtf8(p, end, q));
                for (size_t i = 0; i < chars.size(); ++i) {
                    // "a-z" is a range; a "-" first or last is literal.
                    if (i + 2 < chars.size() && chars[i + 1] == '-') {
                        e.ranges.emplace_back(fold(chars[i]), fold(chars[i + 2]));
                        i += 2;
                    } else {
                        e.ranges.emplace_back(fold(chars[i]), fold(chars[i]));
                    }
                }
                pos = scan;
                if (e.ranges.empty() && !e.negated)
                    continue; // "[]" matches the empty text: nothing to consume
            }
        } else {
            e.ch = fold(c);
        }
        pattern.elements.push_back(std::move(e));
    }
    const auto &el = pattern.elements;
    const auto firstRun = std::find_if(el.begin(), el.end(), [](const Element &e) { return e.kind == Element::AnyRun; });
    pattern.lead = size_t(firstRun - el.begin());
    pattern.openEnd = firstRun != el.end();
    pattern.leadOnly = pattern.lead + (pattern.openEnd ? 1 : 0) == el.size();
    return pattern;
}

inline bool matchesOne(const Element &e, char32_t c)
{
    switch (e.kind) {
    case Element::OneChar:
        return true;
    case Element::Digit:
        return c >= '0' && c <= '9';
    case Element::Literal:
        return fold(c) == e.ch;
    case Element::List: {
        char32_t f = fold(c);
        bool in = false;
        for (const auto &[lo, hi] : e.ranges) {
            if (lo == hi ? f == lo : (textOrder(lo, f) <= 0 && textOrder(f, hi) <= 0)) {
                in = true;
                break;
            }
        }
        return in != e.negated;
    }
    case Element::AnyRun:
        break;
    }
    return false;
}

// A pattern without a run before its end: each of its lead elements takes the next character,
// and the text ends there or the pattern's closing run takes the rest.
bool matchesLead(const Pattern &pattern, const unsigned char *t, int bytes)
{
    int vi = 0;
    for (size_t pi = 0; pi < pattern.lead; ++pi) {
        if (vi >= bytes || !matchesOne(pattern.elements[pi], nextChar(t, bytes, vi)))
            return false;
    }
    return pattern.openEnd || vi == bytes;
}

// Any pattern: a run takes as few characters as it can, and more when the rest does not match.
bool matchesInFull(const Pattern &pattern, const unsigned char *t, int bytes)
{
    const auto &el = pattern.elements;
    const size_t n = el.size();
    size_t pi = 0;
    int vi = 0;
    size_t starPi = SIZE_MAX;
    int starVi = 0;
    while (vi < bytes) {
        if (pi < n && el[pi].kind == Element::AnyRun) {
            starPi = pi++;
            starVi = vi;
            continue;
        }
        int next = vi;
        char32_t c = nextChar(t, bytes, next);
        if (pi < n && matchesOne(el[pi], c)) {
            ++pi;
            vi = next;
        } else if (starPi != SIZE_MAX) {
            pi = starPi + 1;
            nextChar(t, bytes, starVi);
            vi = starVi;
        } else {
            return false;
        }
    }
    while (pi < n && el[pi].kind == Element::AnyRun)
        ++pi;
    return pi == n;
}

inline bool matches(const Pattern &pattern, const unsigned char *t, int bytes)
{
    return pattern.leadOnly ? matchesLead(pattern, t, bytes) : matchesInFull(pattern, t, bytes);
}

// The text of a value as VB's CStr gives it (a decimal comma for fractions). A text is matched
// as it stands, one in the form of a stored date too: the statement's translation gives a date
// as its regional text where the value is a date (jet_datetext), which only the type of the
// column or expression can tell.
QByteArray valueText(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_FLOAT)
        return vb::CStr(vb::Variant(sqlite3_value_double(v))).toUtf8();
    return QByteArray(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// jet_datetext(x): a date (stored as its ISO text) as its regional text, "7.2.2026"; any other
// value as it is.
void jetDateText(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const unsigned char *t = sqlite3_value_text(argv[0]);
        const int bytes = sqlite3_value_bytes(argv[0]);
        if (bytes >= 10 && t[4] == '-' && t[7] == '-') {
            if (auto d = parseIsoDate(t, bytes)) {
                const QByteArray text = vb::CStr(vb::Variant(*d)).toUtf8();
                sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                return;
            }
        }
    }
    sqlite3_result_value(ctx, argv[0]);
}

void deletePattern(void *p) { delete static_cast<Pattern *>(p); }

// like(pattern, value [, escape]): the argument order of SQLite's LIKE operator. Out of line,
// so that the usual call below does not set up its texts.
[[gnu::noinline]] void jetLikeInFull(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL ||
        (argc == 3 && sqlite3_value_type(argv[2]) == SQLITE_NULL)) {
        sqlite3_result_null(ctx);
        return;
    }
    auto *pattern = static_cast<Pattern *>(sqlite3_get_auxdata(ctx, 0));
    if (!pattern) {
        char32_t escape = 0;
        bool hasEscape = false;
        if (argc == 3) {
            const unsigned char *e = sqlite3_value_text(argv[2]);
            int eb = sqlite3_value_bytes(argv[2]);
            int at = 0;
            if (eb == 0 || utf16Length(e, eb) != 1) {
                sqlite3_result_error(ctx, "ESCAPE mora biti en znak", -1);
                return;
            }
            escape = decodeUtf8(e, eb, at);
            hasEscape = true;
        }
        QByteArray p = valueText(argv[0]);
        pattern = new Pattern(compile(reinterpret_cast<const unsigned char *>(p.constData()), p.size(),
                                      escape, hasEscape));
        sqlite3_set_auxdata(ctx, 0, pattern, &deletePattern);
        pattern = static_cast<Pattern *>(sqlite3_get_auxdata(ctx, 0));
        if (!pattern) { // SQLite may drop the cached pattern at once for a non-constant pattern
            Pattern local = compile(reinterpret_cast<const unsigned char *>(p.constData()), p.size(),
                                    escape, hasEscape);
            QByteArray v = valueText(argv[1]);
            bool ok = matches(local, reinterpret_cast<const unsigned char *>(v.constData()), v.size());
            sqlite3_result_int(ctx, ok ? 1 : 0);
            return;
        }
    }
    bool ok;
    const unsigned char *t = sqlite3_value_text(argv[1]);
    int bytes = sqlite3_value_bytes(argv[1]);
    if (sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        ok = matches(*pattern, t, bytes);
    } else {
        QByteArray v = valueText(argv[1]);
        ok = matches(*pattern, reinterpret_cast<const unsigned char *>(v.constData()), v.size());
    }
    sqlite3_result_int(ctx, ok ? 1 : 0);
}

// The usual call first: a text matched against a constant pattern without an escape, already
// compiled (SQLite keeps it only while the pattern is the same constant, which was not Null).
void jetLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc == 2 && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        if (const auto *pattern = static_cast<const Pattern *>(sqlite3_get_auxdata(ctx, 0))) {
            const unsigned char *t = sqlite3_value_text(argv[1]);
            const int bytes = sqlite3_value_bytes(argv[1]);
            sqlite3_result_int(ctx, matches(*pattern, t, bytes) ? 1 : 0);
            return;
        }
    }
    jetLikeInFull(ctx, argc, argv);
}

} // namespace

bool likeMatches(const QByteArray &pattern, const QByteArray &text, LikeWalk walk)
{
    const Pattern p = compile(reinterpret_cast<const unsigned char *>(pattern.constData()), int(pattern.size()), 0, false);
    const auto *t = reinterpret_cast<const unsigned char *>(text.constData());
    if (walk == LikeWalk::InFull)
        return matchesInFull(p, t, int(text.size()));
    return matches(p, t, int(text.size()));
}

void registerLike(sqlite3 *handle)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(handle, "like", 2, flags, nullptr, &jetLike, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "like", 3, flags, nullptr, &jetLike, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "jet_datetext", 1, flags, nullptr, &jetDateText, nullptr, nullptr, nullptr);
}

} // namespace db::sqliteext

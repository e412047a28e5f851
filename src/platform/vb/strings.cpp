/*
 * Works on QString by UTF-16 code unit, turning VB's 1-based positions into 0-based ones and back.
 * Binary mode compares codes; text mode compares keys from one table built on first use, which
 * textCompare(), the searches and Like() share, so they agree on which characters are equal.
 * InStr(), Replace() and Split() search through findText(), and Like() parses its whole pattern
 * before it walks the text. The functions in detail settle Null arguments first, then convert and
 * call the QString forms.
 */
#include "platform/vb/strings.h"

#include "platform/text/codepage.h"
#include "platform/vb/error.h"

#include <array>
#include <new>
#include <vector>

namespace vb {

// ---------------------------------------------------------------------------------------
// Sort keys of the text compare. Each character has a primary weight (its letter of the
// Slovenian alphabet, case folded) and a secondary weight (its accent). Texts compare by
// their primary weights first; only texts equal in every primary weight compare by
// their accents. Control characters, blanks and punctuation come first, then digits, then
// letters.

namespace {

struct Key {
    uint32_t primary;
    uint32_t secondary;
};

// Below 0xC0 a character that is neither digit nor letter keeps its own code as weight, so digits
// at 0xC0..0xC9 follow them and still precede kLetterBase.
constexpr uint32_t kDigitBase = 0xC0; // codes 0xC0..0xFF otherwise go to letters or kOther
constexpr uint32_t kLetterBase = 0x100;
constexpr uint32_t kOther = 0x10000;

// Each letter owns four slots, the spare ones for letters that follow it in the alphabet: c is
// 0x108, č 0x109, ć 0x10A and d 0x10C. A variant above 3 would run into the next letter.
constexpr uint32_t letterWeight(int index, int variant)
{
    return kLetterBase + static_cast<uint32_t>(index) * 4 + static_cast<uint32_t>(variant);
}

// Covers the codes up to U+017F, which take in all the letters named in the switch; keyOf()
// computes the key of anything higher.
struct KeyTable {
    std::array<Key, 0x180> keys{};
    KeyTable()
    {
        for (uint32_t c = 0; c < 0x180; ++c) {
            Key k{c, 0};
            const char32_t lower = QChar::toLower(c);
            if (c >= '0' && c <= '9') {
                k.primary = kDigitBase + (c - '0'); // digits after every punctuation mark
            } else if (lower >= 'a' && lower <= 'z') {
                k.primary = letterWeight(static_cast<int>(lower - 'a'), 0);
            } else if (c >= 0xC0) {
                switch (lower) {
                case u'č': k.primary = letterWeight(2, 1); break;
                case u'ć': k.primary = letterWeight(2, 2); break;
                case u'đ': k.primary = letterWeight(3, 1); break;
                case u'š': k.primary = letterWeight(18, 1); break;
                case u'ž': k.primary = letterWeight(25, 1); break;
                default: {
                    // É folds to é, which decomposes to e and a combining accent: primary 0x110
                    // like e, secondary 0xE9. A character without a decomposition to a letter
                    // a..z, such as ß, goes after all letters.
                    const QString dec = QChar(static_cast<char16_t>(lower)).decomposition();
                    const char16_t base = dec.isEmpty() ? 0 : dec[0].unicode();
                    if (base >= 'a' && base <= 'z') {
                        k.primary = letterWeight(base - 'a', 0);
                        k.secondary = lower; // distinct accents sort apart, after the bare letter
                    } else {
                        k.primary = kOther + lower;
                    }
                }
                }
            }
            keys[c] = k;
        }
    }
};

const KeyTable &keyTable()
{
    static const KeyTable t;
    return t;
}

// Characters beyond the table are ordered by their folded code and have no accent weight. The
// halves of a surrogate pair are weighed one by one.
inline Key keyOf(char16_t c, const KeyTable &t)
{
    if (c < 0x180)
        return t.keys[c];
    return Key{kOther + static_cast<uint32_t>(QChar::toLower(static_cast<char32_t>(c))), 0};
}

// Equal under the text compare: same letter and accent, any case.
inline bool sameText(char16_t a, char16_t b, const KeyTable &t)
{
    if (a == b)
        return true;
    const Key x = keyOf(a, t), y = keyOf(b, t);
    return x.primary == y.primary && x.secondary == y.secondary;
}

} // namespace

// One pass settles both levels: a difference in letters returns at once, a difference in accents
// is only remembered. "café" against "cafe" reaches the end with equal letters and gives 1 by the
// accent.
int textCompare(QStringView a, QStringView b)
{
    const KeyTable &t = keyTable();
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    int secondary = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = pa[i], cb = pb[i];
        if (ca == cb)
            continue;
        const Key ka = keyOf(ca, t), kb = keyOf(cb, t);
        if (ka.primary != kb.primary)
            return ka.primary < kb.primary ? -1 : 1;
        // Only the first accent difference counts; later ones must not overwrite it.
        if (secondary == 0 && ka.secondary != kb.secondary)
            secondary = ka.secondary < kb.secondary ? -1 : 1;
    }
    // Length outranks accents: "café" comes before "cafeteria" although é weighs more than e.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return secondary;
}

int textCompare(const QString &a, const QString &b)
{
    return textCompare(QStringView(a), QStringView(b));
}

// ---------------------------------------------------------------------------------------

QString Mid(const QString &s, int start, int len)
{
    if (start < 1)
        raise(err::InvalidProcedureCall);
    // A start past the end is no error: Mid("abc", 4) is empty.
    if (start > s.size())
        return QString();
    return len < 0 ? s.mid(start - 1) : s.mid(start - 1, len);
}

QString Left(const QString &s, int len)
{
    if (len < 0)
        raise(err::InvalidProcedureCall);
    return s.left(len);
}

QString Right(const QString &s, int len)
{
    if (len < 0)
        raise(err::InvalidProcedureCall);
    return s.right(len);
}

int Len(const QString &s) { return static_cast<int>(s.size()); }

QString LTrim(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

QString RTrim(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

QString Trim(const QString &s)
{
    QString t = s;
    TrimInPlace(t);
    return t;
}

// Finds both ends before changing anything. In a text of blanks alone `from` reaches `to`, the
// second loop does not run, and everything is removed from the front.
void TrimInPlace(QString &s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && s[from] == QLatin1Char(' '))
        ++from;
    while (to > from && s[to - 1] == QLatin1Char(' '))
        --to;
    // The tail must go first, because `to` counts from the original start. With "  ab ",
    // truncating to 4 and then removing 2 leaves "ab"; the other way round, truncate(4) would find
    // only three characters and leave the last blank.
    if (to < s.size())
        s.truncate(to);
    if (from > 0)
        s.remove(0, from);
}
QString UCase(const QString &s) { return s.toUpper(); }
QString LCase(const QString &s) { return s.toLower(); }

// n copies of ch. A VB string counts its length in bytes as a signed 32-bit number, so a
// longer text, or one the memory cannot hold, is out of string space.
static QString repeated(int n, QChar ch)
{
    if (n < 0)
        raise(err::InvalidProcedureCall);
    // The limit is in characters of two bytes: 0x3FFFFFFF of them take 0x7FFFFFFE bytes, the
    // largest even count a signed 32-bit number holds.
    if (n > kMaxStringLength)
        raise(err::OutOfStringSpace);
    try {
        return QString(n, ch);
    } catch (const std::bad_alloc &) {
        raise(err::OutOfStringSpace);
    }
}

QString Space(int n) { return repeated(n, QLatin1Char(' ')); }
QString String(int n, QChar ch) { return repeated(n, ch); }

QString String(int n, const QString &s)
{
    // Checked before the count is looked at, so an empty text raises the error even for n = 0.
    if (s.isEmpty())
        raise(err::InvalidProcedureCall);
    return String(n, s[0]);
}

QString StrReverse(const QString &s)
{
    QString r(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        r[s.size() - 1 - i] = s[i];
    return r;
}

// 0-based index of `what` in `s` from `from`, or -1.
static qsizetype findText(QStringView s, QStringView what, qsizetype from, CompareMode mode)
{
    if (mode == CompareMode::Binary)
        return s.indexOf(what, from, Qt::CaseSensitive);
    const KeyTable &t = keyTable();
    // Text mode compares character for character, so a match is as long as `what`. Replace() and
    // Split() rely on this when they step over a match by the length of the search text. The loop
    // bound keeps i + k inside `s`, and a `what` longer than the rest gives -1.
    for (qsizetype i = from; i + what.size() <= s.size(); ++i) {
        qsizetype k = 0;
        while (k < what.size() && sameText(s[i + k].unicode(), what[k].unicode(), t))
            ++k;
        if (k == what.size())
            return i;
    }
    return -1;
}

int InStr(int start, const QString &s1, const QString &s2, CompareMode mode)
{
    if (start < 1)
        raise(err::InvalidProcedureCall);
    // Tested before the empty search text, so InStr(1, "", "") is 0 and not 1.
    if (start > s1.size())
        return 0;
    if (s2.isEmpty())
        return start;
    const qsizetype i = findText(s1, s2, start - 1, mode);
    return i < 0 ? 0 : static_cast<int>(i) + 1;
}

int InStr(const QString &s1, const QString &s2, CompareMode mode)
{
    return InStr(1, s1, s2, mode);
}

int InStrRev(const QString &s1, const QString &s2, int start, CompareMode mode)
{
    if (start == 0 || start < -1)
        raise(err::InvalidProcedureCall);
    if (start == -1)
        start = static_cast<int>(s1.size());
    if (start > s1.size())
        return 0;
    if (s2.isEmpty())
        return start;
    const KeyTable &t = keyTable();
    // `start` is the last position a match may cover, not the last where it may begin:
    // InStrRev("banana", "an", 4) begins at index 2, fails there and matches at index 1, giving 2.
    // If s2 is longer than `start`, i begins negative and the result is 0.
    for (qsizetype i = start - s2.size(); i >= 0; --i) {
        qsizetype k = 0;
        if (mode == CompareMode::Binary) {
            while (k < s2.size() && s1[i + k] == s2[k])
                ++k;
        } else {
            while (k < s2.size() && sameText(s1[i + k].unicode(), s2[k].unicode(), t))
                ++k;
        }
        if (k == s2.size())
            return static_cast<int>(i) + 1;
    }
    return 0;
}

QString Replace(const QString &s, const QString &find, const QString &with, int start, int count, CompareMode mode)
{
    if (start < 1 || count < -1)
        raise(err::InvalidProcedureCall);
    // What lies before `start` is dropped from the result: Replace("abcabc", "b", "x", 3) works on
    // "cabc" and gives "caxc".
    const QString tail = start > s.size() ? QString() : s.mid(start - 1);
    // An empty search text has to leave here: it would match at `pos` without moving it, and the
    // loop below would not end when count is -1.
    if (find.isEmpty() || count == 0)
        return tail;
    QString out;
    qsizetype pos = 0;
    int done = 0;
    while (count < 0 || done < count) {
        const qsizetype i = findText(tail, find, pos, mode);
        if (i < 0)
            break;
        out += QStringView(tail).mid(pos, i - pos);
        out += with;
        // The search goes on behind the match in the source, so inserted text is not searched
        // again: Replace("aa", "a", "aa") ends with "aaaa".
        pos = i + find.size();
        ++done;
    }
    out += QStringView(tail).mid(pos);
    return out;
}

int StrComp(const QString &a, const QString &b, CompareMode mode)
{
    // Either comparison is relied on for its sign alone; the next line brings it to -1, 0 or 1.
    const int c = mode == CompareMode::Text ? textCompare(a, b) : QStringView(a).compare(QStringView(b));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

QStringList Split(const QString &s, const QString &delimiter, int limit, CompareMode mode)
{
    QStringList parts;
    if (limit < -1)
        raise(err::InvalidProcedureCall);
    // An empty text gives an empty list, not a list with one empty part.
    if (s.isEmpty() || limit == 0)
        return parts;
    if (delimiter.isEmpty()) {
        parts << s;
        return parts;
    }
    qsizetype pos = 0;
    for (;;) {
        // Stops one part short of the limit to leave the last place for the uncut rest: "a b c"
        // with limit 2 gives "a" and "b c".
        if (limit > 0 && parts.size() == limit - 1)
            break;
        const qsizetype i = findText(s, delimiter, pos, mode);
        if (i < 0)
            break;
        parts << s.mid(pos, i - pos);
        pos = i + delimiter.size();
    }
    // Added even when nothing is left, so "a,b," split at commas ends with an empty third part.
    parts << s.mid(pos);
    return parts;
}

QString Join(const QStringList &parts, const QString &delimiter)
{
    return parts.join(delimiter);
}

int Asc(const QString &s)
{
    if (s.isEmpty())
        raise(err::InvalidProcedureCall);
    const int b = text::unicodeToCp1250(s[0]);
    return b < 0 ? '?' : b;
}

QString Chr(int code)
{
    if (code < 0 || code > 255)
        raise(err::InvalidProcedureCall);
    return QString(text::cp1250ToUnicode(static_cast<unsigned char>(code)));
}

int AscW(const QString &s)
{
    if (s.isEmpty())
        raise(err::InvalidProcedureCall);
    return s[0].unicode();
}

QString ChrW(int code)
{
    if (code < -32768 || code > 65535)
        raise(err::InvalidProcedureCall);
    // Negative codes are the signed 16-bit form of the upper half: -1 becomes 0xFFFF and -32768
    // becomes 0x8000.
    return QString(QChar(static_cast<char16_t>(code & 0xFFFF)));
}

// ---------------------------------------------------------------------------------------
// Like

namespace {

// One step of a parsed pattern. `ch` has a meaning for Char only, `negate` and `ranges` for Set
// only; a single character in a list is stored as a range with equal ends.
struct LikeItem {
    enum Kind { Any, One, Digit, Set, Char } kind;
    LikeItem(Kind k) : kind(k) {}
    char16_t ch = 0;
    bool negate = false;
    std::vector<std::pair<char16_t, char16_t>> ranges;
};

// "a*[!0-9]#" becomes Char a, Any, a negated Set of 0..9, and Digit. As the whole pattern is
// parsed first, an unclosed "[" raises its error whatever the text is.
std::vector<LikeItem> parseLike(const QString &p)
{
    std::vector<LikeItem> items;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const char16_t c = p[i].unicode();
        if (c == '*') {
            // Neighbouring stars match what one star matches, so they are merged.
            if (items.empty() || items.back().kind != LikeItem::Any)
                items.push_back(LikeItem(LikeItem::Any));
        } else if (c == '?') {
            items.push_back(LikeItem(LikeItem::One));
        } else if (c == '#') {
            items.push_back(LikeItem(LikeItem::Digit));
        } else if (c == '[') {
            // The first "]" closes the list, so a list cannot contain one. The wildcards lose
            // their meaning inside: "[*]" matches a star.
            const qsizetype close = p.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                raise(93); // Invalid pattern string
            LikeItem item(LikeItem::Set);
            qsizetype k = i + 1;
            if (k < close && p[k] == QLatin1Char('!')) {
                item.negate = true;
                ++k;
            }
            if (k == close && !item.negate) {
                // "[]" matches the empty text: nothing to add
                i = close;
                continue;
            }
            while (k < close) {
                const char16_t lo = p[k].unicode();
                // A range needs a character after the dash and before the bracket. In "[a-]" that
                // place is the bracket itself, so a and the dash are stored as two single
                // characters; "[a-cx]" gives a..c and x.
                if (k + 2 < close && p[k + 1] == QLatin1Char('-')) {
                    const char16_t hi = p[k + 2].unicode();
                    item.ranges.emplace_back(lo, hi);
                    k += 3;
                } else {
                    item.ranges.emplace_back(lo, lo);
                    ++k;
                }
            }
            items.push_back(item);
            i = close;
        } else {
            LikeItem item(LikeItem::Char);
            item.ch = c;
            items.push_back(item);
        }
    }
    return items;
}

// Orders two characters by letter, then accent, as textCompare() orders texts of one character. In
// text mode "[a-d]" therefore takes č (0x109, below d at 0x10C) but not đ (0x10D), and "[a-e]"
// leaves out é, which follows e by its accent.
int keyCompare(char16_t a, char16_t b, const KeyTable &t)
{
    const Key x = keyOf(a, t), y = keyOf(b, t);
    if (x.primary != y.primary)
        return x.primary < y.primary ? -1 : 1;
    if (x.secondary != y.secondary)
        return x.secondary < y.secondary ? -1 : 1;
    return 0;
}

bool matchOne(const LikeItem &item, char16_t c, CompareMode mode, const KeyTable &t)
{
    switch (item.kind) {
    case LikeItem::One: return true;
    // ASCII digits only, in both modes.
    case LikeItem::Digit: return c >= '0' && c <= '9';
    case LikeItem::Char: return mode == CompareMode::Text ? sameText(item.ch, c, t) : item.ch == c;
    case LikeItem::Set: {
        bool in = false;
        for (const auto &[lo, hi] : item.ranges) {
            if (mode == CompareMode::Text)
                in = keyCompare(lo, c, t) <= 0 && keyCompare(c, hi, t) <= 0;
            else
                in = lo <= c && c <= hi;
            if (in)
                break;
        }
        return in != item.negate;
    }
    // Like() handles Any itself before it calls this function, since a star has no fixed single
    // character to take.
    case LikeItem::Any: break;
    }
    return false;
}

} // namespace

bool Like(const QString &text, const QString &pattern, CompareMode mode)
{
    const std::vector<LikeItem> items = parseLike(pattern);
    const KeyTable &t = keyTable();
    // Wildcard matching with one back-tracking point: every item but "*" takes one character.
    size_t pi = 0;
    qsizetype ti = 0;
    // SIZE_MAX means that no star has been passed, so a mismatch is final.
    size_t starItem = SIZE_MAX;
    qsizetype starText = 0;
    while (ti < text.size()) {
        if (pi < items.size() && items[pi].kind == LikeItem::Any) {
            // The star first takes nothing. A later star replaces the earlier restart point: the
            // items between them have already matched at their earliest place, which leaves the
            // most text for the rest.
            starItem = pi++;
            starText = ti;
        } else if (pi < items.size() && matchOne(items[pi], text[ti].unicode(), mode, t)) {
            ++pi;
            ++ti;
        } else if (starItem != SIZE_MAX) {
            // On a mismatch the last star takes one more character and the items behind it start
            // afresh. For "aab" and "*ab", b fails against the second a, the star takes the first
            // a, and "ab" then matches from index 1.
            pi = starItem + 1;
            ti = ++starText;
        } else {
            return false;
        }
    }
    // With the text used up, remaining stars match nothing, so "ab" is like "ab*"; an item of
    // another kind left over still needs a character, so "a" is not like "a?".
    while (pi < items.size() && items[pi].kind == LikeItem::Any)
        ++pi;
    return pi == items.size();
}

// ---------------------------------------------------------------------------------------
// Variant forms

namespace detail {

static int whole(const Variant &v)
{
    return v.toLong();
}

Variant Mid(const Variant &s, const Variant &start, const Variant &len)
{
    // Comes before the test of `s`, so a Null position or length raises the error even when the
    // text is Null too.
    if (start.isNull() || len.isNull())
        raise(err::InvalidUseOfNull);
    // Empty stands for a length left out and becomes -1, the value vb::Mid() reads as "to the
    // end". A negative length inside the Variant is refused below so that it is not taken for that
    // mark.
    const int n = len.isEmpty() ? -1 : whole(len);
    if (!len.isEmpty() && n < 0)
        raise(err::InvalidProcedureCall);
    if (s.isNull())
        return Variant::null();
    return Variant(vb::Mid(s.toString(), whole(start), n));
}

Variant Left(const Variant &s, const Variant &len)
{
    if (len.isNull())
        raise(err::InvalidUseOfNull);
    // A Null text returns before the length is converted or checked, so a negative length raises
    // no error with it.
    if (s.isNull())
        return Variant::null();
    return Variant(vb::Left(s.toString(), whole(len)));
}

Variant Right(const Variant &s, const Variant &len)
{
    if (len.isNull())
        raise(err::InvalidUseOfNull);
    if (s.isNull())
        return Variant::null();
    return Variant(vb::Right(s.toString(), whole(len)));
}

Variant Len(const Variant &s)
{
    if (s.isNull())
        return Variant::null();
    return Variant::lng(static_cast<int32_t>(s.toString().size()));
}

// The vb:: qualifier is needed: inside detail the bare name would find the Variant function being
// defined, not the QString one.
#define VB_TEXT_FN(name)                                   \
    Variant name(const Variant &s)                         \
    {                                                      \
        if (s.isNull())                                    \
            return Variant::null();                        \
        return Variant(vb::name(s.toString()));            \
    }
VB_TEXT_FN(Trim)
VB_TEXT_FN(LTrim)
VB_TEXT_FN(RTrim)
VB_TEXT_FN(UCase)
VB_TEXT_FN(LCase)
#undef VB_TEXT_FN

Variant InStr(const Variant &start, const Variant &s1, const Variant &s2, CompareMode mode)
{
    if (start.isNull())
        raise(err::InvalidUseOfNull);
    // Returns before `start` is checked for range, so a start of 0 with a Null text gives Null and
    // not an error.
    if (s1.isNull() || s2.isNull())
        return Variant::null();
    return Variant::lng(vb::InStr(whole(start), s1.toString(), s2.toString(), mode));
}

Variant StrComp(const Variant &a, const Variant &b, CompareMode mode)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    // The cast loses nothing, as vb::StrComp() returns -1, 0 or 1.
    return Variant::integer(static_cast<int16_t>(vb::StrComp(a.toString(), b.toString(), mode)));
}

} // namespace detail

} // namespace vb

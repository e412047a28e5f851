/*
 * Formats a value as text by a VB format pattern. A named pattern is either answered at once or
 * replaced by an explicit one; an explicit pattern is split at ";" into sections, judged as
 * number, date, text or plain literal, and parsed into tokens. The formatter for that kind then
 * walks the tokens and fills them with digits, date parts or characters, taking separators and
 * names from the regional settings. Parsing is kept apart from formatting so that a parsed pattern
 * can be cached per thread and used again for the next value.
 */
#include "platform/vb/format.h"

#include <algorithm>

#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/internal.h"
#include "platform/vb/regional.h"
#include "platform/text/textkey.h"

#include <QHash>

#include <cmath>
#include <vector>

namespace vb {

using namespace internal;

namespace {

// Splits a pattern at ";" outside quotes and escapes.
QStringList sectionsOf(const QString &p)
{
    // The sections keep their quotes and backslashes, because the parsers that read them later
    // need these to tell literal text from placeholders.
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char('\\') && !quoted && i + 1 < p.size()) {
            // The backslash and the character after it are copied as a pair, so an escaped ";"
            // does not end the section and an escaped quote does not open a quoted text.
            cur += c;
            cur += p[++i];
            continue;
        } else if (c == QLatin1Char(';') && !quoted) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    // The last section is added even when it is empty, so the list has at least one entry and
    // callers may read the first without a check. "0;" gives two sections, the second empty.
    out << cur;
    return out;
}

// Literal means that no placeholder was found; such a pattern is later parsed and formatted by the
// number code.
enum class Kind { Number, Date, Text, Literal };

// Judges the pattern as a whole, not section by section. A digit placeholder anywhere outside
// quotes decides for a number at once, even after date letters; a date letter outweighs the text
// signs. So "0 kos" is a number, while "kos" alone is a date because of its "s", unless the word
// is quoted.
Kind kindOf(const QString &p)
{
    bool date = false, text = false;
    bool quoted = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const char16_t c = p[i].unicode();
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == '\\') {
            // Steps over the escaped character, so that "\d" does not make the pattern a date.
            ++i;
            continue;
        }
        switch (c) {
        case '0':
        case '#': return Kind::Number;
        case 'd': case 'D': case 'm': case 'M': case 'y': case 'Y': case 'h': case 'H':
        case 'n': case 'N': case 's': case 'S': case 'w': case 'W': case 'q': case 'Q':
        case 'c': case 'C':
            date = true;
            break;
        case 'a': case 'A':
            // An "a" counts only as the start of an AM/PM marker; alone it is literal text, just
            // as parseDatePattern reads it.
            if (p.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0
                || p.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0
                || p.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0)
                date = true;
            break;
        case 't': case 'T':
            // Only a run of five stands for the long time; a shorter run of "t" is literal text.
            if (p.mid(i, 5).compare(QLatin1String("ttttt"), Qt::CaseInsensitive) == 0)
                date = true;
            break;
        case '@': case '&': case '<': case '>': case '!':
            text = true;
            break;
        default: break;
        }
    }
    if (date)
        return Kind::Date;
    if (text)
        return Kind::Text;
    return Kind::Literal;
}

// ---------------------------------------------------------------------------------------
// Numbers

struct NumTok {
    // Zero and Hash are the "0" and "#" placeholders, Point the decimal sign, Lit text shown as it
    // is, Exp the exponent with its sign and digits.
    enum Type { Zero, Hash, Point, Lit, Exp } type;
    QString text;     // literal text
    // Set for "E+", which writes a plus before an exponent that is not negative; "E-" writes a
    // sign only when it is a minus.
    bool expPlus = false;
    int expMin = 0;   // digits of the exponent always shown
    int expMax = 0;
};

// A section's tokens in written order, with the totals the formatter needs before it can place the
// first digit.
struct NumPattern {
    std::vector<NumTok> toks;
    bool grouping = false;
    int scale = 0;    // decimal exponent shift: +2 per "%", -3 per scaling comma
    // intMin runs from the first "0" to the last whole placeholder, a "#" between them included:
    // "#0##" has intCount 4 and intMin 3, so 5 shows as 005.
    int intCount = 0, intMin = 0;
    // fracMin is the place of the last "0" after the point: "0.0#0#" has fracCount 4 and fracMin
    // 3, so at least three and at most four decimals are shown.
    int fracCount = 0, fracMin = 0;
    bool hasExp = false;
    bool literalOnly = false; // literal text alone, with no scaling and no exponent
};

bool isDigitPh(QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#'); }

// Reads one section in two passes: the first makes the tokens and collects scaling and grouping,
// the second counts the placeholders on either side of the point.
NumPattern parseNumberPattern(const QString &p)
{
    NumPattern np;
    bool point = false;
    auto lit = [&](const QString &t) {
        // Neighbouring literals are joined into one token.
        if (!np.toks.empty() && np.toks.back().type == NumTok::Lit)
            np.toks.back().text += t;
        else
            np.toks.push_back({NumTok::Lit, t});
    };
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == QLatin1Char('"')) {
            // A quote that is never closed takes the rest of the section as literal text.
            const qsizetype close = p.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? p.size() : close;
            lit(p.mid(i + 1, end - i - 1));
            i = end;
        } else if (c == QLatin1Char('\\')) {
            // A backslash at the very end has nothing to escape and adds nothing.
            if (i + 1 < p.size())
                lit(QString(p[++i]));
        } else if (isDigitPh(c) && !np.hasExp) {
            np.toks.push_back({c == QLatin1Char('0') ? NumTok::Zero : NumTok::Hash, {}});
        } else if (c == QLatin1Char('.') && !point && !np.hasExp) {
            point = true;
            np.toks.push_back({NumTok::Point, {}});
        } else if (c == QLatin1Char(',') && !point && !np.hasExp) {
            // A run of commas is read as one. Before a digit placeholder it turns grouping on, as
            // in "#,##0". After a digit but with none following it, each comma divides by a
            // thousand: "0,," has scale -6 and shows 1234567 as 1. A run with no digit placeholder
            // on either side is dropped.
            qsizetype j = i;
            while (j < p.size() && p[j] == QLatin1Char(','))
                ++j;
            const bool digitFollows = j < p.size() && isDigitPh(p[j]);
            bool digitBefore = false;
            for (const NumTok &t : np.toks)
                if (t.type == NumTok::Zero || t.type == NumTok::Hash)
                    digitBefore = true;
            if (digitFollows && digitBefore)
                np.grouping = true;
            else if (!digitFollows && digitBefore)
                np.scale -= 3 * static_cast<int>(j - i);
            else if (digitFollows)
                np.grouping = true;
            i = j - 1;
        } else if (c == QLatin1Char('%')) {
            // The sign multiplies by a hundred and is also shown where it stands: 0.125 under
            // "0.0%" gives 12.5 followed by the percent sign.
            np.scale += 2;
            lit(QStringLiteral("%"));
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && !np.hasExp && i + 1 < p.size()
                   && (p[i + 1] == QLatin1Char('+') || p[i + 1] == QLatin1Char('-'))) {
            // An "E" becomes an exponent only when a sign follows it; otherwise it is literal
            // text. The token keeps the letter as written, so "e" stays small.
            NumTok t{NumTok::Exp, QString(c)};
            t.expPlus = p[i + 1] == QLatin1Char('+');
            qsizetype j = i + 2;
            while (j < p.size() && isDigitPh(p[j])) {
                if (p[j] == QLatin1Char('0'))
                    ++t.expMin;
                ++t.expMax;
                ++j;
            }
            // From here on digits, points and commas of the section are literal text, since the
            // digit, point and comma branches test this flag.
            np.hasExp = true;
            np.toks.push_back(t);
            i = j - 1;
        } else {
            lit(QString(c));
        }
    }
    // Once a "0" is met, the whole placeholders after it count as required too, which is what
    // gives intMin its value.
    bool seenPoint = false, seenZero = false;
    for (const NumTok &t : np.toks) {
        if (t.type == NumTok::Point) {
            seenPoint = true;
        } else if (t.type == NumTok::Zero || t.type == NumTok::Hash) {
            if (!seenPoint) {
                ++np.intCount;
                if (t.type == NumTok::Zero)
                    seenZero = true;
                if (seenZero)
                    ++np.intMin;
            } else {
                ++np.fracCount;
                if (t.type == NumTok::Zero)
                    np.fracMin = np.fracCount;
            }
        }
    }
    // A percent sign or an exponent rules this out, because such a section must still show the
    // number. An empty section does not count as literal either.
    np.literalOnly = !p.isEmpty() && np.scale == 0 && !np.hasExp
        && std::all_of(np.toks.begin(), np.toks.end(), [](const NumTok &t) { return t.type == NumTok::Lit; });
    return np;
}

// Rounds first, then cuts the digits into a whole and a fractional string, pads both to the
// required lengths and last places them on the tokens. The decimal is a copy, so it may be changed
// here. The sign comes only from `minus`; the caller decides whether the section writes its own.
QString formatNumberSection(const NumPattern &np, Decimal dec, bool minus)
{
    const Regional &r = regional();
    // A section of literal text only ("DA";"DA";"NE" for a yes/no value) shows its text alone.
    if (np.literalOnly) {
        // The minus is kept even before literal text, for a negative value that has no section of
        // its own.
        QString text = minus ? QStringLiteral("-") : QString();
        for (const NumTok &t : np.toks)
            text += t.text;
        return text;
    }
    dec.negative = false;
    // The exponent counts the digits before the point: digits 125 with exponent 0 are 0.125, and a
    // shift by 2 makes them 12.5. Scaling must come before rounding, so that the decimals are
    // counted on the number as shown.
    if (!dec.isZero())
        dec.exponent += np.scale;

    int shownExp = 0;
    if (np.hasExp && !dec.isZero()) {
        // Puts as many digits before the point as there are whole placeholders, at least one.
        // 12345 under "0.00E+00" has exponent 5, so shownExp is 4 and the digits are rounded as
        // 1.2345, which gives 1.23E+04.
        const int intDigits = std::max(1, np.intCount);
        shownExp = dec.exponent - intDigits;
        dec.exponent = intDigits;
        roundDecimal(dec, np.fracCount);
        if (dec.exponent > intDigits) { // rounding carried into a new digit
            // 9.996 under "0.00E+00" rounds to 10.00, one whole digit too many; the point moves
            // back by one place and the shown exponent rises to 1, giving 1.00E+01.
            dec.exponent -= 1;
            shownExp += 1;
        }
    } else {
        roundDecimal(dec, np.fracCount);
    }

    // Whole and fractional digits.
    std::string whole, frac;
    if (!dec.isZero()) {
        const int n = static_cast<int>(dec.digits.size());
        if (dec.exponent > 0) {
            // Digits 12 with exponent 4 become 1200, the missing places filled with zeros; digits
            // 125 with exponent 2 split into 12 and 5.
            whole = dec.digits.substr(0, static_cast<size_t>(std::min(n, dec.exponent)));
            if (dec.exponent > n)
                whole.append(static_cast<size_t>(dec.exponent - n), '0');
            if (n > dec.exponent)
                frac = dec.digits.substr(static_cast<size_t>(dec.exponent));
        } else {
            // No whole digits here: digits 5 with exponent -1 are 0.05, so the fraction is 05. The
            // whole part stays empty and "#" placeholders show nothing for it.
            frac = std::string(static_cast<size_t>(-dec.exponent), '0') + dec.digits;
        }
    }
    // The required zeros are put into the digits themselves, so the token loop can treat "0" and
    // "#" alike.
    if (static_cast<int>(whole.size()) < np.intMin)
        whole.insert(0, static_cast<size_t>(np.intMin - static_cast<int>(whole.size())), '0');
    // Trimming has to come before padding: 1.5 under "0.00" gets its second decimal back from the
    // "0", while under "0.##" it shows only one.
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    if (static_cast<int>(frac.size()) < np.fracMin)
        frac.append(static_cast<size_t>(np.fracMin - static_cast<int>(frac.size())), '0');

    QString out;
    out.reserve(static_cast<qsizetype>(whole.size() + whole.size() / 3 + frac.size()) + 8);
    if (minus)
        out += QLatin1Char('-');
    const int L = static_cast<int>(whole.size());
    const int P = np.intCount;
    int intSeen = 0, fracSeen = 0;
    int nextDigit = 0; // index into `whole`
    // Writes one whole digit and, when grouping is on, the separator after it. The place is
    // counted from the units digit, so literals between the digits do not move the groups: in
    // 1234567 with groups of three, separators follow the 1 and the 4.
    auto emitDigit = [&](int i) {
        out += QLatin1Char(whole[static_cast<size_t>(i)]);
        const int fromRight = L - 1 - i;
        if (np.grouping && fromRight > 0 && fromRight % r.groupSize == 0)
            out += r.groupSeparator;
    };
    auto emitWholeRest = [&] {
        while (nextDigit < L)
            emitDigit(nextDigit++);
    };
    for (const NumTok &t : np.toks) {
        switch (t.type) {
        case NumTok::Zero:
        case NumTok::Hash:
            // Whole placeholders precede the point in the tokens, so the first intCount digit
            // tokens are whole and the later ones are decimals.
            if (intSeen < P) {
                const int slot = P - 1 - intSeen; // 0 = rightmost whole placeholder
                // The first placeholder also takes the digits for which there is no placeholder,
                // so no digit is lost. 12345 under "00-00" puts the 1 and the 2 at the first one
                // and gives 123-45.
                if (intSeen == 0)
                    while (nextDigit < L - 1 - slot)
                        emitDigit(nextDigit++);
                // With fewer digits than placeholders the index is negative for the leading ones,
                // and they show nothing.
                if (L - 1 - slot >= 0 && nextDigit == L - 1 - slot)
                    emitDigit(nextDigit++);
                ++intSeen;
            } else {
                if (fracSeen < static_cast<int>(frac.size()))
                    out += QLatin1Char(frac[static_cast<size_t>(fracSeen)]);
                ++fracSeen;
            }
            break;
        case NumTok::Point:
            // Matters for a pattern such as ".00", which has no whole placeholder: the whole
            // digits of 12.5 must still go out before the decimal sign.
            emitWholeRest();
            // A whole number under optional decimals only ("###0.###") shows no decimal sign.
            if (!frac.empty() || np.fracCount == 0)
                out += r.decimalSeparator;
            break;
        case NumTok::Lit:
            out += t.text;
            break;
        case NumTok::Exp: {
            // Whole digits still waiting have to stand before the exponent letter, as with "E+00"
            // without a digit placeholder.
            emitWholeRest();
            out += t.text;
            if (shownExp < 0)
                out += QLatin1Char('-');
            else if (t.expPlus)
                out += QLatin1Char('+');
            // Required digits are padded with zeros on the left, and an exponent longer than the
            // pattern asks for is shown in full. A zero exponent shows no digit when the pattern
            // has no "0" for it.
            QString e = QString::number(std::abs(shownExp));
            if (e == QLatin1String("0") && t.expMin == 0)
                e.clear();
            if (e.size() < t.expMin)
                e.prepend(QString(t.expMin - e.size(), QLatin1Char('0')));
            out += e;
            break;
        }
        }
    }
    // Under "%" alone 0.5 becomes 50, and the digits are put before the sign of the literal, after
    // a minus if there is one.
    if (nextDigit < L && P == 0) {
        // No whole placeholders and no point: the whole digits lead the text.
        QString lead;
        for (int i = 0; i < L; ++i)
            lead += QLatin1Char(whole[static_cast<size_t>(i)]);
        out.insert(minus ? 1 : 0, lead);
    }
    return out;
}

// Whole numbers and currency are taken from their integers, without a detour through a double that
// could bring in a rounding error.
Decimal decimalOfValue(const Variant &v)
{
    switch (v.type()) {
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long: return decimalOf(v.intValue());
    case VarType::Currency: return decimalOfCurrency(v.currencyValue().raw);
    case VarType::Double:
    case VarType::Date: return decimalOf(v.doubleValue());
    default: return decimalOf(v.toDouble());
    }
}

// `numbers` holds the sections parsed as number patterns, in the order of `sections`.
QString formatNumber(const Variant &v, const QStringList &sections, const std::vector<NumPattern> &numbers)
{
    // Null shows the fourth section as it formats a zero, or nothing when the pattern has fewer
    // than four.
    if (v.isNull())
        return sections.size() >= 4 ? formatNumberSection(numbers[3], Decimal{}, false) : QString();
    Decimal dec = decimalOfValue(v);
    // The section is chosen by the value before rounding: 0.004 under "0.00" with a separate zero
    // section still uses the first one. A missing or empty third section falls back to the first.
    if (dec.isZero())
        return formatNumberSection(numbers[sections.size() >= 3 && !sections[2].isEmpty() ? 2 : 0], dec, false);
    if (dec.negative) {
        // A negative section writes its own sign, so none is added: -5 under "0;(0)" gives (5).
        // Without such a section, or with an empty one, the first is used with a minus in front.
        if (sections.size() >= 2 && !sections[1].isEmpty())
            return formatNumberSection(numbers[1], dec, false);
        return formatNumberSection(numbers[0], dec, true);
    }
    return formatNumberSection(numbers[0], dec, false);
}

// ---------------------------------------------------------------------------------------
// Dates

struct DateTok {
    // M and MM are the month until the last pass of parseDatePattern, which turns some of them
    // into Minute and Minute2.
    enum Type { Lit, D, DD, DDD, DDDD, ShortDate, LongDate, W, WW, M, MM, MMM, MMMM, Minute, Minute2,
                Q, Y, YY, YYYY, H, HH, N, NN, S, SS, LongTime, General, AmPm } type;
    QString text; // literal, or the AM/PM pair "AM|PM"
};

// Reads a date pattern letter by letter, in either case, into tokens. The regional separators are
// written into the literals here, so a parsed pattern already holds them.
std::vector<DateTok> parseDatePattern(const QString &p)
{
    std::vector<DateTok> toks;
    const Regional &r = regional();
    auto lit = [&](const QString &t) {
        if (!toks.empty() && toks.back().type == DateTok::Lit)
            toks.back().text += t;
        else
            toks.push_back({DateTok::Lit, t});
    };
    // Length of the run of one letter from place i, with capital and small letters counted
    // together.
    auto run = [&](qsizetype i, char16_t lower) {
        qsizetype j = i;
        while (j < p.size() && p[j].toLower().unicode() == lower)
            ++j;
        return static_cast<int>(j - i);
    };
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        const char16_t l = c.toLower().unicode();
        if (c == QLatin1Char('"')) {
            const qsizetype close = p.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? p.size() : close;
            lit(p.mid(i + 1, end - i - 1));
            i = end;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 < p.size())
                lit(QString(p[++i]));
            continue;
        }
        if (c == QLatin1Char('/')) {
            lit(QString(r.dateSeparator));
            continue;
        }
        if (c == QLatin1Char(':')) {
            lit(QString(r.timeSeparator));
            continue;
        }
        if (l == 'a') {
            if (p.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
                // The two halves are taken from the pattern itself, so "am/pm" shows small letters
                // and "AM/PM" capitals. The step of 4, with the loop's own, passes the five
                // characters.
                toks.push_back({DateTok::AmPm, p.mid(i, 2) + QLatin1Char('|') + p.mid(i + 3, 2)});
                i += 4;
                continue;
            }
            if (p.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
                toks.push_back({DateTok::AmPm, p.mid(i, 1) + QLatin1Char('|') + p.mid(i + 2, 1)});
                i += 2;
                continue;
            }
            if (p.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
                // This form carries no texts of its own to show, so fixed Slovenian ones are used.
                toks.push_back({DateTok::AmPm, QStringLiteral("dop.|pop.")});
                i += 3;
                continue;
            }
            lit(QString(c));
            continue;
        }
        const int n = run(i, l);
        switch (l) {
        case 'd': {
            // One to four letters give the day or its name, five the short and six the long date.
            // A longer run starts a new token after the sixth letter.
            static const DateTok::Type t[] = {DateTok::D, DateTok::DD, DateTok::DDD, DateTok::DDDD,
                                              DateTok::ShortDate, DateTok::LongDate};
            toks.push_back({t[std::min(n, 6) - 1], {}});
            i += std::min(n, 6) - 1;
            break;
        }
        case 'w':
            toks.push_back({n >= 2 ? DateTok::WW : DateTok::W, {}});
            i += std::min(n, 2) - 1;
            break;
        case 'm': {
            static const DateTok::Type t[] = {DateTok::M, DateTok::MM, DateTok::MMM, DateTok::MMMM};
            toks.push_back({t[std::min(n, 4) - 1], {}});
            // The whole run is used up, however long, so five or more letters still give one month
            // name; the hour, "n" and second runs do the same.
            i += n - 1;
            break;
        }
        case 'q': toks.push_back({DateTok::Q, {}}); break;
        case 'y':
            // Three letters count as the two-digit year and are used up together. A fifth letter
            // starts a new token, so "yyyyy" shows the year and then the day of the year.
            toks.push_back({n >= 4 ? DateTok::YYYY : n >= 2 ? DateTok::YY : DateTok::Y, {}});
            i += (n >= 4 ? 4 : n >= 2 ? n : 1) - 1;
            break;
        case 'h':
            toks.push_back({n >= 2 ? DateTok::HH : DateTok::H, {}});
            i += n - 1;
            break;
        case 'n':
            toks.push_back({n >= 2 ? DateTok::NN : DateTok::N, {}});
            i += n - 1;
            break;
        case 's':
            toks.push_back({n >= 2 ? DateTok::SS : DateTok::S, {}});
            i += n - 1;
            break;
        case 't':
            if (n >= 5) {
                toks.push_back({DateTok::LongTime, {}});
                i += 4;
            } else {
                lit(QString(c));
            }
            break;
        case 'c': toks.push_back({DateTok::General, {}}); break;
        default: lit(QString(c)); break;
        }
    }
    // "m"/"mm" right after an hour or right before a second is the minute.
    for (size_t k = 0; k < toks.size(); ++k) {
        // Runs after all tokens are known, since the deciding neighbour may stand later. Literals
        // between are skipped: in "hh:mm" the colon is passed and the hour found, while
        // "dd.mm.yyyy" keeps its month. Month names, MMM and MMMM, are left alone.
        if (toks[k].type != DateTok::M && toks[k].type != DateTok::MM)
            continue;
        size_t prev = k;
        while (prev > 0 && toks[prev - 1].type == DateTok::Lit)
            --prev;
        const bool afterHour = prev > 0 && (toks[prev - 1].type == DateTok::H || toks[prev - 1].type == DateTok::HH);
        size_t next = k + 1;
        while (next < toks.size() && toks[next].type == DateTok::Lit)
            ++next;
        const bool beforeSecond = next < toks.size() && (toks[next].type == DateTok::S || toks[next].type == DateTok::SS);
        if (afterHour || beforeSecond)
            toks[k].type = toks[k].type == DateTok::M ? DateTok::Minute : DateTok::Minute2;
    }
    return toks;
}

QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Declared ahead because the two functions call each other: a short or long date token is itself
// formatted by a regional pattern.
QString formatDate(Date d, const QString &pattern);

// Expects a serial that its caller has already checked for range.
QString formatDateTokens(Date d, const std::vector<DateTok> &toks)
{
    const Regional &r = regional();
    const DayTime dt = split(d.serial);
    int y, m, day;
    civilFromDays(dt.day, y, m, day);
    const int hour = dt.seconds / 3600, minute = dt.seconds / 60 % 60, second = dt.seconds % 60;
    bool twelve = false;
    // Looked up before anything is written, because the marker usually stands after the hour that
    // it changes.
    for (const DateTok &t : toks)
        if (t.type == DateTok::AmPm)
            twelve = true;
    // On the twelve-hour clock hours 0 and 12 both show as 12, and 15 as 3.
    const int shownHour = twelve ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
    // Runs from 1 for Sunday, so the regional day lists must begin with Sunday for the index wd -
    // 1 to fit.
    const int wd = sundayFirstWeekday(dt.day);
    QString out;
    for (const DateTok &t : toks) {
        switch (t.type) {
        case DateTok::Lit: out += t.text; break;
        case DateTok::D: out += QString::number(day); break;
        case DateTok::DD: out += two(day); break;
        case DateTok::DDD: out += r.dayAbbrev[wd - 1]; break;
        case DateTok::DDDD: out += r.dayNames[wd - 1]; break;
        // Only the whole day is passed on. The regional date and time patterns must not contain
        // the token that stands for themselves, or these calls would never end.
        case DateTok::ShortDate: out += formatDate(Date{static_cast<double>(dt.day)}, r.shortDatePattern); break;
        case DateTok::LongDate: out += formatDate(Date{static_cast<double>(dt.day)}, r.longDatePattern); break;
        case DateTok::W: out += QString::number(wd); break;
        case DateTok::WW: out += QString::number(DatePart(QStringLiteral("ww"), Date{static_cast<double>(dt.day)})); break;
        case DateTok::M: out += QString::number(m); break;
        case DateTok::MM: out += two(m); break;
        case DateTok::MMM: out += r.monthAbbrev[m - 1]; break;
        case DateTok::MMMM: out += r.monthNames[m - 1]; break;
        case DateTok::Minute:
        case DateTok::N: out += QString::number(minute); break;
        case DateTok::Minute2:
        case DateTok::NN: out += two(minute); break;
        // Months 1 to 3 give 1; August gives (8 - 1) / 3 + 1 = 3.
        case DateTok::Q: out += QString::number((m - 1) / 3 + 1); break;
        // One is added so that 1 January is day 1 and not day 0.
        case DateTok::Y: out += QString::number(dt.day - internal::daysFromCivil(y, 1, 1) + 1); break;
        case DateTok::YY: out += two(y % 100); break;
        case DateTok::YYYY: out += QString::number(y); break;
        case DateTok::H: out += QString::number(shownHour); break;
        case DateTok::HH: out += two(shownHour); break;
        case DateTok::S: out += QString::number(second); break;
        case DateTok::SS: out += two(second); break;
        // The time alone, as a fraction of day 0, so the date takes no part in it.
        case DateTok::LongTime: out += formatDate(Date{dt.seconds / 86400.0}, r.longTimePattern); break;
        case DateTok::General: out += dateToText(d); break;
        case DateTok::AmPm: {
            const QStringList pair = t.text.split(QLatin1Char('|'));
            // Noon belongs to the second half: hour 12 is not below 12.
            out += hour < 12 ? pair.value(0) : pair.value(1);
            break;
        }
        }
    }
    return out;
}

QString formatDate(Date d, const QString &pattern)
{
    // The range is checked before the serial is split into a calendar date; a serial outside it
    // raises an overflow.
    if (!isValidDateSerial(d.serial))
        raise(err::Overflow);
    return formatDateTokens(d, parseDatePattern(pattern));
}

// ---------------------------------------------------------------------------------------
// Texts

QString formatText(const QString &s, const QString &section)
{
    // At and Amp both take one character of the text; when none is left for them, At shows a space
    // and Amp nothing.
    struct Tok {
        enum Type { At, Amp, Lit } type;
        QString text;
    };
    std::vector<Tok> toks;
    // These signs act on the whole text wherever they stand in the section, and of "<" and ">" the
    // later one wins.
    bool upper = false, lower = false, leftToRight = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('"')) {
            const qsizetype close = section.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? section.size() : close;
            toks.push_back({Tok::Lit, section.mid(i + 1, end - i - 1)});
            i = end;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < section.size())
                toks.push_back({Tok::Lit, QString(section[++i])});
        } else if (c == QLatin1Char('@')) {
            toks.push_back({Tok::At, {}});
        } else if (c == QLatin1Char('&')) {
            toks.push_back({Tok::Amp, {}});
        } else if (c == QLatin1Char('<')) {
            lower = true;
            upper = false;
        } else if (c == QLatin1Char('>')) {
            upper = true;
            lower = false;
        } else if (c == QLatin1Char('!')) {
            leftToRight = true;
        } else {
            toks.push_back({Tok::Lit, QString(c)});
        }
    }
    const QString text = upper ? s.toUpper() : lower ? s.toLower() : s;
    int placeholders = 0;
    bool literals = false;
    for (const Tok &t : toks) {
        if (t.type == Tok::Lit)
            literals = true;
        else
            ++placeholders;
    }
    // Without a placeholder, literal text replaces the value entirely, which lets a second section
    // name an empty text. A section of case signs alone, such as ">", shows the whole value in
    // that case.
    if (placeholders == 0)
        return literals ? [&] {
            QString out;
            for (const Tok &t : toks)
                out += t.text;
            return out;
        }()
                        : text;
    const int L = static_cast<int>(text.size());
    QString out;
    int seen = 0;
    if (!leftToRight) {
        // Right to left: the last placeholder takes the last character; the first one
        // takes every character left over.
        int next = 0;
        for (const Tok &t : toks) {
            if (t.type == Tok::Lit) {
                out += t.text;
                continue;
            }
            const int slot = placeholders - 1 - seen; // 0 = rightmost
            // "1234567" under "@@@-@@" has seven characters for five places, so the first place
            // takes 1, 2 and 3 and the result is 12345-67.
            if (seen == 0)
                while (next < L - 1 - slot) out += text[next++];
            // A text shorter than the places leaves the first ones without a character: "12" under
            // "@@@" gets one space in front, under "&&&" none.
            if (L - 1 - slot >= 0 && next == L - 1 - slot)
                out += text[next++];
            else if (t.type == Tok::At)
                out += QLatin1Char(' ');
            ++seen;
        }
    } else {
        int next = 0;
        for (const Tok &t : toks) {
            if (t.type == Tok::Lit) {
                out += t.text;
                continue;
            }
            // Filled from the left, a short text gets its spaces at the end: "12" under "!@@@" is
            // followed by one space.
            if (next < L)
                out += text[next++];
            else if (t.type == Tok::At)
                out += QLatin1Char(' ');
            ++seen;
            // The last placeholder takes the characters left over, before any literal behind it:
            // "12345" under "!@@-@" gives 12-345.
            if (seen == placeholders)
                while (next < L) out += text[next++];
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------

QString plainText(const Variant &v)
{
    if (v.isNull() || v.isEmpty())
        return QString();
    return v.toString();
}

// Numbers for a numeric format: a text that reads as a number becomes that number;
// nullopt when the value is a text that does not.
std::optional<Variant> asNumber(const Variant &v)
{
    // Values that are not texts pass unchanged, Null and dates included, so callers deal with
    // those themselves.
    if (v.type() != VarType::String)
        return v;
    std::optional<double> n;
    try {
        // An error raised while reading the text is taken as "not a number" and goes no further;
        // the callers then show the text as it stands.
        n = vb::parseNumber(v.stringValue());
    } catch (const Error &) {
    }
    if (!n)
        return std::nullopt;
    return Variant(*n);
}

std::optional<Date> asDate(const Variant &v)
{
    switch (v.type()) {
    case VarType::Date: return v.dateValue();
    case VarType::String: return parseDate(v.stringValue());
    default: {
        const double s = v.toDouble();
        // The number is checked before it becomes a date. A value that is already a date is not
        // checked here but in formatParsed.
        if (!isValidDateSerial(s))
            raise(err::Overflow);
        return Date{s};
    }
    }
}

QString namedBoolean(const Variant &v, const QString &yes, const QString &no)
{
    if (v.isNull() || v.isEmpty())
        return QString();
    const auto n = asNumber(v);
    if (!n)
        return v.toString();
    // Any number other than zero counts as yes, so VB's True, which is -1, does too. A text that
    // is no number was returned unchanged above.
    return n->toDouble() != 0 ? yes : no;
}

// A pattern split into its sections, with its kind and, for numbers, every section parsed.
struct ParsedPattern {
    // `numbers` is filled only for the Number and Literal kinds and `date` only for Date; for Text
    // both stay empty and the sections are read again at formatting.
    Kind kind = Kind::Literal;
    QStringList sections;
    std::vector<NumPattern> numbers;
    std::vector<DateTok> date; // the first section's, for a date pattern
};

ParsedPattern parsePattern(const QString &p)
{
    ParsedPattern pp;
    pp.sections = sectionsOf(p);
    pp.kind = kindOf(p);
    if (pp.kind == Kind::Number || pp.kind == Kind::Literal) {
        pp.numbers.reserve(static_cast<size_t>(pp.sections.size()));
        // One entry per section, empty sections included, so that an index into `sections` also
        // fits `numbers`.
        for (const QString &s : std::as_const(pp.sections))
            pp.numbers.push_back(parseNumberPattern(s));
    }
    // A date has no sign or zero to choose a section by, so later sections of a date pattern are
    // not used.
    if (pp.kind == Kind::Date)
        pp.date = parseDatePattern(pp.sections[0]);
    return pp;
}

// Applies a parsed pattern to one value. Null, Empty and texts that do not fit the kind are
// settled here, before the formatters see them.
QString formatParsed(const Variant &v, const ParsedPattern &pp)
{
    const QStringList &sections = pp.sections;
    switch (pp.kind) {
    case Kind::Number:
    case Kind::Literal: {
        if (v.isEmpty())
            return QString();
        // Null is sent on rather than shown as nothing, because a fourth section may have a text
        // for it.
        if (v.isNull())
            return formatNumber(v, sections, pp.numbers);
        if (v.type() != VarType::String)
            return formatNumber(v, sections, pp.numbers);
        const auto n = asNumber(v);
        if (!n)
            return v.toString(); // a text that is no number stays as it is
        return formatNumber(*n, sections, pp.numbers);
    }
    case Kind::Date: {
        if (v.isNull() || v.isEmpty())
            return QString();
        const auto d = asDate(v);
        if (!d)
            return v.toString();
        // formatDateTokens does not check the range, and a date value or one read from a text has
        // not been checked yet.
        if (!isValidDateSerial(d->serial))
            raise(err::Overflow);
        return formatDateTokens(*d, pp.date);
    }
    case Kind::Text: {
        const QString s = plainText(v);
        // An empty text and Null both use the second section when there is one. Without it Null
        // shows nothing, while an empty text still goes through the first section and fills each
        // "@" with a space.
        if (s.isEmpty() && sections.size() >= 2)
            return formatText(s, sections[1]);
        if (v.isNull())
            return QString();
        return formatText(s, sections[0]);
    }
    }
    return plainText(v);
}

// Patterns seen before, parsed, by their text: a report or a grid formats every value of a
// column with the same few patterns. Only patterns that are not named ones are kept, so an
// entry stands for the text alone (the regional settings are fixed). Each thread keeps its own;
// past a few hundred patterns it starts over.
QHash<text::TextKey, ParsedPattern> &patternCache()
{
    // Since no two threads share the table it needs no lock, but a reference to it must not be
    // handed to another thread.
    thread_local QHash<text::TextKey, ParsedPattern> cache;
    return cache;
}

} // namespace

QString Format(const Variant &v, const QString &pattern)
{
    // An object has no text of its own to format, so this is refused before the pattern is looked
    // at.
    if (v.isObject())
        raise(err::TypeMismatch);
    if (pattern.isEmpty())
        return plainText(v);
    QHash<text::TextKey, ParsedPattern> &cache = patternCache();
    // Looked up before the names are compared, which spares a known pattern the trimming and
    // lower-casing. The entry is used in place, so nothing formatParsed calls may insert into this
    // table or clear it.
    if (const auto it = cache.constFind(pattern); it != cache.constEnd())
        return formatParsed(v, it.value());
    const Regional &r = regional();
    // Names are matched without regard to case or outer spaces, while `p` keeps the pattern as
    // written for the parsers.
    const QString named = pattern.trimmed().toLower();
    QString p = pattern;
    if (named == QLatin1String("general number")) {
        if (v.isNull() || v.isEmpty())
            return QString();
        const auto n = asNumber(v);
        if (!n)
            return v.toString();
        // A date is shown as its serial number and a Boolean as its integer, not as the words or
        // date text they would otherwise give.
        if (n->type() == VarType::Date)
            return doubleToText(n->dateValue().serial);
        if (n->type() == VarType::Boolean)
            return QString::number(n->intValue());
        return n->toString();
    }
    // With two currency digits this becomes #,##0.00 and the quoted symbol, then the same with a
    // minus. The second section must write that minus itself, as formatNumber adds none when a
    // negative section exists. The quotes keep letters of the symbol from being read as
    // placeholders.
    if (named == QLatin1String("currency"))
        p = QStringLiteral("#,##0.%1 \"%2\";-#,##0.%1 \"%2\"").arg(QString(r.currencyDigits, QLatin1Char('0')), r.currencySymbol);
    else if (named == QLatin1String("fixed"))
        p = QStringLiteral("0.00");
    else if (named == QLatin1String("standard"))
        p = QStringLiteral("#,##0.00");
    else if (named == QLatin1String("percent"))
        p = QStringLiteral("0.00%");
    else if (named == QLatin1String("scientific"))
        p = QStringLiteral("0.00E+00");
    else if (named == QLatin1String("yes/no"))
        return namedBoolean(v, QStringLiteral("Yes"), QStringLiteral("No"));
    else if (named == QLatin1String("true/false"))
        return namedBoolean(v, QStringLiteral("True"), QStringLiteral("False"));
    else if (named == QLatin1String("on/off"))
        return namedBoolean(v, QStringLiteral("On"), QStringLiteral("Off"));
    else if (named == QLatin1String("general date"))
        p = QStringLiteral("c");
    else if (named == QLatin1String("long date"))
        p = r.longDatePattern;
    else if (named == QLatin1String("medium date"))
        p = r.mediumDatePattern;
    else if (named == QLatin1String("short date"))
        p = r.shortDatePattern;
    else if (named == QLatin1String("long time"))
        p = r.longTimePattern;
    else if (named == QLatin1String("medium time"))
        p = QStringLiteral("hh:nn AMPM");
    else if (named == QLatin1String("short time"))
        p = QStringLiteral("hh:nn");

    if (p == pattern) { // not a named pattern
        // Emptying the table before inserting keeps it at 256 entries at most and leaves the new
        // entry, used right below, in place.
        if (cache.size() >= 256)
            cache.clear();
        return formatParsed(v, *cache.insert(pattern, parsePattern(pattern)));
    }
    // An expanded name is parsed anew at each call and stays out of the cache.
    return formatParsed(v, parsePattern(p));
}

} // namespace vb

// The Filter, Find and Sort texts of the recordset: parsing into clauses, conversion of
// literals to the type of their field, and evaluation on a row.
#include "platform/db/adofilter.h"

#include "platform/db/sqlliteral.h"

#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/strings.h"

#include <cmath>
#include <optional>

namespace db {

namespace filterimpl {

// The order of the values matters: jetClause uses the value as an index into its table of SQL
// operators, so Eq to Ge must keep their places and Like must stay behind them.
enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Like };

// One value of a clause as the parser saw it, before the type of its field is known.
// convertLiteral turns it into a value of that type later.
struct Literal {
    // Bare is the unquoted rest of a Find criterion that is no plain number, such as City = Novo
    // mesto; its meaning is settled only when the field's type is known. Which of the fields below
    // is valid depends on this kind.
    enum Kind { Null, Text, Number, Date, Boolean, Bare } kind = Null;
    // Kept for numbers and dates too, because on a text field the comparison uses the characters:
    // Code = 007 looks for "007" and not for "7".
    QString text;        // the literal as written (without quotes or # signs)
    double number = 0;
    vb::Date date;
    bool boolean = false;
};

// One comparison of a field with a literal. It works unbound, looked up by name for the row at
// hand, or bound to a position by bindClause, which saves the lookup and the conversion per row.
struct Clause {
    QString field;
    Op op = Op::Eq;
    Literal literal;
    // Filled by the parser when op is Like, so that evaluation upper-cases only the field's value.
    QString likePattern; // LIKE: the pattern upper-cased
    // Set by binding: the field's position and the literal converted to the field's type.
    bool isBound = false;
    // Valid only for rows with the same field order as the RowView used for binding; -1 while
    // unbound.
    int index = -1;
    // Stays Empty for LIKE and for NULL comparisons, which need no converted value (see
    // needsConversion).
    vb::Variant value;
};

// A node of the parsed filter tree. The tree is const and shared once built, so copies of an
// expression can hold the same nodes; binding builds a new tree instead of changing this one.
struct Node {
    enum Kind { Leaf, And, Or } kind = Leaf;
    // Used by And and Or, which the parser creates only when it has at least two operands; empty
    // for a Leaf.
    std::vector<std::shared_ptr<const Node>> children;
    // Set for a Leaf only; evaluation and binding dereference it without a check.
    std::shared_ptr<const Clause> clause;
};

// Builds the error and leaves the throw to the caller. The parser passes the whole source text as
// detail, convertLiteral only the literal that did not fit.
vb::Error badArguments(const QString &detail)
{
    return vb::Error(filtererr::BadArguments, QStringLiteral("ADODB.Recordset"),
                     QStringLiteral("Argumenti so napačnega tipa, izven sprejemljivega obsega "
                                    "ali v medsebojnem nasprotju."),
                     detail);
}

// Raised when a RowView reports a negative index for the name, either at binding or, for an
// unbound clause, at the first row that reaches it.
vb::Error itemNotFound(const QString &name)
{
    return vb::Error(filtererr::ItemNotFound, QStringLiteral("ADODB.Recordset"),
                     QStringLiteral("Elementa ni mogoče najti v zbirki, ki ustreza zahtevanemu "
                                    "imenu ali številki."),
                     name);
}

} // namespace filterimpl

namespace {

using filterimpl::badArguments;
using filterimpl::Clause;
using filterimpl::itemNotFound;
using filterimpl::Literal;
using filterimpl::Node;
using filterimpl::Op;

// ---- values ----

// A number written with a point or a comma as the decimal separator, no group separators:
// "12.5", "12,5", "-3", ".5", "1e5". The filter dialog writes the point, keyed lookups
// write numbers under the regional settings with a comma; the grammar has no other use
// for a comma, so both read the same.
std::optional<double> parsePlainNumber(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    const int n = int(t.size());
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    // Counts the digits on both sides of the separator, so ".5" and "5." pass while "." or a lone
    // sign is refused.
    int digits = 0;
    while (i < n && t[i].isDigit()) {
        ++i;
        ++digits;
    }
    if (i < n && (t[i] == u'.' || t[i] == u',')) {
        ++i;
        while (i < n && t[i].isDigit()) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        int expDigits = 0;
        while (i < n && t[i].isDigit()) {
            ++i;
            ++expDigits;
        }
        // An exponent mark without digits makes the text no number: "5e" is refused here instead
        // of being read as 5.
        if (expDigits == 0)
            return std::nullopt;
    }
    // Anything left over refuses the text. "1.234,50" stops at the comma after 1.234, and
    // parseAnyNumber then tries the regional form.
    if (i != n)
        return std::nullopt;
    QString c = t;
    c.replace(u',', u'.');
    bool ok = false;
    const double v = c.toDouble(&ok);
    // A number that is well formed but too large for a double, such as 1e400, is refused as well.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Any number a text may hold: the plain forms above, else the regional form ("1.234,50").
std::optional<double> parseAnyNumber(const QString &text)
{
    // The plain reading wins where both would fit: "1.234" is 1.234 here, and the point counts as
    // a group separator only in texts the plain form refuses.
    if (auto v = parsePlainNumber(text))
        return v;
    return vb::parseNumber(text.trimmed());
}

// Widens a year of one or two digits: 29 becomes 2029 and 30 becomes 1930. The number of
// characters typed decides and not the value, so "0029" stays the year 29.
int yearOf(int y, int digits)
{
    if (digits <= 2)
        return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

// "m/d/yyyy" with an optional time "h:mm[:ss]" and AM/PM, the order the # literals of
// Jet and ADO use.
std::optional<vb::Date> parseUsDate(const QString &text)
{
    QString t = text.trimmed();
    QString timePart;
    // Only the first blank separates date and time, so that "1/2/2024 3:04 PM" keeps "3:04 PM"
    // together as the time.
    const qsizetype blank = t.indexOf(u' ');
    if (blank >= 0) {
        timePart = t.mid(blank + 1).trimmed();
        t = t.left(blank);
    }
    const QStringList parts = t.split(u'/');
    if (parts.size() != 3)
        return std::nullopt;
    bool okM = false, okD = false, okY = false;
    const int m = parts[0].toInt(&okM);
    const int d = parts[1].toInt(&okD);
    const int y = parts[2].toInt(&okY);
    if (!okM || !okD || !okY || parts[2].isEmpty())
        return std::nullopt;
    const QDate date(yearOf(y, int(parts[2].size())), m, d);
    // QDate refuses impossible days, so 2/30/2024 ends here, as does a day-first 31/12/2024, whose
    // first part is taken as the month.
    if (!date.isValid())
        return std::nullopt;
    double serial = vb::fromQDate(date).serial;
    if (!timePart.isEmpty()) {
        auto tm = vb::parseDate(timePart);
        if (!tm)
            return std::nullopt;
        // Only the fraction of the parsed value is used; a whole-day part that came with the time
        // is dropped.
        serial += std::fabs(tm->serial - std::floor(tm->serial));
    }
    return vb::Date{serial};
}

// Text between # signs: m/d/yyyy (US order as Jet), yyyy-mm-dd, or the regional form
// (d.m.yyyy, as the filter dialog writes what the user typed).
std::optional<vb::Date> parseHashDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // A slash settles the order as month first, before the regional parser could read the same
    // text as day first.
    if (t.contains(u'/'))
        return parseUsDate(t);
    if (auto d = vb::fromIsoText(t))
        return d;
    return vb::parseDate(t);
}

// A date written without # signs (a bare value in a filter or a Find criterion): the
// regional form first, then ISO, then the US form with slashes.
std::optional<vb::Date> parseBareDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The regional form comes first here, unlike in parseHashDate: a text with slashes is read
    // month first only when the regional and the ISO readings have both failed.
    if (auto d = vb::parseDate(t))
        return d;
    if (auto d = vb::fromIsoText(t))
        return d;
    if (t.contains(u'/'))
        return parseUsDate(t);
    return std::nullopt;
}

// The groups of ADO field types that share one way of converting a literal. Currency is kept apart
// from Number so that amounts can be compared exactly.
enum class Cat { Text, Date, Boolean, Currency, Number, Other };

// Takes the numbers of DataTypeEnum, for example 202 (adVarWChar) as Text, 135 (adDBTimeStamp) as
// Date and 131 (adNumeric) as Number. A type not listed, such as adBinary, becomes Other, where
// the literal keeps its own type.
Cat categoryOf(int adoType)
{
    switch (adoType) {
    case 8: case 72: case 129: case 130: case 200: case 201: case 202: case 203:
        return Cat::Text;
    case 7: case 64: case 133: case 134: case 135:
        return Cat::Date;
    case 11:
        return Cat::Boolean;
    case 6:
        return Cat::Currency;
    case 2: case 3: case 4: case 5: case 14: case 16: case 17: case 18: case 19: case 20:
    case 21: case 131: case 139:
        return Cat::Number;
    default:
        return Cat::Other;
    }
}

// The literal as a value of the field's type; 3001 when it does not convert.
vb::Variant convertLiteral(const Literal &lit, Cat cat)
{
    const QString &t = lit.text;
    switch (cat) {
    case Cat::Text:
        // Blanks inside quotes are part of the value; around an unquoted one they are not.
        return vb::Variant(lit.kind == Literal::Text ? t : t.trimmed());
    case Cat::Date:
        switch (lit.kind) {
        case Literal::Date:
            return vb::Variant(lit.date);
        // A number against a date field is taken as a date serial, provided it lies in the valid
        // range.
        case Literal::Number:
            if (vb::isValidDateSerial(lit.number))
                return vb::Variant(vb::Date{lit.number});
            break;
        case Literal::Text:
        case Literal::Bare:
            if (auto d = parseBareDate(t))
                return vb::Variant(*d);
            break;
        default:
            break;
        }
        break;
    case Cat::Boolean:
        switch (lit.kind) {
        case Literal::Boolean:
            return vb::Variant(lit.boolean);
        case Literal::Number:
            return vb::Variant(lit.number != 0);
        case Literal::Text:
        case Literal::Bare:
            // Numbers are tried before words, so '0' is False and '-1' or '2' is True; what is
            // left goes to CBool, whose error leads to the common 3001 below.
            if (auto n = parseAnyNumber(t))
                return vb::Variant(*n != 0);
            try {
                return vb::Variant(vb::CBool(vb::Variant(t.trimmed())));
            } catch (const vb::Error &) {
            }
            break;
        default:
            break;
        }
        break;
    case Cat::Currency:
    case Cat::Number: {
        std::optional<double> n;
        switch (lit.kind) {
        case Literal::Number:
            n = lit.number;
            break;
        case Literal::Boolean:
            // True counts as -1, as in VB, so Amount = True looks for -1.
            n = lit.boolean ? -1.0 : 0.0;
            break;
        case Literal::Date:
            n = lit.date.serial;
            break;
        case Literal::Text:
        case Literal::Bare:
            n = parseAnyNumber(t);
            break;
        default:
            break;
        }
        // Leaves the outer switch and ends at the throw below: the literal has no numeric reading.
        if (!n)
            break;
        if (cat == Cat::Currency) {
            // Currency is a 64-bit integer scaled by 10,000, which ends near
            // 922,337,203,685,477.58. Larger amounts are refused before the conversion could
            // overflow.
            if (std::fabs(*n) >= 922337203685477.0)
                break;
            return vb::Variant(vb::Currency::fromDouble(*n));
        }
        return vb::Variant(*n);
    }
    // No conversion and no failure here: numbers, dates and Booleans keep their type and
    // everything else is compared as text.
    case Cat::Other:
        switch (lit.kind) {
        case Literal::Number:
            return vb::Variant(lit.number);
        case Literal::Date:
            return vb::Variant(lit.date);
        case Literal::Boolean:
            return vb::Variant(lit.boolean);
        default:
            return vb::Variant(t);
        }
    }
    // Every case that found no reading for the literal breaks out of the switch and arrives here.
    throw badArguments(t);
}

// Three-way result, -1, 0 or 1. NaN has no order, so it gives no result and the row does not
// match, not even for <>.
std::optional<int> compareDoubles(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::nullopt;
    return a < b ? -1 : a > b ? 1 : 0;
}

// The value as a number for comparison: Booleans -1/0, dates their serial, texts read as
// numbers; nullopt when it has no number.
std::optional<double> numericOf(const vb::Variant &v)
{
    switch (v.type()) {
    case vb::VarType::Integer:
    case vb::VarType::Long:
        return double(v.intValue());
    case vb::VarType::Double:
        return v.doubleValue();
    case vb::VarType::Currency:
        return v.currencyValue().toDouble();
    case vb::VarType::Boolean:
        return v.boolValue() ? -1.0 : 0.0;
    case vb::VarType::Date:
        return v.dateValue().serial;
    case vb::VarType::String:
        return parseAnyNumber(v.stringValue());
    default:
        return std::nullopt;
    }
}

// CStr throws for values that have no text form; that becomes "no text", so one such value makes
// its row fail the clause instead of stopping the whole filter.
std::optional<QString> textOf(const vb::Variant &v)
{
    if (v.isString())
        return v.stringValue();
    try {
        return vb::CStr(v);
    } catch (const vb::Error &) {
        return std::nullopt;
    }
}

// Field value against the converted literal; nullopt when they cannot be compared
// (the row then does not match).
std::optional<int> compareWithLiteral(const vb::Variant &v, const vb::Variant &lit)
{
    // The type of the converted literal selects the comparison, and the field's value is brought
    // to it. A text value against a date, for instance, is parsed as ISO first and then in the
    // regional form.
    switch (lit.type()) {
    case vb::VarType::String: {
        if (v.isString()) // compared in place
            return vb::textCompare(v.stringValue(), lit.stringValue());
        auto s = textOf(v);
        if (!s)
            return std::nullopt;
        return vb::textCompare(*s, lit.stringValue());
    }
    case vb::VarType::Date: {
        if (v.isString()) {
            auto d = vb::fromIsoText(v.stringValue());
            if (!d)
                d = vb::parseDate(v.stringValue());
            if (!d)
                return std::nullopt;
            return compareDoubles(d->serial, lit.dateValue().serial);
        }
        auto n = numericOf(v);
        if (!n)
            return std::nullopt;
        return compareDoubles(*n, lit.dateValue().serial);
    }
    case vb::VarType::Currency:
        // Two amounts are compared by their scaled integers, which is exact; with any other type
        // on the left both sides go through double below.
        if (v.type() == vb::VarType::Currency) {
            const auto a = v.currencyValue().raw, b = lit.currencyValue().raw;
            return a < b ? -1 : a > b ? 1 : 0;
        }
        [[fallthrough]];
    default: {
        auto a = numericOf(v);
        auto b = numericOf(lit);
        if (!a || !b)
            return std::nullopt;
        // The literal is already -1 or 0, so a stored 1 must become -1 first; otherwise it would
        // not equal True.
        if (lit.type() == vb::VarType::Boolean) // any non-zero value counts as True
            a = *a != 0 ? -1.0 : 0.0;
        return compareDoubles(*a, *b);
    }
    }
}

// LIKE on upper-cased texts: * and % stand for any run of characters, anywhere in the
// pattern; one character in brackets ("[%]", "[[]") stands for that character, so that a value
// put into a pattern matches only itself; every other character stands for itself.
bool likeMatch(const QString &s, const QString &p)
{
    // star is the position of the last wildcard met, -1 before the first, and mark is where the
    // text it covers currently ends. On a mismatch only that last wildcard is widened, so no
    // recursion is needed.
    qsizetype si = 0, pi = 0, star = -1, mark = 0;
    const qsizetype sn = s.size(), pn = p.size();
    // Needs all three characters in the pattern. A "[" without "]" two places further is an
    // ordinary character.
    const auto bracketed = [&](qsizetype at) { return at + 2 < pn && p[at] == u'[' && p[at + 2] == u']'; };
    while (si < sn) {
        if (pi < pn && (p[pi] == u'*' || p[pi] == u'%')) {
            star = pi++;
            mark = si;
        } else if (bracketed(pi) && p[pi + 1] == s[si]) {
            pi += 3;
            ++si;
        } else if (pi < pn && !bracketed(pi) && p[pi] == s[si]) {
            ++pi;
            ++si;
        } else if (star >= 0) {
            // Lets the wildcard swallow one more character and retries behind it. For "ABC"
            // against "*C" this happens at A and at B; then C matches and both ends are reached.
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    // The text is used up, so what remains of the pattern may only be wildcards, which match
    // nothing at all: "AB" matches "AB*".
    while (pi < pn && (p[pi] == u'*' || p[pi] == u'%'))
        ++pi;
    return pi == pn;
}

// Must be applied wherever a LIKE literal is set or replaced, since likeMatch compares characters
// exactly and relies on both sides being upper-case.
QString likePatternOf(const Literal &lit)
{
    return lit.text.toUpper();
}

// Turns a three-way result into the answer for an operator. LIKE has no such result;
// clauseMatchesValue handles it before coming here.
bool applyOp(Op op, int r)
{
    switch (op) {
    case Op::Eq: return r == 0;
    case Op::Ne: return r != 0;
    case Op::Lt: return r < 0;
    case Op::Gt: return r > 0;
    case Op::Le: return r <= 0;
    case Op::Ge: return r >= 0;
    case Op::Like: return false;
    }
    return false;
}

// LIKE works on its pattern and a NULL comparison on the absence of a value, so neither can fail
// for a literal that does not suit the field's type.
bool needsConversion(const Clause &c)
{
    return c.op != Op::Like && c.literal.kind != Literal::Null;
}

// The field's value `v` against the clause, its literal converted to the field's type (`lit`).
bool clauseMatchesValue(const Clause &c, const vb::Variant &lit, const vb::Variant &v)
{
    // Empty counts as Null. Below, a null field satisfies only a comparison with NULL: City <> 'X'
    // does not return rows without a city, just as in SQL.
    const bool isNull = v.isNull() || v.isEmpty();
    if (c.literal.kind == Literal::Null)
        return c.op == Op::Eq ? isNull : !isNull;
    if (isNull)
        return false;
    if (c.op == Op::Like) {
        auto s = textOf(v);
        return s && likeMatch(s->toUpper(), c.likePattern);
    }
    auto r = compareWithLiteral(v, lit);
    return r && applyOp(c.op, *r);
}

// An unbound clause finds its field and converts its literal again for each row, and can therefore
// throw in the middle of a scan. A bound one has done both in bindClause.
bool evaluateClause(const Clause &c, const RowView &row)
{
    if (c.isBound)
        return clauseMatchesValue(c, c.value, row.fieldValue(c.index));
    const int index = row.fieldIndex(c.field);
    if (index < 0)
        throw itemNotFound(c.field);
    vb::Variant lit;
    if (needsConversion(c))
        lit = convertLiteral(c.literal, categoryOf(row.fieldType(index)));
    return clauseMatchesValue(c, lit, row.fieldValue(index));
}

// Stops at the first child that decides the result. In an unbound tree an unknown field in a later
// child thus goes unnoticed until a row gets that far; bindNode visits every clause and reports it
// at once.
bool evaluate(const Node &n, const RowView &row)
{
    switch (n.kind) {
    case Node::Leaf:
        return evaluateClause(*n.clause, row);
    case Node::And:
        for (const auto &c : n.children)
            if (!evaluate(*c, row))
                return false;
        return true;
    case Node::Or:
        for (const auto &c : n.children)
            if (evaluate(*c, row))
                return true;
        return false;
    }
    return false;
}

// Works on a copy, so the parsed clause stays unbound and can be bound again to another set of
// fields. Throws 3265 for an unknown field and 3001 for a literal that does not fit its type.
std::shared_ptr<const Clause> bindClause(const Clause &c, const RowView &fields)
{
    auto b = std::make_shared<Clause>(c);
    b->index = fields.fieldIndex(c.field);
    if (b->index < 0)
        throw itemNotFound(c.field);
    if (needsConversion(c))
        b->value = convertLiteral(c.literal, categoryOf(fields.fieldType(b->index)));
    b->isBound = true;
    return b;
}

std::shared_ptr<const Node> bindNode(const Node &n, const RowView &fields)
{
    auto b = std::make_shared<Node>();
    b->kind = n.kind;
    if (n.kind == Node::Leaf)
        b->clause = bindClause(*n.clause, fields);
    for (const auto &c : n.children)
        b->children.push_back(bindNode(*c, fields));
    return b;
}

// ---- parsing ----

// Deeper nesting than this is refused rather than risking the stack.
constexpr int kMaxDepth = 200;

// Hash is the text between # signs and Bare an unquoted number or date. Keywords arrive as Word
// and are told apart by isKeyword, which is why '[And]' in brackets can still name a field.
enum class Tok { End, LParen, RParen, Op, Word, Bracketed, Text, Hash, Bare };

struct Token {
    Tok kind = Tok::End;
    QString text;   // operator, word, name or literal content
    int pos = 0;    // where it starts, for messages
};

// The point is included, so a qualified name such as Orders.City is a single word.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'.';
}

// Wide enough to keep 2024-01-15, 15.1.2024 and 12,5 in one token. Letters and blanks end it; the
// parser decides later whether it is a number or a date.
bool isBareChar(QChar c)
{
    return c.isDigit() || c == u'.' || c == u',' || c == u'/' || c == u':' || c == u'-';
}

// Cuts the text into tokens on demand. It keeps a reference to the text and no copy, so the string
// must outlive the lexer and the parser that owns it.
class Lexer {
public:
    explicit Lexer(const QString &s) : s_(s) {}

    // Returns the next token and moves behind it; at the end of the text it returns End however
    // often it is called. Throws 3001 for an unclosed quote, # or bracket and for a character that
    // starts no token.
    Token next()
    {
        while (i_ < s_.size() && s_[i_].isSpace())
            ++i_;
        Token t;
        t.pos = i_;
        if (i_ >= s_.size())
            return t;
        const QChar c = s_[i_];
        if (c == u'(') {
            ++i_;
            t.kind = Tok::LParen;
            return t;
        }
        if (c == u')') {
            ++i_;
            t.kind = Tok::RParen;
            return t;
        }
        if (c == u'=' || c == u'<' || c == u'>') {
            t.kind = Tok::Op;
            t.text = c;
            ++i_;
            if (i_ < s_.size()) {
                const QChar d = s_[i_];
                // Only <>, <= and >= are joined. Any other pair stays two tokens, and the second
                // one is then refused where the parser expects a value.
                if ((c == u'<' && (d == u'>' || d == u'=')) || (c == u'>' && d == u'=')) {
                    t.text += d;
                    ++i_;
                }
            }
            return t;
        }
        if (c == u'\'' || c == u'"') {
            t.kind = Tok::Text;
            ++i_;
            for (;;) {
                if (i_ >= s_.size())
                    throw badArguments(s_);
                if (s_[i_] == c) {
                    // A doubled quote stands for one: 'd''or' gives d'or. The other kind of quote
                    // needs no doubling, so "d'or" gives the same.
                    if (i_ + 1 < s_.size() && s_[i_ + 1] == c) {
                        t.text += c;
                        i_ += 2;
                        continue;
                    }
                    ++i_;
                    break;
                }
                t.text += s_[i_++];
            }
            return t;
        }
        if (c == u'#') {
            const qsizetype close = s_.indexOf(u'#', i_ + 1);
            if (close < 0)
                throw badArguments(s_);
            t.kind = Tok::Hash;
            t.text = s_.mid(i_ + 1, close - i_ - 1);
            i_ = close + 1;
            return t;
        }
        if (c == u'[') {
            const qsizetype close = s_.indexOf(u']', i_ + 1);
            if (close < 0)
                throw badArguments(s_);
            t.kind = Tok::Bracketed;
            t.text = s_.mid(i_ + 1, close - i_ - 1);
            i_ = close + 1;
            return t;
        }
        if (c.isDigit() || c == u'+' || c == u'-' || c == u'.') {
            // A number, or a date written without # signs; a number may be directly
            // followed by the next word ("1000AND").
            t.kind = Tok::Bare;
            const int start = i_;
            if (c == u'+' || c == u'-')
                ++i_;
            while (i_ < s_.size() && isBareChar(s_[i_]))
                ++i_;
            if (i_ + 1 < s_.size() && (s_[i_] == u'e' || s_[i_] == u'E')) {
                // Looks ahead with j and moves i_ only when a digit follows, so "1e5" is one
                // number while "5else" is split into 5 and the word else.
                int j = i_ + 1;
                if (j < s_.size() && (s_[j] == u'+' || s_[j] == u'-'))
                    ++j;
                if (j < s_.size() && s_[j].isDigit()) {
                    while (j < s_.size() && s_[j].isDigit())
                        ++j;
                    i_ = j;
                }
            }
            t.text = s_.mid(start, i_ - start);
            return t;
        }
        if (isWordChar(c)) {
            t.kind = Tok::Word;
            const int start = i_;
            while (i_ < s_.size() && isWordChar(s_[i_]))
                ++i_;
            t.text = s_.mid(start, i_ - start);
            return t;
        }
        throw badArguments(s_);
    }

    int pos() const { return i_; }
    const QString &source() const { return s_; }

private:
    const QString &s_;
    int i_ = 0;
};

bool isKeyword(const Token &t, const char *kw)
{
    return t.kind == Tok::Word && t.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
}

// These words cannot be field names unless bracketed. TRUE and FALSE are absent because they have
// a meaning only in the place of a value.
bool isReserved(const Token &t)
{
    return isKeyword(t, "AND") || isKeyword(t, "OR") || isKeyword(t, "LIKE") ||
           isKeyword(t, "IS") || isKeyword(t, "NOT") || isKeyword(t, "NULL");
}

// Recursive descent with one token of lookahead. Each parse method expects cur_ on its first token
// and leaves it on the first token it did not use; parseOr calls parseAnd and that calls
// parsePrimary, so AND binds tighter than OR.
class Parser {
public:
    // Reads the first token at once, so construction itself can throw and belongs inside the
    // caller's try block.
    explicit Parser(const QString &s) : lex_(s) { advance(); }

    std::shared_ptr<const Node> parseAll()
    {
        auto n = parseOr(0);
        // A leftover token, such as a second closing parenthesis, makes the whole filter invalid
        // instead of being ignored.
        if (cur_.kind != Tok::End)
            throw badArguments(lex_.source());
        return n;
    }

    // One clause and nothing after it (the Find criterion).
    std::shared_ptr<const Clause> parseSingleClause()
    {
        auto c = parseClause(true);
        if (cur_.kind != Tok::End)
            throw badArguments(lex_.source());
        return c;
    }

private:
    void advance() { cur_ = lex_.next(); }

    // a=1 OR b=2 AND c=3 becomes an Or of a=1 and an And of the other two. A chain of ORs gives
    // one node with many children, so long lists of alternatives do not deepen the tree.
    std::shared_ptr<const Node> parseOr(int depth)
    {
        auto first = parseAnd(depth);
        if (!isKeyword(cur_, "OR"))
            return first;
        auto n = std::make_shared<Node>();
        n->kind = Node::Or;
        n->children.push_back(first);
        while (isKeyword(cur_, "OR")) {
            advance();
            n->children.push_back(parseAnd(depth));
        }
        return n;
    }

    std::shared_ptr<const Node> parseAnd(int depth)
    {
        auto first = parsePrimary(depth);
        if (!isKeyword(cur_, "AND"))
            return first;
        auto n = std::make_shared<Node>();
        n->kind = Node::And;
        n->children.push_back(first);
        while (isKeyword(cur_, "AND")) {
            advance();
            n->children.push_back(parsePrimary(depth));
        }
        return n;
    }

    std::shared_ptr<const Node> parsePrimary(int depth)
    {
        if (cur_.kind == Tok::LParen) {
            // Parentheses are the only source of recursion here, so limiting them also limits the
            // depth of the tree that evaluation, binding and jetNode walk through.
            if (depth >= kMaxDepth)
                throw badArguments(lex_.source());
            advance();
            auto inner = parseOr(depth + 1);
            if (cur_.kind != Tok::RParen)
                throw badArguments(lex_.source());
            advance();
            // Parentheses leave no node of their own; the grouping lives in the shape of the tree,
            // and jetNode writes new ones from it.
            return inner;
        }
        auto n = std::make_shared<Node>();
        n->kind = Node::Leaf;
        n->clause = parseClause(false);
        return n;
    }

    QString parseFieldName()
    {
        if (cur_.kind == Tok::Bracketed) {
            QString name = cur_.text.trimmed();
            if (name.isEmpty())
                throw badArguments(lex_.source());
            advance();
            return name;
        }
        if (cur_.kind == Tok::Word && !isReserved(cur_)) {
            QString name = cur_.text;
            advance();
            return name;
        }
        throw badArguments(lex_.source());
    }

    // field op value; `wholeRest` takes an unquoted value as the whole rest of the text.
    std::shared_ptr<const Clause> parseClause(bool wholeRest)
    {
        auto c = std::make_shared<Clause>();
        c->field = parseFieldName();

        if (isKeyword(cur_, "IS")) {
            advance();
            bool negated = false;
            if (isKeyword(cur_, "NOT")) {
                negated = true;
                advance();
            }
            if (!isKeyword(cur_, "NULL"))
                throw badArguments(lex_.source());
            advance();
            // IS NULL is stored just like = NULL, and IS NOT NULL like <> NULL, so evaluation
            // knows only these two forms.
            c->op = negated ? Op::Ne : Op::Eq;
            c->literal.kind = Literal::Null;
            return c;
        }
        if (isKeyword(cur_, "LIKE")) {
            c->op = Op::Like;
        } else if (cur_.kind == Tok::Op) {
            // A reference into cur_, to be read before advance() below overwrites the token.
            const QString &o = cur_.text;
            c->op = o == u"=" ? Op::Eq : o == u"<>" ? Op::Ne : o == u"<" ? Op::Lt
                  : o == u">" ? Op::Gt : o == u"<=" ? Op::Le : Op::Ge;
        } else {
            throw badArguments(lex_.source());
        }
        // Has to be taken before advance(), while the lexer stands directly behind the operator.
        // parseLiteral cuts the unquoted rest of a Find criterion from here.
        const int afterOp = lex_.pos();
        advance();
        c->literal = parseLiteral(wholeRest, afterOp);

        // NULL has no order and no text, so < NULL or LIKE NULL is refused. The code that
        // evaluates or prints a NULL clause relies on Eq and Ne being the only operators left.
        if (c->literal.kind == Literal::Null && c->op != Op::Eq && c->op != Op::Ne)
            throw badArguments(lex_.source());
        if (c->op == Op::Like)
            c->likePattern = likePatternOf(c->literal);
        return c;
    }

    // Quoted, # and keyword values read the same in a filter and in a Find. They differ for
    // unquoted values: a filter takes one token, which must be a number or a date, whereas a Find
    // takes the rest of the text.
    Literal parseLiteral(bool wholeRest, int afterOp)
    {
        Literal lit;
        const QString &src = lex_.source();
        switch (cur_.kind) {
        case Tok::Text:
            lit.kind = Literal::Text;
            lit.text = cur_.text;
            advance();
            return lit;
        case Tok::Hash: {
            lit.text = cur_.text;
            const QString t = cur_.text.trimmed();
            // The # signs may also enclose a Boolean, as in Paid = #TRUE#.
            if (t.compare(u"true", Qt::CaseInsensitive) == 0 ||
                t.compare(u"false", Qt::CaseInsensitive) == 0) {
                lit.kind = Literal::Boolean;
                lit.boolean = t.compare(u"true", Qt::CaseInsensitive) == 0;
            } else {
                auto d = parseHashDate(t);
                if (!d)
                    throw badArguments(src);
                lit.kind = Literal::Date;
                lit.date = *d;
            }
            advance();
            return lit;
        }
        case Tok::Word:
            if (isKeyword(cur_, "NULL")) {
                lit.kind = Literal::Null;
                advance();
                return lit;
            }
            if (isKeyword(cur_, "TRUE") || isKeyword(cur_, "FALSE")) {
                lit.kind = Literal::Boolean;
                lit.boolean = isKeyword(cur_, "TRUE");
                lit.text = cur_.text;
                advance();
                return lit;
            }
            break;
        case Tok::Bare:
            if (!wholeRest) {
                lit.text = cur_.text;
                // Number before date: 1.5 is a number, while 15.1.2024 fails as one because of its
                // second point and is then read as a date.
                if (auto n = parsePlainNumber(cur_.text)) {
                    lit.kind = Literal::Number;
                    lit.number = *n;
                } else if (auto d = parseBareDate(cur_.text)) {
                    lit.kind = Literal::Date;
                    lit.date = *d;
                } else {
                    throw badArguments(src);
                }
                advance();
                return lit;
            }
            break;
        default:
            break;
        }
        // A word or other token as an unquoted value is an error in a filter; in a Find only a
        // missing value is.
        if (!wholeRest || cur_.kind == Tok::End)
            throw badArguments(src);
        // An unquoted value of a Find criterion: everything after the operator, as typed;
        // a plain number keeps its number form.
        lit.text = src.mid(afterOp).trimmed();
        if (auto n = parsePlainNumber(lit.text)) {
            lit.kind = Literal::Number;
            lit.number = *n;
        } else {
            lit.kind = Literal::Bare;
        }
        // Uses up the tokens already covered by the text, so that parseSingleClause finds End
        // behind the clause.
        while (cur_.kind != Tok::End)
            advance();
        return lit;
    }

    Lexer lex_;
    Token cur_;
};

// Lists each field once, whatever the case it is written in, with the spelling and at the place of
// its first use.
void collectFields(const Node &n, QStringList &out)
{
    if (n.kind == Node::Leaf) {
        if (!out.contains(n.clause->field, Qt::CaseInsensitive))
            out.append(n.clause->field);
        return;
    }
    for (const auto &c : n.children)
        collectFields(*c, out);
}

// A Find value in quotes that holds a quote of its own ('O'Brien*'): taken as the text
// between the outer quotes rather than refused, so that such a value can still be found.
std::shared_ptr<const Clause> parseQuotedFallback(const QString &criterion)
{
    const QString t = criterion.trimmed();
    const qsizetype open = t.indexOf(u'\'');
    // Needs two different quotes, the last of them at the very end; a single quote that is both
    // first and last gives no value.
    if (open < 0 || !t.endsWith(u'\'') || t.size() - 1 <= open)
        return nullptr;
    std::shared_ptr<const Clause> head;
    try {
        // Parses the part before the value with an empty text in its place, which yields the field
        // and operator under the normal rules. For Name LIKE 'O'Brien*' that is Name LIKE ''.
        head = Parser(t.left(open) + QStringLiteral("''")).parseSingleClause();
    } catch (const vb::Error &) {
        return nullptr;
    }
    auto c = std::make_shared<Clause>(*head);
    c->literal.kind = Literal::Text;
    // Leaves out both outer quotes: in that example the size is 20 and open is 10, so 8 characters
    // from position 11 give O'Brien*.
    c->literal.text = t.mid(open + 1, t.size() - open - 2);
    if (c->op == Op::Like)
        c->likePattern = likePatternOf(c->literal);
    return c;
}

} // namespace

// ---- as Jet SQL ----

namespace {

// The recordset's LIKE pattern (upper-cased; * and % any characters, one character in brackets
// that character) in Jet's form: * for any characters, Jet's own wildcards in brackets.
QString jetLikePattern(const QString &p)
{
    QString out;
    const qsizetype n = p.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = p[i];
        // A bracketed character means the same in both forms and is copied whole. The loop's own
        // step takes the third character.
        if (i + 2 < n && c == u'[' && p[i + 2] == u']') {
            out += p.mid(i, 3);
            i += 2;
        } else if (c == u'*' || c == u'%') {
            out += u'*';
        } else if (c == u'?' || c == u'#' || c == u'[') {
            // A character that is plain text in the recordset's pattern but special in Jet's is
            // put in brackets: A#1% becomes A[#]1*.
            out += u'[';
            out += c;
            out += u']';
        } else {
            out += c;
        }
    }
    return sqlQuoted(out);
}

// Writes one clause as SQL. The compared value is Clause::value, which bindClause fills, so a
// clause with an ordinary comparison must be bound before it comes here.
QString jetClause(const Clause &c)
{
    const QString f = QLatin1Char('[') + c.field.trimmed() + QLatin1Char(']');
    if (c.literal.kind == Literal::Null)
        return f + (c.op == Op::Eq ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL"));
    if (c.op == Op::Like)
        return f + QStringLiteral(" LIKE ") + jetLikePattern(c.likePattern);
    // Indexed by Op, in the same order as that enum. Like has no entry and has returned above.
    static const char *const ops[] = {"=", "<>", "<", ">", "<=", ">="};
    return f + QLatin1Char(' ') + QLatin1String(ops[int(c.op)]) + QLatin1Char(' ') + jetLiteral(c.value);
}

// Puts every child in parentheses, so the SQL groups exactly as the tree does whatever the
// precedence of AND and OR.
QString jetNode(const Node &n)
{
    if (n.kind == Node::Leaf)
        return jetClause(*n.clause);
    QStringList parts;
    for (const auto &c : n.children)
        parts << QLatin1Char('(') + jetNode(*c) + QLatin1Char(')');
    return parts.join(n.kind == Node::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
}

} // namespace

// ---- FilterExpression ----

FilterExpression FilterExpression::parse(const QString &filter)
{
    FilterExpression e;
    e.text_ = filter;
    // A blank filter is valid and leaves the root null, which means no restriction: matches then
    // accepts each row and jetCondition is empty.
    if (filter.trimmed().isEmpty())
        return e;
    e.root_ = Parser(filter).parseAll();
    return e;
}

bool FilterExpression::isEmpty() const
{
    return !root_;
}

bool FilterExpression::matches(const RowView &row) const
{
    return !root_ || evaluate(*root_, row);
}

// Returns a second expression for use on many rows with the same fields; this one is unchanged.
// Errors in names or literals surface here, before any row is read.
FilterExpression FilterExpression::bound(const RowView &fields) const
{
    FilterExpression e;
    e.text_ = text_;
    if (root_)
        e.root_ = bindNode(*root_, fields);
    return e;
}

QString FilterExpression::jetCondition() const
{
    return root_ ? jetNode(*root_) : QString();
}

QStringList FilterExpression::fieldNames() const
{
    QStringList out;
    if (root_)
        collectFields(*root_, out);
    return out;
}

// ---- FindCriterion ----

FindCriterion FindCriterion::parse(const QString &criterion)
{
    FindCriterion f;
    try {
        f.clause_ = Parser(criterion).parseSingleClause();
    } catch (const vb::Error &) {
        // The second reading is tried only after the normal one failed, so a properly doubled
        // quote keeps its usual meaning. If it fails too, the first error is thrown on.
        f.clause_ = parseQuotedFallback(criterion);
        if (!f.clause_)
            throw;
    }
    return f;
}

bool FindCriterion::matches(const RowView &row) const
{
    // A criterion without a clause finds nothing, the opposite of an empty filter, which accepts
    // every row.
    if (!clause_)
        return false;
    return evaluateClause(*clause_, row);
}

QString FindCriterion::field() const
{
    return clause_ ? clause_->field : QString();
}

int FindCriterion::boundIndex() const
{
    return clause_ && clause_->isBound ? clause_->index : -1;
}

// For a caller that already holds the value of the field at boundIndex() and needs no RowView.
// Unbound, it answers false.
bool FindCriterion::matchesValue(const vb::Variant &value) const
{
    return clause_ && clause_->isBound && clauseMatchesValue(*clause_, clause_->value, value);
}

// Both date checks are needed: a text such as '15.1.2024' on a date field becomes a date only by
// binding, while a # date on a numeric field ends up as a number.
bool FindCriterion::readsAlike() const
{
    return clause_ && clause_->isBound && clause_->literal.kind != Literal::Date
        && clause_->value.type() != vb::VarType::Date;
}

QString FindCriterion::jetCondition() const
{
    return clause_ ? jetClause(*clause_) : QString();
}

FindCriterion FindCriterion::bound(const RowView &fields) const
{
    FindCriterion f;
    if (clause_)
        f.clause_ = bindClause(*clause_, fields);
    return f;
}

// ---- Sort ----

std::vector<SortKey> parseSort(const QString &sort)
{
    // For "Name DESC, [Post, Code]" the comma in brackets does not split, which gives Name
    // descending and "Post, Code" ascending.
    std::vector<SortKey> keys;
    if (sort.trimmed().isEmpty())
        return keys;

    // Split at commas outside brackets.
    QStringList items;
    QString item;
    bool inBracket = false;
    for (QChar c : sort) {
        if (c == u'[')
            inBracket = true;
        else if (c == u']')
            inBracket = false;
        if (c == u',' && !inBracket) {
            items.append(item);
            item.clear();
        } else {
            item += c;
        }
    }
    if (inBracket)
        throw badArguments(sort);
    items.append(item);

    for (const QString &raw : items) {
        const QString it = raw.trimmed();
        SortKey key;
        QString rest;
        if (it.startsWith(u'[')) {
            // The closing bracket is certain to be found: an unclosed one was refused above, and
            // no split happens inside brackets.
            const qsizetype close = it.indexOf(u']');
            key.field = it.mid(1, close - 1).trimmed();
            rest = it.mid(close + 1).trimmed();
        } else {
            const QStringList words = it.split(u' ', Qt::SkipEmptyParts);
            // An empty item, as left by a trailing comma, is an error. An unbracketed name cannot
            // contain blanks, since the second word must be the direction.
            if (words.isEmpty() || words.size() > 2)
                throw badArguments(sort);
            key.field = words[0];
            if (words.size() == 2)
                rest = words[1];
        }
        if (key.field.isEmpty())
            throw badArguments(sort);
        if (rest.compare(u"DESC", Qt::CaseInsensitive) == 0)
            key.descending = true;
        else if (!rest.isEmpty() && rest.compare(u"ASC", Qt::CaseInsensitive) != 0)
            throw badArguments(sort);
        keys.push_back(key);
    }
    return keys;
}

// Extracts what a comparison needs once per value, so that a sort need not inspect the Variant at
// each step. For texts it keeps only a pointer to the characters, so the Variant must live on
// unchanged while the key is in use.
SortKeyValue::SortKeyValue(const vb::Variant &v) : raw(0)
{
    // Kinds of values in sort order: Null and Empty, then numbers of every kind (Booleans,
    // dates and money included), then texts, then anything else.
    switch (v.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null:
        rank = 0;
        break;
    case vb::VarType::String:
        rank = 2;
        text = QStringView(v.stringValue()).utf16();
        size = v.stringValue().size();
        break;
    case vb::VarType::Object:
        rank = 3;
        break;
    case vb::VarType::Currency:
        rank = 1;
        currency = true;
        raw = v.currencyValue().raw;
        break;
    default:
        rank = 1;
        // Relies on numericOf having a number for every type that gets here; a type added to the
        // default case must be handled there as well.
        number = *numericOf(v);
        break;
    }
}

// The rank decides first and values are compared only within one rank. Nulls tie with each other,
// as do objects. NaN needs its fixed place before the numbers: if it tied with everything, the
// order would be inconsistent and a sort could not rely on it.
int compareSortKeys(const SortKeyValue &a, const SortKeyValue &b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    switch (a.rank) {
    case 1: {
        // Two amounts are compared as exact integers; an amount against another number is first
        // converted to double.
        if (a.currency && b.currency)
            return a.raw < b.raw ? -1 : a.raw > b.raw ? 1 : 0;
        const double x = a.currency ? vb::Currency::fromRaw(a.raw).toDouble() : a.number;
        const double y = b.currency ? vb::Currency::fromRaw(b.raw).toDouble() : b.number;
        // NaN (never written by the layer, but possible in a file) sorts before numbers.
        if (std::isnan(x) || std::isnan(y))
            return std::isnan(x) == std::isnan(y) ? 0 : std::isnan(x) ? -1 : 1;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case 2:
        // Texts shared between rows (short codes) are often the very same characters.
        if (a.text == b.text && a.size == b.size)
            return 0;
        return vb::textCompare(QStringView(a.text, a.size), QStringView(b.text, b.size));
    default:
        return 0;
    }
}

// For a single comparison; the temporary keys point into a and b, which outlive the call.
int compareForSort(const vb::Variant &a, const vb::Variant &b)
{
    return compareSortKeys(SortKeyValue(a), SortKeyValue(b));
}

} // namespace db

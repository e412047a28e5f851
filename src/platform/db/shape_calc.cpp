/*
 * Turns the text of a CALC expression into a tree once and then computes its value for a row. The
 * constructor splits the text into tokens, and a precedence-climbing parser builds CalcNode
 * objects from them, so bad syntax is raised before there is an object to evaluate. evaluate()
 * walks the tree recursively, asks the caller's resolver for each field it reaches and leans on
 * the vb runtime for operators, conversions and functions. The walk does not change the tree, so
 * one expression can serve many rows. Function names and argument counts are checked during the
 * walk, not while parsing.
 */
#include "platform/db/shape_calc.h"

#include "platform/db/dberror.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"

#include <QRegularExpression>

#include <cmath>
#include <vector>

namespace db::shape {

namespace {

const QString kSource = QStringLiteral("db.Shape");

// Raises with the reason in the message and the whole expression as extra detail. Being noreturn,
// it lets parsePrimary end its default branch without returning a node.
[[noreturn]] void syntaxError(const QString &text, const QString &what)
{
    raiseError(dberr::SyntaxError, kSource, QStringLiteral("Izraz CALC ni pravilen: %1.").arg(what), text);
}

enum class Tok { End, Number, String, Date, Name, Op, LParen, RParen, Comma };

struct Token {
    Tok kind = Tok::End;
    // A Name keeps the letter case it was typed in. The parser upper-cases a copy when it looks
    // for keywords and functions, so a field name reaches the resolver as written.
    QString text;      // names and operators upper-cased; strings as written
    vb::Variant value; // literals
};

// "$" counts as a name character so that LEFT$ arrives as one name. callFunction therefore has to
// list the "$" spellings it accepts separately.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// A date literal #m/d/yyyy# (VB and Jet write dates the American way), with an optional time.
vb::Variant dateLiteral(const QString &body, const QString &text)
{
    const QString s = body.trimmed();
    // The first piece is the date and the second, when there is one, the time.
    const QStringList dt = s.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (dt.isEmpty())
        syntaxError(text, QStringLiteral("prazen datum #…#"));
    const QStringList p = dt[0].split(QRegularExpression(QStringLiteral("[/\\-.]")));
    double serial = 0;
    bool ok = p.size() == 3;
    if (ok) {
        bool a = false, b = false, c = false;
        int m = p[0].toInt(&a), d = p[1].toInt(&b), y = p[2].toInt(&c);
        // The order is year first only when the separator is "-" and the first part has four
        // characters. For #2024-03-05# the first pass reads m=2024, d=3, y=5, and this branch
        // replaces them with y=2024, m=3, d=5. The flags a, b and c are set again together with
        // the values.
        if (dt[0].contains(QLatin1Char('-')) && p[0].size() == 4) { // ISO yyyy-mm-dd
            y = p[0].toInt(&a);
            m = p[1].toInt(&b);
            d = p[2].toInt(&c);
        }
        ok = a && b && c;
        if (ok)
            serial = vb::DateSerial(y, m, d).serial;
    }
    if (!ok)
        syntaxError(text, QStringLiteral("neveljaven datum #%1#").arg(body));
    // The time is added as a fraction of a day. Missing parts read as 0, because value() returns
    // an empty string past the end of the list: 13:30 gives (46800 + 1800) / 86400 = 0.5625.
    if (dt.size() > 1) {
        const QStringList t = dt[1].split(QLatin1Char(':'));
        const int h = t.value(0).toInt(), n = t.value(1).toInt(), sec = t.value(2).toInt();
        serial += (h * 3600 + n * 60 + sec) / 86400.0;
    }
    return vb::Variant(vb::Date{serial});
}

// Makes one pass over the text, with each branch moving i past what it consumed. The branch order
// matters: digits are tested before names, since isNameChar accepts digits too, and operators come
// last so that any character nobody claims ends in an error.
std::vector<Token> tokenize(const QString &t)
{
    std::vector<Token> out;
    int i = 0;
    const int n = t.size();
    while (i < n) {
        const QChar c = t[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token tok;
        // A leading point starts a number only when a digit follows, so .5 is a number while a
        // lone point is an unexpected character.
        if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && t[i + 1].isDigit())) {
            const int s = i;
            while (i < n && (t[i].isDigit() || t[i] == QLatin1Char('.')))
                ++i;
            // The exponent is taken only if at least one digit follows the optional sign.
            // Otherwise i stays on the "e", and in 2e the number is 2 and "e" becomes a name of
            // its own.
            if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
                int j = i + 1;
                if (j < n && (t[j] == QLatin1Char('+') || t[j] == QLatin1Char('-')))
                    ++j;
                if (j < n && t[j].isDigit()) {
                    i = j;
                    while (i < n && t[i].isDigit())
                        ++i;
                }
            }
            const QString num = t.mid(s, i - s);
            bool ok = false;
            const double d = num.toDouble(&ok);
            if (!ok)
                syntaxError(t, QStringLiteral("neveljavno število %1").arg(num));
            tok.kind = Tok::Number;
            // Whole numbers that fit in 32 bits become integers and everything else a double: 5 is
            // an integer, while 5.0, 5e0 and 2147483648 are doubles. The sign is not part of the
            // token; the parser applies it as a unary minus.
            if (!num.contains(QLatin1Char('.')) && !num.contains(QLatin1Char('e'), Qt::CaseInsensitive)
                && std::fabs(d) <= 2147483647.0)
                tok.value = vb::Variant(static_cast<int>(d));
            else
                tok.value = vb::Variant(d);
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Either quote character may open the text and the same one must close it. The other
            // kind is ordinary content, so "it's" needs no escaping.
            QString s;
            ++i;
            bool closed = false;
            while (i < n) {
                if (t[i] == c) {
                    // A doubled quote stands for one quote inside the text: 'it''s' yields it's.
                    // This test must come before the closing one, or the literal would end at the
                    // first of the pair.
                    if (i + 1 < n && t[i + 1] == c) {
                        s += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                s += t[i++];
            }
            if (!closed)
                syntaxError(t, QStringLiteral("besedilo brez zaključnega narekovaja"));
            tok.kind = Tok::String;
            tok.value = vb::Variant(s);
        } else if (c == QLatin1Char('#')) {
            const int close = t.indexOf(QLatin1Char('#'), i + 1);
            if (close < 0)
                syntaxError(t, QStringLiteral("datum brez zaključnega znaka #"));
            tok.kind = Tok::Date;
            tok.value = dateLiteral(t.mid(i + 1, close - i - 1), t);
            i = close + 1;
        } else if (c == QLatin1Char('[')) {
            // [name] or [chapter].[name]
            QString name;
            // Each round reads one bracketed part and joins it to the name with a point, so
            // [chapter].[a] and [chapter].a both give chapter.a, the same text the unbracketed
            // form produces. Whatever is between the brackets is taken literally, spaces included.
            while (i < n && t[i] == QLatin1Char('[')) {
                const int close = t.indexOf(QLatin1Char(']'), i);
                if (close < 0)
                    syntaxError(t, QStringLiteral("ime brez zaključnega oklepaja ]"));
                name += t.mid(i + 1, close - i - 1);
                i = close + 1;
                // The point is consumed only when another part clearly follows it, so the name
                // never ends in a point.
                if (i + 1 < n && t[i] == QLatin1Char('.') && (t[i + 1] == QLatin1Char('[') || isNameChar(t[i + 1]))) {
                    name += QLatin1Char('.');
                    ++i;
                    if (t[i] != QLatin1Char('[')) {
                        const int s = i;
                        while (i < n && isNameChar(t[i]))
                            ++i;
                        name += t.mid(s, i - s);
                        break;
                    }
                } else {
                    break;
                }
            }
            tok.kind = Tok::Name;
            tok.text = name;
        } else if (isNameChar(c)) {
            const int s = i;
            // A point belongs to the name only when a name character follows, which keeps
            // chapter.a together as a single token.
            while (i < n && (isNameChar(t[i]) || (t[i] == QLatin1Char('.') && i + 1 < n && isNameChar(t[i + 1]))))
                ++i;
            tok.kind = Tok::Name;
            tok.text = t.mid(s, i - s);
        } else if (c == QLatin1Char('(')) {
            tok.kind = Tok::LParen;
            ++i;
        } else if (c == QLatin1Char(')')) {
            tok.kind = Tok::RParen;
            ++i;
        } else if (c == QLatin1Char(',')) {
            tok.kind = Tok::Comma;
            ++i;
        } else {
            // The first match wins, so the two-character operators must stay ahead of "<", ">" and
            // "=". With "<" first, a <= b would be split into "<" and "=". A new operator also
            // needs an entry in binaryPower and a case in eval.
            static const QStringList ops = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                            QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),
                                            QStringLiteral("+"),  QStringLiteral("-"),  QStringLiteral("*"),
                                            QStringLiteral("/"),  QStringLiteral("\\"), QStringLiteral("^"),
                                            QStringLiteral("&")};
            bool found = false;
            for (const QString &op : ops) {
                if (QStringView(t).mid(i).startsWith(op)) {
                    tok.kind = Tok::Op;
                    tok.text = op;
                    i += op.size();
                    found = true;
                    break;
                }
            }
            if (!found)
                syntaxError(t, QStringLiteral("nepričakovan znak %1").arg(c));
        }
        out.push_back(std::move(tok));
    }
    // The closing End token guarantees that the list is never empty, so the parser can peek
    // without checking bounds.
    out.push_back(Token{});
    return out;
}

} // namespace

// One node of the parsed expression. It sits outside the unnamed namespace because the header
// declares db::shape::CalcNode and CalcExpression owns the root. Each node owns its operands
// through args, so releasing the root releases the whole tree.
struct CalcNode {
    // Literal is the default kind, and the nodes for TRUE, FALSE and NULL rely on it by setting
    // only the value.
    enum Kind { Literal, Field, Unary, Binary, Call } kind = Literal;
    vb::Variant value;
    QString name; // field name, operator (upper-cased) or function (upper-cased)
    // Unary nodes hold one operand and Binary nodes two, left before right, and eval indexes them
    // without checking. Call nodes hold as many as were written, possibly none.
    std::vector<std::unique_ptr<CalcNode>> args;
};

namespace {

using NodePtr = std::unique_ptr<CalcNode>;

// Binding powers of the binary operators, VB's precedence from the loosest.
int binaryPower(const QString &op)
{
    // Only the order of these numbers matters to parseExpr, but other code depends on particular
    // values: parseUnary passes 6 and 12 as limits, and eval recognises comparisons by the value
    // 7. Renumbering means changing those places too.
    if (op == QLatin1String("IMP"))
        return 1;
    if (op == QLatin1String("EQV"))
        return 2;
    if (op == QLatin1String("XOR"))
        return 3;
    if (op == QLatin1String("OR"))
        return 4;
    if (op == QLatin1String("AND"))
        return 5;
    // NOT is 6 (unary)
    if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") || op == QLatin1String(">")
        || op == QLatin1String("<=") || op == QLatin1String(">=") || op == QLatin1String("LIKE"))
        return 7;
    if (op == QLatin1String("&"))
        return 8;
    if (op == QLatin1String("+") || op == QLatin1String("-"))
        return 9;
    if (op == QLatin1String("MOD"))
        return 10;
    if (op == QLatin1String("\\"))
        return 11;
    if (op == QLatin1String("*") || op == QLatin1String("/"))
        return 12;
    // unary minus 13
    if (op == QLatin1String("^"))
        return 14;
    // Zero tells parseExpr that this is not a binary operator, so no real operator may have that
    // power.
    return 0;
}

class Parser {
public:
    Parser(const QString &text) : text_(text), toks_(tokenize(text)) {}

    // The whole text must be one expression. Leftover tokens, as in "a b", are an error rather
    // than being dropped.
    NodePtr parseAll()
    {
        NodePtr n = parseExpr(0);
        if (peek().kind != Tok::End)
            syntaxError(text_, QStringLiteral("odvečno besedilo za izrazom"));
        return n;
    }

private:
    const Token &peek() const { return toks_[pos_]; }
    // Returns the current token and advances, but stays on the final End token however often it is
    // called. This keeps pos_ within toks_ even when an expression breaks off early.
    Token next() { return toks_[pos_ < toks_.size() - 1 ? pos_++ : pos_]; }

    // The operator at the current token, upper-cased ("" when none).
    QString peekOperator() const
    {
        const Token &t = peek();
        if (t.kind == Tok::Op)
            return t.text;
        // Word operators come out of the tokenizer as plain names, so they are recognised here, in
        // any letter case. NOT is absent because it takes one operand and is handled by
        // parseUnary.
        if (t.kind == Tok::Name) {
            const QString u = t.text.toUpper();
            if (u == QLatin1String("AND") || u == QLatin1String("OR") || u == QLatin1String("XOR")
                || u == QLatin1String("EQV") || u == QLatin1String("IMP") || u == QLatin1String("MOD")
                || u == QLatin1String("LIKE"))
                return u;
        }
        return {};
    }

    // Reads an operand and then keeps absorbing operators that bind tighter than minPower. In 2 +
    // 3 * 4 the right side of "+" is parsed with limit 9, so "*" (12) is taken there and the
    // result is 2 + (3 * 4). An operator that is too weak is left for the caller's loop.
    NodePtr parseExpr(int minPower)
    {
        NodePtr left = parseUnary();
        for (;;) {
            const QString op = peekOperator();
            const int p = op.isEmpty() ? 0 : binaryPower(op);
            // An equal power also stops the loop, which is what makes operators group from the
            // left: in 10 - 4 - 3 the right side of the first "-" ends at the second, giving (10 -
            // 4) - 3 = 3.
            if (p == 0 || p <= minPower)
                break;
            next();
            // "^" is left-associative in VB as well.
            NodePtr right = parseExpr(p);
            auto n = std::make_unique<CalcNode>();
            n->kind = CalcNode::Binary;
            n->name = op;
            n->args.push_back(std::move(left));
            n->args.push_back(std::move(right));
            left = std::move(n);
        }
        return left;
    }

    NodePtr parseUnary()
    {
        const Token &t = peek();
        if (t.kind == Tok::Op && (t.text == QLatin1String("-") || t.text == QLatin1String("+"))) {
            const QString op = t.text;
            next();
            // With limit 12 only "^" can still attach to the operand, so -2 ^ 2 is -(2 ^ 2) = -4
            // while -2 * 3 is (-2) * 3. Because parseExpr starts every operand here, a sign may
            // also follow an operator, as in 2 ^ -1.
            NodePtr operand = parseExpr(12); // binds tighter than * and /, looser than ^
            // A unary plus leaves no node behind, so the operand is returned unchanged and not
            // converted to a number.
            if (op == QLatin1String("+"))
                return operand;
            auto n = std::make_unique<CalcNode>();
            n->kind = CalcNode::Unary;
            n->name = QStringLiteral("-");
            n->args.push_back(std::move(operand));
            return n;
        }
        if (t.kind == Tok::Name && t.text.compare(QLatin1String("NOT"), Qt::CaseInsensitive) == 0) {
            next();
            // Limit 6 lets comparisons join the operand but not AND: NOT a = b means NOT (a = b),
            // and NOT a AND b means (NOT a) AND b.
            NodePtr operand = parseExpr(6);
            auto n = std::make_unique<CalcNode>();
            n->kind = CalcNode::Unary;
            n->name = QStringLiteral("NOT");
            n->args.push_back(std::move(operand));
            return n;
        }
        return parsePrimary();
    }

    NodePtr parsePrimary()
    {
        Token t = next();
        switch (t.kind) {
        case Tok::Number:
        case Tok::String:
        case Tok::Date: {
            auto n = std::make_unique<CalcNode>();
            n->kind = CalcNode::Literal;
            n->value = t.value;
            return n;
        }
        case Tok::LParen: {
            // Starting again from limit 0 lets the parentheses hold any expression, and the result
            // comes back as a single operand. No node is needed for the parentheses, since the
            // shape of the tree already records the grouping.
            NodePtr inner = parseExpr(0);
            if (next().kind != Tok::RParen)
                syntaxError(text_, QStringLiteral("manjka zaključni oklepaj"));
            return inner;
        }
        case Tok::Name: {
            const QString u = t.text.toUpper();
            if (u == QLatin1String("TRUE") || u == QLatin1String("FALSE")) {
                auto n = std::make_unique<CalcNode>();
                n->value = vb::Variant(u == QLatin1String("TRUE"));
                return n;
            }
            if (u == QLatin1String("NULL")) {
                auto n = std::make_unique<CalcNode>();
                n->value = vb::Variant::null();
                return n;
            }
            // A name is a call only when "(" comes next, so a field called Left or Date can be
            // used without brackets. The function is not looked up here; an unknown one is
            // reported by callFunction when the node is evaluated.
            if (peek().kind == Tok::LParen) {
                next();
                auto n = std::make_unique<CalcNode>();
                n->kind = CalcNode::Call;
                n->name = u;
                // An empty argument list is allowed, as in NOW(). Once an argument has been read,
                // each comma must be followed by another expression.
                if (peek().kind != Tok::RParen) {
                    for (;;) {
                        n->args.push_back(parseExpr(0));
                        if (peek().kind == Tok::Comma) {
                            next();
                            continue;
                        }
                        break;
                    }
                }
                if (next().kind != Tok::RParen)
                    syntaxError(text_, QStringLiteral("manjka zaključni oklepaj klica %1").arg(t.text));
                return n;
            }
            auto n = std::make_unique<CalcNode>();
            n->kind = CalcNode::Field;
            n->name = t.text;
            return n;
        }
        default:
            syntaxError(text_, QStringLiteral("manjka operand"));
        }
    }

    QString text_;
    std::vector<Token> toks_;
    size_t pos_ = 0;
};

// VB's logical operators: bitwise on whole numbers, with Null rules.
vb::Variant logical(const QString &op, const vb::Variant &a, const vb::Variant &b)
{
    const bool an = a.isNull(), bn = b.isNull();
    // Null means unknown, but one known side can still settle the result: 0 AND Null is False
    // whatever the unknown value is, and -1 (all bits set) OR Null is True. When neither applies,
    // the result is Null.
    if (an || bn) {
        if (op == QLatin1String("AND")) {
            if ((!an && vb::CLng(a) == 0) || (!bn && vb::CLng(b) == 0))
                return vb::Variant(false);
        } else if (op == QLatin1String("OR")) {
            if ((!an && vb::CLng(a) == -1) || (!bn && vb::CLng(b) == -1))
                return vb::Variant(true);
        }
        return vb::Variant::null();
    }
    const int32_t x = vb::CLng(a), y = vb::CLng(b);
    int32_t r = 0;
    if (op == QLatin1String("AND"))
        r = x & y;
    else if (op == QLatin1String("OR"))
        r = x | y;
    else if (op == QLatin1String("XOR"))
        r = x ^ y;
    else if (op == QLatin1String("EQV"))
        r = ~(x ^ y);
    else
        r = (~x) | y; // IMP
    // Two Booleans give a Boolean, and any other mix gives the bitwise integer: 6 AND 3 is 2, and
    // 6 OR 1 is 7.
    if (a.type() == vb::VarType::Boolean && b.type() == vb::VarType::Boolean)
        return vb::Variant(r != 0);
    return vb::Variant(static_cast<int>(r));
}

vb::Variant comparison(const QString &op, const vb::Variant &a, const vb::Variant &b)
{
    if (op == QLatin1String("LIKE")) {
        if (a.isNull() || b.isNull())
            return vb::Variant::null();
        return vb::Variant(vb::Like(vb::CStr(a), vb::CStr(b)));
    }
    // Text is compared in binary mode, so "a" = "A" is False. An empty result from compare means
    // that the values have no order, and the comparison itself becomes Null.
    const auto c = vb::compare(a, b, vb::CompareMode::Binary);
    if (!c)
        return vb::Variant::null();
    bool r = false;
    if (op == QLatin1String("="))
        r = *c == 0;
    else if (op == QLatin1String("<>"))
        r = *c != 0;
    else if (op == QLatin1String("<"))
        r = *c < 0;
    else if (op == QLatin1String(">"))
        r = *c > 0;
    else if (op == QLatin1String("<="))
        r = *c <= 0;
    else
        r = *c >= 0;
    return vb::Variant(r);
}

[[noreturn]] void wrongArgs(const QString &fn)
{
    raiseError(dberr::SyntaxError, kSource,
               QStringLiteral("Napačno število argumentov funkcije %1 v izrazu CALC.").arg(fn));
}

// Used where all arguments must be known before they are converted, so that a single Null makes
// the whole result Null.
bool anyNull(const std::vector<vb::Variant> &a)
{
    for (const auto &v : a)
        if (v.isNull())
            return true;
    return false;
}

// Lets date functions accept anything CDate can convert, while Null goes through untouched for the
// called function to deal with.
vb::Variant dateArg(const vb::Variant &v) { return v.isNull() ? v : vb::Variant(vb::CDate(v)); }

// Dispatches on the upper-cased name with arguments that are already evaluated. Each branch must
// call need() before it touches a[...], because that check is all that keeps the indexing within
// the vector. IIF is missing here because eval handles it before the arguments are computed.
vb::Variant callFunction(const QString &fn, const std::vector<vb::Variant> &a)
{
    const size_t n = a.size();
    auto need = [&](size_t lo, size_t hi) {
        if (n < lo || n > hi)
            wrongArgs(fn);
    };
    if (fn == QLatin1String("ISNULL")) {
        need(1, 1);
        return vb::Variant(a[0].isNull());
    }
    if (fn == QLatin1String("ISEMPTY")) {
        need(1, 1);
        return vb::Variant(a[0].isEmpty());
    }
    if (fn == QLatin1String("NZ")) {
        need(1, 2);
        return vb::Nz(a[0], n > 1 ? a[1] : vb::Variant());
    }
    if (fn == QLatin1String("ISNUMERIC")) {
        need(1, 1);
        return vb::Variant(vb::IsNumeric(a[0]));
    }
    if (fn == QLatin1String("ISDATE")) {
        need(1, 1);
        return vb::Variant(vb::IsDate(a[0]));
    }
    if (fn == QLatin1String("LEN")) {
        need(1, 1);
        return vb::Len(a[0]);
    }
    if (fn == QLatin1String("LEFT") || fn == QLatin1String("LEFT$")) {
        need(2, 2);
        return vb::Left(a[0], a[1]);
    }
    if (fn == QLatin1String("RIGHT") || fn == QLatin1String("RIGHT$")) {
        need(2, 2);
        return vb::Right(a[0], a[1]);
    }
    if (fn == QLatin1String("MID") || fn == QLatin1String("MID$")) {
        need(2, 3);
        return vb::Mid(a[0], a[1], n > 2 ? a[2] : vb::Variant());
    }
    if (fn == QLatin1String("TRIM") || fn == QLatin1String("TRIM$")) {
        need(1, 1);
        return vb::Trim(a[0]);
    }
    if (fn == QLatin1String("LTRIM")) {
        need(1, 1);
        return vb::LTrim(a[0]);
    }
    if (fn == QLatin1String("RTRIM")) {
        need(1, 1);
        return vb::RTrim(a[0]);
    }
    if (fn == QLatin1String("UCASE") || fn == QLatin1String("UCASE$")) {
        need(1, 1);
        return vb::UCase(a[0]);
    }
    if (fn == QLatin1String("LCASE") || fn == QLatin1String("LCASE$")) {
        need(1, 1);
        return vb::LCase(a[0]);
    }
    if (fn == QLatin1String("INSTR")) {
        need(2, 4);
        // The two-argument form is text and sought text. With three or four arguments the start
        // position comes first, and the fourth selects the comparison: 1 ignores letter case,
        // anything else is binary.
        if (n == 2)
            return vb::InStr(a[0], a[1]);
        const vb::CompareMode mode = n > 3 && vb::CLng(a[3]) == 1 ? vb::CompareMode::Text : vb::CompareMode::Binary;
        return vb::detail::InStr(a[0], a[1], a[2], mode);
    }
    if (fn == QLatin1String("REPLACE")) {
        need(3, 3);
        if (anyNull(a))
            return vb::Variant::null();
        return vb::Variant(vb::Replace(vb::CStr(a[0]), vb::CStr(a[1]), vb::CStr(a[2])));
    }
    if (fn == QLatin1String("SPACE")) {
        need(1, 1);
        return vb::Variant(vb::Space(vb::CLng(a[0])));
    }
    if (fn == QLatin1String("STRING")) {
        need(2, 2);
        // A numeric second argument is a character code, so STRING(3, 65) gives AAA, the same as
        // STRING(3, "A").
        if (a[1].isNumber())
            return vb::Variant(vb::String(vb::CLng(a[0]), vb::Chr(vb::CLng(a[1]))));
        return vb::Variant(vb::String(vb::CLng(a[0]), vb::CStr(a[1])));
    }
    if (fn == QLatin1String("CHR") || fn == QLatin1String("CHR$")) {
        need(1, 1);
        return vb::Variant(vb::Chr(vb::CLng(a[0])));
    }
    if (fn == QLatin1String("ASC")) {
        need(1, 1);
        return vb::Variant(vb::Asc(vb::CStr(a[0])));
    }
    if (fn == QLatin1String("VAL")) {
        need(1, 1);
        return vb::Variant(vb::Val(vb::CStr(a[0])));
    }
    if (fn == QLatin1String("STR") || fn == QLatin1String("STR$")) {
        need(1, 1);
        if (a[0].isNull())
            return a[0];
        const double d = vb::CDbl(a[0]);
        QString s = QString::number(d, 'g', 15);
        // A space takes the place of the sign for numbers that are not negative: STR(5) is " 5"
        // and STR(-5) is "-5".
        return vb::Variant(d < 0 ? s : QStringLiteral(" ") + s);
    }
    if (fn == QLatin1String("CSTR")) {
        need(1, 1);
        return vb::Variant(vb::CStr(a[0]));
    }
    if (fn == QLatin1String("CDBL") || fn == QLatin1String("CSNG")) {
        need(1, 1);
        return vb::Variant(vb::CDbl(a[0]));
    }
    if (fn == QLatin1String("CCUR")) {
        need(1, 1);
        return vb::Variant(vb::CCur(a[0]));
    }
    if (fn == QLatin1String("CLNG")) {
        need(1, 1);
        return vb::Variant(static_cast<int>(vb::CLng(a[0])));
    }
    if (fn == QLatin1String("CINT")) {
        need(1, 1);
        return vb::Variant::integer(vb::CInt(a[0]));
    }
    if (fn == QLatin1String("CBOOL")) {
        need(1, 1);
        return vb::Variant(vb::CBool(a[0]));
    }
    if (fn == QLatin1String("CDATE") || fn == QLatin1String("DATEVALUE")) {
        need(1, 1);
        if (a[0].isNull())
            return a[0];
        return vb::Variant(fn == QLatin1String("CDATE") ? vb::CDate(a[0]) : vb::DateValue(a[0]));
    }
    if (fn == QLatin1String("INT")) {
        need(1, 1);
        return vb::Int(a[0]);
    }
    if (fn == QLatin1String("FIX")) {
        need(1, 1);
        return vb::Fix(a[0]);
    }
    if (fn == QLatin1String("ABS")) {
        need(1, 1);
        return vb::Abs(a[0]);
    }
    if (fn == QLatin1String("SGN")) {
        need(1, 1);
        return vb::Sgn(a[0]);
    }
    if (fn == QLatin1String("ROUND")) {
        need(1, 2);
        return vb::Round(a[0], n > 1 ? vb::CLng(a[1]) : 0);
    }
    if (fn == QLatin1String("SQR")) {
        need(1, 1);
        if (a[0].isNull())
            return a[0];
        const double d = vb::CDbl(a[0]);
        // Raises VB's error for a negative argument, where std::sqrt would quietly return NaN and
        // carry it into the row.
        if (d < 0)
            vb::raise(vb::err::InvalidProcedureCall);
        return vb::Variant(std::sqrt(d));
    }
    if (fn == QLatin1String("YEAR")) {
        need(1, 1);
        return vb::Year(dateArg(a[0]));
    }
    if (fn == QLatin1String("MONTH")) {
        need(1, 1);
        return vb::Month(dateArg(a[0]));
    }
    if (fn == QLatin1String("DAY")) {
        need(1, 1);
        return vb::Day(dateArg(a[0]));
    }
    if (fn == QLatin1String("HOUR")) {
        need(1, 1);
        return vb::Hour(dateArg(a[0]));
    }
    if (fn == QLatin1String("MINUTE")) {
        need(1, 1);
        return vb::Minute(dateArg(a[0]));
    }
    if (fn == QLatin1String("SECOND")) {
        need(1, 1);
        return vb::Second(dateArg(a[0]));
    }
    if (fn == QLatin1String("WEEKDAY")) {
        need(1, 2);
        return vb::Weekday(dateArg(a[0]), n > 1 ? vb::CLng(a[1]) : vb::vbSunday);
    }
    if (fn == QLatin1String("DATE")) {
        need(0, 0);
        return vb::Variant(vb::Today());
    }
    if (fn == QLatin1String("NOW")) {
        need(0, 0);
        return vb::Variant(vb::Now());
    }
    if (fn == QLatin1String("DATEADD")) {
        need(3, 3);
        return vb::DateAdd(vb::CStr(a[0]), a[1], dateArg(a[2]));
    }
    if (fn == QLatin1String("DATEDIFF")) {
        need(3, 3);
        return vb::DateDiff(vb::CStr(a[0]), dateArg(a[1]), dateArg(a[2]));
    }
    if (fn == QLatin1String("DATEPART")) {
        need(2, 2);
        return vb::DatePart(vb::CStr(a[0]), dateArg(a[1]));
    }
    if (fn == QLatin1String("DATESERIAL")) {
        need(3, 3);
        if (anyNull(a))
            return vb::Variant::null();
        return vb::Variant(vb::DateSerial(vb::CLng(a[0]), vb::CLng(a[1]), vb::CLng(a[2])));
    }
    if (fn == QLatin1String("FORMAT") || fn == QLatin1String("FORMAT$")) {
        need(1, 2);
        return vb::Variant(vb::Format(a[0], n > 1 ? vb::CStr(a[1]) : QString()));
    }
    // Reached only when no branch above matched, so every branch has to return or raise.
    raiseError(dberr::SyntaxError, kSource, QStringLiteral("Neznana funkcija %1 v izrazu CALC.").arg(fn));
}

// Computes one node after its operands. Errors from the resolver or the runtime pass straight
// through to the caller of evaluate().
vb::Variant eval(const CalcNode &n, const FieldResolver &fields)
{
    switch (n.kind) {
    case CalcNode::Literal:
        return n.value;
    case CalcNode::Field:
        return fields(n.name);
    case CalcNode::Unary: {
        const vb::Variant v = eval(*n.args[0], fields);
        if (n.name == QLatin1String("-"))
            return -v;
        if (v.isNull())
            return v;
        // A Boolean is flipped and stays a Boolean, whereas a number has its bits inverted: NOT 5
        // is -6.
        if (v.type() == vb::VarType::Boolean)
            return vb::Variant(!v.boolValue());
        return vb::Variant(static_cast<int>(~vb::CLng(v)));
    }
    case CalcNode::Binary: {
        // Both sides are evaluated before the operator is looked at, so AND and OR do not
        // short-circuit. An error on the right side is raised even when the left side already
        // decides the result.
        const vb::Variant a = eval(*n.args[0], fields);
        const vb::Variant b = eval(*n.args[1], fields);
        const QString &op = n.name;
        if (op == QLatin1String("+"))
            return a + b;
        if (op == QLatin1String("-"))
            return a - b;
        if (op == QLatin1String("*"))
            return a * b;
        if (op == QLatin1String("/"))
            return a / b;
        if (op == QLatin1String("\\"))
            return vb::IntDiv(a, b);
        if (op == QLatin1String("MOD"))
            return vb::Mod(a, b);
        if (op == QLatin1String("&"))
            return vb::Concat(a, b);
        if (op == QLatin1String("^")) {
            if (a.isNull() || b.isNull())
                return vb::Variant::null();
            return vb::Variant(std::pow(vb::CDbl(a), vb::CDbl(b)));
        }
        if (binaryPower(op) == 7)
            return comparison(op, a, b);
        // Only AND, OR, XOR, EQV and IMP are left at this point. logical treats any name it does
        // not test for as IMP, so a new operator must be handled before this line.
        return logical(op, a, b);
    }
    case CalcNode::Call: {
        // Only the chosen branch is evaluated, so IIF(b = 0, 0, a / b) does not divide when b is
        // 0. A Null condition selects the third argument.
        if (n.name == QLatin1String("IIF")) {
            if (n.args.size() != 3)
                wrongArgs(n.name);
            const vb::Variant c = eval(*n.args[0], fields);
            const bool yes = !c.isNull() && vb::CBool(c);
            return eval(*n.args[yes ? 1 : 2], fields);
        }
        std::vector<vb::Variant> args;
        args.reserve(n.args.size());
        for (const auto &a : n.args)
            args.push_back(eval(*a, fields));
        return callFunction(n.name, args);
    }
    }
    return {};
}

} // namespace

// The parser is needed only during construction; the finished tree does not refer to it. If
// parsing raises, no CalcExpression comes into being.
CalcExpression::CalcExpression(const QString &text) : text_(text)
{
    Parser p(text);
    root_ = p.parseAll();
}

// The destructor and the moves are defaulted here and not in the header, because deleting through
// unique_ptr needs the complete CalcNode, which the header only declares.
CalcExpression::~CalcExpression() = default;
CalcExpression::CalcExpression(CalcExpression &&) noexcept = default;
CalcExpression &CalcExpression::operator=(CalcExpression &&) noexcept = default;

// Must not be called on an object that has been moved from, since its root_ is then null.
vb::Variant CalcExpression::evaluate(const FieldResolver &fields) const
{
    return eval(*root_, fields);
}

} // namespace db::shape

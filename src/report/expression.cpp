#include "report/expression.h"
#include "report/definition.h"

#include "report/rounding.h"
#include "report/sqlsource.h"
#include "core/tols.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlliteral.h"
#include "platform/text/textkey.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <memory>

namespace report {
namespace detail {

enum class Kind { Const, Func, Op, Var, Par, PozX, PozY, Field };
enum class Fn { Abs, Fn, Len, Dat, Chr, Daa, Daw };

// Where a field name was last found: the recordset's field stamp and the field's index.
struct FieldBinding {
    uint64_t layout = 0;
    int index = -1;
};

// An expression text is parsed once into this tree; the tree follows the evaluation steps of
// the text exactly (the steps depend on the text only, never on values), so evaluating the tree
// gives what evaluating the text gives.
struct ExpressionNode {
    using NodePtr = std::shared_ptr<const ExpressionNode>;

    Kind kind = Kind::Const;
    vb::Variant value;      // Const
    Fn fn = Fn::Abs;        // Func
    NodePtr arg;            // Func
    QChar op;               // Op
    NodePtr left, right;    // Op; left is null for a sign at the first position
    double ndec = 0;        // Op "!": the right part read as a number
    int index = 0;          // Var, Par: the whole number the text gives (-1 when out of range)
    int slot = 0;           // Field: likewise
    bool groupForm = false; // Field: "RSG"
    // Field: the names in upper case, as the recordset's look-up compares them (made once
    // here instead of at every look-up of a row).
    QStringList names;
    // Field: where the first name was found last, and per further name likewise (the
    // expressions run on one thread).
    mutable FieldBinding first;
    // The routine that evaluates this node, chosen by its kind (and operator) once the tree
    // is whole, so an evaluation goes to it without asking the kind again.
    using Evaluator = vb::Variant (*)(EngineState &, const ExpressionNode &);
    Evaluator eval = nullptr;
    mutable std::vector<FieldBinding> further;
    FieldBinding &binding(qsizetype i) const { return i == 0 ? first : further[size_t(i - 1)]; }
};

} // namespace detail

namespace {

using detail::Fn;
using detail::Kind;
using detail::FieldBinding;
using Node = detail::ExpressionNode;
using NodePtr = std::shared_ptr<const Node>;

// Deeper nesting than this is no expression a definition holds; it yields Empty instead of
// exhausting the stack.
constexpr int kMaxDepth = 400;

const QString kOperators = QStringLiteral("=><*&%$+-!/");

NodePtr constant(const vb::Variant &v)
{
    auto n = std::make_shared<Node>();
    n->kind = Kind::Const;
    n->value = v;
    return n;
}

// The inner characters (second to second-last) balance.
bool innerBalanced(const QString &s)
{
    int depth = 0;
    for (qsizetype i = 1; i < s.size() - 1; ++i) {
        if (s[i] == QLatin1Char('('))
            ++depth;
        else if (s[i] == QLatin1Char(')')) {
            if (--depth < 0)
                return false;
        }
    }
    return depth == 0;
}

// An index written in the text, rounded as VB does; -1 (which no list has) when it is beyond
// the whole numbers.
int wholeIndex(double v)
{
    const double r = std::nearbyint(v);
    if (!(r >= INT32_MIN && r <= INT32_MAX))
        return -1;
    return int(r);
}

NodePtr parse(const QString &text, int depth);

NodePtr parseOperand(const QString &s)
{
    if (isNumericText(s))
        return constant(defNumber(s));
    const QString upper = s.toUpper();
    if (upper.startsWith(QLatin1String("VAR(")) || upper.startsWith(QLatin1String("PAR("))) {
        auto n = std::make_shared<Node>();
        n->kind = upper.startsWith(QLatin1Char('V')) ? Kind::Var : Kind::Par;
        n->index = wholeIndex(defNumber(s.mid(4)));
        return n;
    }
    if (upper == QLatin1String("POZ(X)") || upper == QLatin1String("POZ(Y)")) {
        auto n = std::make_shared<Node>();
        n->kind = upper == QLatin1String("POZ(X)") ? Kind::PozX : Kind::PozY;
        return n;
    }
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    if (upper.startsWith(QLatin1String("RS")) && dot >= 3) {
        auto n = std::make_shared<Node>();
        n->kind = Kind::Field;
        n->slot = wholeIndex(defNumber(s.mid(2, dot - 2)));
        n->groupForm = s.startsWith(QLatin1String("RSG"));
        for (const QString &name : s.mid(dot + 1).split(QLatin1Char('.')))
            n->names.append(name.toUpper());
        n->further.resize(size_t(n->names.size() - 1));
        return n;
    }
    return constant(s);
}

NodePtr parse(const QString &text, int depth)
{
    if (depth > kMaxDepth)
        return constant(vb::Variant());
    QString s = text;
    // 1. A date handed over as "& DATEVALUE('…')" becomes the function DAT(.
    if (s.contains(QLatin1String("& DATEVALUE"), Qt::CaseInsensitive)) {
        s = s.toUpper();
        s.replace(QLatin1String("& DATEVALUE"), QLatin1String("DAT"));
    }
    // 2.
    s = vb::Trim(s);
    // 3. Outer parentheses, a quoted literal, outer "#".
    if (s.size() > 2) {
        if (s.front() == QLatin1Char('(') && s.back() == QLatin1Char(')') && innerBalanced(s))
            s = vb::Trim(s.mid(1, s.size() - 2));
        if (s.size() >= 2 && (s.front() == QLatin1Char('\'') || s.front() == QLatin1Char('"'))
            && s.back() == s.front())
            return constant(s.mid(1, s.size() - 2));
        if (s.size() >= 2 && s.front() == QLatin1Char('#') && s.back() == QLatin1Char('#'))
            s = s.mid(1, s.size() - 2);
    }
    // 4.
    if (s == QLatin1String("+") || s == QLatin1String("-"))
        return constant(s);
    // 5. Functions take the whole text as their call.
    struct FnName {
        const char *name;
        int kind; // Fn, or -1 for STR( and -2 for TRIM(
    };
    static const FnName functions[] = {
        {"ABS(", int(Fn::Abs)}, {"FN(", int(Fn::Fn)},   {"LEN(", int(Fn::Len)},
        {"DAT(", int(Fn::Dat)}, {"CHR(", int(Fn::Chr)}, {"STR(", -1},
        {"TRIM(", -2},          {"DAA(", int(Fn::Daa)}, {"DAW(", int(Fn::Daw)},
    };
    for (const FnName &f : functions) {
        const qsizetype len = qsizetype(std::strlen(f.name));
        if (!s.startsWith(QLatin1String(f.name), Qt::CaseInsensitive))
            continue;
        if (s.size() - len - 1 < 0)
            return constant(vb::Variant());
        const QString arg = s.mid(len, s.size() - len - 1);
        if (f.kind == -1)
            return constant(arg);
        if (f.kind == -2)
            return constant(vb::Trim(arg));
        auto n = std::make_shared<Node>();
        n->kind = Kind::Func;
        n->fn = Fn(f.kind);
        n->arg = parse(arg, depth + 1);
        return n;
    }
    // 6. The first operator outside parentheses splits.
    int level = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('('))
            ++level;
        else if (c == QLatin1Char(')'))
            --level;
        else if (level == 0 && kOperators.contains(c)) {
            auto n = std::make_shared<Node>();
            n->kind = Kind::Op;
            n->op = c;
            const QString leftText = s.left(i);
            const QString rightText = s.mid(i + 1);
            if (c == QLatin1Char('!')) {
                n->left = parse(leftText, depth + 1);
                n->ndec = defNumber(rightText);
                return n;
            }
            if (i > 0 || (c != QLatin1Char('+') && c != QLatin1Char('-')))
                n->left = parse(leftText, depth + 1);
            n->right = parse(rightText, depth + 1);
            return n;
        }
    }
    // 7.
    return parseOperand(s);
}

void chooseEvaluators(Node &n);

// The tree of an expression text, parsed once per distinct text.
const NodePtr &compiled(const QString &s)
{
    static QHash<text::TextKey, NodePtr> cache;
    auto it = cache.constFind(s);
    if (it != cache.constEnd())
        return *it;
    if (cache.size() > 50000)
        cache.clear();
    NodePtr tree = parse(s, 0);
    chooseEvaluators(const_cast<Node &>(*tree));
    return *cache.insert(s, std::move(tree));
}

const vb::Variant &element(const std::vector<vb::Variant> &list, int i)
{
    if (i < 0 || i >= int(list.size()))
        vb::raise(vb::err::SubscriptOutOfRange);
    return list[size_t(i)];
}

vb::Variant bitwise(const vb::Variant &l, const vb::Variant &r, bool isAnd)
{
    const int32_t a = vb::CLng(l);
    const int32_t b = vb::CLng(r);
    const int32_t v = isAnd ? (a & b) : (a | b);
    const auto small = [](const vb::Variant &x) {
        return x.type() == vb::VarType::Integer || x.type() == vb::VarType::Boolean || x.isEmpty();
    };
    if (small(l) && small(r))
        return vb::Variant::integer(int16_t(v));
    return vb::Variant::lng(v);
}

vb::Variant comparison(const vb::Variant &l, const vb::Variant &r, QChar op)
{
    const std::optional<int> c = vb::compare(l, r);
    bool holds = false;
    if (c) {
        if (op == QLatin1Char('='))
            holds = *c == 0;
        else if (op == QLatin1Char('<'))
            holds = *c < 0;
        else
            holds = *c > 0;
    }
    return vb::Variant::integer(holds ? 1 : 0);
}

QString weekdayAccusative(vb::Date d)
{
    static const char *const names[] = {"nedeljo", "ponedeljek", "torek", "sredo",
                                         "četrtek", "petek",      "soboto"};
    const int w = vb::Weekday(d); // 1 = Sunday
    return QString::fromUtf8(names[(w - 1) % 7]);
}

// Evaluates a node by its routine; an error of the evaluation gives Empty (each routine catches
// its own).
inline vb::Variant evaluate(EngineState &st, const Node &n)
{
    return n.eval(st, n);
}

// The cell of a field of one name in the current row, found by the position kept in the node;
// null when the field cannot be read (the evaluation gives Empty then).
[[gnu::always_inline]] inline const vb::Variant *singleField(EngineState &st, const Node &n) noexcept
{
    db::Recordset *rs;
    if (n.groupForm && st.inGroup) [[unlikely]] {
        rs = st.groupRecordset.get();
    } else {
        if (unsigned(n.slot) >= unsigned(kRecordsetSlots)) [[unlikely]]
            return nullptr;
        rs = st.recordsets[size_t(n.slot)].get();
    }
    if (!rs) [[unlikely]]
        return nullptr;
    try {
        FieldBinding &b = n.first;
        const uint64_t layout = rs->fieldLayout();
        if (layout == 0 || b.layout != layout) [[unlikely]] {
            const int index = rs->fieldIndex(n.names[0]);
            if (index < 0)
                return nullptr;
            b = {layout, index};
        }
        return &rs->fieldValueRef(b.index);
    } catch (const vb::Error &) {
        return nullptr;
    }
}

// The value of an operand, read where it is kept (a constant, a field of one name) without a
// copy; anything else evaluated into `scratch`.
[[gnu::always_inline]] inline const vb::Variant &valueOf(EngineState &st, const Node &n, vb::Variant &scratch)
{
    if (n.kind == Kind::Const)
        return n.value;
    if (n.kind == Kind::Field && n.names.size() == 1) {
        const vb::Variant *v = singleField(st, n);
        if (v && !v->isNull())
            return *v;
        return scratch; // Empty
    }
    scratch = evaluate(st, n);
    return scratch;
}

// Appends a value as "&" joins it (Empty and Null add nothing).
void appendText(QString &out, const vb::Variant &v)
{
    if (v.isString())
        out += v.stringValue();
    else if (!v.isEmpty() && !v.isNull())
        out += vb::CStr(v);
}

// CCur and CDbl with the common case, a value already of the type, read in line.
inline vb::Currency currencyOf(const vb::Variant &v)
{
    return v.type() == vb::VarType::Currency ? v.currencyValue() : vb::CCur(v);
}

inline double doubleOf(const vb::Variant &v)
{
    return v.type() == vb::VarType::Double ? v.doubleValue() : vb::CDbl(v);
}

template <char Op>
vb::Variant operation(EngineState &st, const Node &n)
{
    vb::Variant rightValue, leftValue;
    if constexpr (Op == '!') {
        return Ozaokrozi(currencyOf(valueOf(st, *n.left, leftValue)), n.ndec);
    } else {
        const vb::Variant &r = valueOf(st, *n.right, rightValue);
        if constexpr (Op == '+' || Op == '-') {
            if (!n.left) {
                if constexpr (Op == '-')
                    return vb::Variant(-currencyOf(r));
                else
                    return vb::Variant(currencyOf(r));
            }
        }
        const vb::Variant &l = valueOf(st, *n.left, leftValue);
        if constexpr (Op == '+') {
            return vb::Variant(currencyOf(l) + currencyOf(r));
        } else if constexpr (Op == '-') {
            return vb::Variant(currencyOf(l) - currencyOf(r));
        } else if constexpr (Op == '*') {
            return vb::Variant(doubleOf(l) * doubleOf(r));
        } else if constexpr (Op == '/') {
            const double d = doubleOf(r);
            if (d == 0)
                return {};
            return vb::Variant(doubleOf(l) / d);
        } else if constexpr (Op == '&') {
            if (l.isString() && r.isString()) {
                // Two texts: one block of their joined length.
                const QString &a = l.stringValue();
                const QString &b = r.stringValue();
                if (a.isEmpty())
                    return vb::Variant(b);
                if (b.isEmpty())
                    return vb::Variant(a);
                QString joined(a.size() + b.size(), Qt::Uninitialized);
                std::copy(a.cbegin(), a.cend(), joined.begin());
                std::copy(b.cbegin(), b.cend(), joined.begin() + a.size());
                return vb::Variant(std::move(joined));
            }
            QString joined;
            appendText(joined, l);
            appendText(joined, r);
            return vb::Variant(std::move(joined));
        } else if constexpr (Op == '$') {
            return bitwise(l, r, true);
        } else if constexpr (Op == '%') {
            return bitwise(l, r, false);
        } else {
            return comparison(l, r, QLatin1Char(Op));
        }
    }
}

template <char Op>
vb::Variant evalOperation(EngineState &st, const Node &n)
{
    try {
        return operation<Op>(st, n);
    } catch (const vb::Error &) {
        return {};
    }
}

[[gnu::noinline]] vb::Variant evaluateField(EngineState &st, const Node &n)
{
    if (n.names.size() == 1) {
        const vb::Variant *v = singleField(st, n);
        return v && !v->isNull() ? *v : vb::Variant();
    }
    db::Recordset *rs = nullptr;
    std::shared_ptr<db::Recordset> child; // the recordset of a chapter field, while it is read
    if (n.groupForm && st.inGroup) {
        rs = st.groupRecordset.get();
    } else {
        const int slot = n.slot;
        if (slot < 0 || slot >= kRecordsetSlots)
            vb::raise(vb::err::SubscriptOutOfRange);
        rs = st.recordsets[size_t(slot)].get();
    }
    for (qsizetype i = 0; i < n.names.size(); ++i) {
        if (!rs)
            vb::raise(91);
        FieldBinding &b = n.binding(i);
        const uint64_t layout = rs->fieldLayout();
        if (layout == 0 || b.layout != layout) {
            const int index = rs->fieldIndex(n.names[i]);
            if (index < 0)
                vb::raise(3265);
            b = {layout, index};
        }
        const vb::Variant &v = rs->fieldValueRef(b.index);
        if (i + 1 == n.names.size())
            return v.isNull() ? vb::Variant() : v;
        child = std::dynamic_pointer_cast<db::Recordset>(v.objectValue());
        rs = child.get();
    }
    return {};
}

[[gnu::noinline]] vb::Variant evaluateFunc(EngineState &st, const Node &n)
{
    vb::Variant argValue;
    const vb::Variant &v = valueOf(st, *n.arg, argValue);
    switch (n.fn) {
    case Fn::Abs: return vb::Abs(v);
    case Fn::Fn:
        return vb::Variant(v.type() == vb::VarType::Currency ? v.currencyValue() : core::NzCurrency(v));
    case Fn::Len: return vb::Variant::lng(int32_t(valueText(v).size()));
    case Fn::Dat: return vb::Variant(vb::CDate(vb::Variant(vb::CStr(v))));
    case Fn::Chr: return vb::Variant(vb::Chr(vb::CLng(v)));
    case Fn::Daa: return vb::Variant(vb::Date{vb::CDate(v).serial + 1});
    case Fn::Daw: return vb::Variant(weekdayAccusative(vb::CDate(v)));
    }
    return {};
}

vb::Variant evalConst(EngineState &, const Node &n)
{
    return n.value;
}

vb::Variant evalFunc(EngineState &st, const Node &n)
{
    try {
        return evaluateFunc(st, n);
    } catch (const vb::Error &) {
        return {};
    }
}

vb::Variant evalVar(EngineState &, const Node &n)
{
    try {
        return element(handover().ReportVars, n.index);
    } catch (const vb::Error &) {
        return {};
    }
}

vb::Variant evalPar(EngineState &, const Node &n)
{
    try {
        return paramValue(element(handover().reportParams, n.index));
    } catch (const vb::Error &) {
        return {};
    }
}

vb::Variant evalPozX(EngineState &st, const Node &)
{
    try {
        return vb::Variant(st.out().CurrentX() / 57.6);
    } catch (const vb::Error &) {
        return {};
    }
}

vb::Variant evalPozY(EngineState &st, const Node &)
{
    try {
        return vb::Variant(st.out().CurrentY() / 57.6);
    } catch (const vb::Error &) {
        return {};
    }
}

vb::Variant evalSingleField(EngineState &st, const Node &n)
{
    const vb::Variant *v = singleField(st, n);
    return v && !v->isNull() ? *v : vb::Variant();
}

vb::Variant evalFieldPath(EngineState &st, const Node &n)
{
    try {
        return evaluateField(st, n);
    } catch (const vb::Error &) {
        return {};
    }
}

Node::Evaluator operationEvaluator(QChar op)
{
    switch (op.unicode()) {
    case '=': return evalOperation<'='>;
    case '>': return evalOperation<'>'>;
    case '<': return evalOperation<'<'>;
    case '*': return evalOperation<'*'>;
    case '&': return evalOperation<'&'>;
    case '%': return evalOperation<'%'>;
    case '$': return evalOperation<'$'>;
    case '+': return evalOperation<'+'>;
    case '-': return evalOperation<'-'>;
    case '!': return evalOperation<'!'>;
    default: return evalOperation<'/'>;
    }
}

// Gives every node of a tree just parsed its routine.
void chooseEvaluators(Node &n)
{
    switch (n.kind) {
    case Kind::Const: n.eval = evalConst; break;
    case Kind::Op: n.eval = operationEvaluator(n.op); break;
    case Kind::Func: n.eval = evalFunc; break;
    case Kind::Var: n.eval = evalVar; break;
    case Kind::Par: n.eval = evalPar; break;
    case Kind::PozX: n.eval = evalPozX; break;
    case Kind::PozY: n.eval = evalPozY; break;
    case Kind::Field: n.eval = n.names.size() == 1 ? evalSingleField : evalFieldPath; break;
    }
    for (const NodePtr *child : {&n.arg, &n.left, &n.right})
        if (*child)
            chooseEvaluators(const_cast<Node &>(**child)); // made here as Node, kept as const
}

// The quote of the literal of an SQL text that `pos` stands in ("'" or '"'), or a null
// character outside literals.
QChar literalAround(const QString &sql, qsizetype pos)
{
    QChar open;
    for (qsizetype k = 0; k < pos; ++k) {
        const QChar c = sql[k];
        if (open.isNull()) {
            if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
                open = c;
        } else if (c == open) {
            open = QChar(); // a doubled quote closes and opens again
        }
    }
    return open;
}

// A value of the data put into an SQL text at `pos`: inside a literal of the text its quotes
// doubled, elsewhere a literal of its own, so that it never becomes a piece of the statement.
QString sqlInserted(const vb::Variant &value, const QString &sql, qsizetype pos)
{
    const QChar quote = literalAround(sql, pos);
    if (!quote.isNull()) {
        QString t = valueText(value);
        if (value.type() == vb::VarType::Double || value.type() == vb::VarType::Currency)
            t = sqlValueText(value);
        return t.replace(quote, QString(2, quote));
    }
    return sqlLiteral(value);
}

// pretvori on an SQL text: one pass from left to right, each placeholder replaced once (a
// value that holds a "#" is not read again); the page number, date and time as in any text,
// every other value (parameters, variables, fields, the company's town) by sqlInserted.
void pretvoriSql(EngineState &st, QString &s)
{
    const Handover &h = handover();
    QString out;
    qsizetype copied = 0;
    const auto put = [&](qsizetype at, qsizetype end, const QString &with) {
        out += s.mid(copied, at - copied);
        out += with;
        copied = end;
    };
    // The text as written up to `at`, with the values put in so far: where the literals are.
    const auto sqlSoFar = [&](qsizetype at) { return out + s.mid(copied, at - copied); };
    const auto fixed = [&](const QString &name, qsizetype at) { return s.mid(at, name.size()) == name; };
    qsizetype at = s.indexOf(QLatin1Char('#'));
    while (at >= 0) {
        qsizetype next = at + 1;
        try {
            if (fixed(QStringLiteral("#STRAN#"), at)) {
                put(at, at + 7, QString::number(st.pageNumber));
                next = at + 7;
            } else if (fixed(QStringLiteral("#DATUM#"), at) || fixed(QStringLiteral("#URA#"), at)) {
                const bool date = fixed(QStringLiteral("#DATUM#"), at);
                const qsizetype end = at + (date ? 7 : 5);
                put(at, end, vb::Format(vb::Variant(vb::Now()), date ? QStringLiteral("dd.mm.yyyy") : QStringLiteral("hh:mm:ss")));
                next = end;
            } else if (fixed(QStringLiteral("#KRAJ#"), at)) {
                if (st.companyRecordset && !st.companyRecordset->EOF()) {
                    const vb::Variant town(vb::Trim(core::NzString(st.companyRecordset->Fields(QStringLiteral("Kraj")))));
                    const QString so = sqlSoFar(at);
                    put(at, at + 6, sqlInserted(town, so, so.size()));
                }
                next = at + 6;
            } else if (fixed(QStringLiteral("#P"), at) || fixed(QStringLiteral("#VAR("), at)) {
                const bool var = fixed(QStringLiteral("#VAR("), at);
                const qsizetype from = at + (var ? 5 : 2);
                qsizetype end = from;
                while (end < s.size() && s[end].isDigit() && s[end].unicode() < 128)
                    ++end;
                const QString close = var ? QStringLiteral(")#") : QStringLiteral("#");
                if (end > from && s.mid(end, close.size()) == close) {
                    const int i = s.mid(from, end - from).toInt();
                    const std::vector<vb::Variant> &list = var ? h.ReportVars : h.reportParams;
                    if (i < int(list.size())) {
                        const QString so = sqlSoFar(at);
                        put(at, end + close.size(), sqlInserted(paramValue(list[size_t(i)]), so, so.size()));
                    }
                    next = end + close.size();
                }
            } else if (fixed(QStringLiteral("#RS"), at)) {
                // From "#RS" to the next "#" (searched from two characters on), or to the end.
                const qsizetype end = s.indexOf(QLatin1Char('#'), at + 2);
                const qsizetype stop = end < 0 ? s.size() : end + 1;
                const QString inner = end < 0 ? s.mid(at + 1) : s.mid(at + 1, end - at - 1);
                vb::Variant v;
                try {
                    v = rspolje(st, inner);
                } catch (const vb::Error &) {
                }
                const QString so = sqlSoFar(at);
                put(at, stop, sqlInserted(v, so, so.size()));
                next = stop;
            }
        } catch (const vb::Error &) {
        }
        at = next < s.size() ? s.indexOf(QLatin1Char('#'), next) : -1;
    }
    if (copied == 0)
        return;
    out += s.mid(copied);
    s = out;
}

} // namespace

double vbRound(double v)
{
    return std::nearbyint(v);
}

bool isNumericText(const QString &s)
{
    // A plain decimal with "." (12.5, .5, 3.): read so whatever the regional settings say.
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && s[i] == QLatin1Char(' '))
        ++i;
    qsizetype digits = 0;
    bool point = false;
    bool plain = i < n;
    for (; i < n; ++i) {
        const QChar c = s[i];
        if (c.isDigit() && c.unicode() < 128)
            ++digits;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            break;
    }
    while (i < n && s[i] == QLatin1Char(' '))
        ++i;
    if (plain && digits > 0 && i == n)
        return true;
    return vb::IsNumeric(vb::Variant(s));
}

bool isNumericValue(const vb::Variant &v)
{
    if (v.isString())
        return isNumericText(v.stringValue());
    return vb::IsNumeric(v);
}

QString valueText(const vb::Variant &v)
{
    if (v.isEmpty() || v.isNull())
        return {};
    if (v.isString())
        return v.stringValue();
    return vb::CStr(v);
}

QString sqlValueText(const vb::Variant &v)
{
    switch (v.type()) {
    case vb::VarType::Double:
    case vb::VarType::Currency:
        return vb::CStr(v).replace(QLatin1Char(','), QLatin1Char('.'));
    case vb::VarType::String: {
        QString t = v.stringValue();
        return t.replace(QLatin1Char('\''), QLatin1String("''"));
    }
    default:
        return valueText(v);
    }
}

QString sqlLiteral(const vb::Variant &v)
{
    switch (v.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null:
        return QStringLiteral("Null");
    case vb::VarType::Integer:
    case vb::VarType::Long:
    case vb::VarType::Double:
    case vb::VarType::Currency:
        return sqlValueText(v);
    case vb::VarType::Date:
        return QStringLiteral("DATEVALUE('%1')").arg(vb::CStr(v));
    case vb::VarType::Boolean:
        return v.boolValue() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return db::sqlQuoted(valueText(v));
    }
}

vb::Variant rspolje(EngineState &st, const QString &s)
{
    // The tree stays valid while it is evaluated: an evaluation parses no other text, and only
    // a parse may start the cache over.
    return evaluate(st, *compiled(s));
}

Expression::Expression(const QString &text) : node_(compiled(text)) {}

vb::Variant Expression::evaluate(EngineState &st) const
{
    if (!node_)
        return {};
    return node_->eval(st, *node_);
}

FilledText::FilledText(const QString &text) : text_(text)
{
    if (!text.contains(QLatin1Char('#')))
        return;
    // The placeholders pretvori replaces before the expressions.
    for (const char *other : {"#STRAN#", "#DATUM#", "#URA#", "#KRAJ#", "#P", "#VAR("}) {
        if (text.contains(QLatin1String(other))) {
            byText_ = true;
            return;
        }
    }
    // The expressions as pretvori finds them: from "#RS" to the next "#", or to the end; the
    // search goes on after each.
    qsizetype from = 0;
    qsizetype pos = text.indexOf(QLatin1String("#RS"));
    while (pos >= 0) {
        const qsizetype end = text.indexOf(QLatin1Char('#'), pos + 2);
        const qsizetype stop = end < 0 ? text.size() : end + 1;
        Piece p;
        p.literal = text.mid(from, pos - from);
        p.expression = Expression(end < 0 ? text.mid(pos + 1) : text.mid(pos + 1, end - pos - 1));
        p.hasExpression = true;
        pieces_.push_back(std::move(p));
        from = stop;
        pos = text.indexOf(QLatin1String("#RS"), stop);
    }
    Piece last;
    last.literal = text.mid(from);
    pieces_.push_back(std::move(last));
}

QString FilledText::fill(EngineState &st) const
{
    if (byText_) {
        QString s = text_;
        pretvori(st, s);
        return s;
    }
    if (pieces_.empty())
        return text_;
    QString s;
    for (const Piece &p : pieces_) {
        s += p.literal;
        if (!p.hasExpression)
            continue;
        try {
            s += valueText(p.expression.evaluate(st));
        } catch (const vb::Error &) {
        }
    }
    return s;
}

void pretvori(EngineState &st, QString &s, bool sqlText)
{
    if (!s.contains(QLatin1Char('#')))
        return;
    if (sqlText) {
        pretvoriSql(st, s);
        return;
    }
    const Handover &h = handover();
    try {
        s.replace(QLatin1String("#STRAN#"), QString::number(st.pageNumber));
    } catch (const vb::Error &) {
    }
    if (s.contains(QLatin1String("#DATUM#")) || s.contains(QLatin1String("#URA#"))) {
        try {
            const vb::Variant now(vb::Now());
            s.replace(QLatin1String("#DATUM#"), vb::Format(now, QStringLiteral("dd.mm.yyyy")));
            s.replace(QLatin1String("#URA#"), vb::Format(now, QStringLiteral("hh:mm:ss")));
        } catch (const vb::Error &) {
        }
    }
    if (s.contains(QLatin1String("#KRAJ#"))) {
        try {
            if (st.companyRecordset && !st.companyRecordset->EOF())
                s.replace(QLatin1String("#KRAJ#"),
                          vb::Trim(core::NzString(st.companyRecordset->Fields(QStringLiteral("Kraj")))));
        } catch (const vb::Error &) {
        }
    }
    if (s.contains(QLatin1String("#P"))) {
        for (size_t i = 0; i < h.reportParams.size(); ++i) {
            const QString ph = QStringLiteral("#P%1#").arg(i);
            if (!s.contains(ph))
                continue;
            try {
                s.replace(ph, vb::CStr(paramValue(h.reportParams[i])));
            } catch (const vb::Error &) {
            }
        }
    }
    if (s.contains(QLatin1String("#VAR("))) {
        for (size_t i = 0; i < h.ReportVars.size(); ++i) {
            const QString ph = QStringLiteral("#VAR(%1)#").arg(i);
            if (!s.contains(ph))
                continue;
            try {
                s.replace(ph, vb::CStr(h.ReportVars[i]));
            } catch (const vb::Error &) {
            }
        }
    }
    // Expression placeholders: from "#RS" to the next "#", or to the end. The search goes on
    // after the inserted value, so a value holding "#RS" is not evaluated again.
    qsizetype pos = s.indexOf(QLatin1String("#RS"));
    while (pos >= 0) {
        const qsizetype end = s.indexOf(QLatin1Char('#'), pos + 2);
        const qsizetype stop = end < 0 ? s.size() : end + 1;
        const QString inner = end < 0 ? s.mid(pos + 1) : s.mid(pos + 1, end - pos - 1);
        QString value;
        try {
            value = valueText(rspolje(st, inner));
        } catch (const vb::Error &) {
        }
        s.replace(pos, stop - pos, value);
        pos = s.indexOf(QLatin1String("#RS"), pos + value.size());
    }
}

} // namespace report

// Jet SQL → SQLite: the expressions of a statement, rebuilt from their operands (see jetsql.cpp).
#include "platform/db/jetsql_translator.h"

#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"

#include <sqlite3.h>

#include <QDate>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <optional>

namespace db::jetsql {

// ---- expressions ---------------------------------------------------------------------------------

// Keywords of the statement that are also functions where "(" follows ("LEFT JOIN", "Left(x, 2)";
// "ORDER BY x ASC", "Asc(x)").
static bool isKeywordFunction(const QString &upper)
{
    return upper == QLatin1String("LEFT") || upper == QLatin1String("RIGHT") || upper == QLatin1String("ASC");
}

bool Translator::startsPrimary(int i) const
{
    const Token &t = t_[i];
    switch (t.kind) {
    case Token::Word:
        if (isKeywordFunction(t.upper) && symbol(i + 1, "("))
            return true;
        return t.upper == QLatin1String("MOD") ? false : !isBoundaryKeyword(t.upper);
    case Token::Symbol:
        return t.isSymbol("(") || t.isSymbol("-") || t.isSymbol("+") || t.isSymbol("*");
    default:
        return true;
    }
}

int Translator::binaryPrecedence(const Cursor &c) const
{
    if (c.p >= c.end)
        return -1;
    const Token &t = t_[c.p];
    if (t.kind == Token::Word)
        return t.upper == QLatin1String("MOD") ? 3 : -1;
    if (t.kind != Token::Symbol)
        return -1;
    if (t.text == QLatin1String("^"))
        return 6;
    if (t.text == QLatin1String("*") || t.text == QLatin1String("/"))
        return 5;
    if (t.text == QLatin1String("\\"))
        return 4;
    if (t.text == QLatin1String("+") || t.text == QLatin1String("-"))
        return 2;
    if (t.text == QLatin1String("&"))
        return 1;
    return -1;
}

Operand Translator::rawToken(int i)
{
    const Token &t = t_[i];
    switch (t.kind) {
    case Token::Word:
        if (t.upper == QLatin1String("TRUE"))
            return {QStringLiteral("-1"), Kind::NumLit};
        if (t.upper == QLatin1String("FALSE"))
            return {QStringLiteral("0"), Kind::NumLit};
        if (isBoundaryKeyword(t.upper) || t.upper == QLatin1String("NULL") || t.upper == QLatin1String("MOD"))
            return {t.upper == QLatin1String("MOD") ? QStringLiteral("%") : t.upper, Kind::Other};
        return {quoteName(t), Kind::Column};
    case Token::String:
    case Token::DqString:
        return {jetsql::sqliteStringLiteral(t), Kind::StrLit};
    case Token::Date: {
        auto d = parseHashDate(t.text);
        if (!d)
            fail(QStringLiteral("Neveljaven datum v stavku SQL: #%1#.").arg(t.text), i);
        return {isoLiteral(*d), Kind::DateLit};
    }
    case Token::Number:
        return {t.text, Kind::NumLit};
    default:
        return {t.text, Kind::Other};
    }
}

Operand Translator::parsePrimary(Cursor &c)
{
    int i = c.p;
    const Token &t = t_[i];
    if (t.isSymbol("(")) {
        int close = match_[i];
        c.p = close + 1;
        // A query, or a query in parentheses before UNION; "((SELECT …) AS d INNER JOIN …)" are
        // joined tables, the first of them a query.
        const bool parenthesized = symbol(i + 1, "(") && word(i + 2, "SELECT")
                           && (match_[i + 1] + 1 == close || word(match_[i + 1] + 1, "UNION"));
        if (word(i + 1, "SELECT") || parenthesized) {
            const bool derived = isDerivedTable(i);
            const QString text = query(i + 1, close);
            if (!derived) {
                // A query giving one value is of its item's type.
                Operand value{QLatin1Char('(') + text + QLatin1Char(')'), Kind::Other};
                const char type = itemTypes_.empty() || itemTypes_.front().items.empty() ? char(0) : itemType(itemTypes_, 0);
                if (type == 'D')
                    value.valueType = 'D';
                value.maybeDate = type == 'V';
                return value;
            }
            derivedTables_ << text;
            return {kTableOpen + QLatin1Char('(') + text + QLatin1Char(')') + kTableClose, Kind::Other};
        }
        Operand inner = expression(i + 1, close, c.aliases);
        // A parenthesized operand is the same operand to SQLite: a column keeps its collation.
        Operand grouped{QLatin1Char('(') + inner.text + QLatin1Char(')'), inner.kind};
        grouped.boolean = inner.boolean;
        grouped.valueType = inner.valueType;
        grouped.maybeDate = inner.maybeDate;
        grouped.aggregate = inner.aggregate;
        grouped.aggregateArg = inner.aggregateArg;
        return grouped;
    }
    if (t.isSymbol("*")) {
        ++c.p;
        return {QStringLiteral("*"), Kind::Other};
    }
    if (t.kind == Token::Word && symbol(i + 1, "(") &&
        (!isBoundaryKeyword(t.upper) || isKeywordFunction(t.upper)))
        return functionCall(c);
    if (t.kind == Token::Word || t.kind == Token::Bracketed) {
        if (t.kind == Token::Word &&
            (t.upper == QLatin1String("TRUE") || t.upper == QLatin1String("FALSE") || t.upper == QLatin1String("NULL"))) {
            ++c.p;
            if (t.upper == QLatin1String("NULL"))
                return {QStringLiteral("NULL"), Kind::Null};
            return rawToken(i);
        }
        // A name, qualified by dots (or Jet's "!"): table.column, schema.table.column, t.*
        int j = i + 1;
        while (j + 1 < c.end && (t_[j].isSymbol(".") || t_[j].isSymbol("!")) &&
               (t_[j + 1].kind == Token::Word || t_[j + 1].kind == Token::Bracketed || t_[j + 1].isSymbol("*")))
            j += 2;
        c.p = j;
        if (j == i + 1 && c.aliases) {
            QString upper = unbracket(t.text).toUpper();
            for (const Alias &a : *c.aliases)
                if (a.upper == upper) {
                    Operand aliased{a.text, a.kind};
                    aliased.valueType = a.valueType;
                    aliased.maybeDate = a.maybeDate;
                    return aliased;
                }
        }
        return {nameChain(i, j), Kind::Column};
    }
    ++c.p;
    return rawToken(i);
}

Operand Translator::functionCall(Cursor &c)
{
    const int nameAt = c.p;
    const Token &name = t_[nameAt];
    const int open = nameAt + 1;
    const int close = match_[open];
    c.p = close + 1;
    auto ranges = splitCommas(open + 1, close);
    QString upper = name.upper;
    if (upper.endsWith(QLatin1Char('$'))) // Left$ is Left giving a text
        upper.chop(1);
    auto argText = [&](size_t k) { return expression(ranges[k].first, ranges[k].second, c.aliases); };
    auto wrongCount = [&] {
        fail(QStringLiteral("Napačno število argumentov funkcije %1 v stavku SQL.").arg(name.text), nameAt);
    };
    for (const auto &r : ranges)
        if (r.first == r.second && ranges.size() > 1)
            fail(QStringLiteral("Manjka argument funkcije %1 v stavku SQL.").arg(name.text), nameAt);

    if (upper == QLatin1String("IIF")) {
        if (ranges.size() != 3)
            wrongCount();
        Operand then = argText(1), otherwise = argText(2);
        auto numeric = [](const Operand &p) { return p.kind == Kind::NumLit || p.kind == Kind::Num; };
        Kind kind = then.kind == otherwise.kind ? then.kind : Kind::Other;
        if (kind == Kind::Column || kind == Kind::NumLit || kind == Kind::StrLit)
            kind = (then.kind == Kind::StrLit) ? Kind::Text : Kind::Other;
        if (numeric(then) && numeric(otherwise))
            kind = Kind::Num;
        Operand r{QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)").arg(argText(0).text, then.text, otherwise.text), kind};
        chooseType(r, {then, otherwise});
        return r;
    }
    if (upper == QLatin1String("ISNULL")) {
        if (ranges.size() == 1)
            return {QStringLiteral("(-((%1) IS NULL))").arg(argText(0).text), Kind::Other};
        if (ranges.size() == 2) {
            const Operand value = argText(0), otherwise = argText(1);
            Operand r{QStringLiteral("ifnull(%1, %2)").arg(value.text, otherwise.text), Kind::Other};
            chooseType(r, {value, otherwise});
            return r;
        }
        wrongCount();
    }
    if (upper == QLatin1String("NZ")) {
        // In a query Nz gives a zero-length text for Null when no value is given.
        if (ranges.size() == 1) {
            const Operand value = argText(0);
            Operand r{QStringLiteral("coalesce(%1, '')").arg(value.text), Kind::Other};
            if (isDate(value) || mayBeDate(value))
                r.maybeDate = true;
            return r;
        }
        if (ranges.size() == 2) {
            const Operand value = argText(0), otherwise = argText(1);
            Operand r{QStringLiteral("coalesce(%1, %2)").arg(value.text, otherwise.text), Kind::Other};
            chooseType(r, {value, otherwise});
            return r;
        }
        wrongCount();
    }
    if (upper == QLatin1String("DATEVALUE")) {
        if (ranges.size() != 1)
            wrongCount();
        const auto [a, b] = ranges[0];
        if (b == a + 1 && (t_[a].kind == Token::String || t_[a].kind == Token::DqString)) {
            // A quoted date is read under the regional settings (day.month.year).
            QString text = jetsql::literalValue(t_[a]);
            try {
                Operand lit{isoLiteral(vb::DateValue(vb::Variant(text))), Kind::DateLit};
                lit.valueType = 'D';
                return lit;
            } catch (const vb::Error &) {
                fail(QStringLiteral("Neveljaven datum v stavku SQL: '%1'.").arg(text), a);
            }
        }
        Operand r{QStringLiteral("jet_datevalue(%1)").arg(argText(0).text), Kind::Other};
        r.valueType = 'D';
        return r;
    }
    if (upper == QLatin1String("CAST")) // SQL's own CAST(x AS type), as written
        return {QStringLiteral("CAST(") + expression(open + 1, close, c.aliases).text + QLatin1Char(')'), Kind::Other};
    if (upper == QLatin1String("SWITCH")) {
        if (ranges.empty() || ranges.size() % 2 != 0)
            wrongCount();
        QString out = QStringLiteral("(CASE");
        std::vector<Operand> values;
        for (size_t k = 0; k < ranges.size(); k += 2) {
            values.push_back(argText(k + 1));
            out += QStringLiteral(" WHEN %1 THEN %2").arg(argText(k).text, values.back().text);
        }
        Operand r{out + QStringLiteral(" END)"), Kind::Other};
        chooseType(r, values);
        return r;
    }
    if (upper == QLatin1String("CHOOSE")) {
        if (ranges.size() < 2)
            wrongCount();
        QString out = QStringLiteral("(CASE CAST(%1 AS INTEGER)").arg(argText(0).text);
        std::vector<Operand> values;
        for (size_t k = 1; k < ranges.size(); ++k) {
            values.push_back(argText(k));
            out += QStringLiteral(" WHEN %1 THEN %2").arg(k).arg(values.back().text);
        }
        Operand r{out + QStringLiteral(" END)"), Kind::Other};
        chooseType(r, values);
        return r;
    }

    int count = int(ranges.size());
    if (count == 1 && ranges[0].first == ranges[0].second)
        count = 0;
    QStringList args;
    std::vector<Operand> operands;
    // Each function takes a date among its values as its declaration says (FunctionInfo).
    const FunctionInfo *info = functionInfo(upper);
    const char takes = info ? info->takes : 'A';
    for (int k = 0; k < count; ++k) {
        operands.push_back(argText(size_t(k)));
        const Operand &arg = operands.back();
        args << (takes == 'T' ? asText(arg) : takes == 'N' ? asNumber(arg) : arg.text);
    }
    if (info) {
        if (count < info->minArgs || count > info->maxArgs)
            wrongCount();
        Operand r{QString::fromLatin1(info->sqlName) + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')'),
                  info->kind};
        static const QSet<QString> dateFunctions = {
            QStringLiteral("CDATE"), QStringLiteral("CVDATE"), QStringLiteral("TIMEVALUE"), QStringLiteral("DATEADD"),
            QStringLiteral("DATESERIAL"), QStringLiteral("TIMESERIAL"), QStringLiteral("DATE"), QStringLiteral("NOW"),
            QStringLiteral("TIME")};
        static const QSet<QString> aggregates = {QStringLiteral("SUM"), QStringLiteral("MIN"), QStringLiteral("MAX"),
                                                 QStringLiteral("FIRST"), QStringLiteral("LAST")};
        if (dateFunctions.contains(upper)) {
            r.valueType = 'D';
        } else if (takes == 'S' && count == 1 && (isDate(operands[0]) || mayBeDate(operands[0]))) {
            r.kind = Kind::Other; // Int and Fix of a date are a date
            if (isDate(operands[0]))
                r.valueType = 'D';
            else
                r.maybeDate = true;
        } else if (upper == QLatin1String("CCUR")) {
            r.valueType = 'C';
        } else if (aggregates.contains(upper) && count == 1) {
            r.aggregate = upper;
            r.aggregateArg = args[0];
            // The sum of dates is a number; the other aggregates keep the argument's type, a
            // column's declared one too.
            if (operands[0].valueType == 'C')
                r.valueType = 'C';
            else if (upper != QLatin1String("SUM") && isDate(operands[0]))
                r.valueType = 'D';
            else if (upper != QLatin1String("SUM") && mayBeDate(operands[0]))
                r.maybeDate = true;
        }
        return r;
    }
    // Any other function goes to SQLite as written; an unknown one fails there.
    return {quoteName(name) + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')'), Kind::Other};
}

Operand Translator::parseUnary(Cursor &c)
{
    if (t_[c.p].isSymbol("-") || t_[c.p].isSymbol("+")) {
        bool minus = t_[c.p].isSymbol("-");
        ++c.p;
        if (c.p >= c.end)
            fail(QStringLiteral("Izraz v stavku SQL ni končan."), c.p - 1);
        Operand x = parseBinary(c, 6);
        if (!minus)
            return x;
        if (x.kind == Kind::NumLit)
            return {QLatin1Char('-') + x.text, Kind::NumLit};
        // The sign of a date is the sign of its serial number: a number.
        if (isDate(x) || mayBeDate(x))
            return {QStringLiteral("(-") + asNumber(x) + QLatin1Char(')'), isDate(x) ? Kind::Num : Kind::Other};
        return {QStringLiteral("(-") + x.text + QLatin1Char(')'), x.kind == Kind::Num ? Kind::Num : Kind::Other};
    }
    return parsePrimary(c);
}

Operand Translator::parseBinary(Cursor &c, int minPrecedence)
{
    Operand left = parseUnary(c);
    for (;;) {
        int precedence = binaryPrecedence(c);
        if (precedence < 0 || precedence < minPrecedence)
            return left;
        const int opAt = c.p;
        const QString op = t_[opAt].kind == Token::Word ? t_[opAt].upper : t_[opAt].text;
        ++c.p;
        if (c.p >= c.end || !startsPrimary(c.p))
            fail(QStringLiteral("Izraz v stavku SQL ni končan."), opAt);
        Operand right = parseBinary(c, precedence + 1);
        auto textual = [](const Operand &p) { return p.kind == Kind::Text || p.kind == Kind::StrLit; };
        const bool additive = op == QLatin1String("+") || op == QLatin1String("-");
        const bool leftDate = additive && isDate(left);
        const bool rightDate = additive && isDate(right);
        // An operand that may be a date or not: the values decide, as Jet's typed values would.
        const bool maybe = additive && (mayBeDate(left) || mayBeDate(right));
        if (op == QLatin1String("&")) {
            if (left.concat) {
                left.text.chop(1);
                left.text += QStringLiteral(", ") + asText(right) + QLatin1Char(')');
            } else {
                left = {QStringLiteral("jet_concat(") + asText(left) + QStringLiteral(", ") + asText(right) + QLatin1Char(')'),
                        Kind::Text, true};
            }
            continue;
        }
        Operand result;
        // The operators of numbers take a date as its serial number ("dur * 1", "dur / 2").
        const bool ofNumbers = !additive;
        const QString l = ofNumbers ? asNumber(left) : left.text, r = ofNumbers ? asNumber(right) : right.text;
        if (op == QLatin1String("/"))
            result.text = QLatin1Char('(') + l + QStringLiteral(" * 1.0 / ") + r + QLatin1Char(')');
        else if (op == QLatin1String("\\"))
            result.text = QStringLiteral("jet_intdiv(%1, %2)").arg(l, r);
        else if (op == QLatin1String("MOD"))
            result.text = QStringLiteral("jet_mod(%1, %2)").arg(l, r);
        else if (op == QLatin1String("^"))
            result.text = QStringLiteral("jet_pow(%1, %2)").arg(l, r);
        else if (ofNumbers)
            result.text = QLatin1Char('(') + l + QLatin1Char(' ') + op + QLatin1Char(' ') + r + QLatin1Char(')');
        else if (op == QLatin1String("+") && (leftDate || rightDate || maybe))
            result.text = QStringLiteral("jet_add(%1, %2)").arg(left.text, right.text);
        else if (op == QLatin1String("+") && (textual(left) || textual(right)))
            result.text = QStringLiteral("jet_addtexts(%1, %2)").arg(left.text, right.text); // no date among them
        else if (op == QLatin1String("-") && (leftDate || rightDate || maybe))
            result.text = QStringLiteral("jet_sub(%1, %2)").arg(left.text, right.text);
        else
            result.text = QLatin1Char('(') + left.text + QLatin1Char(' ') + op + QLatin1Char(' ') + right.text + QLatin1Char(')');
        // Arithmetic on numbers is a number ("+" of two texts would join them).
        auto numeric = [](const Operand &p) { return p.kind == Kind::NumLit || p.kind == Kind::Num; };
        if (numeric(left) && numeric(right))
            result.kind = Kind::Num;
        // A date less a date is a number of days; a date and a number, a date.
        if (op == QLatin1String("-") && leftDate && rightDate)
            result.kind = Kind::Num;
        else if (maybe)
            result.maybeDate = true; // a date less a date is a number, less a number a date
        else if (leftDate || rightDate)
            result.valueType = 'D';
        left = result;
    }
}

Operand Translator::chunk(int a, int b, const Aliases *aliases)
{
    Cursor c{a, b, aliases};
    std::vector<Operand> parts;
    while (c.p < b) {
        if (startsPrimary(c.p))
            parts.push_back(parseBinary(c, 0));
        else
            parts.push_back(rawToken(c.p++));
    }
    if (parts.size() == 1)
        return parts.front();
    QStringList texts;
    for (const Operand &p : parts)
        texts << p.text;
    return {texts.join(QLatin1Char(' ')), Kind::Other};
}

Operand Translator::expression(int a, int b, const Aliases *aliases)
{
    struct Item {
        bool boundary = false;
        int token = -1;
        Operand operand;
    };
    std::vector<Item> items;
    auto isBoundary = [&](int i) {
        const Token &t = t_[i];
        if (t.kind == Token::Symbol)
            return t.isSymbol(",") || t.isSymbol(";") || isComparison(t);
        if (t.kind != Token::Word)
            return false;
        if (isKeywordFunction(t.upper) && symbol(i + 1, "("))
            return false;
        return isBoundaryKeyword(t.upper);
    };
    for (int i = a; i < b;) {
        if (isBoundary(i)) {
            Item item;
            item.boundary = true;
            item.token = i;
            items.push_back(item);
            ++i;
            continue;
        }
        int j = i;
        while (j < b && !isBoundary(j))
            j = next(j);
        Item item;
        item.operand = chunk(i, j, aliases);
        item.token = i;
        items.push_back(item);
        i = j;
    }

    // "t IN 'file'": a table of another database, attached under a generated name.
    for (size_t k = 1; k + 1 < items.size(); ++k) {
        if (items[k].boundary && t_[items[k].token].isWord("IN") && !items[k - 1].boundary && !items[k + 1].boundary &&
            items[k + 1].operand.kind == Kind::StrLit && t_[items[k + 1].token].kind == Token::String) {
            QString alias = attachAlias(t_[items[k + 1].token]);
            items[k - 1].operand.text = alias + QLatin1Char('.') + items[k - 1].operand.text;
            items.erase(items.begin() + long(k), items.begin() + long(k) + 2);
        }
    }

    // A text compared with a date is read as a date by the regional rule, as CDate and the
    // program's Filter read it ("dur >= '2.1.2026'"), in a comparison, an IN list and BETWEEN;
    // a quoted text that is no date is refused in words.
    auto textAsDate = [&](Operand &p, int at) {
        const bool quoted = t_[at].kind == Token::String || t_[at].kind == Token::DqString;
        if (p.kind == Kind::StrLit && quoted) {
            const QString text = jetsql::literalValue(t_[at]);
            const auto date = vb::parseDate(text);
            if (!date)
                fail(QStringLiteral("Besedilo '%1' se v stavku SQL primerja z datumom, a ni datum (vpiši ga kot "
                                    "dan.mesec.leto).").arg(text), at);
            p = {isoLiteral(*date), Kind::DateLit};
        } else if (p.kind == Kind::Text || p.kind == Kind::StrLit) {
            p = {QStringLiteral("jet_cdate(") + p.text + QLatin1Char(')'), Kind::Other};
            p.valueType = 'D';
        }
    };
    for (size_t k = 1; k + 1 < items.size(); ++k) {
        if (!items[k].boundary || items[k + 1].boundary)
            continue;
        const Token &op = t_[items[k].token];
        size_t left = k - 1; // "x NOT IN (…)", "x NOT BETWEEN …"
        if ((op.isWord("IN") || op.isWord("BETWEEN")) && items[left].boundary && t_[items[left].token].isWord("NOT") && left > 0)
            --left;
        if (items[left].boundary)
            continue;
        Operand &l = items[left].operand;
        Operand &r = items[k + 1].operand;
        if (isComparison(op)) {
            if (isDate(l) && !isDate(r))
                textAsDate(r, items[k + 1].token);
            else if (isDate(r) && !isDate(l))
                textAsDate(l, items[left].token);
        } else if (op.isWord("BETWEEN") && isDate(l) && k + 3 < items.size() && items[k + 2].boundary
                   && t_[items[k + 2].token].isWord("AND") && !items[k + 3].boundary) {
            textAsDate(r, items[k + 1].token);
            textAsDate(items[k + 3].operand, items[k + 3].token);
        } else if (op.isWord("IN") && isDate(l) && symbol(items[k + 1].token, "(") && !word(items[k + 1].token + 1, "SELECT")) {
            const int open = items[k + 1].token;
            QStringList texts;
            for (const auto &[a, b] : splitCommas(open + 1, match_[open])) {
                Operand value = chunk(a, b, aliases);
                textAsDate(value, a);
                texts << value.text;
            }
            r.text = QLatin1Char('(') + texts.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
    }

    // Comparisons: a text against a number compares as numbers; texts compare without regard to case.
    for (size_t k = 1; k + 1 < items.size(); ++k) {
        if (!items[k].boundary || !isComparison(t_[items[k].token]) || items[k - 1].boundary || items[k + 1].boundary)
            continue;
        Operand &l = items[k - 1].operand;
        Operand &r = items[k + 1].operand;
        auto textual = [](const Operand &p) { return p.kind == Kind::Text || p.kind == Kind::StrLit; };
        // Any computed value may be a text (max(strm), iif(…)); a number passes jet_tonum unchanged.
        auto maybeText = [&](const Operand &p) { return textual(p) || p.kind == Kind::Other; };
        // A column against a number: equality is left to SQLite (a text column takes the number
        // as text, so the index still serves the lookup); an ordering compares by value, as Jet
        // does ("30" < 400), which the text order would not give.
        const bool ordering = !t_[items[k].token].isSymbol("=") && !t_[items[k].token].isSymbol("<>");
        // The row identity of a table holds whole numbers only: it compares by value as it is.
        if (ordering && l.kind == Kind::Column && r.kind == Kind::NumLit) {
            if (!isRowIdentity(l)) {
                l.text = QStringLiteral("jet_tonum(") + l.text + QLatin1Char(')');
                l.kind = Kind::Other;
            }
        } else if (ordering && r.kind == Kind::Column && l.kind == Kind::NumLit) {
            if (!isRowIdentity(r)) {
                r.text = QStringLiteral("jet_tonum(") + r.text + QLatin1Char(')');
                r.kind = Kind::Other;
            }
        } else if (l.kind == Kind::Num && textual(r)) {
            // A number compared with a text: Jet converts the text ("month(d)='10'").
            r.text = QStringLiteral("jet_tonum(") + r.text + QLatin1Char(')');
            r.kind = Kind::Other;
        } else if (r.kind == Kind::Num && textual(l)) {
            l.text = QStringLiteral("jet_tonum(") + l.text + QLatin1Char(')');
            l.kind = Kind::Other;
        } else if (maybeText(l) && r.kind == Kind::NumLit) {
            l.text = QStringLiteral("jet_tonum(") + l.text + QLatin1Char(')');
            l.kind = Kind::Other;
        } else if (maybeText(r) && l.kind == Kind::NumLit) {
            r.text = QStringLiteral("jet_tonum(") + r.text + QLatin1Char(')');
            r.kind = Kind::Other;
        } else if (l.kind != Kind::Column && r.kind != Kind::Column && (textual(l) || textual(r)) &&
                   l.kind != Kind::NumLit && r.kind != Kind::NumLit && l.kind != Kind::Null && r.kind != Kind::Null &&
                   l.kind != Kind::DateLit && r.kind != Kind::DateLit) {
            r.text = QLatin1Char('(') + r.text + QStringLiteral(") COLLATE SLNOCASE");
        }
    }

    // IN lists and BETWEEN follow the same rule: a number against a text compares as numbers
    // ("month(d) IN ('10','11')", "month(d) BETWEEN '9' AND '10'"); a computed text against
    // numbers is read as a number; a column keeps its affinity for IN (equality), while BETWEEN
    // orders it by value as "<" and ">" do.
    auto toNum = [](Operand &p) {
        p.text = QStringLiteral("jet_tonum(") + p.text + QLatin1Char(')');
        p.kind = Kind::Other;
    };
    auto isTextual = [](const Operand &p) { return p.kind == Kind::Text || p.kind == Kind::StrLit; };
    auto isMaybeText = [&](const Operand &p) { return isTextual(p) || p.kind == Kind::Other; };
    for (size_t k = 1; k + 1 < items.size(); ++k) {
        if (!items[k].boundary || items[k + 1].boundary)
            continue;
        const Token &op = t_[items[k].token];
        if (!op.isWord("IN") && !op.isWord("BETWEEN"))
            continue;
        size_t left = k - 1;
        if (items[left].boundary && t_[items[left].token].isWord("NOT") && left > 0)
            --left;
        if (items[left].boundary)
            continue;
        Operand &l = items[left].operand;
        if (op.isWord("IN")) {
            const int open = items[k + 1].token;
            if (!symbol(open, "(") || word(open + 1, "SELECT") || match_[open] < 0)
                continue;
            std::vector<Operand> values;
            bool anyNumber = false;
            for (const auto &[a, b] : splitCommas(open + 1, match_[open])) {
                values.push_back(chunk(a, b, aliases));
                anyNumber = anyNumber || values.back().kind == Kind::NumLit;
            }
            if (l.kind == Kind::Num) {
                QStringList texts;
                for (Operand &v : values) {
                    if (isTextual(v))
                        toNum(v);
                    texts << v.text;
                }
                items[k + 1].operand.text = QLatin1Char('(') + texts.join(QStringLiteral(", ")) + QLatin1Char(')');
            } else if (anyNumber && isMaybeText(l)) {
                toNum(l);
            }
            continue;
        }
        // BETWEEN a AND b
        if (k + 3 >= items.size() || !items[k + 2].boundary || !t_[items[k + 2].token].isWord("AND") ||
            items[k + 3].boundary)
            continue;
        Operand &lo = items[k + 1].operand;
        Operand &hi = items[k + 3].operand;
        const bool numberBound = lo.kind == Kind::NumLit || hi.kind == Kind::NumLit;
        if (l.kind == Kind::Num || l.kind == Kind::NumLit) {
            for (Operand *bound : {&lo, &hi})
                if (isMaybeText(*bound) || bound->kind == Kind::Column)
                    toNum(*bound);
        } else if (numberBound && (isMaybeText(l) || l.kind == Kind::Column)) {
            toNum(l);
        }
    }

    // LIKE matches texts as they stand; a date as its regional text ("dur LIKE '*.3.2025'"), a
    // value that may be a date or not as its values tell.
    for (size_t k = 1; k + 1 < items.size(); ++k) {
        if (!items[k].boundary || !t_[items[k].token].isWord("LIKE") || items[k + 1].boundary)
            continue;
        size_t left = k - 1; // "x NOT LIKE p"
        if (items[left].boundary && t_[items[left].token].isWord("NOT") && left > 0)
            --left;
        if (items[left].boundary)
            continue;
        for (Operand *side : {&items[left].operand, &items[k + 1].operand}) {
            if (!isDate(*side) && !mayBeDate(*side))
                continue;
            side->text = asText(*side);
            side->kind = Kind::Other;
            side->valueType = 0;
            side->maybeDate = false;
        }
    }

    // A column matched against a prefix of digits ("konto LIKE '40%'", or "Strm LIKE '12*'" with
    // Jet's own wildcard) is also bounded as a range, so that an index on the column can serve it
    // (SQLite cannot see into the Jet LIKE); the LIKE stays as the check. Not among alternatives joined by OR, where a range would only tempt the
    // planner away from a better index of the other conditions.
    bool alternatives = false;
    for (const Item &item : items)
        alternatives = alternatives || (item.boundary && t_[item.token].isWord("OR"));
    // Whether a column is bounded here on both sides by dates at most a month apart ("dur >=
    // #3/1/2025# AND dur <= #3/31/2025#", BETWEEN, "="): the planner cannot tell that from a year.
    auto boundsFewDays = [&] {
        auto day = [](const Operand &p) {
            return p.kind == Kind::DateLit ? QDate::fromString(p.text.mid(1, 10), Qt::ISODate) : QDate();
        };
        std::vector<std::pair<QString, std::pair<QDate, QDate>>> bounds; // column, (from, to)
        auto bound = [&](const QString &column, QDate from, QDate to) {
            auto it = std::find_if(bounds.begin(), bounds.end(), [&](const auto &b) { return b.first == column; });
            if (it == bounds.end())
                it = bounds.insert(bounds.end(), {column, {QDate(), QDate()}});
            if (from.isValid() && (!it->second.first.isValid() || from > it->second.first))
                it->second.first = from;
            if (to.isValid() && (!it->second.second.isValid() || to < it->second.second))
                it->second.second = to;
        };
        for (size_t k = 1; k + 1 < items.size(); ++k) {
            if (!items[k].boundary || items[k - 1].boundary || items[k + 1].boundary)
                continue;
            const Token &op = t_[items[k].token];
            const Operand &l = items[k - 1].operand;
            const Operand &r = items[k + 1].operand;
            if (op.isWord("BETWEEN")) {
                if (l.kind == Kind::Column && k + 3 < items.size() && items[k + 2].boundary &&
                    t_[items[k + 2].token].isWord("AND") && !items[k + 3].boundary)
                    bound(l.text, day(r), day(items[k + 3].operand));
                continue;
            }
            const bool colLeft = l.kind == Kind::Column && r.kind == Kind::DateLit;
            const bool colRight = r.kind == Kind::Column && l.kind == Kind::DateLit;
            if (!colLeft && !colRight)
                continue;
            const QString &column = colLeft ? l.text : r.text;
            const QDate d = colLeft ? day(r) : day(l);
            const bool below = op.isSymbol("<") || op.isSymbol("<="); // column below the date
            const bool above = op.isSymbol(">") || op.isSymbol(">=");
            if (op.isSymbol("="))
                bound(column, d, d);
            else if (below || above)
                (below == colLeft) ? bound(column, QDate(), d) : bound(column, d, QDate());
        }
        for (const auto &[column, range] : bounds)
            if (range.first.isValid() && range.second.isValid() && range.first.daysTo(range.second) <= 31)
                return true;
        return false;
    };
    const bool fewDays = !alternatives && boundsFewDays();
    static const QRegularExpression digitPrefix(QStringLiteral("^'([0-9]+)[%*]'$"));
    for (size_t k = 1; !alternatives && k + 1 < items.size(); ++k) {
        if (!items[k].boundary || !t_[items[k].token].isWord("LIKE") || items[k - 1].boundary || items[k + 1].boundary)
            continue;
        Operand &l = items[k - 1].operand;
        Operand &r = items[k + 1].operand;
        const QRegularExpressionMatch m = digitPrefix.match(r.text);
        if (l.kind != Kind::Column || r.kind != Kind::StrLit || !m.hasMatch())
            continue;
        // Only a column known to hold texts orders them as texts: a column of numbers orders them
        // by value, of dates by their stored form, and a name the connection cannot place (a
        // column of a query standing as a table, of an enclosing query) may be either. The LIKE
        // alone tells there.
        const ColumnKind column = columnKind(l);
        if (!rewrites_ || column != ColumnKind::Text)
            continue;
        const QString prefix = m.captured(1);
        // Every text that begins with the prefix sorts below the prefix raised by one in its
        // last digit that is not 9 ("76" -> "77", "79" -> "8"); a prefix of nines has no bound
        // above. Digits only: the text order of the collation keeps them in their order.
        QString above = prefix;
        while (!above.isEmpty() && above.back() == QLatin1Char('9'))
            above.chop(1);
        if (!above.isEmpty())
            above.back() = QChar(above.back().unicode() + 1);
        // The planner cannot know how few texts begin with a longer prefix: from two digits on it
        // is told that the bounds are selective, so that it takes the column's index rather than
        // a wide range of another one (a year of dates). Beside dates of a month at most, the
        // dates are the narrower choice: no hint there.
        const QString plainLower = QStringLiteral("%1 >= '%2'").arg(l.text, prefix);
        const QString plainUpper = QStringLiteral("%1 < '%2'").arg(l.text, above);
        QString lower = plainLower, upper = plainUpper;
        if (prefix.size() >= 2 && !fewDays) {
            lower = QStringLiteral("likelihood(%1, 0.05)").arg(plainLower);
            upper = QStringLiteral("likelihood(%1, 0.05)").arg(plainUpper);
            selectiveHints_.emplace_back(lower, plainLower);
            if (!above.isEmpty())
                selectiveHints_.emplace_back(upper, plainUpper);
        }
        // The texts from the prefix up to the prefix raised in its last digit are exactly those
        // that begin with it: a text that does not sorts below the prefix or from the bound above
        // on, each character weighing as in the collation and a digit weighing as no other
        // character does. A prefix ending in 9 is raised in an earlier digit, and a text that
        // differs from it after that digit may sort between the two ("7a" between "79" and "8"):
        // the LIKE stays the check then.
        if (!above.isEmpty() && above.size() == prefix.size()) {
            l.text = QStringLiteral("(%1 AND %2)").arg(lower, upper);
            l.kind = Kind::Other;
            l.boolean = true;
            items.erase(items.begin() + long(k), items.begin() + long(k) + 2);
            continue;
        }
        l.text = above.isEmpty() ? QStringLiteral("(%1 AND %2").arg(lower, l.text)
                                 : QStringLiteral("(%1 AND %2 AND %3").arg(lower, upper, l.text);
        r.text += QLatin1Char(')');
    }
    // The hints of prefixes in parentheses joined here to dates of a few days are dropped too.
    if (fewDays && !selectiveHints_.empty()) {
        for (Item &item : items) {
            if (item.boundary || !item.operand.text.contains(QLatin1String("likelihood(")))
                continue;
            for (const auto &[hinted, plain] : selectiveHints_)
                item.operand.text.replace(hinted, plain);
        }
    }

    QStringList out;
    Kind kind = Kind::Other;
    int chunks = 0;
    for (const Item &item : items) {
        if (item.boundary) {
            const Token &t = t_[item.token];
            out << (t.kind == Token::Word ? t.upper : t.text);
        } else {
            out << item.operand.text;
            kind = item.operand.kind;
            ++chunks;
        }
    }
    if (items.size() != 1 || chunks != 1)
        kind = Kind::Other;
    bool boolean = false;
    for (const Item &item : items) {
        if (!item.boundary)
            continue;
        const Token &t = t_[item.token];
        if (isComparison(t) || t.isWord("AND") || t.isWord("OR") || t.isWord("NOT") || t.isWord("LIKE") ||
            t.isWord("IS") || t.isWord("IN") || t.isWord("BETWEEN") || t.isWord("EXISTS"))
            boolean = true;
        else if (t.isSymbol(","))
            return {out.join(QLatin1Char(' ')).replace(QStringLiteral(" , "), QStringLiteral(", ")), Kind::Other};
    }
    QString text = out.join(QLatin1Char(' '));
    text.replace(QStringLiteral(" , "), QStringLiteral(", "));
    Operand result{text, kind};
    result.boolean = boolean || (items.size() == 1 && !items[0].boundary && items[0].operand.boolean);
    if (items.size() == 1 && !items[0].boundary) {
        result.valueType = items[0].operand.valueType;
        result.maybeDate = items[0].operand.maybeDate;
        result.aggregate = items[0].operand.aggregate;
        result.aggregateArg = items[0].operand.aggregateArg;
    }
    return result;
}

// ORDER BY and GROUP BY lists: an expression (not a plain column) is ordered by the collation
// too, so that computed texts sort and group as texts of a column do.
QString Translator::orderItems(int a, int b)
{
    QStringList items;
    for (const auto &[s, e] : splitCommas(a, b)) {
        int end = e;
        QString direction;
        if (end > s && (t_[end - 1].isWord("ASC") || t_[end - 1].isWord("DESC"))) {
            direction = QLatin1Char(' ') + t_[end - 1].upper;
            --end;
        }
        if (end <= s)
            fail(QStringLiteral("Manjka izraz za razvrščanje ali združevanje."), s);
        Operand p = expression(s, end);
        QString text = p.text;
        if (p.kind != Kind::Column && p.kind != Kind::NumLit)
            text = QLatin1Char('(') + text + QStringLiteral(") COLLATE SLNOCASE");
        items << text + direction;
    }
    return items.join(QStringLiteral(", "));
}

} // namespace db::jetsql

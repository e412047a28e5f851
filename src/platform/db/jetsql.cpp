// Jet SQL → SQLite. The statement is tokenized, its clauses found at parenthesis depth 0, and
// every expression rebuilt from its operands, so that Jet's operators and functions get
// SQLite forms with Jet's meaning:
// - "&" joins texts with Null as empty (jet_concat); "/" always divides as floating point;
//   "\", Mod and "^" are VB's; "+" or "-" with a text or date literal is VB's (jet_add, jet_sub);
// - IIF, SWITCH and CHOOSE become CASE; one-argument ISNULL is "-(x IS NULL)"; NZ is coalesce;
//   the other VB functions become the jet_* functions of sqliteext; TRUE and FALSE are -1 and 0,
//   and a condition used as a select-list value is -1 or 0 as well;
// - #m/d/yyyy#, #yyyy-mm-dd# and DATEVALUE('d.m.yyyy') become the stored ISO form;
// - comparisons: a computed value compared with a number compares as a number when it is a
//   text that reads as one (jet_tonum; a text that does not stays a text and never equals a number);
//   a numeric expression (Month, Year, Len, arithmetic) compared with a text literal or computed
//   text converts the text likewise ("month(d)='10'"); a
//   column ordered against a number likewise, while equality with a column is left to the
//   column's affinity so its index serves the lookup; texts compare without regard to case:
//   a column by its NOCASE collation, computed texts by an explicit COLLATE NOCASE (also in
//   ORDER BY and GROUP BY); LIKE is the Jet LIKE registered in sqliteext;
// - select-list aliases used by later items are replaced by their expressions, as Jet allows.
#include "platform/db/jetsql.h"

#include "platform/db/jetsql_tokenizer.h"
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

namespace db {

using jetsql::Token;

namespace {

// What an operand is, as far as the comparison rules need to know.
// Num is a computed value that is always a number (Month, Len, arithmetic on numbers).
enum class Kind { Other, NumLit, StrLit, DateLit, Column, Text, Null, Num };

struct Operand {
    QString text;
    Kind kind = Kind::Other;
    bool concat = false; // text is "jet_concat(…)" that a further "&" may extend
    bool boolean = false; // a comparison or logical expression (SQLite gives 1 for true)
    // What Jet types the value as, where SQLite's result does not tell: 'D' a date, 'C' currency.
    char valueType = 0;
    QString aggregate;    // SUM, MIN, MAX, FIRST or LAST of one argument: its name …
    QString aggregateArg; // … and the translated argument
};

struct Alias {
    QString upper;
    QString text; // the aliased expression, in parentheses
    Kind kind;
};
using Aliases = std::vector<Alias>;

bool isBoundaryKeyword(const QString &upper)
{
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"), QStringLiteral("GROUP"),
        QStringLiteral("BY"), QStringLiteral("HAVING"), QStringLiteral("ORDER"), QStringLiteral("ASC"),
        QStringLiteral("DESC"), QStringLiteral("UNION"), QStringLiteral("ALL"), QStringLiteral("DISTINCT"),
        QStringLiteral("DISTINCTROW"), QStringLiteral("TOP"), QStringLiteral("PERCENT"), QStringLiteral("AS"),
        QStringLiteral("ON"), QStringLiteral("JOIN"), QStringLiteral("INNER"), QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"), QStringLiteral("OUTER"), QStringLiteral("FULL"), QStringLiteral("CROSS"),
        QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"), QStringLiteral("XOR"),
        QStringLiteral("EQV"), QStringLiteral("IMP"), QStringLiteral("LIKE"), QStringLiteral("BETWEEN"),
        QStringLiteral("IS"), QStringLiteral("IN"), QStringLiteral("EXISTS"), QStringLiteral("ANY"),
        QStringLiteral("SOME"), QStringLiteral("INTO"), QStringLiteral("VALUES"), QStringLiteral("SET"),
        QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("INSERT"), QStringLiteral("CASE"),
        QStringLiteral("WHEN"), QStringLiteral("THEN"), QStringLiteral("ELSE"), QStringLiteral("END"),
        QStringLiteral("ESCAPE"), QStringLiteral("WITH"), QStringLiteral("OWNERACCESS"), QStringLiteral("OPTION"),
        QStringLiteral("COLLATE"),
    };
    return words.contains(upper);
}

bool isComparison(const Token &t)
{
    return t.kind == Token::Symbol &&
           (t.text == QLatin1String("=") || t.text == QLatin1String("<>") || t.text == QLatin1String("<") ||
            t.text == QLatin1String(">") || t.text == QLatin1String("<=") || t.text == QLatin1String(">="));
}

// A name as SQLite must see it: SQLite keywords in brackets, everything else as written.
QString quoteName(const Token &t)
{
    if (t.kind == Token::Word) {
        QByteArray utf8 = t.text.toUtf8();
        if (sqlite3_keyword_check(utf8.constData(), utf8.size()))
            return QLatin1Char('[') + t.text + QLatin1Char(']');
    }
    return t.text;
}

QString unbracket(const QString &name)
{
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        return name.mid(1, name.size() - 2);
    return name;
}

QString isoLiteral(vb::Date d) { return QLatin1Char('\'') + vb::toIsoText(d) + QLatin1Char('\''); }

// A #…# literal: month/day/year as Jet reads it, or year-month-day; an optional time.
std::optional<vb::Date> parseHashDate(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^(?:(\d{1,2})/(\d{1,2})/(\d{2,4})|(\d{4})[-/](\d{1,2})[-/](\d{1,2})|(\d{1,2})\.(\d{1,2})\.(\d{2,4}))?)"
        R"(\s*(?:(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*(AM|PM|am|pm)?)?$)"));
    QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch() || text.trimmed().isEmpty())
        return std::nullopt;
    int year = 0, month = 0, day = 0;
    bool hasDate = true;
    if (m.capturedLength(1)) {
        month = m.captured(1).toInt();
        day = m.captured(2).toInt();
        year = m.captured(3).toInt();
        if (m.capturedLength(3) <= 2)
            year += year <= 29 ? 2000 : 1900;
    } else if (m.capturedLength(4)) {
        year = m.captured(4).toInt();
        month = m.captured(5).toInt();
        day = m.captured(6).toInt();
    } else if (m.capturedLength(7)) {
        day = m.captured(7).toInt();
        month = m.captured(8).toInt();
        year = m.captured(9).toInt();
        if (m.capturedLength(9) <= 2)
            year += year <= 29 ? 2000 : 1900;
    } else {
        hasDate = false;
    }
    double serial = 0;
    if (hasDate) {
        if (!QDate(year, month, day).isValid())
            return std::nullopt;
        serial = vb::DateSerial(year, month, day).serial;
    }
    if (m.capturedLength(10)) {
        int hour = m.captured(10).toInt();
        int minute = m.captured(11).toInt();
        int second = m.capturedLength(12) ? m.captured(12).toInt() : 0;
        QString ampm = m.captured(13).toUpper();
        if (!ampm.isEmpty()) {
            if (hour < 1 || hour > 12)
                return std::nullopt;
            hour = hour % 12 + (ampm == QLatin1String("PM") ? 12 : 0);
        }
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
        double time = (hour * 3600 + minute * 60 + second) / 86400.0;
        serial = serial >= 0 ? serial + time : serial - time;
    } else if (!hasDate) {
        return std::nullopt;
    }
    return vb::Date{serial};
}

// Jet functions and what they become. Text functions are marked, for the comparison rules.
struct FunctionInfo {
    const char *sqlName;
    int minArgs;
    int maxArgs;
    Kind kind;
};

const FunctionInfo *functionInfo(const QString &upper)
{
    static const QHash<QString, FunctionInfo> map = {
        {QStringLiteral("LEFT"), {"jet_left", 2, 2, Kind::Text}},
        {QStringLiteral("RIGHT"), {"jet_right", 2, 2, Kind::Text}},
        {QStringLiteral("MID"), {"jet_mid", 2, 3, Kind::Text}},
        {QStringLiteral("LEN"), {"jet_len", 1, 1, Kind::Num}},
        {QStringLiteral("UCASE"), {"jet_ucase", 1, 1, Kind::Text}},
        {QStringLiteral("LCASE"), {"jet_lcase", 1, 1, Kind::Text}},
        {QStringLiteral("TRIM"), {"jet_trim", 1, 1, Kind::Text}},
        {QStringLiteral("LTRIM"), {"jet_ltrim", 1, 1, Kind::Text}},
        {QStringLiteral("RTRIM"), {"jet_rtrim", 1, 1, Kind::Text}},
        {QStringLiteral("SPACE"), {"jet_space", 1, 1, Kind::Text}},
        {QStringLiteral("STRING"), {"jet_string", 2, 2, Kind::Text}},
        {QStringLiteral("STR"), {"jet_str", 1, 1, Kind::Text}},
        {QStringLiteral("INSTR"), {"jet_instr", 2, 4, Kind::Num}},
        {QStringLiteral("REPLACE"), {"jet_replace", 3, 6, Kind::Text}},
        {QStringLiteral("STRCOMP"), {"jet_strcomp", 2, 3, Kind::Num}},
        {QStringLiteral("ASC"), {"jet_asc", 1, 1, Kind::Num}},
        {QStringLiteral("CHR"), {"jet_chr", 1, 1, Kind::Text}},
        {QStringLiteral("VAL"), {"jet_val", 1, 1, Kind::Num}},
        {QStringLiteral("FORMAT"), {"jet_format", 1, 2, Kind::Text}},
        {QStringLiteral("CSTR"), {"jet_cstr", 1, 1, Kind::Text}},
        {QStringLiteral("CDBL"), {"jet_cdbl", 1, 1, Kind::Num}},
        {QStringLiteral("CSNG"), {"jet_csng", 1, 1, Kind::Num}},
        {QStringLiteral("CCUR"), {"jet_ccur", 1, 1, Kind::Num}},
        {QStringLiteral("CINT"), {"jet_cint", 1, 1, Kind::Num}},
        {QStringLiteral("CLNG"), {"jet_clng", 1, 1, Kind::Num}},
        {QStringLiteral("CBOOL"), {"jet_cbool", 1, 1, Kind::Other}},
        {QStringLiteral("CDATE"), {"jet_cdate", 1, 1, Kind::Other}},
        {QStringLiteral("CVDATE"), {"jet_cdate", 1, 1, Kind::Other}},
        {QStringLiteral("TIMEVALUE"), {"jet_timevalue", 1, 1, Kind::Other}},
        {QStringLiteral("INT"), {"jet_int", 1, 1, Kind::Num}},
        {QStringLiteral("FIX"), {"jet_fix", 1, 1, Kind::Num}},
        {QStringLiteral("ABS"), {"jet_abs", 1, 1, Kind::Num}},
        {QStringLiteral("SGN"), {"jet_sgn", 1, 1, Kind::Num}},
        {QStringLiteral("SQR"), {"jet_sqr", 1, 1, Kind::Num}},
        {QStringLiteral("ROUND"), {"jet_round", 1, 2, Kind::Num}},
        {QStringLiteral("ISNUMERIC"), {"jet_isnumeric", 1, 1, Kind::Other}},
        {QStringLiteral("ISDATE"), {"jet_isdate", 1, 1, Kind::Other}},
        {QStringLiteral("YEAR"), {"jet_year", 1, 1, Kind::Num}},
        {QStringLiteral("MONTH"), {"jet_month", 1, 1, Kind::Num}},
        {QStringLiteral("DAY"), {"jet_day", 1, 1, Kind::Num}},
        {QStringLiteral("HOUR"), {"jet_hour", 1, 1, Kind::Num}},
        {QStringLiteral("MINUTE"), {"jet_minute", 1, 1, Kind::Num}},
        {QStringLiteral("SECOND"), {"jet_second", 1, 1, Kind::Num}},
        {QStringLiteral("WEEKDAY"), {"jet_weekday", 1, 2, Kind::Num}},
        {QStringLiteral("DATEPART"), {"jet_datepart", 2, 4, Kind::Num}},
        {QStringLiteral("DATEDIFF"), {"jet_datediff", 3, 5, Kind::Num}},
        {QStringLiteral("DATEADD"), {"jet_dateadd", 3, 3, Kind::Other}},
        {QStringLiteral("DATESERIAL"), {"jet_dateserial", 3, 3, Kind::Other}},
        {QStringLiteral("TIMESERIAL"), {"jet_timeserial", 3, 3, Kind::Other}},
        {QStringLiteral("DATE"), {"jet_date", 0, 0, Kind::Other}},
        {QStringLiteral("NOW"), {"jet_now", 0, 0, Kind::Other}},
        {QStringLiteral("TIME"), {"jet_time", 0, 0, Kind::Other}},
        {QStringLiteral("MONTHNAME"), {"jet_monthname", 1, 2, Kind::Text}},
        {QStringLiteral("FIRST"), {"jet_first", 1, 1, Kind::Other}},
        {QStringLiteral("LAST"), {"jet_last", 1, 1, Kind::Other}},
        {QStringLiteral("STDEV"), {"jet_stdev", 1, 1, Kind::Other}},
        {QStringLiteral("STDEVP"), {"jet_stdevp", 1, 1, Kind::Other}},
        {QStringLiteral("VAR"), {"jet_var", 1, 1, Kind::Other}},
        {QStringLiteral("VARP"), {"jet_varp", 1, 1, Kind::Other}},
        {QStringLiteral("SUM"), {"SUM", 1, 1, Kind::Num}},
        {QStringLiteral("AVG"), {"AVG", 1, 1, Kind::Num}},
        {QStringLiteral("MIN"), {"MIN", 1, 1, Kind::Other}},
        {QStringLiteral("MAX"), {"MAX", 1, 1, Kind::Other}},
        {QStringLiteral("COUNT"), {"COUNT", 1, 1, Kind::Num}},
    };
    auto it = map.constFind(upper);
    return it == map.constEnd() ? nullptr : &it.value();
}

class Translator {
public:
    explicit Translator(const QString &sql, RowIdentityTest isRowIdentity = {})
        : sql_(sql), t_(jetsql::tokenize(sql)), isRowIdentity_(std::move(isRowIdentity))
    {
        std::vector<int> open;
        match_.assign(t_.size(), -1);
        for (int i = 0; i < int(t_.size()); ++i) {
            if (t_[i].isSymbol("(")) {
                open.push_back(i);
            } else if (t_[i].isSymbol(")")) {
                if (open.empty())
                    fail(QStringLiteral("Oklepaji v stavku SQL niso uravnoteženi."), i);
                match_[open.back()] = i;
                match_[i] = open.back();
                open.pop_back();
            }
        }
        if (!open.empty())
            fail(QStringLiteral("Oklepaji v stavku SQL niso uravnoteženi."), open.back());
    }

    TranslatedSql run();

private:
    QString sql_;
    std::vector<Token> t_;
    std::vector<int> match_;
    TranslatedSql out_;
    RowIdentityTest isRowIdentity_;
    // While the WHERE of a SELECT from one table is translated: that table (schema, name).
    std::optional<std::pair<QString, QString>> whereTable_;
    // The bounds of prefix ranges written with a hint that they are selective (hinted, plain).
    std::vector<std::pair<QString, QString>> selectiveHints_;

    // A column operand that names the row identity of the one table of the WHERE at hand.
    bool isRowIdentity(const Operand &p) const
    {
        if (!isRowIdentity_ || !whereTable_ || p.kind != Kind::Column)
            return false;
        static const QRegularExpression re(QStringLiteral(R"(^(?:(\w+|\[[^\].\[]+\])\.)?(\w+|\[[^\].\[]+\])$)"));
        const QRegularExpressionMatch m = re.match(p.text);
        if (!m.hasMatch())
            return false;
        if (m.capturedLength(1) && unbracket(m.captured(1)).compare(whereTable_->second, Qt::CaseInsensitive) != 0)
            return false;
        return isRowIdentity_(whereTable_->first, whereTable_->second, unbracket(m.captured(2)));
    }

    [[noreturn]] void fail(const QString &what, int at) const
    {
        int position = at >= 0 && at < int(t_.size()) ? t_[at].position : 0;
        jetsql::raiseSqlError(what, sql_.mid(position).left(200).isEmpty() ? sql_ : sql_.mid(position).left(200));
    }

    bool word(int i, const char *keyword) const { return i >= 0 && i < int(t_.size()) && t_[i].isWord(keyword); }
    bool symbol(int i, const char *s) const { return i >= 0 && i < int(t_.size()) && t_[i].isSymbol(s); }
    int next(int i) const { return t_[i].isSymbol("(") ? match_[i] + 1 : i + 1; }

    // First index in [from, to) at depth 0 that satisfies the test, or `to`.
    int findTop(int from, int to, const std::function<bool(int)> &test) const
    {
        for (int i = from; i < to; i = next(i))
            if (test(i))
                return i;
        return to;
    }
    int findWord(int from, int to, const char *keyword) const
    {
        return findTop(from, to, [&](int i) { return t_[i].isWord(keyword); });
    }
    // Ranges between depth-0 commas.
    std::vector<std::pair<int, int>> splitCommas(int from, int to) const
    {
        std::vector<std::pair<int, int>> parts;
        if (from >= to)
            return parts;
        int start = from;
        for (int i = from; i < to; i = next(i)) {
            if (t_[i].isSymbol(",")) {
                parts.emplace_back(start, i);
                start = i + 1;
            }
        }
        parts.emplace_back(start, to);
        return parts;
    }

    QString attachAlias(const Token &file)
    {
        QString path = jetsql::literalValue(file);
        for (const auto &a : out_.attach)
            if (a.second == path)
                return a.first;
        QString alias = QStringLiteral("jetin%1").arg(out_.attach.size() + 1);
        out_.attach.append({alias, path});
        return alias;
    }

    // A (possibly qualified) name: parts joined by dots, SQLite keywords bracketed.
    QString nameChain(int from, int to) const
    {
        QString out;
        for (int i = from; i < to; ++i) {
            const Token &t = t_[i];
            if (t.isSymbol(".") || t.isSymbol("!"))
                out += QLatin1Char('.');
            else if (t.kind == Token::Word || t.kind == Token::Bracketed)
                out += quoteName(t);
            else if (t.isSymbol("*"))
                out += QLatin1Char('*');
            else
                fail(QStringLiteral("Pričakovano je ime tabele ali polja."), i);
        }
        return out;
    }

    QString statementQuery(int a, int b);
    QString query(int a, int b);
    QString select(int a, int b, bool topLevel, bool inCompound);
    Operand expression(int a, int b, const Aliases *aliases = nullptr);
    Operand chunk(int a, int b, const Aliases *aliases);
    QString orderItems(int a, int b);

    // Chunk parser state.
    struct Cursor {
        int p;
        int end;
        const Aliases *aliases;
    };
    Operand parseBinary(Cursor &c, int minPrecedence);
    Operand parseUnary(Cursor &c);
    Operand parsePrimary(Cursor &c);
    Operand functionCall(Cursor &c);
    int binaryPrecedence(const Cursor &c) const;
    bool startsPrimary(int i) const;
    Operand rawToken(int i);

    QString insertStatement();
    QString updateStatement();
    QString deleteStatement();
    QString createStatement();
    QString dropStatement();
    QString alterStatement();
    QString columnDefinition(int a, int b, const QString &table, QStringList &extra, bool &counter,
                             QStringList &primaryColumns);
};

// ---- expressions ---------------------------------------------------------------------------------

bool Translator::startsPrimary(int i) const
{
    const Token &t = t_[i];
    switch (t.kind) {
    case Token::Word:
        if ((t.upper == QLatin1String("LEFT") || t.upper == QLatin1String("RIGHT")) && symbol(i + 1, "("))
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
        if (word(i + 1, "SELECT") || (symbol(i + 1, "(") && word(i + 2, "SELECT")))
            return {QLatin1Char('(') + query(i + 1, close) + QLatin1Char(')'), Kind::Other};
        Operand inner = expression(i + 1, close, c.aliases);
        // A parenthesized operand is the same operand to SQLite: a column keeps its collation.
        Operand grouped{QLatin1Char('(') + inner.text + QLatin1Char(')'), inner.kind};
        grouped.boolean = inner.boolean;
        grouped.valueType = inner.valueType;
        grouped.aggregate = inner.aggregate;
        grouped.aggregateArg = inner.aggregateArg;
        return grouped;
    }
    if (t.isSymbol("*")) {
        ++c.p;
        return {QStringLiteral("*"), Kind::Other};
    }
    if (t.kind == Token::Word && symbol(i + 1, "(") &&
        (!isBoundaryKeyword(t.upper) || t.upper == QLatin1String("LEFT") || t.upper == QLatin1String("RIGHT")))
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
                if (a.upper == upper)
                    return {a.text, a.kind};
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
        return {QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)").arg(argText(0).text, then.text, otherwise.text), kind};
    }
    if (upper == QLatin1String("ISNULL")) {
        if (ranges.size() == 1)
            return {QStringLiteral("(-((%1) IS NULL))").arg(argText(0).text), Kind::Other};
        if (ranges.size() == 2)
            return {QStringLiteral("ifnull(%1, %2)").arg(argText(0).text, argText(1).text), Kind::Other};
        wrongCount();
    }
    if (upper == QLatin1String("NZ")) {
        // In a query Nz gives a zero-length text for Null when no value is given.
        if (ranges.size() == 1)
            return {QStringLiteral("coalesce(%1, '')").arg(argText(0).text), Kind::Other};
        if (ranges.size() == 2)
            return {QStringLiteral("coalesce(%1, %2)").arg(argText(0).text, argText(1).text), Kind::Other};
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
        for (size_t k = 0; k < ranges.size(); k += 2)
            out += QStringLiteral(" WHEN %1 THEN %2").arg(argText(k).text, argText(k + 1).text);
        return {out + QStringLiteral(" END)"), Kind::Other};
    }
    if (upper == QLatin1String("CHOOSE")) {
        if (ranges.size() < 2)
            wrongCount();
        QString out = QStringLiteral("(CASE CAST(%1 AS INTEGER)").arg(argText(0).text);
        for (size_t k = 1; k < ranges.size(); ++k)
            out += QStringLiteral(" WHEN %1 THEN %2").arg(k).arg(argText(k).text);
        return {out + QStringLiteral(" END)"), Kind::Other};
    }

    int count = int(ranges.size());
    if (count == 1 && ranges[0].first == ranges[0].second)
        count = 0;
    QStringList args;
    std::vector<Operand> operands;
    for (int k = 0; k < count; ++k) {
        operands.push_back(argText(size_t(k)));
        args << operands.back().text;
    }
    if (const FunctionInfo *info = functionInfo(upper)) {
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
        } else if (upper == QLatin1String("CCUR")) {
            r.valueType = 'C';
        } else if (aggregates.contains(upper) && count == 1) {
            r.aggregate = upper;
            r.aggregateArg = args[0];
            // The sum of dates is a number; the other aggregates keep the argument's type.
            if (operands[0].valueType == 'C' || (operands[0].valueType == 'D' && upper != QLatin1String("SUM")))
                r.valueType = operands[0].valueType;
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
        auto dated = [](const Operand &p) { return p.kind == Kind::DateLit; };
        if (op == QLatin1String("&")) {
            if (left.concat) {
                left.text.chop(1);
                left.text += QStringLiteral(", ") + right.text + QLatin1Char(')');
            } else {
                left = {QStringLiteral("jet_concat(") + left.text + QStringLiteral(", ") + right.text + QLatin1Char(')'),
                        Kind::Text, true};
            }
            continue;
        }
        Operand result;
        if (op == QLatin1String("/"))
            result.text = QLatin1Char('(') + left.text + QStringLiteral(" * 1.0 / ") + right.text + QLatin1Char(')');
        else if (op == QLatin1String("\\"))
            result.text = QStringLiteral("jet_intdiv(%1, %2)").arg(left.text, right.text);
        else if (op == QLatin1String("MOD"))
            result.text = QStringLiteral("jet_mod(%1, %2)").arg(left.text, right.text);
        else if (op == QLatin1String("^"))
            result.text = QStringLiteral("jet_pow(%1, %2)").arg(left.text, right.text);
        else if (op == QLatin1String("+") && (textual(left) || textual(right) || dated(left) || dated(right)))
            result.text = QStringLiteral("jet_add(%1, %2)").arg(left.text, right.text);
        else if (op == QLatin1String("-") && (dated(left) || dated(right)))
            result.text = QStringLiteral("jet_sub(%1, %2)").arg(left.text, right.text);
        else
            result.text = QLatin1Char('(') + left.text + QLatin1Char(' ') + op + QLatin1Char(' ') + right.text + QLatin1Char(')');
        // Arithmetic on numbers is a number ("+" of two texts would join them).
        auto numeric = [](const Operand &p) { return p.kind == Kind::NumLit || p.kind == Kind::Num; };
        if (numeric(left) && numeric(right))
            result.kind = Kind::Num;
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
        if ((t.upper == QLatin1String("LEFT") || t.upper == QLatin1String("RIGHT")) && symbol(i + 1, "("))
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
            r.text = QLatin1Char('(') + r.text + QStringLiteral(") COLLATE NOCASE");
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

    // A column matched against a prefix of digits ("konto LIKE '40%'") is also bounded as a range,
    // so that an index on the column can serve it (SQLite cannot see into the Jet LIKE); the LIKE
    // stays as the check. Not among alternatives joined by OR, where a range would only tempt the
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
    static const QRegularExpression digitPrefix(QStringLiteral("^'([0-9]+)%'$"));
    for (size_t k = 1; !alternatives && k + 1 < items.size(); ++k) {
        if (!items[k].boundary || !t_[items[k].token].isWord("LIKE") || items[k - 1].boundary || items[k + 1].boundary)
            continue;
        Operand &l = items[k - 1].operand;
        Operand &r = items[k + 1].operand;
        const QRegularExpressionMatch m = digitPrefix.match(r.text);
        if (l.kind != Kind::Column || r.kind != Kind::StrLit || !m.hasMatch())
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
            text = QLatin1Char('(') + text + QStringLiteral(") COLLATE NOCASE");
        items << text + direction;
    }
    return items.join(QStringLiteral(", "));
}

// ---- queries -------------------------------------------------------------------------------------

QString Translator::query(int a, int b)
{
    // Parts of a UNION, each a SELECT (possibly in parentheses).
    std::vector<std::pair<int, int>> parts;
    QStringList joins;
    int start = a;
    for (int i = a; i < b; i = next(i)) {
        if (t_[i].isWord("UNION")) {
            parts.emplace_back(start, i);
            if (word(i + 1, "ALL")) {
                joins << QStringLiteral(" UNION ALL ");
                i = i + 1;
            } else {
                joins << QStringLiteral(" UNION ");
            }
            start = i + 1;
        }
    }
    parts.emplace_back(start, b);
    QString out;
    for (size_t k = 0; k < parts.size(); ++k) {
        auto [s, e] = parts[k];
        while (s < e && t_[s].isSymbol("(") && match_[s] == e - 1) {
            ++s;
            --e;
        }
        if (s >= e || !t_[s].isWord("SELECT"))
            fail(QStringLiteral("Pričakovan je stavek SELECT."), s);
        if (k > 0)
            out += joins[int(k) - 1];
        out += select(s, e, false, parts.size() > 1);
    }
    return out;
}

QString Translator::statementQuery(int a, int b)
{
    // The statement's own SELECT may carry INTO (SELECT … INTO table FROM …).
    if (word(a, "SELECT") && findWord(a, b, "UNION") == b)
        return select(a, b, true, false);
    return query(a, b);
}

QString Translator::select(int a, int b, bool topLevel, bool inCompound)
{
    // The table of an enclosing WHERE is not this SELECT's: names here resolve to its own tables.
    struct Restore {
        std::optional<std::pair<QString, QString>> &slot;
        std::optional<std::pair<QString, QString>> saved;
        ~Restore() { slot = saved; }
    } restore{whereTable_, whereTable_};
    whereTable_.reset();
    std::optional<std::pair<QString, QString>> singleTable; // FROM one table, named bare or schema.table
    int p = a + 1;
    bool distinct = false, distinctRow = false;
    QString top;
    bool percent = false;
    for (;;) {
        if (word(p, "ALL")) {
            ++p;
        } else if (word(p, "DISTINCT")) {
            distinct = true;
            ++p;
        } else if (word(p, "DISTINCTROW")) {
            distinctRow = true;
            ++p;
        } else if (word(p, "TOP")) {
            if (p + 1 >= b || t_[p + 1].kind != Token::Number)
                fail(QStringLiteral("Za TOP mora stati število."), p);
            top = t_[p + 1].text;
            p += 2;
            if (word(p, "PERCENT")) {
                percent = true;
                ++p;
            }
        } else {
            break;
        }
    }
    auto isClause = [&](int i) {
        const Token &t = t_[i];
        return t.isWord("FROM") || t.isWord("WHERE") || t.isWord("HAVING") || t.isWord("INTO") ||
               ((t.isWord("GROUP") || t.isWord("ORDER")) && word(i + 1, "BY")) ||
               (t.isWord("WITH") && word(i + 1, "OWNERACCESS"));
    };
    const int itemsEnd = findTop(p, b, isClause);
    if (itemsEnd == p)
        fail(QStringLiteral("Stavek SELECT nima seznama polj."), p);

    // Select list; an alias may be used again by the items after it.
    Aliases aliases;
    QStringList items;
    QStringList probeItems; // the items with each aggregate replaced by its argument
    bool probe = false;
    bool columnsOnly = true; // every item a column or "*" of the table
    const bool hinted = topLevel && !inCompound;
    int unnamed = 0; // Jet names an expression without AS Expr1000, Expr1001, …
    for (const auto &[s, e] : splitCommas(p, itemsEnd)) {
        if (s == e)
            fail(QStringLiteral("Prazno polje v seznamu SELECT."), s);
        int as = -1;
        for (int i = s; i < e; i = next(i))
            if (t_[i].isWord("AS"))
                as = i;
        int exprEnd = as >= 0 ? as : e;
        if (exprEnd == s)
            fail(QStringLiteral("Prazno polje v seznamu SELECT."), s);
        Operand expr = expression(s, exprEnd, &aliases);
        if (expr.boolean) {
            // A condition as a value is a Jet Boolean: True is -1.
            expr.text = QStringLiteral("(-(") + expr.text + QStringLiteral("))");
            expr.kind = Kind::Other;
        }
        columnsOnly = columnsOnly && (expr.kind == Kind::Column || expr.text == QLatin1String("*"));
        QString item = expr.text;
        QString probeItem = expr.aggregate.isEmpty() ? expr.text : expr.aggregateArg;
        QString outputName;
        if (as >= 0) {
            if (as + 2 != e || (t_[as + 1].kind != Token::Word && t_[as + 1].kind != Token::Bracketed &&
                                t_[as + 1].kind != Token::String && t_[as + 1].kind != Token::DqString))
                fail(QStringLiteral("Za AS mora stati ime."), as);
            const Token &aliasToken = t_[as + 1];
            QString aliasName = aliasToken.kind == Token::Word || aliasToken.kind == Token::Bracketed
                                    ? unbracket(aliasToken.text)
                                    : jetsql::literalValue(aliasToken);
            item += QStringLiteral(" AS [") + aliasName + QLatin1Char(']');
            outputName = aliasName;
            // An alias is not put back into its own expression's later uses when that
            // expression names it (sum(znesek) AS znesek).
            QString upper = aliasName.toUpper();
            bool selfReferencing = false;
            for (int i = s; i < exprEnd; ++i)
                if ((t_[i].kind == Token::Word || t_[i].kind == Token::Bracketed) && unbracket(t_[i].text).toUpper() == upper)
                    selfReferencing = true;
            if (!selfReferencing)
                aliases.push_back({upper, QLatin1Char('(') + expr.text + QLatin1Char(')'), expr.kind});
        } else if (expr.kind != Kind::Column && expr.text != QLatin1String("*")) {
            outputName = QStringLiteral("Expr%1").arg(1000 + unnamed++);
            item += QStringLiteral(" AS [") + outputName + QLatin1Char(']');
        }
        if (!outputName.isEmpty())
            probeItem += QStringLiteral(" AS [") + outputName + QLatin1Char(']');
        items << item;
        probeItems << probeItem;
        if (hinted && !outputName.isEmpty()) {
            const char valueType = expr.kind == Kind::DateLit ? 'D' : expr.valueType;
            if (valueType || !expr.aggregate.isEmpty())
                out_.resultHints.append({outputName, valueType, expr.aggregate});
            probe = probe || !expr.aggregate.isEmpty();
        }
    }

    // Clauses.
    QString into, from, where, groupBy, having, orderBy;
    int i = itemsEnd;
    while (i < b) {
        int clauseEnd = findTop(i + 1, b, [&](int k) {
            return isClause(k) && !(t_[i].isWord("INTO") && t_[k].isWord("INTO"));
        });
        if (t_[i].isWord("INTO")) {
            if (!topLevel)
                fail(QStringLiteral("SELECT … INTO je dovoljen le kot samostojen stavek."), i);
            int nameEnd = findWord(i + 1, clauseEnd, "IN");
            if (nameEnd == i + 1)
                fail(QStringLiteral("Manjka ime tabele za INTO."), i);
            // The name as the caller creates the table: without brackets, "schema.table" when qualified.
            nameChain(i + 1, nameEnd); // checks that it is a name
            QStringList parts;
            for (int k = i + 1; k < nameEnd; ++k)
                if (!t_[k].isSymbol("."))
                    parts << unbracket(t_[k].text);
            into = parts.join(QLatin1Char('.'));
            if (nameEnd < clauseEnd) {
                if (nameEnd + 1 >= clauseEnd || t_[nameEnd + 1].kind != Token::String)
                    fail(QStringLiteral("Za IN mora stati ime datoteke."), nameEnd);
                into = attachAlias(t_[nameEnd + 1]) + QLatin1Char('.') + parts.last();
            }
        } else if (t_[i].isWord("FROM")) {
            from = expression(i + 1, clauseEnd).text;
            auto isName = [&](int k) { return t_[k].kind == Token::Word || t_[k].kind == Token::Bracketed; };
            if (clauseEnd == i + 2 && isName(i + 1))
                singleTable = std::make_pair(QString(), unbracket(t_[i + 1].text));
            else if (clauseEnd == i + 4 && isName(i + 1) && symbol(i + 2, ".") && isName(i + 3))
                singleTable = std::make_pair(unbracket(t_[i + 1].text), unbracket(t_[i + 3].text));
            if (distinctRow) {
                // DISTINCTROW has no effect on one table; over joined tables it drops repeated rows.
                bool joined = findTop(i + 1, clauseEnd, [&](int k) {
                                  return t_[k].isWord("JOIN") || t_[k].isSymbol(",");
                              }) < clauseEnd ||
                              (i + 1 < clauseEnd && t_[i + 1].isSymbol("("));
                distinct = distinct || joined;
            }
        } else if (t_[i].isWord("WHERE")) {
            whereTable_ = singleTable;
            where = expression(i + 1, clauseEnd).text;
            whereTable_.reset();
        } else if (t_[i].isWord("HAVING")) {
            having = expression(i + 1, clauseEnd).text;
        } else if (t_[i].isWord("GROUP")) {
            groupBy = orderItems(i + 2, clauseEnd);
        } else if (t_[i].isWord("ORDER")) {
            orderBy = orderItems(i + 2, clauseEnd);
        } // WITH OWNERACCESS OPTION: nothing to do on SQLite
        if ((t_[i].isWord("FROM") || t_[i].isWord("WHERE") || t_[i].isWord("HAVING")) && clauseEnd == i + 1)
            fail(QStringLiteral("Stavek SQL je nepopoln."), i);
        i = clauseEnd;
    }

    auto assemble = [&](const QStringList &list) {
        QString text = QStringLiteral("SELECT ") + (distinct ? QStringLiteral("DISTINCT ") : QString()) +
                       list.join(QStringLiteral(", "));
        if (!from.isEmpty())
            text += QStringLiteral(" FROM ") + from;
        if (!where.isEmpty())
            text += QStringLiteral(" WHERE ") + where;
        if (!groupBy.isEmpty())
            text += QStringLiteral(" GROUP BY ") + groupBy;
        if (!having.isEmpty())
            text += QStringLiteral(" HAVING ") + having;
        if (!orderBy.isEmpty())
            text += QStringLiteral(" ORDER BY ") + orderBy;
        return text;
    };
    QString body = assemble(items);
    if (probe)
        out_.probeSql = assemble(probeItems);
    if (!into.isEmpty()) {
        out_.kind = TranslatedSql::SelectInto;
        out_.intoTable = into;
    }
    if (topLevel && !inCompound && into.isEmpty() && singleTable && columnsOnly && !distinct && groupBy.isEmpty()
        && having.isEmpty() && !percent) {
        // Last, so that an ORDER BY by position still names the same column.
        out_.rowidSql = assemble(items + QStringList{QStringLiteral("rowid AS [_rowid_]")});
        if (!top.isEmpty())
            out_.rowidSql += QStringLiteral(" LIMIT ") + top;
    }
    if (top.isEmpty())
        return body;
    if (percent) {
        QString inner = body;
        return QStringLiteral("SELECT * FROM (%1) LIMIT (SELECT CAST((COUNT(*) * %2 + 99.9999) / 100 AS INTEGER) FROM (%1))")
            .arg(inner, top);
    }
    body += QStringLiteral(" LIMIT ") + top;
    if (inCompound)
        return QStringLiteral("SELECT * FROM (") + body + QLatin1Char(')');
    return body;
}

// ---- data changes --------------------------------------------------------------------------------

QString Translator::insertStatement()
{
    const int n = int(t_.size());
    if (!word(1, "INTO"))
        fail(QStringLiteral("Za INSERT mora stati INTO."), 1);
    int p = 2;
    int nameEnd = p;
    while (nameEnd < n && (t_[nameEnd].kind == Token::Word || t_[nameEnd].kind == Token::Bracketed ||
                           t_[nameEnd].isSymbol(".")) &&
           !t_[nameEnd].isWord("IN") && !t_[nameEnd].isWord("SELECT") && !t_[nameEnd].isWord("VALUES"))
        ++nameEnd;
    if (nameEnd == p)
        fail(QStringLiteral("Manjka ime tabele za INSERT INTO."), p);
    QString target = nameChain(p, nameEnd);
    p = nameEnd;
    if (word(p, "IN")) {
        if (p + 1 >= n || t_[p + 1].kind != Token::String)
            fail(QStringLiteral("Za IN mora stati ime datoteke."), p);
        target = attachAlias(t_[p + 1]) + QLatin1Char('.') + target;
        p += 2;
    }
    QString columns;
    if (symbol(p, "(") && !word(p + 1, "SELECT")) {
        columns = QStringLiteral(" (") + expression(p + 1, match_[p]).text + QLatin1Char(')');
        p = match_[p] + 1;
    }
    QString source;
    if (word(p, "VALUES")) {
        if (!symbol(p + 1, "("))
            fail(QStringLiteral("Za VALUES morajo stati vrednosti v oklepaju."), p);
        source = QStringLiteral(" VALUES ") + expression(p + 1, n).text;
    } else if (word(p, "SELECT") || symbol(p, "(")) {
        source = QLatin1Char(' ') + query(p, n);
    } else {
        fail(QStringLiteral("Za INSERT INTO mora stati SELECT ali VALUES."), p);
    }
    return QStringLiteral("INSERT INTO ") + target + columns + source;
}

QString Translator::updateStatement()
{
    const int n = int(t_.size());
    const int set = findWord(1, n, "SET");
    if (set == n || set == 1)
        fail(QStringLiteral("Stavek UPDATE potrebuje tabelo in SET."), set);
    const int where = findWord(set + 1, n, "WHERE");

    // Target: one table, or Jet's "a INNER JOIN b ON …" (SQLite: UPDATE a … FROM b WHERE …).
    int targetEnd = set;
    int s = 1, e = set;
    while (s < e && t_[s].isSymbol("(") && match_[s] == e - 1) {
        ++s;
        --e;
    }
    int join = findWord(s, e, "JOIN");
    QString target, joinFrom, joinOn;
    if (join < e) {
        int kindStart = join - 1;
        if (word(kindStart, "OUTER"))
            --kindStart;
        if (!word(kindStart, "INNER"))
            fail(QStringLiteral("UPDATE s takim stikom tabel ni podprt."), kindStart);
        int on = findWord(join + 1, e, "ON");
        if (on == e || findWord(join + 1, e, "JOIN") < e)
            fail(QStringLiteral("UPDATE s takim stikom tabel ni podprt."), join);
        target = nameChain(s, kindStart);
        joinFrom = expression(join + 1, on).text;
        joinOn = expression(on + 1, e).text;
    } else {
        target = expression(1, targetEnd).text;
    }

    QStringList assignments;
    for (const auto &[as, ae] : splitCommas(set + 1, where)) {
        int eq = findTop(as, ae, [&](int k) { return t_[k].isSymbol("="); });
        if (eq == ae || eq == as || eq + 1 == ae)
            fail(QStringLiteral("Napačna prireditev v stavku UPDATE."), as);
        // SQLite names the column alone: "table.column" loses its table.
        int column = eq - 1;
        assignments << quoteName(t_[column]) + QStringLiteral(" = ") + expression(eq + 1, ae).text;
    }
    QString out = QStringLiteral("UPDATE ") + target + QStringLiteral(" SET ") + assignments.join(QStringLiteral(", "));
    QString condition = where < n ? expression(where + 1, n).text : QString();
    if (where < n && where + 1 == n)
        fail(QStringLiteral("Stavek SQL je nepopoln."), where);
    if (!joinFrom.isEmpty()) {
        out += QStringLiteral(" FROM ") + joinFrom + QStringLiteral(" WHERE (") + joinOn + QLatin1Char(')');
        if (!condition.isEmpty())
            out += QStringLiteral(" AND (") + condition + QLatin1Char(')');
    } else if (!condition.isEmpty()) {
        out += QStringLiteral(" WHERE ") + condition;
    }
    return out;
}

QString Translator::deleteStatement()
{
    const int n = int(t_.size());
    const int from = findWord(1, n, "FROM");
    if (from == n || from + 1 == n)
        fail(QStringLiteral("Stavek DELETE potrebuje FROM in tabelo."), from);
    const int where = findWord(from + 1, n, "WHERE");
    if (where < n && where + 1 == n)
        fail(QStringLiteral("Stavek SQL je nepopoln."), where);
    QString condition = where < n ? expression(where + 1, n).text : QString();
    bool joined = findTop(from + 1, where, [&](int k) { return t_[k].isWord("JOIN") || t_[k].isSymbol(","); }) < where ||
                  t_[from + 1].isSymbol("(");
    if (!joined) {
        // "DELETE * FROM t", "DELETE t.* FROM t", "DELETE FROM t".
        QString out = QStringLiteral("DELETE FROM ") + expression(from + 1, where).text;
        if (!condition.isEmpty())
            out += QStringLiteral(" WHERE ") + condition;
        return out;
    }
    // Rows of one table chosen through a join: delete them by rowid.
    QString table;
    int nameEnd = from;
    if (nameEnd > 1 && t_[nameEnd - 1].isSymbol("*") && symbol(nameEnd - 2, "."))
        nameEnd -= 2;
    if (nameEnd > 1)
        table = nameChain(1, nameEnd);
    else {
        int first = from + 1;
        while (first < where && t_[first].isSymbol("("))
            ++first;
        int last = first;
        while (last < where && (t_[last].kind == Token::Word || t_[last].kind == Token::Bracketed || t_[last].isSymbol(".")) &&
               !t_[last].isWord("INNER") && !t_[last].isWord("LEFT") && !t_[last].isWord("RIGHT") && !t_[last].isWord("AS"))
            ++last;
        table = nameChain(first, last);
    }
    QString out = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE rowid IN (SELECT ") + table +
                  QStringLiteral(".rowid FROM ") + expression(from + 1, where).text;
    if (!condition.isEmpty())
        out += QStringLiteral(" WHERE ") + condition;
    return out + QLatin1Char(')');
}

// ---- definitions ---------------------------------------------------------------------------------

// The declared SQLite type of a Jet type (the declared type decides the affinity and how the
// layer reads the column).
QString declaredType(const QString &upper, const QString &size, bool &counter, bool &known)
{
    counter = false;
    known = true;
    static const QSet<QString> texts = {QStringLiteral("TEXT"), QStringLiteral("VARCHAR"), QStringLiteral("CHAR"),
                                        QStringLiteral("CHARACTER"), QStringLiteral("STRING"),
                                        QStringLiteral("ALPHANUMERIC"), QStringLiteral("NCHAR"),
                                        QStringLiteral("NVARCHAR"), QStringLiteral("NATIONAL")};
    if (texts.contains(upper))
        return QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(size.isEmpty() ? QStringLiteral("255") : size);
    if (upper == QLatin1String("MEMO") || upper == QLatin1String("LONGTEXT") || upper == QLatin1String("LONGCHAR") ||
        upper == QLatin1String("NOTE") || upper == QLatin1String("NTEXT"))
        return QStringLiteral("LONGTEXT COLLATE NOCASE");
    if (upper == QLatin1String("CURRENCY") || upper == QLatin1String("MONEY"))
        return QStringLiteral("CURRENCY");
    if (upper == QLatin1String("DATETIME") || upper == QLatin1String("DATE") || upper == QLatin1String("TIME") ||
        upper == QLatin1String("TIMESTAMP"))
        return QStringLiteral("DATETIME");
    if (upper == QLatin1String("YESNO") || upper == QLatin1String("BIT") || upper == QLatin1String("LOGICAL") ||
        upper == QLatin1String("LOGICAL1") || upper == QLatin1String("BOOLEAN"))
        return QStringLiteral("BIT");
    if (upper == QLatin1String("BYTE") || upper == QLatin1String("INTEGER1") || upper == QLatin1String("TINYINT"))
        return QStringLiteral("BYTE");
    if (upper == QLatin1String("SHORT") || upper == QLatin1String("SMALLINT") || upper == QLatin1String("INTEGER2"))
        return QStringLiteral("SMALLINT");
    if (upper == QLatin1String("LONG") || upper == QLatin1String("INT") || upper == QLatin1String("INTEGER") ||
        upper == QLatin1String("INTEGER4"))
        return QStringLiteral("INTEGER");
    if (upper == QLatin1String("COUNTER") || upper == QLatin1String("AUTOINCREMENT") || upper == QLatin1String("IDENTITY")) {
        counter = true;
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    if (upper == QLatin1String("SINGLE") || upper == QLatin1String("REAL") || upper == QLatin1String("FLOAT4") ||
        upper == QLatin1String("IEEESINGLE"))
        return QStringLiteral("SINGLE");
    if (upper == QLatin1String("DOUBLE") || upper == QLatin1String("FLOAT") || upper == QLatin1String("FLOAT8") ||
        upper == QLatin1String("NUMBER") || upper == QLatin1String("NUMERIC") || upper == QLatin1String("IEEEDOUBLE") ||
        upper == QLatin1String("DECIMAL") || upper == QLatin1String("DEC"))
        return QStringLiteral("DOUBLE");
    if (upper == QLatin1String("LONGBINARY") || upper == QLatin1String("OLEOBJECT") || upper == QLatin1String("GENERAL") ||
        upper == QLatin1String("IMAGE") || upper == QLatin1String("BINARY") || upper == QLatin1String("VARBINARY"))
        return QStringLiteral("BLOB");
    if (upper == QLatin1String("GUID") || upper == QLatin1String("UNIQUEIDENTIFIER"))
        return QStringLiteral("VARCHAR(38) COLLATE NOCASE");
    known = false;
    return {};
}

QString Translator::columnDefinition(int a, int b, const QString &table, QStringList &extra, bool &counter,
                                     QStringList &primaryColumns)
{
    const Token &name = t_[a];
    if (name.kind != Token::Word && name.kind != Token::Bracketed)
        fail(QStringLiteral("Pričakovano je ime stolpca."), a);
    if (a + 1 >= b || t_[a + 1].kind != Token::Word)
        fail(QStringLiteral("Manjka vrsta stolpca %1.").arg(unbracket(name.text)), a);
    int p = a + 1;
    QString typeWord = t_[p].upper;
    ++p;
    if ((typeWord == QLatin1String("DOUBLE") && word(p, "PRECISION")) ||
        (typeWord == QLatin1String("CHARACTER") && word(p, "VARYING")) ||
        (typeWord == QLatin1String("NATIONAL") && (word(p, "CHAR") || word(p, "CHARACTER"))))
        ++p;
    QString size;
    if (p < b && symbol(p, "(")) {
        auto parts = splitCommas(p + 1, match_[p]);
        if (!parts.empty() && parts[0].second == parts[0].first + 1 && t_[parts[0].first].kind == Token::Number)
            size = t_[parts[0].first].text;
        p = match_[p] + 1;
    }
    bool known = false;
    QString type = declaredType(typeWord, size, counter, known);
    if (!known)
        fail(QStringLiteral("Neznana vrsta stolpca: %1.").arg(t_[a + 1].text), a + 1);
    QString out = quoteName(name) + QLatin1Char(' ') + type;
    while (p < b) {
        if (word(p, "NOT") && word(p + 1, "NULL")) {
            out += QStringLiteral(" NOT NULL");
            p += 2;
        } else if (word(p, "NULL")) {
            ++p;
        } else if (word(p, "DEFAULT")) {
            int end = p + 1;
            while (end < b && !word(end, "NOT") && !word(end, "NULL") && !word(end, "CONSTRAINT") &&
                   !word(end, "PRIMARY") && !word(end, "UNIQUE") && !word(end, "REFERENCES") && !word(end, "WITH"))
                end = next(end);
            if (end == p + 1)
                fail(QStringLiteral("Manjka privzeta vrednost."), p);
            Operand value = expression(p + 1, end);
            out += QStringLiteral(" DEFAULT (") + value.text + QLatin1Char(')');
            p = end;
        } else if (word(p, "CONSTRAINT") || word(p, "PRIMARY") || word(p, "UNIQUE")) {
            QString indexName;
            if (word(p, "CONSTRAINT")) {
                if (p + 1 >= b)
                    fail(QStringLiteral("Manjka ime omejitve."), p);
                indexName = unbracket(t_[p + 1].text);
                p += 2;
            }
            if (word(p, "PRIMARY") && word(p + 1, "KEY")) {
                primaryColumns = {quoteName(name)};
                if (!counter)
                    out += QStringLiteral(" PRIMARY KEY");
                if (!indexName.isEmpty())
                    extra << QStringLiteral("CREATE UNIQUE INDEX [%1] ON %2 (%3)")
                                 .arg(sqliteIndexName(table, indexName), QStringLiteral("[%1]").arg(table), quoteName(name));
                else
                    extra << QStringLiteral("CREATE UNIQUE INDEX [%1] ON %2 (%3)")
                                 .arg(sqliteIndexName(table, QStringLiteral("PrimaryKey")),
                                      QStringLiteral("[%1]").arg(table), quoteName(name));
                p += 2;
            } else if (word(p, "UNIQUE")) {
                if (!indexName.isEmpty())
                    extra << QStringLiteral("CREATE UNIQUE INDEX [%1] ON [%2] (%3)")
                                 .arg(sqliteIndexName(table, indexName), table, quoteName(name));
                else
                    out += QStringLiteral(" UNIQUE");
                ++p;
            } else if (word(p, "REFERENCES")) {
                // Jet relationships are not kept: skip the referenced table and columns.
                p += 2;
                if (symbol(p, "("))
                    p = match_[p] + 1;
            } else {
                fail(QStringLiteral("Neznana omejitev stolpca."), p);
            }
        } else if (word(p, "REFERENCES")) {
            p += 2;
            if (symbol(p, "("))
                p = match_[p] + 1;
        } else if (word(p, "WITH") && (word(p + 1, "COMPRESSION") || word(p + 1, "COMP"))) {
            p += 2;
        } else {
            fail(QStringLiteral("Nepričakovano besedilo v opisu stolpca."), p);
        }
    }
    return out;
}

QString Translator::createStatement()
{
    const int n = int(t_.size());
    int p = 1;
    bool unique = false;
    if (word(p, "UNIQUE")) {
        unique = true;
        ++p;
    }
    if (word(p, "TABLE") && !unique) {
        ++p;
        int nameEnd = p;
        while (nameEnd < n && !symbol(nameEnd, "("))
            ++nameEnd;
        if (nameEnd == p || nameEnd == n)
            fail(QStringLiteral("CREATE TABLE potrebuje ime in stolpce v oklepaju."), p);
        QString schemaPrefix;
        if (nameEnd - p == 3 && symbol(p + 1, "."))
            schemaPrefix = quoteName(t_[p]) + QLatin1Char('.');
        QString table = unbracket(t_[nameEnd - 1].text);
        out_.createdTable = schemaPrefix.isEmpty() ? table : unbracket(t_[p].text) + QLatin1Char('.') + table;
        const int close = match_[nameEnd];
        if (close != n - 1)
            fail(QStringLiteral("Nepričakovano besedilo za opisom tabele."), close + 1);
        QStringList columns, extra, constraints;
        QStringList primaryColumns;
        QString primaryName;
        bool hasCounter = false;
        QString counterColumn;
        for (const auto &[s, e] : splitCommas(nameEnd + 1, close)) {
            if (s == e)
                fail(QStringLiteral("Prazen opis stolpca."), s);
            int q = s;
            QString constraintName;
            if (word(q, "CONSTRAINT")) {
                constraintName = unbracket(t_[q + 1].text);
                q += 2;
            }
            bool primary = word(q, "PRIMARY") && word(q + 1, "KEY");
            bool uniqueKey = word(q, "UNIQUE");
            if (primary || uniqueKey) {
                int open = primary ? q + 2 : q + 1;
                if (!symbol(open, "("))
                    fail(QStringLiteral("Ključ potrebuje stolpce v oklepaju."), q);
                QStringList cols;
                for (const auto &[cs, ce] : splitCommas(open + 1, match_[open]))
                    cols << nameChain(cs, word(ce - 1, "ASC") || word(ce - 1, "DESC") ? ce - 1 : ce);
                if (primary) {
                    primaryColumns = cols;
                    primaryName = constraintName.isEmpty() ? QStringLiteral("PrimaryKey") : constraintName;
                } else if (!constraintName.isEmpty()) {
                    extra << QStringLiteral("CREATE UNIQUE INDEX %1[%2] ON [%3] (%4)")
                                 .arg(schemaPrefix, sqliteIndexName(table, constraintName), table, cols.join(QStringLiteral(", ")));
                } else {
                    constraints << QStringLiteral("UNIQUE (%1)").arg(cols.join(QStringLiteral(", ")));
                }
                continue;
            }
            if (word(q, "FOREIGN") || word(q, "CHECK"))
                continue; // relationships and checks are not kept
            bool counter = false;
            QStringList columnPrimary;
            QStringList columnExtra;
            columns << columnDefinition(s, e, table, columnExtra, counter, columnPrimary);
            for (QString &x : columnExtra) {
                if (!schemaPrefix.isEmpty())
                    x.replace(QStringLiteral("CREATE UNIQUE INDEX ["), QStringLiteral("CREATE UNIQUE INDEX ") + schemaPrefix + QLatin1Char('['));
                extra << x;
            }
            if (counter) {
                if (hasCounter)
                    fail(QStringLiteral("Tabela ima lahko le en števec."), s);
                hasCounter = true;
                counterColumn = quoteName(t_[s]);
            }
        }
        if (!primaryColumns.isEmpty()) {
            // The key is kept as a unique index under its Jet name; SQLite's own key only
            // when no counter column already is the key.
            extra << QStringLiteral("CREATE UNIQUE INDEX %1[%2] ON [%3] (%4)")
                         .arg(schemaPrefix, sqliteIndexName(table, primaryName), table, primaryColumns.join(QStringLiteral(", ")));
            if (!hasCounter)
                constraints << QStringLiteral("PRIMARY KEY (%1)").arg(primaryColumns.join(QStringLiteral(", ")));
        }
        QString out = QStringLiteral("CREATE TABLE ") + nameChain(p, nameEnd) + QStringLiteral(" (") +
                      (columns + constraints).join(QStringLiteral(", ")) + QLatin1Char(')');
        for (const QString &x : extra)
            out += QStringLiteral("; ") + x;
        return out;
    }
    if (word(p, "INDEX")) {
        ++p;
        const int on = findWord(p, n, "ON");
        if (on != p + 1 || on + 1 >= n)
            fail(QStringLiteral("CREATE INDEX potrebuje ime in ON tabela."), p);
        QString indexName = unbracket(t_[p].text);
        int open = on + 1;
        while (open < n && !symbol(open, "("))
            ++open;
        if (open == n)
            fail(QStringLiteral("Indeks potrebuje stolpce v oklepaju."), on);
        QString schemaPrefix;
        if (open - (on + 1) == 3 && symbol(on + 2, "."))
            schemaPrefix = quoteName(t_[on + 1]) + QLatin1Char('.');
        QString table = unbracket(t_[open - 1].text);
        QStringList cols;
        for (const auto &[cs, ce] : splitCommas(open + 1, match_[open])) {
            bool descending = word(ce - 1, "DESC");
            int end = (word(ce - 1, "ASC") || descending) ? ce - 1 : ce;
            cols << nameChain(cs, end) + (descending ? QStringLiteral(" DESC") : QString());
        }
        int q = match_[open] + 1;
        if (word(q, "WITH")) {
            for (int k = q + 1; k < n; ++k)
                if (t_[k].isWord("PRIMARY"))
                    unique = true;
        } else if (q < n) {
            fail(QStringLiteral("Nepričakovano besedilo za opisom indeksa."), q);
        }
        return QStringLiteral("CREATE %1INDEX %2[%3] ON [%4] (%5)")
            .arg(unique ? QStringLiteral("UNIQUE ") : QString(), schemaPrefix, sqliteIndexName(table, indexName), table,
                 cols.join(QStringLiteral(", ")));
    }
    fail(QStringLiteral("Neznan stavek CREATE."), p);
}

QString Translator::dropStatement()
{
    const int n = int(t_.size());
    if (word(1, "TABLE")) {
        if (n < 3)
            fail(QStringLiteral("DROP TABLE potrebuje ime tabele."), 1);
        out_.droppedTable = n == 5 && symbol(3, ".") ? unbracket(t_[2].text) + QLatin1Char('.') + unbracket(t_[4].text)
                                                      : unbracket(t_[2].text);
        return QStringLiteral("DROP TABLE ") + nameChain(2, n);
    }
    if (word(1, "INDEX")) {
        const int on = findWord(2, n, "ON");
        if (on != 3 || on + 1 >= n)
            fail(QStringLiteral("DROP INDEX potrebuje ime in ON tabela."), 1);
        QString schemaPrefix;
        if (n - (on + 1) == 3 && symbol(on + 2, "."))
            schemaPrefix = quoteName(t_[on + 1]) + QLatin1Char('.');
        return QStringLiteral("DROP INDEX %1[%2]").arg(schemaPrefix, sqliteIndexName(unbracket(t_[n - 1].text), unbracket(t_[2].text)));
    }
    fail(QStringLiteral("Neznan stavek DROP."), 1);
}

QString Translator::alterStatement()
{
    const int n = int(t_.size());
    if (!word(1, "TABLE") || n < 4)
        fail(QStringLiteral("Neznan stavek ALTER."), 1);
    int p = 2;
    int nameEnd = p + 1;
    if (symbol(nameEnd, "."))
        nameEnd += 2;
    QString target = nameChain(p, nameEnd);
    QString table = unbracket(t_[nameEnd - 1].text);
    p = nameEnd;
    QStringList statements;
    if (word(p, "ADD")) {
        ++p;
        if (word(p, "CONSTRAINT")) {
            QString constraintName = unbracket(t_[p + 1].text);
            int q = p + 2;
            bool primary = word(q, "PRIMARY");
            int open = primary ? q + 2 : q + 1;
            if (!(primary || word(q, "UNIQUE")) || !symbol(open, "("))
                fail(QStringLiteral("Podprti sta le omejitvi PRIMARY KEY in UNIQUE."), q);
            return QStringLiteral("CREATE UNIQUE INDEX [%1] ON [%2] (%3)")
                .arg(sqliteIndexName(table, constraintName), table, expression(open + 1, match_[open]).text);
        }
        if (word(p, "COLUMN"))
            ++p;
        for (const auto &[s, e] : splitCommas(p, n)) {
            QStringList extra, primary;
            bool counter = false;
            QString column = columnDefinition(s, e, table, extra, counter, primary);
            if (counter)
                fail(QStringLiteral("Števca ni mogoče dodati obstoječi tabeli."), s);
            statements << QStringLiteral("ALTER TABLE ") + target + QStringLiteral(" ADD COLUMN ") + column;
            statements << extra;
        }
        out_.kind = TranslatedSql::Ddl;
        return statements.join(QStringLiteral("; "));
    }
    if (word(p, "DROP")) {
        ++p;
        if (word(p, "CONSTRAINT"))
            return QStringLiteral("DROP INDEX IF EXISTS [%1]").arg(sqliteIndexName(table, unbracket(t_[p + 1].text)));
        if (word(p, "COLUMN"))
            ++p;
        if (p + 1 != n)
            fail(QStringLiteral("DROP COLUMN potrebuje eno ime stolpca."), p);
        return QStringLiteral("ALTER TABLE ") + target + QStringLiteral(" DROP COLUMN ") + quoteName(t_[p]);
    }
    fail(QStringLiteral("Spreminjanje vrste stolpca ni podprto."), p);
}

TranslatedSql Translator::run()
{
    while (!t_.empty() && t_.back().isSymbol(";"))
        t_.pop_back();
    if (t_.empty())
        jetsql::raiseSqlError(QStringLiteral("Stavek SQL je prazen."), sql_);
    const int n = int(t_.size());
    for (int i = 0; i < n; i = next(i))
        if (t_[i].isSymbol(";"))
            fail(QStringLiteral("Dovoljen je le en stavek SQL."), i);
    out_.kind = TranslatedSql::Select;
    const Token &first = t_[0];
    if (first.isWord("SELECT") || first.isSymbol("(")) {
        out_.sql = statementQuery(0, n);
    } else if (first.isWord("INSERT")) {
        out_.kind = TranslatedSql::Modify;
        out_.sql = insertStatement();
    } else if (first.isWord("UPDATE")) {
        out_.kind = TranslatedSql::Modify;
        out_.sql = updateStatement();
    } else if (first.isWord("DELETE")) {
        out_.kind = TranslatedSql::Modify;
        out_.sql = deleteStatement();
    } else if (first.isWord("CREATE")) {
        out_.kind = TranslatedSql::Ddl;
        out_.sql = createStatement();
    } else if (first.isWord("DROP")) {
        out_.kind = TranslatedSql::Ddl;
        out_.sql = dropStatement();
    } else if (first.isWord("ALTER")) {
        out_.kind = TranslatedSql::Ddl;
        out_.sql = alterStatement();
    } else {
        fail(QStringLiteral("Neznan stavek SQL: %1.").arg(first.text), 0);
    }
    return out_;
}

} // namespace

TranslatedSql translateJetSql(const QString &jetSql)
{
    Translator translator(jetSql);
    return translator.run();
}

TranslatedSql translateJetSql(const QString &jetSql, const RowIdentityTest &isRowIdentity)
{
    Translator translator(jetSql, isRowIdentity);
    return translator.run();
}

QString sqliteIndexName(const QString &table, const QString &jetIndexName)
{
    return unbracket(table) + QStringLiteral("__") + unbracket(jetIndexName);
}

} // namespace db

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
//   a column by its NOCASE collation, computed texts by an explicit COLLATE SLNOCASE (also in
//   ORDER BY and GROUP BY); LIKE is the Jet LIKE registered in sqliteext;
// - select-list aliases used by later items are replaced by their expressions, as Jet allows.
#include "platform/db/jetsql.h"

#include "platform/db/jetsql_translator.h"

#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"

#include <sqlite3.h>

#include <QDate>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace db::jetsql {

namespace {

std::atomic<bool> speedRewritesOn{true};

// A condition that is a number other than 0, perhaps in parentheses or with a sign: true for
// every row.
bool isConstantTrue(QString text)
{
    text = text.trimmed();
    while (text.size() >= 2 && text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
        text = text.mid(1, text.size() - 2).trimmed();
    static const QRegularExpression number(QStringLiteral("^[-+]?\\s*[0-9]+$"));
    if (!number.match(text).hasMatch())
        return false;
    return text.contains(QRegularExpression(QStringLiteral("[1-9]")));
}

} // namespace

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

bool speedRewrites() { return speedRewritesOn.load(std::memory_order_relaxed); }

namespace {
const QHash<QString, FunctionInfo> &functionMap()
{
    static const QHash<QString, FunctionInfo> map = {
        {QStringLiteral("LEFT"), {"jet_left", 2, 2, Kind::Text, 'T'}},
        {QStringLiteral("RIGHT"), {"jet_right", 2, 2, Kind::Text, 'T'}},
        {QStringLiteral("MID"), {"jet_mid", 2, 3, Kind::Text, 'T'}},
        {QStringLiteral("LEN"), {"jet_len", 1, 1, Kind::Num, 'T'}},
        {QStringLiteral("UCASE"), {"jet_ucase", 1, 1, Kind::Text, 'T'}},
        {QStringLiteral("LCASE"), {"jet_lcase", 1, 1, Kind::Text, 'T'}},
        {QStringLiteral("TRIM"), {"jet_trim", 1, 1, Kind::Text, 'T'}},
        {QStringLiteral("LTRIM"), {"jet_ltrim", 1, 1, Kind::Text, 'T'}},
        {QStringLiteral("RTRIM"), {"jet_rtrim", 1, 1, Kind::Text, 'T'}},
        {QStringLiteral("SPACE"), {"jet_space", 1, 1, Kind::Text, 'N'}},
        {QStringLiteral("STRING"), {"jet_string", 2, 2, Kind::Text, 'N'}},
        {QStringLiteral("STR"), {"jet_str", 1, 1, Kind::Text, 'N'}},
        {QStringLiteral("INSTR"), {"jet_instr", 2, 4, Kind::Num, 'T'}},
        {QStringLiteral("REPLACE"), {"jet_replace", 3, 6, Kind::Text, 'T'}},
        {QStringLiteral("STRCOMP"), {"jet_strcomp", 2, 3, Kind::Num, 'T'}},
        {QStringLiteral("ASC"), {"jet_asc", 1, 1, Kind::Num, 'T'}},
        {QStringLiteral("CHR"), {"jet_chr", 1, 1, Kind::Text, 'N'}},
        {QStringLiteral("VAL"), {"jet_val", 1, 1, Kind::Num, 'N'}},
        {QStringLiteral("FORMAT"), {"jet_format", 1, 2, Kind::Text, 'A'}},
        {QStringLiteral("CSTR"), {"jet_cstr", 1, 1, Kind::Text, 'T'}},
        {QStringLiteral("CDBL"), {"jet_cdbl", 1, 1, Kind::Num, 'N'}},
        {QStringLiteral("CSNG"), {"jet_csng", 1, 1, Kind::Num, 'N'}},
        {QStringLiteral("CCUR"), {"jet_ccur", 1, 1, Kind::Num, 'N'}},
        {QStringLiteral("CINT"), {"jet_cint", 1, 1, Kind::Num, 'N'}},
        {QStringLiteral("CLNG"), {"jet_clng", 1, 1, Kind::Num, 'N'}},
        {QStringLiteral("CBOOL"), {"jet_cbool", 1, 1, Kind::Other, 'N'}},
        {QStringLiteral("CDATE"), {"jet_cdate", 1, 1, Kind::Other, 'A'}},
        {QStringLiteral("CVDATE"), {"jet_cdate", 1, 1, Kind::Other, 'A'}},
        {QStringLiteral("TIMEVALUE"), {"jet_timevalue", 1, 1, Kind::Other, 'A'}},
        {QStringLiteral("INT"), {"jet_int", 1, 1, Kind::Num, 'S'}},
        {QStringLiteral("FIX"), {"jet_fix", 1, 1, Kind::Num, 'S'}},
        {QStringLiteral("ABS"), {"jet_abs", 1, 1, Kind::Num, 'N'}},
        {QStringLiteral("SGN"), {"jet_sgn", 1, 1, Kind::Num, 'N'}},
        {QStringLiteral("SQR"), {"jet_sqr", 1, 1, Kind::Num, 'N'}},
        {QStringLiteral("ROUND"), {"jet_round", 1, 2, Kind::Num, 'N'}},
        {QStringLiteral("ISNUMERIC"), {"jet_isnumeric", 1, 1, Kind::Other, 'A'}},
        {QStringLiteral("ISDATE"), {"jet_isdate", 1, 1, Kind::Other, 'A'}},
        {QStringLiteral("YEAR"), {"jet_year", 1, 1, Kind::Num, 'A'}},
        {QStringLiteral("MONTH"), {"jet_month", 1, 1, Kind::Num, 'A'}},
        {QStringLiteral("DAY"), {"jet_day", 1, 1, Kind::Num, 'A'}},
        {QStringLiteral("HOUR"), {"jet_hour", 1, 1, Kind::Num, 'A'}},
        {QStringLiteral("MINUTE"), {"jet_minute", 1, 1, Kind::Num, 'A'}},
        {QStringLiteral("SECOND"), {"jet_second", 1, 1, Kind::Num, 'A'}},
        {QStringLiteral("WEEKDAY"), {"jet_weekday", 1, 2, Kind::Num, 'A'}},
        {QStringLiteral("DATEPART"), {"jet_datepart", 2, 4, Kind::Num, 'A'}},
        {QStringLiteral("DATEDIFF"), {"jet_datediff", 3, 5, Kind::Num, 'A'}},
        {QStringLiteral("DATEADD"), {"jet_dateadd", 3, 3, Kind::Other, 'A'}},
        {QStringLiteral("DATESERIAL"), {"jet_dateserial", 3, 3, Kind::Other, 'A'}},
        {QStringLiteral("TIMESERIAL"), {"jet_timeserial", 3, 3, Kind::Other, 'A'}},
        {QStringLiteral("DATE"), {"jet_date", 0, 0, Kind::Other, 'A'}},
        {QStringLiteral("NOW"), {"jet_now", 0, 0, Kind::Other, 'A'}},
        {QStringLiteral("TIME"), {"jet_time", 0, 0, Kind::Other, 'A'}},
        {QStringLiteral("MONTHNAME"), {"jet_monthname", 1, 2, Kind::Text, 'N'}},
        {QStringLiteral("FIRST"), {"jet_first", 1, 1, Kind::Other, 'A'}},
        {QStringLiteral("LAST"), {"jet_last", 1, 1, Kind::Other, 'A'}},
        {QStringLiteral("STDEV"), {"jet_stdev", 1, 1, Kind::Other, 'N'}},
        {QStringLiteral("STDEVP"), {"jet_stdevp", 1, 1, Kind::Other, 'N'}},
        {QStringLiteral("VAR"), {"jet_var", 1, 1, Kind::Other, 'N'}},
        {QStringLiteral("VARP"), {"jet_varp", 1, 1, Kind::Other, 'N'}},
        {QStringLiteral("SUM"), {"SUM", 1, 1, Kind::Num, 'A'}},
        {QStringLiteral("AVG"), {"AVG", 1, 1, Kind::Num, 'A'}},
        {QStringLiteral("MIN"), {"MIN", 1, 1, Kind::Other, 'A'}},
        {QStringLiteral("MAX"), {"MAX", 1, 1, Kind::Other, 'A'}},
        {QStringLiteral("COUNT"), {"COUNT", 1, 1, Kind::Num, 'A'}},
    };
    return map;
}
} // namespace

const FunctionInfo *functionInfo(const QString &upper)
{
    const QHash<QString, FunctionInfo> &map = functionMap();
    auto it = map.constFind(upper);
    return it == map.constEnd() ? nullptr : &it.value();
}

QStringList functionNames() { return functionMap().keys(); }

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
    TypedQuery typed;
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
        if (!itemTypes_.empty())
            typed.push_back(std::move(itemTypes_.front()));
    }
    itemTypes_ = std::move(typed);
    return out;
}

char Translator::itemType(const TypedQuery &query, size_t index)
{
    std::optional<char> merged;
    for (const TypedPart &part : query) {
        char type = 'V';
        if (index < part.items.size()) {
            const Operand &expr = part.items[index].expr;
            const std::optional<Scope> saved = scope_;
            scope_ = part.scope;
            type = expr.valueType == 'C' ? char(0) : dateType(expr);
            scope_ = saved;
        }
        if (!merged)
            merged = type;
        else if (*merged != type)
            merged = *merged || type ? 'V' : char(0);
    }
    return merged.value_or(char(0));
}

std::optional<char> Translator::queryItemType(const QString &name, bool &listed, bool forResult)
{
    listed = false;
    if (!translatedAlone_) {
        translatedAlone_ = true;
        while (!t_.empty() && t_.back().isSymbol(";"))
            t_.pop_back();
        if (t_.empty())
            return std::nullopt;
        query(0, int(t_.size()));
    }
    if (itemTypes_.empty())
        return std::nullopt;
    const std::vector<TypedItem> &items = itemTypes_.front().items;
    auto isStar = [](const TypedItem &item) {
        return item.expr.text == QLatin1String("*") || item.expr.text.endsWith(QLatin1String(".*"));
    };
    bool anyStar = false; // a part whose items are not all named: its places are not the first part's
    for (const TypedPart &part : itemTypes_)
        anyStar = anyStar || std::any_of(part.items.begin(), part.items.end(), isStar);
    listed = true;
    for (size_t i = 0; i < items.size() && !anyStar; ++i) {
        if (items[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            const bool saved = forResult_;
            forResult_ = forResult;
            const char type = itemType(itemTypes_, i);
            forResult_ = saved;
            return type;
        }
    }
    if (!anyStar)
        return std::nullopt;
    listed = false;
    // A column that "*" brings keeps its type: the column of that name of the tables "*" stands for,
    // in every part of a UNION (by name where a part has "*").
    std::optional<char> merged;
    for (const TypedPart &part : itemTypes_) {
        std::optional<Operand> named;
        for (const TypedItem &item : part.items) {
            if (item.name.compare(name, Qt::CaseInsensitive) == 0)
                named = item.expr;
            else if (isStar(item))
                named = Operand{item.expr.text.chopped(1) + QLatin1Char('[') + name + QLatin1Char(']'), Kind::Column};
            if (named)
                break;
        }
        if (!named)
            return std::nullopt;
        const std::optional<Scope> savedScope = scope_;
        const bool savedResult = forResult_;
        scope_ = part.scope;
        forResult_ = forResult;
        const char type = named->kind == Kind::Column && columnKind(*named) == ColumnKind::Unknown ? char(-1)
                                                                                                  : dateType(*named);
        scope_ = savedScope;
        forResult_ = savedResult;
        if (type == char(-1))
            return std::nullopt; // no table there holds it as far as the connection knows
        if (!merged)
            merged = type;
        else if (*merged != type)
            merged = *merged || type ? 'V' : char(0);
    }
    return merged;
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
        std::optional<Scope> &slot;
        std::optional<Scope> saved;
        ~Restore() { slot = saved; }
    } restore{scope_, scope_};
    scope_.reset();
    // The clauses of this SELECT are not the FROM of an enclosing one.
    struct RestoreFrom {
        bool &slot;
        bool saved;
        ~RestoreFrom() { slot = saved; }
    } restoreFrom{inFrom_, inFrom_};
    inFrom_ = false;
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
    // The names of every clause, the select list first, stand for columns of the FROM's tables.
    const int fromAt = findWord(itemsEnd, b, "FROM");
    if (fromAt < b)
        scope_ = scopeOf(fromAt + 1, findTop(fromAt + 1, b, isClause));

    // Select list; an alias may be used again by the items after it.
    Aliases aliases;
    QStringList items;
    QStringList probeItems; // the items with each aggregate replaced by its argument
    bool probe = false;
    bool columnsOnly = true; // every item a column or "*" of the table
    const bool hinted = topLevel && !inCompound;
    std::vector<TypedItem> typedItems;
    // A column of a query standing as a table may be computed there: its type is asked for.
    bool derivedInScope = false;
    if (scope_)
        for (const ScopeTable &table : scope_->tables)
            derivedInScope = derivedInScope || table.derivedAt >= 0;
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
                aliases.push_back({upper, QLatin1Char('(') + expr.text + QLatin1Char(')'), expr.kind,
                                   isDate(expr) ? 'D' : expr.valueType, mayBeDate(expr)});
        } else if (expr.kind != Kind::Column && expr.text != QLatin1String("*")) {
            outputName = QStringLiteral("Expr%1").arg(1000 + unnamed++);
            item += QStringLiteral(" AS [") + outputName + QLatin1Char(']');
        }
        if (!outputName.isEmpty())
            probeItem += QStringLiteral(" AS [") + outputName + QLatin1Char(']');
        items << item;
        probeItems << probeItem;
        // The date type travels with the item: a date, maybe one (its values tell), or none. A
        // column of a table has its declared type in the result already.
        const bool typedHere = hinted && (expr.kind != Kind::Column || derivedInScope);
        char dates = 0;
        if (typedHere && expr.valueType != 'C') {
            // A column of a table within has its declared type in the result: only what the
            // queries standing as tables compute needs a type here.
            const bool saved = forResult_;
            forResult_ = expr.kind == Kind::Column;
            dates = dateType(expr);
            forResult_ = saved;
        }
        QString typedName = outputName;
        if (typedName.isEmpty() && expr.kind == Kind::Column) {
            typedName = expr.text;
            while (typedName.startsWith(QLatin1Char('(')) && typedName.endsWith(QLatin1Char(')')))
                typedName = typedName.mid(1, typedName.size() - 2);
            typedName = unbracket(typedName.section(QLatin1Char('.'), -1));
        }
        typedItems.push_back({typedName, expr});
        if (hinted && !outputName.isEmpty()) {
            char valueType = expr.kind == Kind::DateLit ? 'D' : expr.valueType;
            if (!valueType && dates)
                valueType = dates;
            if (valueType || !expr.aggregate.isEmpty())
                out_.resultHints.append({outputName, valueType, expr.aggregate});
            probe = probe || !expr.aggregate.isEmpty();
        } else if (hinted && expr.kind == Kind::Column && dates && !typedName.isEmpty()) {
            // A column of a query standing as a table has no declared type where that query
            // computes it: what the query gives tells.
            out_.resultHints.append({typedName, dates, QString()});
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
            inFrom_ = true;
            from = expression(i + 1, clauseEnd).text;
            inFrom_ = false;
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
            where = expression(i + 1, clauseEnd).text;
            // A condition that is a constant true ("WHERE -1", a parameter left empty) takes
            // every row: without it, SQLite reads "x IN (SELECT c FROM t)" through the index of c
            // instead of building a table of every value first.
            if (rewrites_ && isConstantTrue(where))
                where.clear();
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
    itemTypes_ = TypedQuery{TypedPart{std::move(typedItems), scope_}};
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

bool Translator::isDerivedTable(int i) const
{
    // A table of the FROM clause follows FROM, JOIN, a comma or the "(" of joined tables, and is
    // named after its ")": a query after ON, IN or "=" is a condition's, and may name the
    // tables around it.
    if (!inFrom_ || i == 0)
        return false;
    const Token &before = t_[i - 1];
    if (!before.isWord("FROM") && !before.isWord("JOIN") && !before.isSymbol(",") && !before.isSymbol("("))
        return false;
    const int after = match_[i] + 1;
    if (after >= int(t_.size()))
        return false;
    const Token &name = t_[after];
    return name.isWord("AS") || name.kind == Token::Bracketed || (name.kind == Token::Word && !isBoundaryKeyword(name.upper));
}

Translator::Scope Translator::scopeOf(int a, int b) const
{
    Scope scope;
    auto isName = [&](int k) {
        return k < b && (t_[k].kind == Token::Bracketed || (t_[k].kind == Token::Word && !isBoundaryKeyword(t_[k].upper)));
    };
    // Tables joined by JOIN or commas, each a name, a query or joins in parentheses; each may
    // be followed by IN 'file', by its alias, and by the ON condition of its join.
    std::function<void(int, int)> tables = [&](int from, int to) {
        int p = from;
        while (p < to) {
            ScopeTable table;
            if (t_[p].isSymbol("(")) {
                const int close = match_[p];
                int inner = p + 1;
                while (inner < close && t_[inner].isSymbol("("))
                    ++inner;
                if (word(inner, "SELECT")) {
                    table.known = false; // a query standing as a table: its items are asked for
                    table.derivedAt = p;
                    if (depth_ >= kTypedDepth)
                        scope.complete = false;
                } else {
                    tables(p + 1, close);
                }
                p = close + 1;
            } else if (isName(p)) {
                QStringList parts{unbracket(t_[p].text)};
                ++p;
                while (p + 1 < to && t_[p].isSymbol(".") && isName(p + 1)) {
                    parts << unbracket(t_[p + 1].text);
                    p += 2;
                }
                table.table = parts.last();
                if (parts.size() == 2)
                    table.schema = parts.first();
                if (parts.size() > 2 || word(p, "IN")) {
                    table.known = false; // a table of another file
                    scope.complete = false;
                    if (word(p, "IN"))
                        p += 2;
                }
            } else {
                scope.complete = false;
                return;
            }
            if (word(p, "AS"))
                ++p;
            if (isName(p))
                table.alias = unbracket(t_[p++].text);
            if (!table.table.isEmpty() || !table.alias.isEmpty())
                scope.tables.push_back(table);
            while (p < to && !word(p, "JOIN") && !symbol(p, ","))
                p = next(p);
            ++p;
        }
    };
    tables(a, b);
    return scope;
}

ColumnKind Translator::columnKind(const Operand &p) const
{
    if (!columnKind_ || !scope_ || p.kind != Kind::Column)
        return ColumnKind::Unknown;
    // Names of letters beyond ASCII (č, š, ž) are names as well.
    static const QRegularExpression re(QStringLiteral(R"(^(?:(\w+|\[[^\].\[]+\])\.)?(\w+|\[[^\].\[]+\])$)"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    QString name = p.text; // "(x)" is the column x
    while (name.startsWith(QLatin1Char('(')) && name.endsWith(QLatin1Char(')')))
        name = name.mid(1, name.size() - 2);
    const QRegularExpressionMatch m = re.match(name);
    if (!m.hasMatch())
        return ColumnKind::Unknown;
    const QString qualifier = unbracket(m.captured(1));
    const QString column = unbracket(m.captured(2));
    // A table is named by its alias where it has one.
    std::optional<ColumnKind> found;
    for (const ScopeTable &table : scope_->tables) {
        if (!qualifier.isEmpty()
            && qualifier.compare(table.alias.isEmpty() ? table.table : table.alias, Qt::CaseInsensitive) != 0)
            continue;
        ColumnKind kind = ColumnKind::Unknown;
        if (table.derivedAt >= 0) {
            // A query standing as a table: what its items are, from a translation of its own.
            if (depth_ < kTypedDepth) {
                auto typed = derived_.find(table.derivedAt);
                if (typed == derived_.end()) {
                    const int open = table.derivedAt, close = match_[open];
                    const int from = t_[open + 1].position, to = t_[close].position;
                    std::shared_ptr<Translator> inner;
                    try {
                        inner = std::make_shared<Translator>(sql_.mid(from, to - from), columnKind_, depth_ + 1);
                    } catch (const vb::Error &) {
                        // the statement's own translation reports it
                    }
                    typed = derived_.insert(table.derivedAt, inner);
                }
                std::optional<char> type;
                bool listed = false;
                if (*typed) {
                    try {
                        type = (*typed)->queryItemType(column, listed, forResult_);
                    } catch (const vb::Error &) {
                        *typed = nullptr; // the statement's own translation reports it
                    }
                }
                if (type)
                    kind = *type == 'D' ? ColumnKind::Date : *type == 'V' ? ColumnKind::Unknown : ColumnKind::Other;
                // A bare name may stand for an item of a query whose items are not all named ("*").
                else if (!listed && qualifier.isEmpty())
                    return ColumnKind::Unknown;
            }
        } else if (table.known && forResult_) {
            kind = ColumnKind::Other; // its declared type goes with it into the result
        } else if (table.known) {
            const QString key = (table.schema + QLatin1Char('.') + table.table + QLatin1Char('.') + column).toUpper();
            const auto asked = askedKinds_.constFind(key);
            kind = asked != askedKinds_.constEnd() ? *asked : *askedKinds_.insert(key, columnKind_(table.schema, table.table, column));
        }
        if (kind == ColumnKind::Unknown && qualifier.isEmpty())
            continue;
        if (found)
            return ColumnKind::Unknown; // two tables may be meant
        found = kind;
    }
    if (!found || (qualifier.isEmpty() && !scope_->complete))
        return ColumnKind::Unknown;
    return *found;
}

bool Translator::isDate(const Operand &p) const
{
    return p.kind == Kind::DateLit || p.valueType == 'D' || columnKind(p) == ColumnKind::Date;
}

bool Translator::mayBeDate(const Operand &p) const
{
    if (isDate(p) || p.valueType == 'C' || p.boolean)
        return false;
    return p.maybeDate || (p.kind == Kind::Column && columnKind(p) == ColumnKind::Unknown);
}

void Translator::chooseType(Operand &result, const std::vector<Operand> &values) const
{
    bool all = true, any = false;
    for (const Operand &v : values) {
        if (v.kind == Kind::Null)
            continue;
        const bool date = isDate(v);
        all = all && date;
        any = any || date || mayBeDate(v);
    }
    if (any && all)
        result.valueType = 'D';
    else if (any)
        result.maybeDate = true;
}

QString Translator::readRepeatedTablesOnce(const QString &sql) const
{
    // SQLite reads a query standing as a table once for each place it stands, even where the
    // places hold the same text (a list of partners found from the same invoices as the lines
    // beside them): named once as a common table expression it is read once. The longest first,
    // so that one standing within a repeated one is counted where it still stands; each is
    // written before those that name it.
    QStringList candidates = derivedTables_;
    candidates.removeDuplicates();
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QString body = sql;
    std::vector<std::pair<QString, QString>> named; // name, query
    for (const QString &text : candidates) {
        const QString place = kTableOpen + QLatin1Char('(') + text + QLatin1Char(')') + kTableClose;
        const auto count = [&](const QString &in) { return in.count(place); };
        qsizetype places = count(body);
        for (const auto &n : named)
            places += count(n.second);
        // Random values are drawn anew at each place.
        if (places < 2 || text.contains(QLatin1String("random("), Qt::CaseInsensitive)
            || text.contains(QLatin1String("rnd("), Qt::CaseInsensitive))
            continue;
        const QString name = QStringLiteral("zev_once%1").arg(named.size() + 1);
        body.replace(place, name);
        for (auto &n : named)
            n.second.replace(place, name);
        named.emplace_back(name, text);
    }
    if (named.empty())
        return unmarked(sql);
    // Each query is written before the queries that name it: shorter ones stood within longer ones.
    std::reverse(named.begin(), named.end());
    QStringList ctes;
    for (const auto &[name, text] : named)
        ctes << name + QStringLiteral(" AS (") + text + QLatin1Char(')');
    return unmarked(QStringLiteral("WITH ") + ctes.join(QStringLiteral(", ")) + QLatin1Char(' ') + body);
}

QString Translator::unmarked(QString text)
{
    text.remove(kTableOpen);
    text.remove(kTableClose);
    return text;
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
    scope_ = scopeOf(s, e);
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
    scope_ = scopeOf(from + 1, where);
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
        if (out_.kind == TranslatedSql::Select && rewrites_)
            out_.sql = readRepeatedTablesOnce(out_.sql);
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
    out_.sql = unmarked(out_.sql);
    out_.probeSql = unmarked(out_.probeSql);
    out_.rowidSql = unmarked(out_.rowidSql);
    return out_;
}

} // namespace db::jetsql

namespace db {

using jetsql::Translator;
using jetsql::unbracket;


namespace {

// SQLite reads a statement only up to a NUL character: a text literal that holds one is
// written as its pieces joined with char(0), which gives the same value.
void spellNuls(QString &sql)
{
    if (!sql.contains(QChar(0)))
        return;
    QString out;
    out.reserve(sql.size() + 32);
    QChar open; // the quote or bracket of the literal or name we are in; null outside
    for (const QChar c : sql) {
        if (open.isNull()) {
            if (c == u'\'' || c == u'"')
                open = c;
            else if (c == u'[')
                open = u']';
        } else if (c == open) {
            open = QChar(); // a doubled quote closes and opens again: the same outcome
        } else if (c.isNull() && open == u'\'') {
            out += QLatin1String("'||char(0)||'");
            continue;
        }
        out += c;
    }
    sql = out;
}

TranslatedSql withNulsSpelled(TranslatedSql t)
{
    spellNuls(t.sql);
    spellNuls(t.rowidSql);
    spellNuls(t.probeSql);
    return t;
}

} // namespace

QStringList jetSqlFunctionNames() { return jetsql::functionNames(); }

TranslatedSql translateJetSql(const QString &jetSql)
{
    Translator translator(jetSql);
    return withNulsSpelled(translator.run());
}

TranslatedSql translateJetSql(const QString &jetSql, const ColumnTest &columnKind)
{
    Translator translator(jetSql, columnKind);
    return withNulsSpelled(translator.run());
}

void setSpeedRewritesForTests(bool on) { jetsql::speedRewritesOn.store(on, std::memory_order_relaxed); }

QString sqliteIndexName(const QString &table, const QString &jetIndexName)
{
    return unbracket(table) + QStringLiteral("__") + unbracket(jetIndexName);
}

} // namespace db

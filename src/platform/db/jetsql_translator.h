#pragma once
// The translator of one Jet SQL statement, shared by the files of the translation: jetsql.cpp
// (statements, queries, data changes), jetsql_expr.cpp (expressions) and jetsql_ddl.cpp
// (definitions). Only those files include this header.
#include "platform/db/jetsql.h"

#include "platform/db/jetsql_tokenizer.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vb {
struct Date;
}

namespace db::jetsql {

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
    // Whether the value may be a date that the translation cannot tell (a column of a query
    // standing as a table, a branch of IIf, a date less a value of unknown type): "+" and "-"
    // then compute by the values, and a result column reads a date text as a date.
    bool maybeDate = false;
    QString aggregate;    // SUM, MIN, MAX, FIRST or LAST of one argument: its name …
    QString aggregateArg; // … and the translated argument
};

struct Alias {
    QString upper;
    QString text; // the aliased expression, in parentheses
    Kind kind;
    char valueType = 0;
    bool maybeDate = false;
};
using Aliases = std::vector<Alias>;


// Jet functions and what they become. Text functions are marked, for the comparison rules.
// `takes` is how a function takes a date among its values, as Jet hands one to it:
// 'T' its texts: a date is its regional text ("Left(dur, 2)");
// 'N' its numbers: a date is its serial number ("CDbl(dur)", "Val(dur)", "Abs(dur)");
// 'S' a number whose result is of its type: a date gives a date ("Int(Now())");
// 'A' its values as they stand (the function reads dates itself, or chooses among its values).
// The operators take dates likewise: "&" texts, "*", "/", "\", Mod, "^" and a sign numbers;
// "+" and "-" compute with dates as Jet does.
struct FunctionInfo {
    const char *sqlName;
    int minArgs;
    int maxArgs;
    Kind kind;
    char takes;
};

bool isBoundaryKeyword(const QString &upper);
bool isComparison(const Token &t);
// A name as SQLite must see it: SQLite keywords in brackets, everything else as written.
QString quoteName(const Token &t);
QString unbracket(const QString &name);
QString isoLiteral(vb::Date d);
// A #…# literal: month/day/year as Jet reads it, or year-month-day; an optional time.
std::optional<vb::Date> parseHashDate(const QString &text);
// Jet functions and what they become; nullptr for a name that is not one.
const FunctionInfo *functionInfo(const QString &upper);
// The names of the Jet functions functionInfo knows (in capitals).
QStringList functionNames();
// Whether the rewrites made for speed alone are made (see setSpeedRewritesForTests).
bool speedRewrites();

class Translator {
public:
    explicit Translator(const QString &sql, ColumnTest columnKind = {}, int depth = 0)
        : sql_(sql), t_(jetsql::tokenize(sql)), columnKind_(std::move(columnKind)), depth_(depth)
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
    // The date type of the item of the query (the whole text a query) of that output name;
    // nullopt for a name that is not one of its items.
    // `listed`: whether every item of the query has its name (none is "*").
    // `forResult`: the type is asked for a column of a result only, where a column of a table
    // brings its declared type itself (the connection is not asked).
    std::optional<char> queryItemType(const QString &name, bool &listed, bool forResult = false);

private:
    QString sql_;
    std::vector<Token> t_;
    std::vector<int> match_;
    TranslatedSql out_;
    ColumnTest columnKind_;
    const bool rewrites_ = speedRewrites();
    // The tables a name of the statement at hand may stand for: those of the FROM of the SELECT
    // being translated (not of a query within it or around it), or the target of an UPDATE or
    // DELETE. `complete` is false where a name may also stand for a column of something the
    // connection cannot be asked about (a query standing as a table, a table of another file):
    // a name without its table then stands for nothing known.
    struct ScopeTable {
        QString schema, table, alias;
        bool known = true;
        int derivedAt = -1; // a query standing as a table: the position of its "("
    };
    struct Scope {
        std::vector<ScopeTable> tables;
        bool complete = true;
    };
    std::optional<Scope> scope_;
    // What the connection told of each column asked about ("schema.table.column" in capitals).
    mutable QHash<QString, ColumnKind> askedKinds_;
    // The tables named in [a, b): a FROM clause's list, joins in parentheses, an UPDATE's target.
    Scope scopeOf(int a, int b) const;
    // The bounds of prefix ranges written with a hint that they are selective (hinted, plain).
    std::vector<std::pair<QString, QString>> selectiveHints_;
    // The marks around a query standing as a table while the statement is translated, taken
    // out at its end (characters of private use, which no statement holds outside its texts).
    static constexpr QChar kTableOpen{0xE000};
    static constexpr QChar kTableClose{0xE001};
    // While the FROM clause of a SELECT is translated (not the clauses of a query within it).
    bool inFrom_ = false;
    // The queries standing as tables in a FROM clause ("(SELECT …) AS d"), as translated.
    QStringList derivedTables_;
    // Whether the "(" at i opens a query standing as a table of the FROM clause at hand.
    bool isDerivedTable(int i) const;
    // The statement with every query that stands as a table more than once read once.
    QString readRepeatedTablesOnce(const QString &sql) const;
    // The text without the marks around the queries standing as tables.
    static QString unmarked(QString text);

    // What the connection knows of a column operand of the tables in scope; Unknown for
    // anything else, and for a name that more than one of them, or none, may hold.
    ColumnKind columnKind(const Operand &p) const;
    // Whether the operand is a date as Jet types it: a date literal, a function giving a date,
    // arithmetic giving one, a column declared to hold dates.
    bool isDate(const Operand &p) const;
    // Whether the operand may be a date or not, which only its values can tell.
    bool mayBeDate(const Operand &p) const;
    // The date type of the result of IIf, Switch, Nz and the like from those of the values it
    // chooses between (Null aside): a date when all are, maybe one when any may be.
    void chooseType(Operand &result, const std::vector<Operand> &values) const;
    // What an operand is as a date: 'D' a date, 'V' maybe one (its values tell), 0 none.
    char dateType(const Operand &p) const { return isDate(p) ? 'D' : mayBeDate(p) ? 'V' : 0; }
    // The operand where a number is taken: a date (or a value that may be one) as its serial number.
    QString asNumber(const Operand &p) const
    {
        return isDate(p) || mayBeDate(p) ? QStringLiteral("jet_serial(") + p.text + QLatin1Char(')') : p.text;
    }
    // The operand where a text is taken: a date (or a value that may be one) as its regional text.
    QString asText(const Operand &p) const
    {
        return isDate(p) || mayBeDate(p) ? QStringLiteral("jet_datetext(") + p.text + QLatin1Char(')') : p.text;
    }
    // The items of the last query translated, each part of a UNION with the tables its names
    // stand for: typed when asked (a column's type is asked of the connection).
    struct TypedItem {
        QString name; // the output name
        Operand expr;
    };
    struct TypedPart {
        std::vector<TypedItem> items;
        std::optional<Scope> scope;
    };
    using TypedQuery = std::vector<TypedPart>;
    TypedQuery itemTypes_;
    // The date type of the item at `index`: where the parts of a UNION differ, maybe a date.
    char itemType(const TypedQuery &query, size_t index);
    // How deep in queries standing as tables this translation is (each one's items are typed by
    // a translation of its own).
    int depth_ = 0;
    // Deeper queries standing as tables leave their items to their values: each level would
    // translate those within it again.
    static constexpr int kTypedDepth = 4;
    // The translations of the queries standing as tables whose items were asked about, by the
    // position of their "(" (null where it failed).
    mutable QHash<int, std::shared_ptr<Translator>> derived_;
    bool translatedAlone_ = false;
    // While a column of the result is typed (see queryItemType).
    bool forResult_ = false;
    bool isRowIdentity(const Operand &p) const { return rewrites_ && columnKind(p) == ColumnKind::RowIdentity; }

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

} // namespace db::jetsql

/*
 * Parses the text of a SHAPE command into a Command tree by recursive descent, working directly on
 * the characters without a separate token list. A command reads its source table and then an
 * optional APPEND or COMPUTE list; tables and relation items can hold further commands, which
 * leads back to parseCommand. All methods share the position i_, which moves forward except where
 * parseItem steps back after a failed guess. SQL in braces and CALC expressions are cut out as
 * text and not examined further.
 */
#include "platform/db/shape_parser.h"

#include "platform/db/dberror.h"

namespace db::shape {

namespace {

const QString kSource = QStringLiteral("db.Shape");

// "#" is part of a name here, whereas the CALC tokenizer reads it as the start of a date.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

class Parser {
public:
    explicit Parser(const QString &text) : t_(text) {}

    Command parseTop()
    {
        Command c = parseCommand();
        skipWs();
        if (i_ < t_.size())
            fail(QStringLiteral("odvečno besedilo za ukazom"));
        return c;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        // i_ counts from 0, so the message adds 1 to show the position as a person would count it.
        raiseError(dberr::SyntaxError, kSource,
                   QStringLiteral("Ukaz SHAPE ni pravilen: %1 (znak %2).").arg(what).arg(i_ + 1), t_);
    }

    void skipWs()
    {
        while (i_ < t_.size() && t_[i_].isSpace())
            ++i_;
    }

    // Skips white space but does not consume the character. After a match the caller has to step
    // over it with ++i_ or call expectChar.
    bool atChar(QChar c)
    {
        skipWs();
        return i_ < t_.size() && t_[i_] == c;
    }

    void expectChar(QChar c)
    {
        if (!atChar(c))
            fail(QStringLiteral("pričakovan znak %1").arg(c));
        ++i_;
    }

    // The keyword at the current position (any letter case, not followed by a name character).
    bool atKeyword(const char *word)
    {
        skipWs();
        const QLatin1String w(word);
        if (i_ + w.size() > t_.size())
            return false;
        if (QStringView(t_).mid(i_, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        // Looking at the next character keeps BY from matching the start of BY_ID.
        const int after = i_ + static_cast<int>(w.size());
        return after >= t_.size() || !isNameChar(t_[after]);
    }

    bool acceptKeyword(const char *word)
    {
        if (!atKeyword(word))
            return false;
        i_ += static_cast<int>(qstrlen(word));
        return true;
    }

    // A name: letters, digits and "_", or [bracketed]; dotted paths are read by readPath.
    QString readName()
    {
        skipWs();
        if (i_ < t_.size() && t_[i_] == QLatin1Char('[')) {
            const int close = t_.indexOf(QLatin1Char(']'), i_);
            if (close < 0)
                fail(QStringLiteral("ime brez zaključnega oklepaja ]"));
            const QString n = t_.mid(i_ + 1, close - i_ - 1);
            i_ = close + 1;
            return n;
        }
        const int s = i_;
        while (i_ < t_.size() && isNameChar(t_[i_]))
            ++i_;
        if (i_ == s)
            fail(QStringLiteral("pričakovano ime"));
        return t_.mid(s, i_ - s);
    }

    QStringList readPath()
    {
        QStringList p;
        p << readName();
        // No white space is skipped before the point, so it must directly follow the previous
        // part. A point inside brackets belongs to the name and does not split the path.
        while (i_ < t_.size() && t_[i_] == QLatin1Char('.')) {
            ++i_;
            p << readName();
        }
        return p;
    }

    // The text between { and the matching }, outside quoted literals, trimmed.
    QString readBraced()
    {
        return readEnclosed(QLatin1Char('{'), QLatin1Char('}'), false,
                            QStringLiteral("manjka zaključni zaviti oklepaj }"))
            .trimmed();
    }

    // The text between ( and the matching ), outside quoted literals and #date# literals.
    QString readParenthesised()
    {
        return readEnclosed(QLatin1Char('('), QLatin1Char(')'), true,
                            QStringLiteral("manjka zaključni oklepaj )"));
    }

    // The text between an opening character and its matching closing one; quoted literals
    // (and, when asked, #…# date literals) are passed over whole.
    QString readEnclosed(QChar open, QChar close, bool skipDateLiterals, const QString &missing)
    {
        expectChar(open);
        const int s = i_;
        QChar quote;
        int depth = 0;
        while (i_ < t_.size()) {
            const QChar c = t_[i_];
            // Inside quotes only the same quote character matters, so brackets there are not
            // counted. A doubled quote works without special handling: it closes the literal and
            // opens it again at once.
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (skipDateLiterals && c == QLatin1Char('#')) {
                const int end = t_.indexOf(QLatin1Char('#'), i_ + 1);
                // Jumps to the closing "#", which the ++i_ below then passes. Without a closing
                // one, the "#" counts as an ordinary character.
                if (end > 0)
                    i_ = end;
            } else if (c == open) {
                ++depth;
            } else if (c == close) {
                // depth counts only the brackets opened after the first. For (a + (b * c)) the
                // inner ")" lowers it from 1 to 0, and the next one ends the text, giving a + (b *
                // c).
                if (depth == 0) {
                    const QString inner = t_.mid(s, i_ - s);
                    ++i_;
                    return inner;
                }
                --depth;
            }
            ++i_;
        }
        fail(missing);
    }

    QString optionalAlias()
    {
        if (acceptKeyword("AS"))
            return readName();
        return {};
    }

    // { sql } | ( SHAPE ... ) | SHAPE ...
    TableExpr parseTable()
    {
        TableExpr te;
        if (atChar(QLatin1Char('{'))) {
            te.sql = readBraced();
        } else if (atChar(QLatin1Char('('))) {
            ++i_;
            // The nested command is held by pointer because a Command itself contains a TableExpr
            // as its source.
            te.command = std::make_shared<Command>(parseCommand());
            expectChar(QLatin1Char(')'));
        } else if (atKeyword("SHAPE")) {
            // Without parentheses the inner command takes the first APPEND or COMPUTE that
            // follows, so parentheses are needed to give that clause to the outer one.
            te.command = std::make_shared<Command>(parseCommand());
        } else {
            fail(QStringLiteral("pričakovan ukaz v zavitih oklepajih {…} ali ugnezden ukaz SHAPE"));
        }
        te.alias = optionalAlias();
        return te;
    }

    Command parseCommand()
    {
        if (!acceptKeyword("SHAPE"))
            fail(QStringLiteral("pričakovana beseda SHAPE"));
        Command c;
        c.source = parseTable();
        if (acceptKeyword("APPEND")) {
            c.action = Command::Append;
            parseItems(c, false);
        } else if (acceptKeyword("COMPUTE")) {
            c.action = Command::Compute;
            parseItems(c, true);
            if (acceptKeyword("BY")) {
                for (;;) {
                    c.by << readPath().join(QLatin1Char('.'));
                    if (!atChar(QLatin1Char(',')))
                        break;
                    ++i_;
                }
            }
        }
        return c;
    }

    void parseItems(Command &c, bool compute)
    {
        // At least one item is required, and a comma must be followed by another, since parseItem
        // fails when it finds none.
        for (;;) {
            c.items.push_back(parseItem(compute));
            if (!atChar(QLatin1Char(',')))
                break;
            ++i_;
        }
    }

    Item parseItem(bool compute)
    {
        Item it;
        if (atChar(QLatin1Char('('))) {
            if (compute)
                fail(QStringLiteral("povezava RELATE je mogoča le v APPEND"));
            ++i_;
            it.kind = Item::Relation;
            it.child = parseTable();
            if (!acceptKeyword("RELATE"))
                fail(QStringLiteral("pričakovana beseda RELATE"));
            for (;;) {
                const QString p = readPath().join(QLatin1Char('.'));
                if (!acceptKeyword("TO"))
                    fail(QStringLiteral("pričakovana beseda TO"));
                if (atKeyword("PARAMETER"))
                    fail(QStringLiteral("parametrizirane povezave niso podprte"));
                const QString ch = readPath().join(QLatin1Char('.'));
                // Stores the parent field first and the child field second, so RELATE id TO
                // parent_id becomes {id, parent_id}.
                it.relate.append({p, ch});
                if (!atChar(QLatin1Char(',')))
                    break;
                ++i_;
            }
            expectChar(QLatin1Char(')'));
            // This alias follows the closing parenthesis and names the relation. An alias directly
            // after the child table was already stored in child.alias by parseTable.
            it.name = optionalAlias();
            return it;
        }
        if (atKeyword("CALC")) {
            acceptKeyword("CALC");
            it.kind = Item::Calc;
            // Only the matching parenthesis is checked here; the expression is kept as text, and
            // its own syntax is not looked at.
            it.expression = readParenthesised();
            it.name = optionalAlias();
            return it;
        }
        static const char *const aggregates[] = {"SUM", "COUNT", "AVG", "MIN", "MAX", "ANY", "STDEV"};
        for (const char *fn : aggregates) {
            if (!atKeyword(fn))
                continue;
            const int keep = i_;
            acceptKeyword(fn);
            if (!atChar(QLatin1Char('('))) { // a column that happens to be named like a function
                // Goes back to before the word so that it can be read again as a path. COMPUTE
                // then accepts it as a reference, while APPEND reports an error.
                i_ = keep;
                break;
            }
            ++i_;
            it.kind = Item::Aggregate;
            it.function = QString::fromLatin1(fn);
            it.path = readPath();
            expectChar(QLatin1Char(')'));
            it.name = optionalAlias();
            return it;
        }
        if (!compute)
            fail(QStringLiteral("pričakovana povezava (…RELATE…), CALC ali funkcija združevanja"));
        it.kind = Item::ChapterRef;
        it.reference = readPath().join(QLatin1Char('.'));
        it.name = optionalAlias();
        return it;
    }

    // A reference, not a copy, so the text must outlive the parser. parseShape ensures this by
    // using the parser only within its own call.
    const QString &t_;
    int i_ = 0;
};

} // namespace

Command parseShape(const QString &text)
{
    Parser p(text);
    return p.parseTop();
}

} // namespace db::shape

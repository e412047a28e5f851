// Tokenizer of Jet SQL.
#include "platform/db/jetsql_tokenizer.h"

#include "platform/vb/error.h"

namespace db::jetsql {

namespace {

constexpr long kSyntaxError = -2147217900; // the provider's number for SQL it cannot read

// Every code unit from 0x80 up counts as part of a word, so a name with a character outside ASCII
// stays one token even where Qt does not class that character as a letter.
bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80; }
bool isWordChar(QChar c) { return isWordStart(c) || c.isDigit(); }

} // namespace

// Always throws. The tokenizer relies on that: after a failed search it goes on to use the index
// as valid, with no else branch.
void raiseSqlError(const QString &description, const QString &detail)
{
    throw vb::Error(kSyntaxError, QStringLiteral("Microsoft JET Database Engine"), description, detail);
}

// One pass from left to right. Each branch leaves i just past what it consumed, at least one
// character, so the loop ends; empty or blank input gives an empty vector.
std::vector<Token> tokenize(const QString &sql)
{
    std::vector<Token> tokens;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.position = i;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A literal; a doubled quote stands for one quote.
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (sql.at(j) == c) {
                    // For 'a''b' the quote at index 2 is followed by another, so j jumps to 4 and
                    // the literal closes at 5. In 'ab'' the last two quotes form a pair, so the
                    // literal counts as unclosed.
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                ++j;
            }
            if (!closed)
                raiseSqlError(QStringLiteral("Niz v stavku SQL ni zaključen."), sql.mid(i));
            t.kind = c == QLatin1Char('\'') ? Token::String : Token::DqString;
            // Outer quotes and doubled quotes stay in the text; literalValue takes them off later.
            t.text = sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('[')) {
            int j = sql.indexOf(QLatin1Char(']'), i + 1);
            if (j < 0)
                raiseSqlError(QStringLiteral("Ime v oglatem oklepaju v stavku SQL ni zaključeno."), sql.mid(i));
            t.kind = Token::Bracketed;
            t.text = sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('#')) {
            int j = sql.indexOf(QLatin1Char('#'), i + 1);
            if (j < 0)
                raiseSqlError(QStringLiteral("Datum v stavku SQL ni zaključen."), sql.mid(i));
            t.kind = Token::Date;
            // Unlike strings and bracketed names, a date loses its delimiters here, and outer
            // blanks too.
            t.text = sql.mid(i + 1, j - i - 1).trimmed();
            i = j + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql.at(i + 1).isDigit() &&
                                   (tokens.empty() || tokens.back().kind == Token::Symbol) &&
                                   !(tokens.size() && tokens.back().isSymbol(")")))) {
            // A leading dot starts a number only at the beginning or after a symbol other than
            // ")", so "= .5" gives the number .5, while "a.5" gives a, "." and 5.
            int j = i;
            while (j < n && sql.at(j).isDigit())
                ++j;
            if (j < n && sql.at(j) == QLatin1Char('.')) {
                ++j;
                while (j < n && sql.at(j).isDigit())
                    ++j;
            }
            if (j < n && (sql.at(j) == QLatin1Char('e') || sql.at(j) == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (sql.at(k) == QLatin1Char('+') || sql.at(k) == QLatin1Char('-')))
                    ++k;
                // The exponent is taken only if a digit follows: 1e-3 is one number, but "2e+"
                // leaves j at the "e" and becomes the word 2e and the symbol "+".
                if (k < n && sql.at(k).isDigit()) {
                    while (k < n && sql.at(k).isDigit())
                        ++k;
                    j = k;
                }
            }
            if (j < n && isWordStart(sql.at(j))) {
                // A name that begins with digits (Jet allows it inside brackets only, but be kind).
                while (j < n && isWordChar(sql.at(j)))
                    ++j;
                t.kind = Token::Word;
                t.text = sql.mid(i, j - i);
                t.upper = t.text.toUpper();
            } else {
                t.kind = Token::Number;
                t.text = sql.mid(i, j - i);
            }
            i = j;
        } else if (isWordStart(c)) {
            int j = i;
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            // VB's text forms of functions (Left$, Mid$, Format$ …) keep their "$" in the name.
            if (j < n && sql.at(j) == QLatin1Char('$') && j + 1 < n && sql.at(j + 1) == QLatin1Char('('))
                ++j;
            t.kind = Token::Word;
            t.text = sql.mid(i, j - i);
            t.upper = t.text.toUpper();
            i = j;
        } else {
            t.kind = Token::Symbol;
            // At the last character mid returns just that one, so no pair matches and the
            // single-character branch takes it.
            QString two = sql.mid(i, 2);
            if (two == QLatin1String("<>") || two == QLatin1String("<=") || two == QLatin1String(">=") ||
                two == QLatin1String("!=")) {
                // Both spellings of "not equal" come out as "<>", so users of the tokens need to
                // test for one only.
                t.text = two == QLatin1String("!=") ? QStringLiteral("<>") : two;
                i += 2;
            } else {
                t.text = QString(c);
                ++i;
            }
        }
        tokens.push_back(std::move(t));
    }
    return tokens;
}

// Expects a String or DqString token with its quotes still on; 'it''s' gives it's.
QString literalValue(const Token &token)
{
    QString quote = token.kind == Token::DqString ? QStringLiteral("\"") : QStringLiteral("'");
    QString inner = token.text.mid(1, token.text.size() - 2);
    return inner.replace(quote + quote, quote);
}

// SQLite reads double quotes as an identifier first, so such a literal is unescaped and quoted
// again: "it's" becomes 'it''s'. Single-quoted text already follows SQLite's rule and passes
// unchanged.
QString sqliteStringLiteral(const Token &token)
{
    if (token.kind == Token::String)
        return token.text;
    QString value = literalValue(token);
    return QLatin1Char('\'') + value.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

} // namespace db::jetsql

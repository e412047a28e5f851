#pragma once
// The tokens of a Jet SQL text. Literals and [bracketed] names are single tokens, so the
// translator never rewrites what is inside them.
#include <QString>

#include <vector>

namespace db::jetsql {

struct Token {
    enum Kind {
        Word,      // a name or keyword (letters, digits, "_", any non-ASCII letter)
        Bracketed, // [name], kept with its brackets
        String,    // 'text' with '' inside, kept as written
        DqString,  // "text" with "" inside: a text literal in Jet
        Number,    // 12, 12.5, .5, 1E3
        Date,      // #…#, without the hashes in `text`
        Symbol,    // operators and punctuation: ( ) , . ; * + - / \ ^ & = < > <= >= <> ! { } ?
    };
    Kind kind = Word;
    QString text;  // as written (Date: the text between the hashes)
    QString upper; // Word: the text in capitals, for keyword tests
    int position = 0; // offset in the statement

    bool isWord(const char *keyword) const { return kind == Word && upper == QLatin1String(keyword); }
    bool isSymbol(const char *symbol) const { return kind == Symbol && text == QLatin1String(symbol); }
};

// Splits a statement; whitespace is dropped. Throws vb::Error on an unterminated literal,
// bracket or date.
std::vector<Token> tokenize(const QString &sql);

// The SQLite text of a Jet text literal token (String or DqString): single quotes, '' inside.
QString sqliteStringLiteral(const Token &token);
// The value of a String or DqString token.
QString literalValue(const Token &token);

// The error the translator raises: a Slovenian description and the offending text as detail.
[[noreturn]] void raiseSqlError(const QString &description, const QString &detail);

} // namespace db::jetsql

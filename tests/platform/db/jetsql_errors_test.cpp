// Text the translator cannot translate raises a vb::Error with a Slovenian description and the
// offending text as detail; literals and bracketed names pass through untouched.
#include "platform/db/jetsql.h"
#include "platform/db/jetsql_tokenizer.h"
#include "platform/vb/error.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <random>

using db::translateJetSql;

namespace {

// A malformed statement and a piece of text that the error's detail must contain. The match is by
// substring and respects case, so a case need not spell out the whole detail. An empty piece
// matches any detail, so the empty statement is checked only for its number and description.
struct BadCase {
    const char *sql;
    const char *detailContains;
};

class JetSqlErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(JetSqlErrors, RaiseAnErrorNamingTheText)
{
    const BadCase &c = GetParam();
    try {
        translateJetSql(QString::fromUtf8(c.sql));
        // Reached only when the translator accepts the text. An exception of another type is not
        // caught below and fails the test as well.
        FAIL() << "no error for: " << c.sql;
    } catch (const vb::Error &e) {
        // The number is the same for each malformed statement, whatever is wrong with it; only the
        // detail tells the cases apart.
        EXPECT_EQ(e.number(), -2147217900);
        EXPECT_FALSE(e.description().isEmpty());
        EXPECT_TRUE(e.detail().contains(QString::fromUtf8(c.detailContains))) << e.detail().toStdString();
    }
}

// An unclosed quote, bracket, hash or parenthesis is named from its opening mark on. A literal may
// also be well formed and still fail on its value: #2/30/2012# and '31.2.2012' both name a day
// that February lacks.
INSTANTIATE_TEST_SUITE_P(Malformed, JetSqlErrors, ::testing::Values(
    BadCase{"select * from t where a = 'abc", "'abc"},
    BadCase{"select * from [t where a = 1", "[t where"},
    BadCase{"select * from t where (a = 1", "(a = 1"},
    BadCase{"select * from t where a = 1)", ")"},
    BadCase{"select * from t where d = #2/30/2012#", "#2/30/2012#"},
    BadCase{"select * from t where d = #abc", "#abc"},
    BadCase{"select * from t where d >= datevalue('31.2.2012')", "'31.2.2012'"},
    BadCase{"select iif(a, b) from t", "iif(a, b)"},
    BadCase{"select left(a) from t", "left(a)"},
    BadCase{"selec * from t", "selec"},
    BadCase{"", ""},
    BadCase{"select * from t; delete * from t", "; delete"},
    BadCase{"select a + from t", "+ from"},
    BadCase{"select top x * from t", "top x"},
    BadCase{"delete * where a = 1", "delete"},
    BadCase{"create table t (a WHATEVER)", "WHATEVER"},
    BadCase{"select a as from t", "as from"}
));

TEST(JetSqlTokens, LiteralsAndBracketedNamesAreNeverRewritten)
{
    db::TranslatedSql t = translateJetSql(QStringLiteral(
        "select [Left(x)], 'iif(a,b,c) & true #1/2/2003#', [Žiro račun] from [delete * from] where x = 'it''s'"));
    // The bracketed name and the literal hold a call, an operator, TRUE and a date, each of which
    // would be open to rewriting outside them. The literal column has no name, so it gets
    // Expr1000, while plain columns get no alias.
    EXPECT_EQ(t.sql.toStdString(), QStringLiteral("SELECT [Left(x)], 'iif(a,b,c) & true #1/2/2003#' AS [Expr1000], "
                                                  "[Žiro račun] FROM [delete * from] WHERE x = 'it''s'").toStdString());
    // A double-quoted literal becomes a single-quoted one with its quotes kept.
    EXPECT_EQ(translateJetSql(QStringLiteral("select \"a'b\"\"c\" as x from t")).sql.toStdString(),
              "SELECT 'a''b\"c' AS [x] FROM t");
    // DELETE * FROM and TOP become SQLite's forms.
    EXPECT_EQ(translateJetSql(QStringLiteral("delete * from  obol  where izvor='R'")).sql.toStdString(),
              "DELETE FROM obol WHERE izvor = 'R'");
    // The count moves from behind SELECT to the end of the statement.
    EXPECT_EQ(translateJetSql(QStringLiteral("SELECT TOP 1 * FROM nalogi")).sql.toStdString(), "SELECT * FROM nalogi LIMIT 1");
}

TEST(JetSqlTokens, TokenizerKeepsLiteralsWhole)
{
    auto tokens = db::jetsql::tokenize(QStringLiteral("a<>'x''y' [b c]#1/2/2003# \"q\" 1.5e3"));
    // The checks below index up to 6, so a wrong count has to stop the test here.
    ASSERT_EQ(tokens.size(), 7u);
    EXPECT_EQ(tokens[1].text, QStringLiteral("<>"));
    EXPECT_EQ(tokens[2].text, QStringLiteral("'x''y'"));
    EXPECT_EQ(tokens[3].text, QStringLiteral("[b c]"));
    EXPECT_EQ(tokens[4].kind, db::jetsql::Token::Date);
    // A date's text comes without its hashes, whereas quoted texts and bracketed names keep their
    // delimiters.
    EXPECT_EQ(tokens[4].text, QStringLiteral("1/2/2003"));
    EXPECT_EQ(tokens[5].kind, db::jetsql::Token::DqString);
    EXPECT_EQ(tokens[6].text, QStringLiteral("1.5e3"));
}

// Any jumble of Jet words either translates or raises vb::Error; nothing else escapes.
TEST(JetSqlErrors, ScrambledStatementsNeverEscapeAsAnythingButVbError)
{
    const QStringList vocabulary = {
        "SELECT", "*", "FROM", "t", "WHERE", "a", "=", "<>", "<", "(", ")", ",", "'x'", "'it''s'", "\"q\"", "#1/2/2003#",
        "#bad#", "1", "2.5", "-", "/", "\\", "&", "^", "MOD", "AND", "OR", "NOT", "LIKE", "IS", "NULL", "IN", "BETWEEN",
        "EXISTS", "iif", "isnull", "nz", "left", "mid", "datevalue", "'1.3.2012'", "TOP", "DISTINCTROW", "AS", "[x y]",
        "GROUP", "ORDER", "BY", "HAVING", "UNION", "ALL", "INTO", "INSERT", "UPDATE", "SET", "DELETE", "CREATE", "TABLE",
        "INDEX", "ON", "DROP", "ALTER", "ADD", "COLUMN", "TEXT", "COUNTER", "CONSTRAINT", "PRIMARY", "KEY", "INNER",
        "JOIN", "LEFT", "VALUES", ";", ".", "TRUE", "GK", "count", "first", "switch", "choose", "DESC"};
    // The fixed seed gives the same statements in each run, so a failure can be repeated. Changing
    // the vocabulary or its order changes them.
    std::mt19937 random(12345);
    for (int i = 0; i < 20000; ++i) {
        QStringList words;
        // About half the statements get a leading SELECT, so that more of them reach the parsing
        // behind the first word.
        if (random() % 2)
            words << QStringLiteral("SELECT");
        // Adds 1 to 12 words, as the remainder runs from 0 to 11.
        for (int n = 1 + int(random() % 12); n > 0; --n)
            words << vocabulary[int(random() % vocabulary.size())];
        try {
            translateJetSql(words.join(QLatin1Char(' ')));
        } catch (const vb::Error &) {
        }
    }
}

} // namespace

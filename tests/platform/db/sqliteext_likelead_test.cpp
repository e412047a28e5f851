// Jet's LIKE matches a pattern without a run before its end ("4*", "Z4_%") over its lead only.
// Every pattern and text below is matched by that walk, by the walk that serves every pattern,
// and through the LIKE operator on SQLite (a constant pattern over the rows of a table, a pattern
// from a column, an escape character): all must agree.
#include "platform/db/sqliteext_fixture.h"
#include "platform/db/sqliteext_internal.h"

#include <gtest/gtest.h>

namespace {

using db::sqliteext::LikeWalk;
using db::sqliteext::likeMatches;

const char *const kLeadPatterns[] = {
    // A lead and a closing run, as the statement's ledger reads its postings.
    "4%", "7*", "Z4_%", "Z7_%", "40#*", "č*", "Č%", "š?*", "ab*", "AB*", "[a-c]*", "[!4]*", "[č-ž]%", "1,5*",
    // Without a closing run: the text must end with the lead.
    "", "4", "Z4_", "a#b", "?", "??", "[š]", "ŽABA",
    // Runs inside: only the full walk.
    "*", "%", "*4", "4*5", "*ab?", "a*b*c", "*č*", "Z*%", "%%", "*#*", "[*]*", "a[]b*", "a[!]*", "[", "[a*", "]*"};

const char *const kLeadTexts[] = {"", "4", "40", "400", "41a", "4Z", "5", "7", "70000", "74", "Z4", "Z4A", "Z4A12", "z4a",
                              "Z7_1", "Z44", "Z", "ab", "AB", "aB", "abc", "abcabd", "axbyc", "a1b", "a12b", "č",
                              "Č", "čaj", "ČEBULA", "cebula", "šš", "Š1", "ž", "ŽABA", "žaba", "zaba", "*", "[", "]",
                              "a[b", "1,5", "1,50", " 4", "4 ", "ĆĐ", "ß", "😀4", "4😀"};

QString leadQuoted(const char *text) { return QString::fromUtf8(text).replace(QLatin1Char('\''), QStringLiteral("''")); }

} // namespace

TEST(JetLikeLead, TheLeadWalkAndTheOperatorAgreeWithTheFullWalk)
{
    dbsqltest::MemoryDb db;
    db.exec(QStringLiteral("CREATE TABLE texts (n INTEGER, v TEXT); CREATE TABLE pairs (p TEXT, v TEXT)"));
    int n = 0;
    for (const char *t : kLeadTexts)
        db.exec(QStringLiteral("INSERT INTO texts VALUES (%1, '%2')").arg(n++).arg(leadQuoted(t)));
    for (const char *p : kLeadPatterns) {
        // The operator with a constant pattern, over every text in one statement.
        const QStringList rows = db.rows(QStringLiteral("SELECT v LIKE '%1' FROM texts ORDER BY n").arg(leadQuoted(p)));
        ASSERT_EQ(rows.size(), int(std::size(kLeadTexts))) << p;
        for (size_t i = 0; i < std::size(kLeadTexts); ++i) {
            const QByteArray pattern(p), text(kLeadTexts[i]);
            const bool full = likeMatches(pattern, text, LikeWalk::InFull);
            EXPECT_EQ(likeMatches(pattern, text, LikeWalk::Usual), full) << "'" << text.constData() << "' LIKE '" << p << "'";
            EXPECT_EQ(rows[int(i)], full ? QStringLiteral("1") : QStringLiteral("0"))
                << "'" << text.constData() << "' LIKE '" << p << "'";
            db.exec(QStringLiteral("INSERT INTO pairs VALUES ('%1', '%2')").arg(leadQuoted(p), leadQuoted(kLeadTexts[i])));
        }
    }
    // The pattern from a column (SQLite keeps no compiled pattern then): the same answers.
    const QStringList byColumn = db.rows(QStringLiteral("SELECT p, v, v LIKE p FROM pairs"));
    ASSERT_EQ(byColumn.size(), int(std::size(kLeadPatterns) * std::size(kLeadTexts)));
    for (const QString &row : byColumn) {
        const QStringList cells = row.split(QLatin1Char('|'));
        const bool full = likeMatches(cells[0].toUtf8(), cells[1].toUtf8(), LikeWalk::InFull);
        EXPECT_EQ(cells[2], full ? QStringLiteral("1") : QStringLiteral("0")) << row.toStdString();
    }
}

TEST(JetLikeLead, KnownAnswersOfTheLeadWalk)
{
    // The answers themselves, so that both walks cannot be wrong together.
    const struct {
        const char *text, *pattern;
        bool matches;
    } cases[] = {
        {"4", "4%", true},        {"400", "4%", true},       {"54", "4%", false},       {"", "4%", false},
        {"Z4A12", "Z4_%", true},  {"z4a", "Z4_%", true},     {"Z4", "Z4_%", false},     {"Z44", "Z4_%", true},
        {"Z7_1", "Z4_%", false},  {"ČEBULA", "č*", true},    {"cebula", "č*", false},   {"ab", "AB*", true},
        {"40", "40#*", false},    {"400", "40#*", true},     {"40a", "40#*", false},    {"a1b", "a#b", true},
        {"a12b", "a#b", false},   {"", "", true},            {"a", "", false},          {"šš", "š?*", true},
        {"š", "š?*", false},      {"1,50", "1,5*", true},    {"😀4", "?4", true},      {"4😀", "4?", true},
        {"ŽABA", "žaba", true},   {"zaba", "žaba", false},   {"b", "[a-c]*", true},     {"4", "[!4]*", false},
    };
    for (const auto &c : cases) {
        for (LikeWalk walk : {LikeWalk::Usual, LikeWalk::InFull})
            EXPECT_EQ(likeMatches(c.pattern, c.text, walk), c.matches)
                << "'" << c.text << "' LIKE '" << c.pattern << "' (" << (walk == LikeWalk::Usual ? "usual" : "full") << ")";
    }
}

TEST(JetLikeLead, NullsNumbersAndEscapesThroughTheOperator)
{
    dbsqltest::MemoryDb db;
    const struct {
        const char *sql, *value;
    } cases[] = {
        {"SELECT NULL LIKE '4%'", "<null>"},
        {"SELECT '4' LIKE NULL", "<null>"},
        {"SELECT 45 LIKE '4%'", "1"},
        {"SELECT 54 LIKE '4%'", "0"},
        {"SELECT 1.5 LIKE '1,5%'", "1"},
        {"SELECT 15 LIKE '1#'", "1"},
        {"SELECT 'a*b' LIKE 'a\\*%' ESCAPE '\\'", "1"},
        {"SELECT 'axb' LIKE 'a\\*%' ESCAPE '\\'", "0"},
        {"SELECT '4%x' LIKE '4\\%%' ESCAPE '\\'", "1"},
        {"SELECT '45' LIKE '4\\%%' ESCAPE '\\'", "0"},
        {"SELECT '4_' LIKE '4\\_' ESCAPE '\\'", "1"},
        {"SELECT '45' LIKE '4\\_' ESCAPE '\\'", "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(db.value(QString::fromUtf8(c.sql)), QString::fromUtf8(c.value)) << c.sql;
    // A column of mixed values: texts, numbers and Nulls under one constant pattern.
    db.exec(QStringLiteral("CREATE TABLE m (n INTEGER, v); INSERT INTO m VALUES (1, '45'), (2, 45), (3, NULL), (4, 4.5),"
                           " (5, 'x4'), (6, '4')"));
    EXPECT_EQ(db.rows(QStringLiteral("SELECT n, v LIKE '4%' FROM m ORDER BY n")),
              (QStringList{"1|1", "2|1", "3|<null>", "4|1", "5|0", "6|1"}));
}

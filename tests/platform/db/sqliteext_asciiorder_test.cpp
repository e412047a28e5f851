// The SLNOCASE collation compares ASCII byte by byte and decodes only from the first characters
// beyond ASCII that differ: its order must be VB's text compare of the whole texts for every
// pair, whichever way a pair takes.
#include "platform/vb/strings.h"
#include "sqliteext_fixture.h"

using dbsqltest::MemoryDb;

// Runs every ordered pair from one list of texts, each text with itself included, through a single
// prepared comparison and checks that SQLite's answer has the same sign as vb::textCompare. The
// list joins chosen words with texts generated from the ASCII characters, and a count of
// mismatches decides the result at the end.
TEST(SqliteExtAsciiOrder, EveryPairOrdersAsTheFullTextCompare)
{
    QStringList texts = {
        QString(), QStringLiteral(" "), QStringLiteral("  "), QStringLiteral("a "), QStringLiteral("a  "), QStringLiteral("A"),
        QStringLiteral("4000"), QStringLiteral("400"), QStringLiteral("40 "), QStringLiteral("40_1"), QStringLiteral("40-1"),
        QStringLiteral("Z4_"), QStringLiteral("z4-"), QStringLiteral("Z40"), QStringLiteral("abc"), QStringLiteral("ABC "),
        QStringLiteral("aBc1"), QStringLiteral("č"), QStringLiteral("Č"), QStringLiteral("c"), QStringLiteral("C "),
        QStringLiteral("d"), QStringLiteral("š"), QStringLiteral("Š "), QStringLiteral("s"), QStringLiteral("t"),
        QStringLiteral("ž"), QStringLiteral("Ž"), QStringLiteral("z"), QStringLiteral("ć"), QStringLiteral("đ"),
        QStringLiteral("é"), QStringLiteral("E"), QStringLiteral("ée"), QStringLiteral("eé"), QStringLiteral("Ee"),
        QStringLiteral("čas"), QStringLiteral("ČAS "), QStringLiteral("casa"), QStringLiteral("Čz"), QStringLiteral("čas1"),
        QStringLiteral("Šola"), QStringLiteral("šolA"), QStringLiteral("sola"), QStringLiteral("Žaga "), QStringLiteral("zaga"),
        QStringLiteral("ab č"), QStringLiteral("AB Č"), QStringLiteral("ab c"), QStringLiteral("ab ć"), QStringLiteral("abé1"),
        QStringLiteral("abe2"), QStringLiteral("ABÉ2"), QStringLiteral("1č"), QStringLiteral("1Ž"), QStringLiteral("1z"),
        QStringLiteral("€"), QStringLiteral("a€"), QStringLiteral("a\U0001F600"), QStringLiteral("a\u00A0"), QStringLiteral("a\u0301"),
    };
    // Each ASCII character, control characters included, stands once alone and once between two
    // others, so ka1 and k_1 first differ in the middle.
    for (char16_t c = 0; c < 128; ++c) {
        texts << QString(QChar(c));
        texts << QStringLiteral("k") + QChar(c) + QStringLiteral("1");
    }
    MemoryDb db;
    sqlite3_stmt *stmt = nullptr;
    // COLLATE binds to ?2 alone, which is enough to set the collation of the comparison; a against
    // b gives 0 - 1 = -1.
    ASSERT_EQ(sqlite3_prepare_v2(db.handle(), "SELECT (?1 > ?2 COLLATE SLNOCASE) - (?1 < ?2 COLLATE SLNOCASE)", -1, &stmt, nullptr),
              SQLITE_OK);
    int wrong = 0;
    for (const QString &a : texts) {
        const QByteArray ua = a.toUtf8();
        for (const QString &b : texts) {
            const QByteArray ub = b.toUtf8();
            // The byte length is passed because texts made from character 0 hold a NUL, where -1
            // would cut them. SQLITE_STATIC makes no copy, so ua and ub must outlive the step.
            sqlite3_bind_text(stmt, 1, ua.constData(), int(ua.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt, 2, ub.constData(), int(ub.size()), SQLITE_STATIC);
            ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
            const int full = vb::textCompare(a, b);
            const int expected = full < 0 ? -1 : full > 0 ? 1 : 0;
            const int got = sqlite3_column_int(stmt, 0);
            // Every mismatch is counted but only the first 20 are printed: 25 wrong pairs give 20
            // messages and a final count of 25.
            if (got != expected && ++wrong <= 20)
                ADD_FAILURE() << QString(a).toHtmlEscaped().toStdString() << " vs " << b.toStdString() << ": " << got
                              << " instead of " << expected;
            sqlite3_reset(stmt);
        }
    }
    sqlite3_finalize(stmt);
    EXPECT_EQ(wrong, 0);
}

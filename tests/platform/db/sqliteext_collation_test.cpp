// The SLNOCASE collation: Jet's text order under Slovenian settings, in comparisons, ORDER BY,
// GROUP BY, DISTINCT and unique indexes.
#include "platform/vb/strings.h"
#include "sqliteext_fixture.h"

using dbsqltest::MemoryDb;

namespace {

// Checks the collation from two sides, each test in its own MemoryDb, whose constructor registers
// the extensions. The first two tests declare it on a column, so that plain SQL uses it without
// naming it, and compare the rows with fixed answers. The last names it in a prepared comparison
// and takes its answers from vb::textCompare.
TEST(SqliteExtCollation, OrdersTheSlovenianAlphabetWithoutRegardToCase)
{
    MemoryDb db;
    db.exec(QStringLiteral("CREATE TABLE t (s VARCHAR(20) COLLATE SLNOCASE);"
                           "INSERT INTO t VALUES ('d'),('Č'),('c'),('ž'),('Z'),('š'),('S'),('t'),('a'),('B');"));
    // A letter with a caron follows its plain letter and precedes the next one: c, Č, d. Byte
    // order would put the capitals B, S and Z before a.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT s FROM t ORDER BY s")).join(QLatin1Char(' ')),
              QStringLiteral("a B c Č d S š t Z ž"));
}

TEST(SqliteExtCollation, ComparesGroupsAndIndexesTextsThatDifferOnlyInCase)
{
    MemoryDb db;
    db.exec(QStringLiteral("CREATE TABLE t (s VARCHAR(20) COLLATE SLNOCASE, n INTEGER);"
                           "INSERT INTO t VALUES ('Čebula',1),('čEBULA',2),('cebula',4);"));
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM t WHERE s = 'ČEBULA'")), QStringLiteral("2"));
    // All three rows qualify: cebula because c sorts before č, the other two because e sorts
    // before z after an equal first letter.
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM t WHERE s < 'čz'")), QStringLiteral("3"));
    // With n of 1, 2 and 4 a sum tells which rows were grouped: 4 is cebula alone, 3 is 1 + 2 from
    // the two spellings of Čebula.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT sum(n) FROM t GROUP BY s ORDER BY s")),
              (QStringList{QStringLiteral("4"), QStringLiteral("3")}));
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(DISTINCT s) FROM t")), QStringLiteral("2"));
    db.exec(QStringLiteral("CREATE TABLE u (s VARCHAR(20) COLLATE SLNOCASE PRIMARY KEY)"));
    db.exec(QStringLiteral("INSERT INTO u VALUES ('Šola')"));
    // rows() returns the failure as text, where exec() would fail the test. An accepted insert
    // gives an empty list, and value(0) then yields an empty string.
    EXPECT_TRUE(db.rows(QStringLiteral("INSERT INTO u VALUES ('šOLA')")).value(0).startsWith(QStringLiteral("ERROR")));
    // An index built with the collation finds rows by it.
    EXPECT_EQ(db.value(QStringLiteral("SELECT s FROM u WHERE s = 'ŠOLA'")), QStringLiteral("Šola"));
}

TEST(SqliteExtCollation, AgreesWithVbTextCompareOnEveryPair)
{
    MemoryDb db;
    const QStringList texts = {
        QString(), QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("ab"), QStringLiteral("aB1"), QStringLiteral("Ab2"),
        QStringLiteral("1000"), QStringLiteral("100"), QStringLiteral("10-0"), QStringLiteral("10 0"), QStringLiteral("z"),
        QStringLiteral("č"), QStringLiteral("Čz"), QStringLiteral("ca"), QStringLiteral("cz"), QStringLiteral("d"),
        QStringLiteral("é"), QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("ž1"), QStringLiteral("Z9"),
        QStringLiteral("2012-03-01"), QStringLiteral("2012-03-01 10:00:00"), QStringLiteral("2012-10-01"),
        QStringLiteral("x_y"), QStringLiteral("x-y"), QStringLiteral("xy"), QStringLiteral("X Y"), QStringLiteral("šola"),
        QStringLiteral("sola"), QStringLiteral("Šolar"), QStringLiteral("ABC\u0301"),
    };
    sqlite3_stmt *stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.handle(), "SELECT (?1 > ?2 COLLATE SLNOCASE) - (?1 < ?2 COLLATE SLNOCASE)", -1, &stmt, nullptr),
              SQLITE_OK);
    for (const QString &a : texts) {
        for (const QString &b : texts) {
            QByteArray ua = a.toUtf8(), ub = b.toUtf8();
            // SQLITE_TRANSIENT has SQLite copy the bytes, so the binding does not depend on the
            // lifetime of ua and ub.
            sqlite3_bind_text(stmt, 1, ua.constData(), ua.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, ub.constData(), ub.size(), SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
            int expected = vb::textCompare(a, b);
            expected = expected < 0 ? -1 : expected > 0 ? 1 : 0;
            EXPECT_EQ(sqlite3_column_int(stmt, 0), expected) << a.toStdString() << " vs " << b.toStdString();
            // Without the reset, SQLite refuses to bind the next pair to a statement that has
            // already been stepped.
            sqlite3_reset(stmt);
        }
    }
    sqlite3_finalize(stmt);
}

} // namespace

// The NOCASE collation: Jet's text order under Slovenian settings, in comparisons, ORDER BY,
// GROUP BY, DISTINCT and unique indexes.
#include "sqliteext_fixture.h"

using dbsqltest::MemoryDb;

namespace {

TEST(SqliteExtCollation, OrdersTheSlovenianAlphabetWithoutRegardToCase)
{
    MemoryDb db;
    db.exec(QStringLiteral("CREATE TABLE t (s VARCHAR(20) COLLATE NOCASE);"
                           "INSERT INTO t VALUES ('d'),('Č'),('c'),('ž'),('Z'),('š'),('S'),('t'),('a'),('B');"));
    EXPECT_EQ(db.rows(QStringLiteral("SELECT s FROM t ORDER BY s")).join(QLatin1Char(' ')),
              QStringLiteral("a B c Č d S š t Z ž"));
}

TEST(SqliteExtCollation, ComparesGroupsAndIndexesTextsThatDifferOnlyInCase)
{
    MemoryDb db;
    db.exec(QStringLiteral("CREATE TABLE t (s VARCHAR(20) COLLATE NOCASE, n INTEGER);"
                           "INSERT INTO t VALUES ('Čebula',1),('čEBULA',2),('cebula',4);"));
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM t WHERE s = 'ČEBULA'")), QStringLiteral("2"));
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM t WHERE s < 'čz'")), QStringLiteral("3"));
    EXPECT_EQ(db.rows(QStringLiteral("SELECT sum(n) FROM t GROUP BY s ORDER BY s")),
              (QStringList{QStringLiteral("4"), QStringLiteral("3")}));
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(DISTINCT s) FROM t")), QStringLiteral("2"));
    db.exec(QStringLiteral("CREATE TABLE u (s VARCHAR(20) COLLATE NOCASE PRIMARY KEY)"));
    db.exec(QStringLiteral("INSERT INTO u VALUES ('Šola')"));
    EXPECT_TRUE(db.rows(QStringLiteral("INSERT INTO u VALUES ('šOLA')")).value(0).startsWith(QStringLiteral("ERROR")));
    // An index built with the collation finds rows by it.
    EXPECT_EQ(db.value(QStringLiteral("SELECT s FROM u WHERE s = 'ŠOLA'")), QStringLiteral("Šola"));
}

} // namespace

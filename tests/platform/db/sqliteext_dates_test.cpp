// A stored date in a user's own statements is its serial number in the aggregates and the
// numeric functions, as Jet reads a date column: Sum and Avg of a date column, CDbl, CLng, Int and
// Fix of a date.
#include "platform/db/sqliteext_fixture.h"

using dbsqltest::MemoryDb;

TEST(SqliteExtDates, AStoredDateIsItsSerialNumberInAggregatesAndNumericFunctions)
{
    MemoryDb db;
    db.exec("CREATE TABLE t (dur DATETIME, znesek CURRENCY);"
            "INSERT INTO t VALUES ('2012-02-28', 1), ('2012-02-29', 2), (NULL, 3);");
    // 28.2.2012 is day 40967 counted from 30.12.1899.
    EXPECT_EQ(db.rows("SELECT sum(dur), avg(dur), sum(znesek) FROM t"), QStringList{"81935.0|40967.5|6"});
    const struct {
        const char *sql, *value;
    } cases[] = {
        {"jet_cdbl('2012-02-28')", "40967.0"},
        {"jet_clng('2012-02-28')", "40967"},
        {"jet_cdbl('2012-02-28 12:00:00')", "40967.5"},
        {"jet_int('2012-02-28 18:30:00')", "2012-02-28"},
        {"jet_fix('2012-02-28 18:30:00')", "2012-02-28"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(db.value(QStringLiteral("SELECT ") + QString::fromLatin1(c.sql)), QString::fromLatin1(c.value)) << c.sql;
    EXPECT_EQ(db.value("SELECT jet_int(jet_now()) = jet_date()"), "1");
}

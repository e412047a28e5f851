// The row identity of a table (its INTEGER PRIMARY KEY) ordered against a number is left to
// SQLite, which then reads only that range of rows; any other column, and a column of another
// table than the one of the WHERE at hand, still compares by value as Jet compares it.
#include "platform/db/fixture.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

const char *kSql =
    "CREATE TABLE a (id INTEGER PRIMARY KEY, n VARCHAR(10));"
    "CREATE TABLE b (id INTEGER PRIMARY KEY DESC, n VARCHAR(10));"
    "CREATE TABLE c (id INT PRIMARY KEY, n VARCHAR(10));"
    "CREATE TABLE d (id INTEGER PRIMARY KEY, n VARCHAR(10)) WITHOUT ROWID;"
    "CREATE TABLE e (id VARCHAR(10), n VARCHAR(10));"
    "INSERT INTO a VALUES (1, 'a1'), (5, 'a5'), (30, 'a30'), (400, 'a400');"
    // A text the column's affinity keeps as text, which Jet still reads as 1.5.
    "INSERT INTO b VALUES (1, 'b1'), ('1,5', 'b1,5'), (400, 'b400');"
    "INSERT INTO c VALUES (1, 'c1'), ('1,5', 'c1,5'), (400, 'c400');"
    "INSERT INTO d VALUES (1, 'd1'), ('1,5', 'd1,5'), (400, 'd400');"
    "INSERT INTO e VALUES ('30', 'e30'), ('400', 'e400'), ('5', 'e5');";

QString names(const std::shared_ptr<db::Connection> &cn, const QString &sql)
{
    auto rs = dbtest::openQuery(cn, sql);
    QStringList out;
    while (!rs->EOF()) {
        out << rs->Fields(QStringLiteral("n")).Value().toString();
        rs->MoveNext();
    }
    out.sort();
    return out.join(QLatin1Char(' '));
}

} // namespace

TEST(JetRowIdentity, RangeOfTheRowIdentityAndJetOrderElsewhere)
{
    dbtest::Fixture fx;
    fx.create("T.MDB", kSql);
    auto cn = fx.open("T.MDB");
    const struct {
        const char *sql;
        const char *rows;
    } cases[] = {
        {"SELECT n FROM a WHERE id <= 30", "a1 a30 a5"},
        {"SELECT n FROM a WHERE 30 < ID", "a400"},
        {"SELECT n FROM [A] WHERE a.id > 4 AND [id] < 400", "a30 a5"},
        {"SELECT n FROM a WHERE id >= 1.5", "a30 a400 a5"},
        // Not a row identity: the column's text reads as a number.
        {"SELECT n FROM b WHERE id <= 30", "b1 b1,5"},
        {"SELECT n FROM c WHERE id <= 30", "c1 c1,5"},
        {"SELECT n FROM d WHERE id <= 30", "d1 d1,5"},
        {"SELECT n FROM e WHERE id <= 100", "e30 e5"},
        // The column of the other table keeps Jet's order, inside a subquery and around it.
        {"SELECT n FROM e WHERE EXISTS (SELECT 1 FROM a WHERE e.id <= 100)", "e30 e5"},
        {"SELECT n FROM a WHERE id IN (SELECT id FROM e WHERE id <= 100)", "a30 a5"},
        {"SELECT n FROM a WHERE id IN (SELECT id FROM e GROUP BY id HAVING id <= 100)", "a30 a5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(names(cn, QString::fromUtf8(c.sql)).toStdString(), c.rows) << c.sql;

    // SQLite reads only the range of the row identity.
    QStringList run;
    {
        dbtest::StatementLog log(cn);
        names(cn, QStringLiteral("SELECT n FROM a WHERE id <= 30"));
        run = log.statements;
    }
    const QStringList selects = run.filter(QStringLiteral("FROM a WHERE"));
    ASSERT_EQ(selects.size(), 1) << run.join('\n').toStdString();
    const QStringList plan = dbtest::queryPlan(cn->sqliteHandle(), selects[0]);
    EXPECT_EQ(plan.filter(QStringLiteral("INTEGER PRIMARY KEY")).size(), 1) << plan.join('\n').toStdString();
}

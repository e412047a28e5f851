// Sums of stored amounts the program cannot hold: a table whose amounts cannot all be added is
// refused by its column and the rows that pass the limit together, and a SUM of a currency
// column read from the database past the range of an amount names its column and its group's
// key, never reads as another number.
#include "platform/db/columnsums.h"
#include "platform/db/ado.h"
#include "platform/db/fixture.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"

#include "support/qstringprint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const char *kPlan = "CREATE TABLE plan (vsp VARCHAR(8), Strm VARCHAR(15), znesek CURRENCY, faktor DOUBLE);";

struct StoredSums : ::testing::Test {
    dbtest::Fixture fx;
    std::shared_ptr<db::Connection> cn;
    void fill(const char *rows)
    {
        fx.create("ZEV.MDB", QString::fromLatin1(kPlan) + QStringLiteral("INSERT INTO plan VALUES ") + QString::fromLatin1(rows));
        cn = fx.open("ZEV.MDB");
    }
    // The refusal's description, or "" when the amounts can all be added.
    QString refusal(const char *column, int type)
    {
        try {
            db::requireSumsHeld(cn, "plan", QString::fromLatin1(column), {"vsp", "Strm"}, type, "Znesek");
        } catch (const db::SumNotHeld &e) {
            EXPECT_EQ(e.number(), 6);
            return e.description();
        }
        return {};
    }
};

} // namespace

TEST_F(StoredSums, AColumnWhoseAmountsCannotAllBeAddedNamesTheRowsThatPassTheLimit)
{
    const struct {
        const char *rows, *column;
        int type;
        const char *expected; // the rows named, "" when held
    } cases[] = {
        // Each fits an amount; two together do not. The largest first, no more than pass it.
        {"('101','1100',900000000000000,0), ('101','1200',900000000000000,0), ('102','1300',5,0)", "znesek",
         db::adCurrency, "101/1100, 101/1200"},
        {"('101','1100',500000000000000,0), ('101','1200',400000000000000,0), ('102','1300',10,0)", "znesek",
         db::adCurrency, ""},
        // Positive and negative amounts are added apart: each side must be held by itself.
        {"('101','1100',900000000000000,0), ('101','1200',-900000000000000,0), ('102','1300',900000000000000,0)",
         "znesek", db::adCurrency, "101/1100, 102/1300"},
        {"('101','1100',-900000000000000,0), ('101','1200',-100000000000000,0), ('102','1300',-5,0)", "znesek",
         db::adCurrency, "101/1100, 101/1200"},
        // Floating amounts: a sum past the largest double.
        {"('1','a',0,1e308), ('2','b',0,1e308), ('3','c',0,1)", "faktor", db::adDouble, "1/a, 2/b"},
        {"('1','a',0,1e308), ('2','b',0,-1e308), ('3','c',0,NULL)", "faktor", db::adDouble, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        fill(c.rows);
        const QString expected = *c.expected ? QStringLiteral("Vsota stolpca \"Znesek\" je prevelika, program je ne more "
                                                              "izračunati (vrstice %1).")
                                                   .arg(QString::fromLatin1(c.expected))
                                             : QString();
        EXPECT_EQ(refusal(c.column, c.type), expected);
        cn.reset();
    }
}

TEST_F(StoredSums, AChangeIsHeldWhenBothSidesStayWithinTheLimit)
{
    db::ColumnSums s;
    s.positive = 900000000000000.0L;
    s.negative = -1;
    EXPECT_TRUE(db::sumsHeldAfter(s, 0, 22337203685477.0, db::adCurrency));
    EXPECT_FALSE(db::sumsHeldAfter(s, 0, 22337203685478.0, db::adCurrency));
    // The row's own stored amount is replaced, not added to.
    EXPECT_TRUE(db::sumsHeldAfter(s, 900000000000000.0, 900000000000000.0, db::adCurrency));
    EXPECT_FALSE(db::sumsHeldAfter(s, 0, -922337203685477.0, db::adCurrency));
    EXPECT_FALSE(db::sumsHeldAfter(s, 0, NAN, db::adDouble));
    // A side already past the limit (stored by another program) takes a change that lessens it.
    s.positive = 1.8e15L;
    EXPECT_TRUE(db::sumsHeldAfter(s, 900000000000000.0, 1, db::adCurrency));
    EXPECT_FALSE(db::sumsHeldAfter(s, 1, 2, db::adCurrency));
    db::ColumnSums d;
    d.positive = 1e308L;
    EXPECT_FALSE(db::sumsHeldAfter(d, 0, 1e308, db::adDouble));
    EXPECT_TRUE(db::sumsHeldAfter(d, 0, 1e307, db::adDouble));
}

// A SUM of a currency column read past the range of an amount: its column and the group it sums
// are named, the query is not read as a table of other numbers. A sum that fits reads exact.
TEST_F(StoredSums, ASumOfACurrencyColumnPastTheRangeIsRefusedByColumnAndGroup)
{
    fill("('101','1100',900000000000000,0), ('101','1200',900000000000000,0), ('102','1300',0.1,0), "
         "('102','1400',0.2,0)");
    try {
        auto rs = dbtest::openQuery(cn, "SELECT vsp, SUM(znesek) AS znesek FROM plan GROUP BY vsp ORDER BY vsp");
        ADD_FAILURE() << "read as " << rs->Fields("znesek").Value().toString().toStdString();
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), 6);
        EXPECT_EQ(e.description(),
                  "Vsota stolpca \"znesek\" je prevelika, program je ne more izračunati (vrstice 101).");
    }
    auto rs = dbtest::openQuery(cn, "SELECT vsp, SUM(znesek) AS znesek FROM plan WHERE vsp='102' GROUP BY vsp");
    EXPECT_EQ(rs->Fields("znesek").Value().type(), vb::VarType::Currency);
    EXPECT_EQ(rs->Fields("znesek").Value().toString(), "0,3");
    // The largest whole amount is still held.
    rs.reset();
    cn.reset();
    fx.create("ZEV.MDB", QString::fromLatin1(kPlan) + "INSERT INTO plan VALUES ('103','1',922337203685476,0), ('103','2',1,0)");
    cn = fx.open("ZEV.MDB");
    EXPECT_NO_THROW(dbtest::openQuery(cn, "SELECT vsp, SUM(znesek) AS znesek FROM plan GROUP BY vsp"));
}

// The same sum made by the data-shaping provider over a relation's chapters: named by the summed
// column and the group's BY value.
TEST_F(StoredSums, AShapedSumOfMoneyPastTheRangeIsRefusedByColumnAndGroup)
{
    fill("('101','1100',900000000000000,0), ('101','1200',900000000000000,0), ('102','1300',0.1,0)");
    cn.reset();
    db::registerDataShaping();
    auto shaped = fx.open("ZEV.MDB", true);
    try {
        auto rs = dbtest::openQuery(shaped, "SHAPE {SELECT vsp, Strm, znesek FROM plan} AS rsp "
                                            "COMPUTE rsp, SUM(rsp.znesek) AS znesek BY vsp");
        rs->MoveFirst();
        ADD_FAILURE() << "read as " << rs->Fields("znesek").Value().toString().toStdString();
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), 6);
        EXPECT_EQ(e.description().toStdString(),
                  "Vsota stolpca \"znesek\" je prevelika, program je ne more izračunati (vrstice 101).");
    }
}

// A sum the database makes that its column cannot hold, in every way a result comes back: a
// floating sum past the largest double (once three rows were summed it came back as Null, a
// sum of nothing; with two it came back infinite), and a computed amount a SELECT … INTO would
// store in a new table (an amount of money past its range, read back later as no amount). Each
// is refused by its column and the group's key; nothing is stored.
TEST_F(StoredSums, ASumPastItsColumnsRangeIsRefusedInEveryResult)
{
    fill("('1','a',900000000000000,1e308), ('1','b',900000000000000,1e308), ('1','c',0,1), ('2','d',5,2.5)");
    const struct {
        const char *sql;
        const char *rows; // the rows named, "" when the result is read
    } cases[] = {
        {"SELECT vsp, SUM(faktor) AS faktor FROM plan GROUP BY vsp ORDER BY vsp", "1"},
        {"SELECT SUM(faktor) AS faktor FROM plan", "vse"},
        {"SELECT vsp, SUM(-faktor) AS faktor FROM plan GROUP BY vsp", "1"},
        {"SELECT vsp, AVG(faktor) AS faktor FROM plan GROUP BY vsp", "1"},
        {"SELECT vsp, SUM(faktor) AS faktor FROM plan WHERE vsp='2' GROUP BY vsp", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            auto rs = dbtest::openQuery(cn, QString::fromLatin1(c.sql));
            EXPECT_STREQ(c.rows, "") << "read as " << rs->Fields("faktor").Value().toString().toStdString();
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.number(), 6);
            EXPECT_EQ(e.description(), QStringLiteral("Vsota stolpca \"faktor\" je prevelika, program je ne more "
                                                      "izračunati (vrstice %1).")
                                           .arg(QString::fromLatin1(c.rows)));
        }
    }
    const struct {
        const char *sql;
        const char *column;
    } into[] = {
        {"SELECT vsp, SUM(znesek) AS vsota INTO vsote FROM plan GROUP BY vsp", "vsota"},
        {"SELECT vsp, SUM(faktor) AS vsota INTO vsote FROM plan GROUP BY vsp", "vsota"},
    };
    for (const auto &c : into) {
        SCOPED_TRACE(c.sql);
        try {
            cn->Execute(QString::fromLatin1(c.sql));
            ADD_FAILURE() << "stored";
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.number(), 6);
            EXPECT_EQ(e.description(), QStringLiteral("Vsota stolpca \"%1\" je prevelika, program je ne more "
                                                      "izračunati (vrstice 1).")
                                           .arg(QString::fromLatin1(c.column)));
        }
        EXPECT_THROW(dbtest::openQuery(cn, "SELECT * FROM vsote"), vb::Error); // no table was made
    }
    // A sum that fits goes into the new table as it did.
    cn->Execute("SELECT vsp, SUM(znesek) AS vsota INTO vsote FROM plan WHERE vsp='2' GROUP BY vsp");
    auto rs = dbtest::openQuery(cn, "SELECT vsota FROM vsote");
    EXPECT_EQ(rs->Fields("vsota").Value().toString(), "5");
}

// The data-shaping provider's grouped sum of a floating column past the doubles: named by the
// column and the group, not handed over as an infinite figure.
TEST_F(StoredSums, AShapedFloatingSumPastTheDoublesIsRefused)
{
    fill("('1','a',0,1e308), ('1','b',0,1e308), ('2','c',0,1)");
    cn.reset();
    db::registerDataShaping();
    auto shaped = fx.open("ZEV.MDB", true);
    // The sum and the mean grouped by SQLite, and both reckoned by the provider itself (which it does
    // for every aggregate of a COMPUTE that holds one SQLite has not, here STDEV).
    for (const char *aggregates : {"SUM(rsp.faktor) AS faktor", "AVG(rsp.faktor) AS faktor",
                                   "SUM(rsp.faktor) AS faktor, STDEV(rsp.faktor) AS odklon",
                                   "AVG(rsp.faktor) AS faktor, STDEV(rsp.faktor) AS odklon"}) {
        SCOPED_TRACE(aggregates);
        try {
            auto rs = dbtest::openQuery(shaped, QStringLiteral("SHAPE {SELECT vsp, Strm, faktor FROM plan} AS rsp "
                                                               "COMPUTE rsp, %1 BY vsp")
                                                    .arg(QLatin1String(aggregates)));
            rs->MoveFirst();
            ADD_FAILURE() << "read as " << rs->Fields("faktor").Value().toString().toStdString();
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.number(), 6);
            EXPECT_EQ(e.description().toStdString(),
                      "Vsota stolpca \"faktor\" je prevelika, program je ne more izračunati (vrstice 1).");
        }
    }
}

// A reckoning that subtracts a column's amounts from one another needs both signs held together:
// amounts each side of which is held may still not be.
TEST_F(StoredSums, DifferencesNameTheLargestAmountsOfEitherSign)
{
    fill("('101','1100',900000000000000,0), ('101','1200',-900000000000000,0), ('102','1300',5,0)");
    EXPECT_NO_THROW(db::requireSumsHeld(cn, "plan", "znesek", {"vsp", "Strm"}, db::adCurrency, "Znesek"));
    try {
        db::requireDifferencesHeld(cn, "plan", "znesek", {"vsp", "Strm"}, db::adCurrency, "Znesek");
        ADD_FAILURE() << "held";
    } catch (const db::SumNotHeld &e) {
        EXPECT_EQ(e.description(),
                  "Vsota stolpca \"Znesek\" je prevelika, program je ne more izračunati (vrstice 101/1100, 101/1200).");
    }
    cn.reset();
    fill("('101','1100',500000000000000,0), ('101','1200',-400000000000000,0)");
    EXPECT_NO_THROW(db::requireDifferencesHeld(cn, "plan", "znesek", {"vsp", "Strm"}, db::adCurrency, "Znesek"));
}

// The program's own statements that store a computed amount (INSERT … SELECT, UPDATE … SET, a
// figure in VALUES) into a column that cannot hold it: refused by the column and the row, the
// statement leaves nothing behind, and the statements before it in a transaction stay. A row
// already out of range (written by another program) may still be mended and its other columns
// changed, and it is copied as it stands (an upgrade copies every table); only a change that
// makes it larger is refused.
TEST_F(StoredSums, AnAmountAStatementWouldStorePastItsColumnIsRefused)
{
    fill("('1','a',900000000000000,1e308), ('2','d',5,2.5), ('9','bad',10000000000000000,0)");
    fx.create("DRUGA.MDB", QString::fromLatin1(kPlan));
    const QString other = fx.path("DRUGA.MDB");
    auto rows = [&](const std::shared_ptr<db::Connection> &c) {
        QStringList out;
        auto rs = dbtest::openQuery(c, "SELECT vsp, Strm, znesek, faktor FROM plan ORDER BY vsp, Strm");
        auto text = [&](const char *f) {
            const vb::Variant v = rs->Fields(QString::fromLatin1(f)).Value();
            return v.isNull() ? QString() : v.toString();
        };
        for (; !rs->EOF(); rs->MoveNext())
            out << QStringList{text("vsp"), text("Strm"), text("znesek"), text("faktor")}.join('|');
        return out;
    };
    const struct {
        QString sql;
        const char *column, *row; // "" when the statement is to be stored
    } cases[] = {
        {"INSERT INTO plan SELECT vsp, Strm, znesek * 2 AS znesek, faktor FROM plan WHERE vsp <> '9'", "znesek", "1/a"},
        {"INSERT INTO plan (vsp, Strm, znesek) SELECT 'x' AS vsp, 'y' AS Strm, SUM(znesek) * 2 AS znesek FROM plan WHERE vsp <> '9'",
         "znesek", "x/y"},
        {"INSERT INTO plan IN '" + other + "' SELECT vsp, Strm, znesek * 3 AS znesek, faktor FROM plan WHERE vsp = '1'",
         "znesek", "1/a"},
        {"UPDATE plan SET znesek = znesek * 1000 WHERE vsp <> '9'", "znesek", "1/a"},
        {"UPDATE plan SET faktor = faktor * 10", "faktor", "1/a"},
        {"INSERT INTO plan VALUES ('3','e',1E16,0)", "znesek", "3/e"},
        {"INSERT INTO plan (vsp, Strm, znesek) VALUES ('3','e',-922337203685478)", "znesek", "3/e"},
        {"UPDATE plan SET znesek = znesek * 2 WHERE vsp = '9'", "znesek", "9/bad"},
        {"INSERT INTO plan VALUES ('3','e',922337203685477,1e300)", "", ""},
        {"UPDATE plan SET faktor = 2 WHERE vsp = '9'", "", ""},
        {"INSERT INTO plan IN '" + other + "' ([vsp], [Strm], [znesek]) SELECT [vsp], [Strm], [znesek] FROM plan "
         "WHERE vsp = '9'", "", ""},
        {"INSERT INTO plan SELECT vsp, Strm, znesek, faktor FROM plan WHERE vsp = '9'", "", ""},
        {"UPDATE plan SET znesek = -5 WHERE vsp = '9'", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        const QStringList before = rows(cn);
        try {
            cn->Execute(c.sql);
            EXPECT_STREQ(c.column, "") << "stored";
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.number(), 6);
            EXPECT_EQ(e.description(), QStringLiteral("Število za polje \"%1\" je preveliko, program ga ne more "
                                                      "shraniti (vrstica %2).")
                                           .arg(QLatin1String(c.column), QLatin1String(c.row)));
            EXPECT_EQ(rows(cn), before);
        }
    }
    EXPECT_EQ(rows(fx.open("DRUGA.MDB")), QStringList{"9|bad|1E+16|"});
    // Inside the caller's transaction the refused statement alone is undone.
    cn->BeginTrans();
    cn->Execute("INSERT INTO plan VALUES ('4','f',1,1)");
    EXPECT_THROW(cn->Execute("UPDATE plan SET znesek = znesek * 1E9 WHERE vsp = '4' OR vsp = '1'"), vb::Error);
    cn->CommitTrans();
    EXPECT_TRUE(rows(cn).contains("4|f|1|1"));
    EXPECT_TRUE(rows(cn).contains("1|a|900000000000000|1E+308"));
}

// The sums of a table are asked of the database once while its file stands still, and again as
// soon as this connection or another (another program) has changed it: an amount that cannot be
// added is never missed for the sums asked before.
TEST_F(StoredSums, SumsAreAskedAgainOnceTheFileHasChanged)
{
    fill("('1','a',5,1), ('2','b',7,2)");
    auto check = [&] { db::requireSumsHeld(cn, "plan", {{"znesek", "Znesek"}, {"faktor", "Faktor"}}, {"vsp", "Strm"}, db::adCurrency); };
    auto asked = [&] {
        dbtest::StatementLog log(cn);
        check();
        return log.statements.filter("SUM(").size();
    };
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(asked(), 0);
    // Another connection's commit, as the accounting suite posts.
    {
        auto other = fx.open("ZEV.MDB");
        ASSERT_EQ(sqlite3_exec(other->sqliteHandle(), "INSERT INTO plan VALUES ('3','c',900000000000000,0), "
                                                      "('4','d',900000000000000,0)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    EXPECT_THROW(check(), db::SumNotHeld);
    // The same connection's own change.
    ASSERT_EQ(sqlite3_exec(cn->sqliteHandle(), "DELETE FROM plan WHERE vsp = '4'", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(asked(), 0);
    ASSERT_EQ(sqlite3_exec(cn->sqliteHandle(), "UPDATE plan SET znesek = 1E300 WHERE vsp = '1'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_THROW(check(), db::SumNotHeld);
}

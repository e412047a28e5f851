// Sums of stored amounts the program cannot hold: a table whose amounts cannot all be added is
// refused by its column and the rows that pass the limit together, and a SUM of a currency
// column read from the database past the range of an amount names its column and its group's
// key, never reads as another number.
#include "platform/db/columnsums.h"
#include "platform/db/ado.h"
#include "platform/db/fixture.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"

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

// Table-direct opens of one range of an index (a month of a table keyed by month), and rows added
// to a recordset kept in index order.
#include "fixture.h"

#include "platform/db/recordset.h"

#include <gtest/gtest.h>

namespace {

const char *kTable =
    "CREATE TABLE OBOL_KUMULATIVNI (ZNESEK CURRENCY, SPO VARCHAR(1) COLLATE NOCASE, SKONTO VARCHAR(8) COLLATE NOCASE,"
    " STRM VARCHAR(15) COLLATE NOCASE, TIP VARCHAR(1) COLLATE NOCASE, MESEC VARCHAR(6) COLLATE NOCASE);"
    "CREATE INDEX \"OBOL_KUMULATIVNI__kljuc\" ON OBOL_KUMULATIVNI (MESEC, SKONTO, STRM);"
    "INSERT INTO OBOL_KUMULATIVNI VALUES (10,'S','201','1100','2','201202'), (20,'S','201','1100','2','201203'),"
    " (30,'P','101','2001','1','201203'), (40,'S','201','1100','2','201204');";

QStringList keys(db::Recordset &rs)
{
    QStringList out;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext())
        out << rs.Fields("SKONTO").Value().toString() + "/" + rs.Fields("STRM").Value().toString() + "=" +
                   rs.Fields("ZNESEK").Value().toString();
    return out;
}

} // namespace

TEST(IndexRange, OneMonthOfTheTableWithSeekAndAddNew)
{
    dbtest::Fixture fx;
    fx.create("ZEV.MDB", kTable);
    auto cn = fx.open("ZEV.MDB");
    db::Recordset rs;
    rs.OpenIndexRange("OBOL_KUMULATIVNI", cn, "KLJUC", {vb::Variant("201203")});
    EXPECT_EQ(rs.Index(), "kljuc");
    EXPECT_TRUE(rs.Supports(db::adSeek));
    EXPECT_EQ(keys(rs), QStringList({"101/2001=30", "201/1100=20"}));

    // Rows added in any order are found by Seek at once and kept in index order.
    const char *added[][2] = {{"301", "1100"}, {"101", "1100"}, {"201", "0000"}, {"101", "2001"}};
    int amount = 1;
    for (const auto &k : added) {
        rs.AddNew({"ZNESEK", "SPO", "SKONTO", "STRM", "MESEC"},
                  {vb::Variant(amount++), vb::Variant("S"), vb::Variant(k[0]), vb::Variant(k[1]), vb::Variant("201203")});
        EXPECT_EQ(rs.Fields("SKONTO").Value().toString(), k[0]); // the added row stays current
        rs.Seek({vb::Variant("201203"), vb::Variant(k[0]), vb::Variant(k[1])});
        ASSERT_FALSE(rs.EOF()) << k[0];
        EXPECT_EQ(rs.Fields("STRM").Value().toString(), k[1]);
    }
    EXPECT_EQ(keys(rs), QStringList({"101/1100=2", "101/2001=30", "101/2001=4", "201/0000=3", "201/1100=20", "301/1100=1"}));
    // An amount changed through Seek is written to its row.
    rs.Seek({vb::Variant("201203"), vb::Variant("201"), vb::Variant("1100")});
    rs.Fields("ZNESEK").setValue(vb::Variant(25));
    rs.Update();
    EXPECT_EQ(dbtest::queryText(fx.path("ZEV.MDB"), "SELECT SUM(ZNESEK) FROM OBOL_KUMULATIVNI WHERE MESEC='201203'"), "65");
    EXPECT_EQ(dbtest::queryText(fx.path("ZEV.MDB"), "SELECT SUM(ZNESEK) FROM OBOL_KUMULATIVNI WHERE MESEC<>'201203'"), "50");
    // Requery reads the same range again.
    rs.Requery();
    EXPECT_EQ(rs.RecordCount(), 6);
    rs.Close();
    rs.Open("OBOL_KUMULATIVNI", cn, db::adOpenStatic, db::adLockOptimistic, db::adCmdTableDirect);
    EXPECT_EQ(rs.RecordCount(), 8);
}

TEST(IndexRange, UnknownIndexOrTooLongAKeyIsRefused)
{
    dbtest::Fixture fx;
    fx.create("ZEV.MDB", kTable);
    auto cn = fx.open("ZEV.MDB");
    db::Recordset rs;
    EXPECT_THROW(rs.OpenIndexRange("OBOL_KUMULATIVNI", cn, "nic", {vb::Variant("201203")}), vb::Error);
    EXPECT_THROW(rs.OpenIndexRange("OBOL_KUMULATIVNI", cn, "kljuc",
                                   {vb::Variant("1"), vb::Variant("2"), vb::Variant("3"), vb::Variant("4")}),
                 vb::Error);
    EXPECT_EQ(rs.State(), db::adStateClosed);
}

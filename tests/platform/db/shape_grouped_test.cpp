// SHAPE ... COMPUTE over a query: the database groups the rows, and each chapter is read only when
// asked for.
#include "shape_fixture.h"

#include <sqlite3.h>

using namespace shapetest;

namespace {

const char *kStatement =
    "SHAPE {select ZNESEK, SPO,SKONTO, TIP, STRM, lefT(strm,1) as nalog  FROM Obol_01032012_31032012  } as rsp "
    "COMPUTE rsp, sum(rsp.ZNESEK) as ZNESEK, ANY(rsp.TIP) as T, COUNT(rsp.STRM) as N, MIN(rsp.STRM) as Prvi "
    "by SPO,skonto,nalog ";

} // namespace

TEST_F(ShapeTest, GroupsComeFromTheDatabaseAndChaptersAreReadWhenAskedFor)
{
    dbtest::StatementLog log(zev);
    auto rs = openQuery(zev, kStatement);
    // One grouped statement; the rows of the table are not read for the parents.
    const QStringList grouped = log.statements.filter("GROUP BY");
    EXPECT_EQ(grouped.size(), 1);
    const int before = log.statements.size();
    EXPECT_EQ(rows(*rs, {"SPO", "skonto", "nalog", "ZNESEK", "T", "N", "Prvi"}),
              QStringList({"P|P1|1|500|B|1|101", "S|S0|9|3|A|1|999", "S|S1|1|170,25|A|3|101", "S|S1|2|7|A|1|201"}));
    EXPECT_EQ(log.statements.size(), before);
    EXPECT_EQ(rs->Fields("ZNESEK").Type(), db::adCurrency);
    EXPECT_EQ(rs->Fields("N").Type(), db::adInteger);
    EXPECT_EQ(rs->Fields("T").Type(), db::adVarWChar);
    EXPECT_EQ(rs->Fields("skonto").DefinedSize(), 8);

    // The chapters: the first one read runs the query once, the others take their share.
    rs->MoveFirst();
    rs->MoveNext();
    rs->MoveNext();
    auto child = chapter(*rs, "rsp");
    ASSERT_TRUE(child);
    EXPECT_EQ(rows(*child, {"ZNESEK", "SKONTO", "nalog"}), QStringList({"100|S1|1", "50|S1|1", "20,25|s1|1"}));
    rs->MoveFirst();
    EXPECT_EQ(rows(*chapter(*rs, "rsp"), {"ZNESEK", "SKONTO"}), QStringList({"500|P1"}));
    // One read of the rows (the translation's look-ups of a column's declared type aside).
    QStringList reads = log.statements.mid(before);
    reads.removeIf([](const QString &s) {
        return s.contains("pragma_table_info") || s.contains(".schema_version") || s.startsWith("-- PRAGMA");
    });
    EXPECT_EQ(reads.size(), 1) << reads.join('\n').toStdString();
    // A chapter read again is the same recordset.
    EXPECT_EQ(chapter(*rs, "rsp"), chapter(*rs, "rsp"));
}

TEST_F(ShapeTest, NullGroupsComeFirstAndEmptyResultsGiveNoRows)
{
    zev->Execute("INSERT INTO Obol_01032012_31032012 VALUES (4, NULL, 'S1', '101', NULL)");
    auto rs = openQuery(zev, "SHAPE {select ZNESEK, SPO, SKONTO from Obol_01032012_31032012} as r "
                             "COMPUTE r, SUM(r.ZNESEK) AS Z by SPO");
    EXPECT_EQ(rows(*rs, {"SPO", "Z"}), QStringList({"<null>|4", "P|500", "S|180,25"}));
    auto none = openQuery(zev, "SHAPE {select ZNESEK, SPO from Obol_01032012_31032012 where SPO='X'} as r "
                               "COMPUTE r, SUM(r.ZNESEK) AS Z by SPO");
    EXPECT_TRUE(none->EOF() && none->BOF());
    EXPECT_EQ(none->Fields("Z").Type(), db::adCurrency);
}

TEST_F(ShapeTest, ANestedComputeIsGroupedByTheDatabaseAndItsChaptersStillSum)
{
    // The open items: a COMPUTE inside an APPEND. The partner sums come from one grouped
    // statement; the postings are read only when a partner's chapter is opened.
    dbtest::StatementLog log(gk);
    auto rs = openQuery(gk, "SHAPE( SHAPE {SELECT  promet.*, idepa as idp,iif(sitdebet>0 and valuta>datevalue('31.3.2012')"
                            ",0,SITDEBET-SITKREDIT) AS ZAPADLO, sitdebet-sitkredit as saldo from promet where konto like '12%'}"
                            " as rs COMPUTE rs, sum(rs.saldo) as ssaldo, any(rs.idepa) as idepa BY idp,konto) as rscom"
                            " APPEND ({select idepa,naziv from partner} relate idepa to idepa) as rsap, any(rsap.naziv) as naziv");
    EXPECT_EQ(log.statements.filter("GROUP BY").size(), 1);
    const int before = log.statements.size();
    EXPECT_EQ(rows(*rs, {"idp", "ssaldo", "naziv"}),
              QStringList({"P1|30,3|Zidar d.o.o.", "P2|0|O'Brien d.o.o.", "P9|12,5|<null>"}));
    EXPECT_EQ(log.statements.size(), before);
    rs->MoveFirst();
    rs->MoveNext();
    EXPECT_EQ(rows(*chapter(*rs, "rs"), {"STEVDOK", "sitdebet", "sitkredit"}),
              QStringList({"R3|0,1|0", "R3|0,2|0", "R3|0|0,3"}));

    // An outer COMPUTE sums through the grouped chapters as it does through any chapter.
    auto outer = openQuery(gk, "SHAPE (SHAPE {select strm, konto, sitdebet from promet where konto like '4%'} AS p "
                               "COMPUTE p, SUM(p.sitdebet) AS d BY strm, konto) AS g "
                               "COMPUTE g, SUM(g.d) AS vsota, SUM(g.p.sitdebet) AS vse, COUNT(g) AS n BY konto");
    EXPECT_EQ(rows(*outer, {"konto", "vsota", "vse", "n"}), QStringList({"4100|1261,3|1261,3|3"}));
    outer->MoveFirst();
    auto groups = chapter(*outer, "g");
    EXPECT_EQ(rows(*groups, {"strm", "d"}), QStringList({"|5", "10|1206,3", "2A|50"}));
    groups->MoveFirst();
    EXPECT_EQ(chapter(*groups, "p")->RecordCount(), 1);
}

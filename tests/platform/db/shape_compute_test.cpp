// SHAPE ... COMPUTE ... BY: the grouped commands of the statement build, the statement windows,
// the graphs and the indicators, run on a small ledger.
#include "shape_fixture.h"

#include "platform/db/dberror.h"

using namespace shapetest;

namespace {

// The ledger build of the period statement (base variant, 1 to 31 March 2012).
const char *kLedgerBuild =
    "SHAPE {select TEMELJNICA, PROMET.konto,strm, strm as nalog, IIF(OBOLVSP.PO='P',SITKREDIT,sitdebet ) AS SZNESEK,"
    " KONTI.OBOL AS SKONTO , OBOLVSP.VSP, OBOLVSP.TIP, IIF(OBOLVSP.PO='O','S','P') AS SPO from "
    " (promet INNER JOIN KONTI ON KONTI.KONTO=PROMET.KONTO) INNER JOIN OBOLVSP ON KONTI.OBOL=OBOLVSP.VSP "
    " where KONTI.OBOL >' '  AND dur>=datevalue('1.3.2012')  and dur<=datevalue('31.3.2012') "
    " and not temeljnica like 'Z4_%' and not temeljnica like 'Z7_%' and status<>'S' "
    " and (PROMET.konto like '4%' or PROMET.konto like '7%' or PROMET.konto like '5%') and strm>' ' "
    " } as rsp COMPUTE rsp, sum(rsp.SZNESEK) as ZNESEK, ANY(RSP.TIP) AS TIPVSP by SPO,skonto,nalog ";

} // namespace

// Four March postings survive. T1 gives 100.1 + 0.2 = 100.3 for S1 on 10, T3 gives 50 on 2A, and
// T2 takes its 500 from SITKREDIT because P1 has PO 'P'. Z4X falls to the journal filter ('_'
// matches the X, '%' nothing more), T4 to status 'S' and T5 to its blank cost centre.
TEST_F(ShapeTest, LedgerBuildGroupsByKindSideAndCostCentreInByOrder)
{
    auto rs = openQuery(gk, kLedgerBuild);
    EXPECT_EQ(rows(*rs, {"SPO", "skonto", "nalog", "ZNESEK", "TIPVSP"}),
              QStringList({"P|P1|10|500|B", "S|S1|10|100,3|A", "S|S1|2A|50|A"}));
    // Field order: the chapter and the aggregates, then the BY columns.
    EXPECT_EQ(rs->Fields(0).Name(), "rsp");
    EXPECT_EQ(rs->Fields(0).Type(), db::adChapter);
    EXPECT_EQ(rs->Fields(1).Name(), "ZNESEK");
    EXPECT_EQ(rs->Fields(3).Name(), "SPO");
    // The chapter holds the group's postings in query order.
    rs->MoveFirst();
    // rows() left the recordset at its end, hence the rewind. One step on is the second group,
    // S|S1|10, whose two T1 postings make up the 100.3.
    rs->MoveNext();
    auto child = chapter(*rs, "rsp");
    ASSERT_TRUE(child);
    EXPECT_EQ(rows(*child, {"TEMELJNICA", "SZNESEK", "nalog"}), QStringList({"T1|100,1|10", "T1|0,2|10"}));
}

// Spelling must not split a group: by first digit the 20.25 of 's1' joins the 100 + 50 of 'S1' to
// make 170.25. By full cost centre that row stands alone with its own spelling, yet still sorts
// between S1|102 and S1|201, so the order ignores case too.
TEST_F(ShapeTest, PeriodStatementLevelsGroupWithoutRegardToCase)
{
    // A command is cut where the table name goes. The cases differ in how much of strm becomes
    // nalog: one character, two, or the whole value.
    struct Case {
        const char *head;
        const char *tail;
        QStringList expected;
    } cases[] = {
        {"SHAPE {select ZNESEK, SPO,SKONTO, lefT(strm,1) as nalog  FROM ",
         "  } as rsp COMPUTE rsp, sum(rsp.ZNESEK) as ZNESEK by SPO,skonto,nalog ",
         {"P|P1|1|500", "S|S0|9|3", "S|S1|1|170,25", "S|S1|2|7"}},
        {"SHAPE {select ZNESEK, SPO,SKONTO, left(strm,2) as nalog  FROM ",
         "  } as rsp COMPUTE rsp, sum(rsp.ZNESEK) as ZNESEK  by SPO,skonto,nalog ",
         {"P|P1|10|500", "S|S0|99|3", "S|S1|10|170,25", "S|S1|20|7"}},
        {"SHAPE {select ZNESEK, SPO,SKONTO, strm as nalog  FROM ",
         "  } as rsp COMPUTE rsp, sum(rsp.ZNESEK) as ZNESEK by SPO,skonto,nalog ",
         {"P|P1|101|500", "S|S0|999|3", "S|S1|101|100", "S|S1|102|50", "S|s1|105|20,25", "S|S1|201|7"}},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.head) + "Obol_01032012_31032012" + QString::fromUtf8(c.tail);
        auto rs = openQuery(zev, text);
        EXPECT_EQ(rows(*rs, {"SPO", "skonto", "nalog", "ZNESEK"}), c.expected) << c.head;
        // Summing a CURRENCY column must keep the currency type.
        EXPECT_EQ(rs->Fields("ZNESEK").Type(), db::adCurrency);
    }
}

// leto and mesec are numbers, so month 9 comes before 10; as text, '10' would come first. Status
// and blank cost centres are not filtered here, so 4100 in March is 100.1 + 0.2 + 50 + 77 + 5 =
// 232.3.
TEST_F(ShapeTest, MonthlyGraphGroupsComeInCalendarOrder)
{
    const QString text =
        "SHAPE {select konto, strm, sitdebet, sitkredit, year(dur) as leto, month(dur) as mesec "
        " from promet where dur>=datevalue('1.1.2012') and dur<=datevalue('31.12.2012') "
        " and not temeljnica like 'Z4_%' and not temeljnica like 'Z7_%' "
        " and (konto like '4%' or konto like '7%')  and not konto like '49%' "
        " and not konto like '700%' and not konto like '720%' and not konto like '730%' "
        "  } as rsp COMPUTE rsp,sum(rsp.sitdebet) as stroski,sum(rsp.sitkredit) as prihodki, any(rsp.leto),"
        " any(rsp.mesec), any(rsp.konto) by leto,mesec,konto ";
    auto rs = openQuery(gk, text);
    EXPECT_EQ(rows(*rs, {"leto", "mesec", "konto", "stroski", "prihodki"}),
              QStringList({"2012|3|4100|232,3|0", "2012|3|7600|0|500", "2012|9|4100|20|0", "2012|9|7600|0|40",
                           "2012|10|4100|10|0"}));
    // Aggregates without a name get generated ones; they hold the group's value.
    rs->MoveFirst();
    // The generated number counts the unnamed aggregates alone: leto is Expr1 and konto Expr3,
    // although two named sums stand before them.
    EXPECT_EQ(cell(*rs, "Expr1"), "2012");
    EXPECT_EQ(cell(*rs, "Expr3"), "4100");
}

TEST_F(ShapeTest, RankedGraphGroupsSortAndFilterLikeAnyRecordset)
{
    // The subqueries leave cost centre 10 and account 4100, the ones marked '1+'. Up to 30
    // September that is 100.1 + 0.2 + 77 + 20 = 197.3; 7600 is unmarked, so no revenue remains.
    const QString byKind =
        "SHAPE {select PROMET.konto,strm, sitdebet, sitkredit, year(dur) as leto, month(dur) as mesec, "
        " KONTI.OBOL AS SKONTO from promet INNER JOIN KONTI ON KONTI.KONTO=PROMET.KONTO "
        "where KONTI.OBOL>' ' AND dur>=datevalue('01.03.2012') and dur<=datevalue('30.09.2012') "
        " and not temeljnica like 'Z4_%' and not temeljnica like 'Z7_%' "
        " and (PROMET.konto like '4%' or PROMET.konto like '7%')  and not PROMET.konto like '49%' "
        " and not PROMET.konto like '700%' and not PROMET.konto like '720%' and not PROMET.konto like '730%' "
        " and strm in (select nalog from nalogi where izbran='1+') "
        " and PROMET.konto in (select konto from konti where izbran='1+') "
        "  } as rsp COMPUTE rsp,sum(rsp.sitdebet) as stroski,sum(rsp.sitkredit) as prihodki, any(rsp.leto),"
        " any(rsp.mesec) by skonto ";
    auto rs = openQuery(gk, byKind);
    EXPECT_EQ(rows(*rs, {"skonto", "stroski", "prihodki"}), QStringList({"S1|197,3|0"}));

    const QString byCentre =
        "SHAPE {select konto,strm, sitdebet, sitkredit, year(dur) as leto, month(dur) as mesec, left(strm,1) as stm"
        " from promet where dur>=datevalue('01.03.2012') and dur<=datevalue('30.09.2012') "
        " and not temeljnica like 'Z4_%' and not temeljnica like 'Z7_%' "
        " and (konto like '4%' or konto like '7%')  and not konto like '49%' "
        " and not konto like '700%' and not konto like '720%' and not konto like '730%' "
        "  } as rsp COMPUTE rsp,sum(rsp.sitdebet) as stroski,sum(rsp.sitkredit) as prihodki, any(rsp.leto),"
        " any(rsp.mesec), any(rsp.konto) by stm ";
    rs = openQuery(gk, byCentre);
    EXPECT_EQ(rows(*rs, {"stm", "stroski", "prihodki"}), QStringList({"|5|0", "1|197,3|500", "2|50|40"}));
    // Sort and filter work on computed columns: 197.3 comes before 50 and 5, and the filter then
    // drops the blank group, whose revenue is 0.
    rs->setSort("stroski DESC");
    EXPECT_EQ(rows(*rs, {"stm"}), QStringList({"1", "2", ""}));
    rs->setFilter("prihodki > 0");
    EXPECT_EQ(rs->RecordCount(), 2);
}

// Without BY the whole query is one group, so there is one row whether seven, three or no postings
// match.
TEST_F(ShapeTest, ComputeWithoutByGivesOneRowWithExactSums)
{
    // An indicator sum over a receivables account: 100.1 - 100.1 + 30.3 + 0.1 + 0.2 - 0.3 + 12.5.
    const QString sum =
        "SHAPE {select konto,strm, sitdebet, sitkredit, sitdebet-sitkredit as saldo "
        " from promet where dur<=datevalue('31.3.2012')  and ( konto like '12%') "
        " and (left(temeljnica,3)<>'Z4_' and left(temeljnica,3)<>'Z7_') and status<>'S' "
        "  } as rsp COMPUTE rsp,sum(rsp.saldo) as vsota ";
    auto rs = openQuery(gk, sum);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(cell(*rs, "vsota"), "42,8");
    EXPECT_EQ(chapter(*rs, "rsp")->RecordCount(), 7);

    // A partner whose postings pay off: exactly zero, not a binary residue.
    rs = openQuery(gk, "SHAPE {select sitdebet-sitkredit as saldo from promet where idepa='P2'} as rsp "
                       "COMPUTE rsp, sum(rsp.saldo) as vsota, count(rsp) as n, count(rsp.saldo) as m, "
                       "min(rsp.saldo) as najmanj, max(rsp.saldo) as najvec, avg(rsp.saldo) as povprecje");
    // Added as doubles, 0.1 + 0.2 - 0.3 leaves about 5.6E-17. Currency keeps four decimals and
    // would round that away, so the CDbl check is the one that would expose it.
    const vb::Variant v = rs->Fields("vsota").Value();
    EXPECT_EQ(vb::CCur(v).raw, 0);
    EXPECT_EQ(vb::CDbl(v), 0.0);
    // count(rsp) counts the chapter's rows, count(rsp.saldo) the field's values; they agree
    // because no saldo is Null here.
    EXPECT_EQ(cell(*rs, "n"), "3");
    EXPECT_EQ(cell(*rs, "m"), "3");
    EXPECT_EQ(cell(*rs, "najmanj"), "-0,3");
    EXPECT_EQ(cell(*rs, "najvec"), "0,2");
    EXPECT_EQ(vb::CDbl(rs->Fields("povprecje").Value()), 0.0);

    // No posting matches: still one row, the sum is Null and the chapter empty.
    rs = openQuery(gk, "SHAPE {select konto, strm, sitdebet-sitkredit as saldo   from promet where dur<datevalue('1.1.2000') "
                       " and ( konto like '4%' )  } as rsp COMPUTE rsp,sum(rsp.saldo) as vsota ");
    ASSERT_EQ(rs->RecordCount(), 1);
    // A sum over no rows is Null and not 0, so whoever reads vsota must be ready for Null.
    EXPECT_EQ(cell(*rs, "vsota"), "<null>");
    EXPECT_EQ(chapter(*rs, "rsp")->RecordCount(), 0);
}

// The inner query already groups by document and the COMPUTE adds up what passes the HAVING. R1
// and R3 cancel out to 0, R2 is due in 2099 and drops out, R4 leaves 12.5. max(valuta) skips Null,
// so payments without a due date still count against their documents.
TEST_F(ShapeTest, OverdueSumOverGroupedDocuments)
{
    // The balance up to 31.3.2012 of every document whose latest due date lies before 1.3.2012.
    const QString text =
        "SHAPE{ SELECT sum(sitdebet-sitkredit) as zapadlo   from promet where dur<=datevalue('31.3.2012') and "
        " konto like '12%' GROUP BY konto,stevdok having max(valuta) < datevalue('1.3.2012') } as rs"
        "  COMPUTE rs, SUM(RS.ZAPADLO) AS vsota ";
    auto rs = openQuery(gk, text);
    EXPECT_EQ(cell(*rs, "vsota"), "12,5");

    // Here the due date is tested row by row: a debit due after 31 March counts as 0. On cost
    // centre 10 that is 100.1 - 100.1 + 0 + 12.5 = 12.5.
    const QString dueToday =
        "SHAPE {SELECT konto,strm,valuta, sitdebet, sitkredit,  iif(sitdebet>0 and valuta>datevalue('31.3.2012'),0,"
        "SITDEBET-SITKREDIT) AS ZAPADLO  from promet where dur<=datevalue('31.3.2012') and  konto like '12%'  "
        "and (strm like '10%' ) } as rs COMPUTE rs, SUM(RS.ZAPADLO) AS vsota ";
    rs = openQuery(gk, dueToday);
    EXPECT_EQ(cell(*rs, "vsota"), "12,5");
}

TEST_F(ShapeTest, MaterialAndSmallInventoryStagesOfTheStockDatabase)
{
    // Quantity times POPCENA gives 2 * 1.5 + 1 * 0.25 = 3.25 on 10 and 4 * 1 = 4 on 2A. SKL 02 has
    // a Null OBOLVSP, for which the comparison with ' ' is not true, so its movement drops out
    // despite the outer join.
    const QString material =
        "SHAPE {select NALOG, KOLICINA*POPCENA AS SZNESEK , SIFSKLAD.OBOLVSP AS VSP "
        "from  promet LEFT OUTER JOIN SIFSKLAD ON PROMET.SKL=SIFSKLAD.SKL "
        "WHERE  status<>'S' and SIFRADOK='IZD' and NALOG>' ' AND SIFSKLAD.OBOLVSP>' ' "
        " AND DATUMDOK>=datevalue('1.3.2012')  and DATUMDOK<=datevalue('31.3.2012') "
        "  } as rsp COMPUTE rsp, ANY(RSP.NALOG) AS STRM, sum(rsp.SZNESEK) as ZNESEK, ANY(RSP.VSP) AS SVSP by VSP,nalog ";
    auto rs = openQuery(gax, material);
    EXPECT_EQ(rows(*rs, {"STRM", "SVSP", "ZNESEK"}), QStringList({"10|S1|3,25", "2A|S1|4"}));

    const QString z = "REZ";
    // Sign and cost centre choose one of four columns, each with its own price. The -2 on 10 and
    // the 3 on REZ both use VPCENA 2, giving -4 and 6; MPCENA 3 would give -6 and 9. The other DOB
    // movements fall out on klas or PORABA.
    const QString inventory =
        "SHAPE {select PROMET.NALOG as nalog, IIF(KOLICINA<0 and PROMET.NALOG<>'" + z + "',kolicina*katalog.VPCENA,0) AS prihodek, "
        "IIF(KOLICINA<0 and PROMET.NALOG='" + z + "',kolicina*katalog.MPCENA,0) AS rezprihodek, "
        "IIF(KOLICINA>0 and PROMET.NALOG<>'" + z + "',kolicina*katalog.MPCENA,0) AS odhodek, "
        "IIF(KOLICINA>0 and PROMET.NALOG='" + z + "',kolicina*katalog.VPCENA,0) AS rezodhodek "
        "from  (promet LEFT OUTER JOIN katalog ON PROMET.ident=katalog.ident) "
        " left outer join gladok on (PROMET.SIFRADOK=GLADOK.SIFRADOK AND PROMET.STEVDOK=GLADOK.STEVDOK) "
        "WHERE  PROMET.status<>'S' and katalog.klas='OBOL' and GLADOK.PORABA='RE' AND PROMET.SIFRADOK='DOB'"
        " AND PROMET.DATUMDOK>=datevalue('1.3.2012')  and PROMET.DATUMDOK<=datevalue('31.3.2012') "
        "  } as rsp COMPUTE rsp, ANY(RSP.NALOG) AS STRM, sum(rsp.prihodek) as prihodek,sum(RSP.odhodek) AS odhodek,"
        " sum(RSP.rezodhodek) AS rezodhodek,sum(RSP.rezprihodek) AS rezprihodek by nalog ";
    rs = openQuery(gax, inventory);
    EXPECT_EQ(rows(*rs, {"STRM", "prihodek", "odhodek", "rezodhodek", "rezprihodek"}),
              QStringList({"10|-4|0|0|0", "REZ|0|0|6|0"}));
}

TEST_F(ShapeTest, RequeryRunsTheCommandAgain)
{
    auto rs = openQuery(gk, "SHAPE {select strm, sitdebet from promet where konto='4100'} as rsp "
                            "COMPUTE rsp, sum(rsp.sitdebet) as s by strm");
    EXPECT_EQ(rs->RecordCount(), 3);
    // The row goes in by file path, not through the recordset, which must show the new group 40
    // after Requery. The 1206.3 on 10 includes Z4X and T4, as the command filters on the account
    // alone.
    dbtest::runSql(fx.path("GK.MDB"), "INSERT INTO PROMET (KONTO, STRM, SITDEBET) VALUES ('4100', '40', 1)");
    rs->Requery();
    EXPECT_EQ(rows(*rs, {"strm", "s"}), QStringList({"|5", "10|1206,3", "2A|50", "40|1"}));
}

/*
 * Checks the SQL texts the obol query builders return, mostly against whole literals, so a changed
 * space or letter case fails as surely as a changed condition. The queries are compared as strings
 * and not run here. Small helpers for table names, month keys, dates and quotes are checked on
 * their own, and their forms turn up again inside the longer queries. Fixed dates and codes go in,
 * so the expected texts don't depend on the clock.
 */
#include "obol/obolsql.h"
#include "platform/vb/datetime.h"

#include <gtest/gtest.h>

using namespace obol;

namespace {
// Takes the day first, while DateSerial wants the year first: d(5, 3, 2011) is 5 March 2011.
vb::Date d(int day, int month, int year) { return vb::DateSerial(year, month, day); }
} // namespace

// The level decides how much of strm becomes nalog, the last grouping key. For a strm of 1100,
// Enomestno groups under 1, Zbirno with n = 3 under 110 and Analiticno under 1100. Only Zbirno
// puts n into the text; the others are given 4 and their queries don't show it.
TEST(ObolSql, StatementQueriesOfEveryLevelAndWindow)
{
    // Equal month bounds must shrink to a single "mesec=" test, different ones to a closed range.
    // The 201112 to 201202 case crosses a year end, which works on text because the year leads the
    // key. The first period case passes a condition on purpose, to show that it is left out.
    struct Case {
        Mode mode;
        Level level;
        int n;
        QString table, condition, expected;
    } cases[] = {
        {Mode::Cumulative, Level::Enomestno, 4, kKumulativni, monthCondition("201103", "201103"),
         "SHAPE {select ZNESEK, SPO,SKONTO, strm, lefT(strm,1) as nalog  FROM OBOL_KUMULATIVNI where mesec='201103'   } as rsp "
         "COMPUTE rsp, sum(rsp.ZNESEK) as ZNESEK, ANY(rsp.strm) as strm by SPO,skonto,nalog "},
        {Mode::Cumulative, Level::Zbirno, 3, kKumulativni, monthCondition("201101", "201103"),
         "SHAPE {select ZNESEK, SPO,SKONTO, strm, left(strm,3) as nalog  FROM OBOL_KUMULATIVNI where mesec>='201101' and "
         "mesec<='201103'   } as rsp COMPUTE rsp, sum(rsp.ZNESEK) as ZNESEK, ANY(rsp.strm) as strm  by SPO,skonto,nalog "},
        {Mode::Cumulative, Level::Analiticno, 4, kKumulativni, monthCondition("201112", "201202"),
         "SHAPE {select ZNESEK, SPO,SKONTO, strm as nalog  FROM OBOL_KUMULATIVNI where mesec>='201112' and "
         "mesec<='201202'   } as rsp COMPUTE rsp, sum(rsp.ZNESEK) as ZNESEK by SPO,skonto,nalog "},
        // The period window's texts have no month condition; its analytic level is a plain query.
        {Mode::Period, Level::Enomestno, 4, "Obol_01012011_31122011", monthCondition("201101", "201112"),
         "SHAPE {select ZNESEK, SPO,SKONTO, strm, lefT(strm,1) as nalog  FROM Obol_01012011_31122011  } as rsp COMPUTE rsp, "
         "sum(rsp.ZNESEK) as ZNESEK, ANY(rsp.strm) as strm by SPO,skonto,nalog "},
        {Mode::Period, Level::Zbirno, 0, "Obol_01012011_31122011", {},
         "SHAPE {select ZNESEK, SPO,SKONTO, strm, left(strm,0) as nalog  FROM Obol_01012011_31122011  } as rsp COMPUTE rsp, "
         "sum(rsp.ZNESEK) as ZNESEK, ANY(rsp.strm) as strm  by SPO,skonto,nalog "},
        {Mode::Period, Level::Analiticno, 4, "Obol_01012011_31122011", {},
         " SELECT ZNESEK,SPO,SKONTO, strm as nalog  FROM Obol_01012011_31122011 ORDER BY SPO,skonto, STRM "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(statementQuery(c.mode, c.level, c.n, c.table, c.condition), c.expected);
}

TEST(ObolSql, PeriodTableNamesAndDateForms)
{
    // Both days go in as ddmmyyyy with leading zeros, first day before last.
    EXPECT_EQ(periodTableName(d(1, 1, 2011), d(31, 12, 2011)), "Obol_01012011_31122011");
    EXPECT_EQ(periodTableName(d(1, 1, 1950), d(31, 12, 2011)), "Obol_01011950_31122011");
    // Year before month, zero padded, so that text order is also time order.
    EXPECT_EQ(monthKey(d(5, 3, 2011)), "201103");
    // Day first and without leading zeros, the form found inside datevalue('...') in the ledger
    // and material queries.
    EXPECT_EQ(shortDate(d(1, 3, 2012)), "1.3.2012");
    // Month first, the form found between # signs in dosQuery and directQuery.
    EXPECT_EQ(jetDate(d(31, 3, 2012)), "3/31/2012");
    EXPECT_EQ(quoted("O'Neil"), "O''Neil");
}

// With saldo set, a kind with PO='P' takes its debit negated when that is not zero, otherwise its
// credit: debit 25 gives -25, debit 0 and credit 40 give 40. Without saldo the credit is taken as
// it stands. The caseForm flag only rewrites the same choice from IIF to CASE WHEN.
TEST(ObolSql, LedgerQueryOfEachAmountForm)
{
    // Shared by all four cases, so the flags may change nothing but the amount expression. Both
    // date bounds are inclusive.
    const QString tail =
        " , OBOLVSP.VSP, OBOLVSP.TIP, IIF(OBOLVSP.PO='O','S','P') AS SPO from  (promet INNER JOIN KONTI ON "
        "KONTI.KONTO=PROMET.KONTO) INNER JOIN OBOLVSP ON KONTI.OBOL=OBOLVSP.VSP  where KONTI.OBOL >' '  AND "
        "dur>=datevalue('1.3.2012')  and dur<=datevalue('31.3.2012')  and not temeljnica like 'Z4_%' and not "
        "temeljnica like 'Z7_%' and status<>'S'  and (PROMET.konto like '4%' or PROMET.konto like '7%' or "
        "PROMET.konto like '5%') and strm>' '  } as rsp COMPUTE rsp, sum(rsp.SZNESEK) as ZNESEK, ANY(RSP.TIP) AS "
        "TIPVSP by SPO,skonto,nalog ";
    const QString head = "SHAPE {select TEMELJNICA, PROMET.konto,strm, strm as nalog, ";
    struct Case {
        bool saldo, caseForm;
        QString amount;
    } cases[] = {
        {false, false, "IIF(OBOLVSP.PO='P',SITKREDIT,sitdebet ) AS SZNESEK, KONTI.OBOL AS SKONTO"},
        {false, true, "CASE WHEN OBOLVSP.PO='P' THEN SITKREDIT ELSE sitdebet END AS SZNESEK, KONTI.OBOL AS SKONTO"},
        {true, false, "IIF(OBOLVSP.PO='P', iif(sitdebet<>0,-sitdebet,SITKREDIT),sitdebet ) AS SZNESEK, KONTI.OBOL AS SKONTO"},
        {true, true,
         "CASE WHEN OBOLVSP.PO='P' THEN  CASE WHEN sitdebet<>0 THEN -sitdebet ELSE SITKREDIT END ELSE sitdebet END AS "
         "SZNESEK, KONTI.OBOL AS SKONTO"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ledgerQuery("OBOLVSP", "", c.saldo, c.caseForm, d(1, 3, 2012), d(31, 3, 2012)), head + c.amount + tail);

    // Variant 1 names its kinds table and its account column.
    const QString v1 = ledgerQuery("OBOLVSP1", "1", false, false, d(1, 3, 2012), d(31, 3, 2012));
    // The "1" must reach each use of the account column, here and in the join and filter below; a
    // mix of OBOL and OBOL1 would pair accounts with the wrong kinds.
    EXPECT_TRUE(v1.contains("SZNESEK, KONTI.OBOL1 AS SKONTO , OBOLVSP1.VSP, OBOLVSP1.TIP, IIF(OBOLVSP1.PO='O','S','P')"));
    EXPECT_TRUE(v1.contains("INNER JOIN OBOLVSP1 ON KONTI.OBOL1=OBOLVSP1.VSP  where KONTI.OBOL1 >' ' "));
}

// Two date notations occur here: # literals with the month first, and datevalue with the day
// first. The last query's strict bound on 1.4.2012 also keeps rows of 31 March that carry a time
// of day.
TEST(ObolSql, FurtherSourcesAndDeletes)
{
    EXPECT_EQ(dosQuery(d(1, 3, 2012), d(31, 3, 2012)),
              "select vs,strm,sum(znesek) as sznesek from  promets where  true  and datum >= #3/1/2012#  and datum <= "
              "#3/31/2012#  group by vs,strm ");
    // Cumulative mode sums per vs and strm; period mode, next, returns the rows themselves,
    // ungrouped.
    EXPECT_EQ(directQuery(Mode::Cumulative, d(1, 3, 2012), d(31, 3, 2012)),
              "select vs,strm,sum(znesek) as znesek from  obol where true   and datum >= #3/1/2012#  and datum <= "
              "#3/31/2012# group by vs, strm ");
    EXPECT_EQ(directQuery(Mode::Period, d(15, 3, 2012), d(31, 3, 2012)),
              "select * FROM OBOL where true  and datum >= #3/15/2012#  and datum <= #3/31/2012# ");
    // The outer join keeps promet rows without a SIFSKLAD match, but their OBOLVSP is null, so the
    // >' ' condition drops them again.
    EXPECT_EQ(materialQuery(d(1, 3, 2012), d(31, 3, 2012)),
              "SHAPE {select NALOG, KOLICINA*POPCENA AS SZNESEK , SIFSKLAD.OBOLVSP AS VSP from  promet LEFT OUTER JOIN "
              "SIFSKLAD ON PROMET.SKL=SIFSKLAD.SKL WHERE  status<>'S' and SIFRADOK='IZD' and NALOG>' ' AND "
              "SIFSKLAD.OBOLVSP>' '  AND DATUMDOK>=datevalue('1.3.2012')  and DATUMDOK<=datevalue('31.3.2012')   } as "
              "rsp COMPUTE rsp, ANY(RSP.NALOG) AS STRM, sum(rsp.SZNESEK) as ZNESEK, ANY(RSP.VSP) AS SVSP by VSP,nalog ");
    // The overhead cost centre goes in with its quotes doubled.
    EXPECT_EQ(smallInventoryQuery("9'9", d(1, 3, 2012), d(31, 3, 2012)),
              "SHAPE {select PROMET.NALOG as nalog, IIF(KOLICINA<0 and PROMET.NALOG<>'9''9',kolicina*katalog.VPCENA,0) "
              "AS prihodek, IIF(KOLICINA<0 and PROMET.NALOG='9''9',kolicina*katalog.MPCENA,0) AS rezprihodek, "
              "IIF(KOLICINA>0 and PROMET.NALOG<>'9''9',kolicina*katalog.MPCENA,0) AS odhodek, IIF(KOLICINA>0 and "
              "PROMET.NALOG='9''9',kolicina*katalog.VPCENA,0) AS rezodhodek from  (promet LEFT OUTER JOIN katalog ON "
              "PROMET.ident=katalog.ident)  left outer join gladok on (PROMET.SIFRADOK=GLADOK.SIFRADOK AND "
              "PROMET.STEVDOK=GLADOK.STEVDOK) WHERE  PROMET.status<>'S' and katalog.klas='OBOL' and GLADOK.PORABA='RE' "
              "AND PROMET.SIFRADOK='DOB' AND PROMET.DATUMDOK>=datevalue('1.3.2012')  and "
              "PROMET.DATUMDOK<=datevalue('31.3.2012')   } as rsp COMPUTE rsp, ANY(RSP.NALOG) AS STRM, "
              "sum(rsp.prihodek) as prihodek,sum(RSP.odhodek) AS odhodek, sum(RSP.rezodhodek) AS "
              "rezodhodek,sum(RSP.rezprihodek) AS rezprihodek by nalog ");
    EXPECT_EQ(deleteMonthSql(kKumulativni, "201203", false), "DELETE * FROM OBOL_KUMULATIVNI WHERE MESEC='201203' ");
    // The last argument drops the star after DELETE; the condition stays the same.
    EXPECT_EQ(deleteMonthSql(kKumulativni, "201203", true), "DELETE FROM OBOL_KUMULATIVNI WHERE MESEC='201203' ");
    // Narrower than the month delete: rows of the same month with another tip stay.
    EXPECT_EQ(deleteTypeSql(kKumulativni, "201203", "K"), "delete * from OBOL_KUMULATIVNI where mesec='201203' and  tip='K' ");
    // The day after the last one bounds the refresh, across a month end.
    EXPECT_EQ(direktneQuery(d(1, 3, 2012), d(31, 3, 2012)),
              "select vs,strm,sum(znesek) as znesek from  obol where izvor='S'   AND datum>=datevalue('1.3.2012')  and "
              "datum<datevalue('1.4.2012') group by vs, strm ");
}

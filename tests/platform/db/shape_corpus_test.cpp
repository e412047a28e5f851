// Further SHAPE commands as the windows and builds write them: the cumulative statement, the
// ledger build with the balance switch, the graph by account, the indicator sums and graph,
// and the open items of suppliers.
#include "shape_fixture.h"

using namespace shapetest;

// The cases run in one test against databases they only read, so their order does not matter and a
// failed comparison does not stop the ones after it.
TEST_F(ShapeTest, CommandsOfTheWindowsRunOnTheFixture)
{
    struct Case {
        const char *what;
        // Points at one of the fixture's connection members, which SetUp has opened before the
        // table is built. The table must not outlive the test object.
        const std::shared_ptr<db::Connection> *cn;
        QString text;
        QStringList fields;
        QStringList expected;
    };
    // Groups by the first character of the cost centre; the odd spelling of lefT also checks that
    // function names are matched without regard to case.
    const QString enomestno = "SHAPE {select ZNESEK, SPO,SKONTO, lefT(strm,1) as nalog  FROM ";
    // Groups by the whole cost centre, so 101 and 102 stay apart.
    const QString analiticno = "SHAPE {select ZNESEK, SPO,SKONTO, strm as nalog  FROM ";
    // The leading brace closes the query, so a WHERE clause has to be inserted before this part.
    const QString tail = "  } as rsp COMPUTE rsp, sum(rsp.ZNESEK) as ZNESEK by SPO,skonto,nalog ";
    // Cumulative: mesec is text in year-month form, so a text range picks 10 + 5 = 15 and leaves
    // out the 7 of 201105. Balance switch: a debit on a 'P' kind would count as negative, but T2
    // has none and stays 500. By account: 100.1 + 0.2 + 50 + 77 + 5 + 20 = 252.3. Indicators: <>
    // takes the underscore in 'Z4_' literally, so Z4X is kept, giving 100.1 + 0.2 + 999 + 77 =
    // 1176.3 for March and 50 + 999 = 1049 for the one day.
    const Case cases[] = {
        {"cumulative, several months", &zev,
         enomestno + "OBOL_KUMULATIVNI" + " where mesec>='201103' and mesec<='201104' " + tail,
         {"SPO", "skonto", "nalog", "ZNESEK"}, {"P|P1|1|1", "S|S1|1|15"}},
        {"cumulative, one month", &zev, analiticno + "OBOL_KUMULATIVNI" + " where mesec='201103' " + tail,
         {"SPO", "skonto", "nalog", "ZNESEK"}, {"P|P1|101|1", "S|S1|101|10"}},
        {"ledger build with the balance switch", &gk,
         "SHAPE {select TEMELJNICA, PROMET.konto,strm, strm as nalog, IIF(OBOLVSP.PO='P', iif(sitdebet<>0,-sitdebet,SITKREDIT),sitdebet ) AS SZNESEK, KONTI.OBOL"
         " AS SKONTO , OBOLVSP.VSP, OBOLVSP.TIP, IIF(OBOLVSP.PO='O','S','P') AS SPO from  (promet INNER JOIN KONTI ON KONTI.KONTO=PROMET.KONTO) "
         "INNER JOIN OBOLVSP ON KONTI.OBOL=OBOLVSP.VSP  where KONTI.OBOL >' '  AND dur>=datevalue('1.3.2012')  and dur<=datevalue('31.3.2012') "
         " and not temeljnica like 'Z4_%' and not temeljnica like 'Z7_%' and status<>'S'  and (PROMET.konto like '4%' or PROMET.konto like '7%'"
         " or PROMET.konto like '5%') and strm>' '  } as rsp COMPUTE rsp, sum(rsp.SZNESEK) as ZNESEK, ANY(RSP.TIP) AS TIPVSP by SPO,skonto,nalog ",
         {"SPO", "skonto", "nalog", "ZNESEK", "TIPVSP"}, {"P|P1|10|500|B", "S|S1|10|100,3|A", "S|S1|2A|50|A"}},
        {"graph by account, first digit", &gk,
         "SHAPE {select konto,strm, sitdebet, sitkredit, year(dur) as leto, month(dur) as mesec, left(konto,1) as Skonto "
         " from promet where dur>=datevalue('01.03.2012') and dur<=datevalue('30.09.2012') "
         " and not temeljnica like 'Z4_%' and not temeljnica like 'Z7_%' "
         " and (konto like '4%' or konto like '7%')  and not konto like '49%' "
         " and not konto like '700%' and not konto like '720%' and not konto like '730%' "
         "  } as rsp COMPUTE rsp,sum(rsp.sitdebet) as stroski,sum(rsp.sitkredit) as prihodki, any(rsp.leto), any(rsp.mesec),"
         " any(rsp.konto) by skonto ",
         {"skonto", "stroski", "prihodki"}, {"4|252,3|0", "7|0|540"}},
        {"indicator graph, account mode", &gk,
         "SHAPE {select konto,strm, sitdebet, sitkredit, sitdebet-sitkredit as saldo , year(dur) as leto, month(dur) as mesec,"
         " day(dur) as dan  from promet where dur>=datevalue('1.1.2012') and dur<=datevalue('31.12.2012')  and ( konto like '4%' )"
         " and (left(temeljnica,3)<>'Z4_' and left(temeljnica,3)<>'Z7_') and (strm like '10%' )"
         "  } as rsp COMPUTE rsp,sum(rsp.saldo) as vsota , any(rsp.leto), any(rsp.mesec), any(rsp.konto) by leto,mesec,konto ",
         {"leto", "mesec", "vsota"}, {"2012|3|1176,3", "2012|9|20", "2012|10|10"}},
        {"indicator sum of one day's debits", &gk,
         "SHAPE {select konto,strm, sitdebet, sitkredit, sitdebet-sitkredit as saldo  from promet where dur=datevalue('15.3.2012') "
         " and ( konto like '4%')  and (left(temeljnica,3)<>'Z4_' and left(temeljnica,3)<>'Z7_') and status<>'S'   } as rsp"
         " COMPUTE rsp,sum(rsp.sitdebet) as vsota ",
         {"vsota"}, {"1049"}},
        {"overdue suppliers", &gk,
         "SHAPE {SELECT konto,strm,valuta, sitdebet, sitkredit,  iif(sitKREDIT>0 and valuta>datevalue('31.3.2012'),0,SITDEBET-SITKREDIT)"
         " AS ZAPADLO  from promet where dur<=datevalue('31.3.2012') and  konto like '22%'  } as rs COMPUTE rs, SUM(RS.ZAPADLO) AS vsota ",
         {"vsota"}, {"-80"}},
        {"open items of suppliers", &gk,
         "SHAPE( SHAPE {SELECT  promet.*, idepa as idp,iif(sitkredit>0 and valuta>datevalue('31.3.2012'),0,SITkredit-SITdebet) AS ZAPADLO,"
         " sitkredit-sitdebet as saldo from promet where konto like '22%'} as rs"
         " COMPUTE rs, min(rs.dur) as sdur,max(rs.valuta) as svaluta,any(rs.stevdok) as sstevdok, any(rs.strm) as sstrm,"
         " max(rs.stevrac) as sstevrac,sum(rs.sitkredit) as znesek,SUM(RS.ZAPADLO) AS SZAPADLO,sum(rs.sitkredit) as ssitkredit,"
         " sum(rs.saldo) as ssaldo, any(rs.idepa) as idepa BY idp,konto) as rscom"
         " APPEND ({select idepa,naziv from partner} relate idepa to idepa) as rsap, any(rsap.naziv) as naziv",
         {"idp", "konto", "znesek", "SZAPADLO", "ssaldo", "sstevdok", "naziv"}, {"P3|2200|80|80|80|D1|Čevljar s.p."}},
    };
    // In the last case the inner COMPUTE has to supply idepa through any(), because the APPEND
    // relates the partner to the group by that field; the partner's naziv is then lifted out of
    // the appended chapter.
    for (const Case &c : cases) {
        auto rs = openQuery(*c.cn, c.text);
        // The case's label is printed on failure, since the long command texts look much alike.
        EXPECT_EQ(rows(*rs, c.fields), c.expected) << c.what;
    }
}

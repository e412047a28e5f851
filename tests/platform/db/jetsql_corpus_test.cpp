// The Jet SQL the program's windows, builds and reports run: every statement translates and
// SQLite accepts it against tables of the program's schemas (the ledger, code lists, partners,
// own and stock databases in one file, GK and tolsif attached).
#include "platform/vb/error.h"
#include "sqliteext_fixture.h"

using dbsqltest::MemoryDb;

namespace {

// Tables of the main database, declared with Jet type names such as YESNO and TEXT(10). They stay
// empty, because the corpus is only prepared, but preparing resolves each table and column name:
// "UPDATE KONTI SET OBOL1=NULL" passes only because konti has an obol1 column. Letter case does
// not matter to SQLite here, so KONTI finds konti. When a statement is added to the corpus, the
// columns it names must be added here too, or to the attached tables made in the test. The column
// [index] keeps its brackets because INDEX is a reserved word.
const char *const kSchema[] = {
    "CREATE TABLE promet (konto TEXT(10), strm TEXT(15), dur DATETIME, valuta DATETIME, sitdebet CURRENCY, "
    "sitkredit CURRENCY, temeljnica TEXT(10), status TEXT(1), idepa TEXT(10), stevdok TEXT(15), stevrac TEXT(15), "
    "tujavaluta TEXT(3), nalog TEXT(15), kolicina DOUBLE, popcena CURRENCY, skl TEXT(5), sifradok TEXT(3), "
    "datumdok DATETIME, ident TEXT(15), naziv TEXT(50))",
    "CREATE TABLE promets (vs TEXT(8), strm TEXT(15), datum DATETIME, znesek CURRENCY)",
    "CREATE TABLE konti (konto TEXT(10), naziv TEXT(50), obol TEXT(8), obol1 TEXT(8), izbran TEXT(2))",
    "CREATE TABLE nalogi (nalog TEXT(15), opis TEXT(50), status TEXT(1), rezija YESNO, izbran TEXT(2), faktor DOUBLE, "
    "faktor2 DOUBLE, faktor3 DOUBLE, izpis YESNO, pstroski CURRENCY, poraba TEXT(15))",
    "CREATE TABLE obolvsp (vsp TEXT(8), po TEXT(1), tip TEXT(1), opis TEXT(50), izbran TEXT(2), dosvsp TEXT(8))",
    "CREATE TABLE obol (vs TEXT(8), strm TEXT(15), datum DATETIME, znesek CURRENCY, izvor TEXT(1), opis TEXT(50), konto TEXT(10), po TEXT(1))",
    "CREATE TABLE OBOL_KUMULATIVNI (ZNESEK CURRENCY, SPO TEXT(1), SKONTO TEXT(8), STRM TEXT(15), TIP TEXT(1), MESEC TEXT(6))",
    "CREATE TABLE partner (idepa TEXT(10), naziv TEXT(50), kraj TEXT(30), davst TEXT(20), ziro TEXT(30), skupina TEXT(30), email TEXT(50))",
    "CREATE TABLE kraji (posta TEXT(10), kraj TEXT(30))",
    "CREATE TABLE opravila (potrjeno TEXT(2), za TEXT(20))",
    "CREATE TABLE uporabniki (uporabnik TEXT(20), tip TEXT(2))",
    "CREATE TABLE sifsklad (skl TEXT(5), opis TEXT(50), obolvsp TEXT(8))",
    "CREATE TABLE katalog (ident TEXT(15), naziv TEXT(50), emer TEXT(5), klas TEXT(10), koda TEXT(10), cena CURRENCY, "
    "vpcena CURRENCY, mpcena CURRENCY, akcija YESNO)",
    "CREATE TABLE gladok (sifradok TEXT(3), stevdok TEXT(15), poraba TEXT(2), idepa TEXT(10), prevoznik TEXT(30), nalog TEXT(15))",
    "CREATE TABLE racuni (kupec TEXT(10), referent TEXT(30), nalog TEXT(15), dur DATETIME)",
    "CREATE TABLE sklad (skl TEXT(5), ident TEXT(15))",
    "CREATE TABLE [plan] (vsp TEXT(8), strm TEXT(15))",
    "CREATE TABLE kazalniki (aop TEXT(5), aktiven YESNO, [index] DOUBLE)",
    "CREATE TABLE izppost (obrazec TEXT(5), aop TEXT(5))",
    "CREATE TABLE stroskovniplan (projekt TEXT(15), naziv TEXT(50))",
    "CREATE TABLE porabamateriala (nalog TEXT(15), vrednost CURRENCY)",
    "CREATE TABLE delitev (rstrm TEXT(15), pstrm TEXT(15), faktor DOUBLE)",
    "CREATE TABLE telefoni (idepa TEXT(10))",
    "CREATE TABLE dogovori (idepa TEXT(10), datum DATETIME)",
    "CREATE TABLE partskup (skup TEXT(10), opis TEXT(50))",
};

// Statements as the windows and reports write them, placeholders filled in.
const char *const kCorpus[] = {
    "select * from opravila where potrjeno<>'DA' ",
    "Select distinct Za from opravila ",
    "Select * from uporabniki where tip='ZE' ",
    "SELECT * FROM [PLAN] where VSP='4100' and STRM='3010'",
    "SELECT konti.* FROM konti where konto='4000'",
    "Select * from plan",
    "SELECT TOP 1 * FROM [Plan]",
    "delete * from plan",
    "delete from [plan]",
    "SELECT TOP 1 * FROM Konti",
    "SELECT * FROM KONTI ORDER BY KONTO, NAZIV",
    "SELECT POSTA as Pošta, Kraj from kraji",
    "SELECT * FROM KRAJI where POSTA='1000' ",
    "Select * from konti where (left(konto,1)='7' or left(konto,1)='4') and len(konto)=3",
    " UPDATE KONTI SET OBOL=LEFT(KONTO,3) WHERE LEN(KONTO)>3 AND (left(konto,1)='7' or left(konto,1)='4')",
    "UPDATE KONTI SET OBOL1=NULL",
    "delete * from obolvsp",
    "Select sum(faktor) AS FAKTOR, SUM(FAKTOR2) AS FAKTOR2, SUM(FAKTOR3) AS FAKTOR3 from nalogi ",
    "update promet set nalog='3011' where nalog='3010' ",
    "delete * from sklad where skl='01' and  ident='X1' ",
    "SELECT ZNESEK, SPO,SKONTO, lefT(strm,1) as nalog  FROM OBOL_KUMULATIVNI where mesec='201103' ",
    " SELECT ZNESEK,SPO,SKONTO, strm as nalog  FROM Obol_KUMULATIVNI ORDER BY SPO,skonto, STRM ",
    "DELETE * FROM OBOL_KUMULATIVNI WHERE MESEC='201103' ",
    "select vs,strm,sum(znesek) as sznesek from  promets where  true  and datum >= #3/1/2012#  and datum <= #3/31/2012#  group by vs,strm ",
    "select * FROM OBOL where true  and datum >= #3/1/2012#  and datum <= #3/31/2012# ",
    "select NALOG, KOLICINA*POPCENA AS SZNESEK , SIFSKLAD.OBOLVSP AS VSP from  promet LEFT OUTER JOIN SIFSKLAD ON "
    "PROMET.SKL=SIFSKLAD.SKL WHERE  status<>'S' and SIFRADOK='IZD' and NALOG>' ' AND SIFSKLAD.OBOLVSP>' ' "
    " AND DATUMDOK>=datevalue('1.3.2012')  and DATUMDOK<=datevalue('31.3.2012') ",
    "select PROMET.NALOG as nalog, IIF(KOLICINA<0 and PROMET.NALOG<>'900',kolicina*katalog.VPCENA,0) AS prihodek, "
    "IIF(KOLICINA<0 and PROMET.NALOG='900',kolicina*katalog.MPCENA,0) AS rezprihodek, "
    "IIF(KOLICINA>0 and PROMET.NALOG<>'900',kolicina*katalog.MPCENA,0) AS odhodek, "
    "IIF(KOLICINA>0 and PROMET.NALOG='900',kolicina*katalog.VPCENA,0) AS rezodhodek "
    "from  (promet LEFT OUTER JOIN katalog ON PROMET.ident=katalog.ident)  left outer join gladok on "
    "(PROMET.SIFRADOK=GLADOK.SIFRADOK AND PROMET.STEVDOK=GLADOK.STEVDOK) WHERE  PROMET.status<>'S' and "
    "katalog.klas='OBOL' and GLADOK.PORABA='RE' AND PROMET.SIFRADOK='DOB' AND PROMET.DATUMDOK>=datevalue('1.3.2012') "
    " and PROMET.DATUMDOK<=datevalue('31.3.2012') ",
    "select vs,strm,sum(znesek) as znesek from  obol where izvor='S'   AND datum>=datevalue('1.3.2012')  and "
    "datum<datevalue('1.4.2012') group by vs, strm ",
    "select PROMET.*, PARTNER.NAZIV AS PNAZIV, strm as nalog, IIF(obolvsp.PO='P',SITKREDIT,sitdebet) AS SZNESEK, "
    "KONTI.OBOL AS SKONTO , obolvsp.VSP, obolvsp.TIP, IIF(obolvsp.PO='O','S','P') AS SPO from ( (promet INNER JOIN "
    "KONTI ON KONTI.KONTO=PROMET.KONTO) INNER JOIN obolvsp ON KONTI.OBOL=obolvsp.VSP) LEFT JOIN PARTNER ON "
    "PROMET.IDEPA=PARTNER.IDEPA where KONTI.OBOL='4100' and strm like '100%'",
    "SELECT  nalog,opis,status from nalogi",
    "SELECT  PO, vsp,left(opis,20) as opis from obolvsp",
    "SELECT MAX(MESEC) as mesec FROM OBOL_KUMULATIVNI",
    "Select * from obolvsp where iif(isnull(tip),'',tip)<>'V' ORDER BY PO desc ,VSP ",
    "SELECT *, iif(len(vsp)>2,vsp,vsp & '99') as svsp FROM obolvsp order by   po desc ,vsp",
    "SELECT * FROM NALOGI where  Nalog >='100' and  iif(isnull(izpis),true,izpis) ",
    "select nalog as strm from nalogi where  nalog='3010' ",
    "select distinct strm from OBOL_KUMULATIVNI where  strm>= '3000' AND strm<='3999' ",
    " SELECT sum(znesek)AS ZNESEK fRom  OBOL_KUMULATIVNI where mesec>='201101' AND MESEC<='201103'  AND STRM like '30%'",
    "Select sum(znesek) as aznesek ,max(left(strm,1)) as astrm from OBOL_KUMULATIVNI where  mesec='201103' and tip='P' group by left(strm,1) ",
    "Select strm, sum(iif(tip='P',znesek,0)) as place,sum(iif(spo='P',znesek,0)) as prihodki, sum(iif(spo='S',znesek,0)) "
    "as stroski from OBOL_KUMULATIVNI where  mesec='201103'  group by strm ",
    "Select sum(iif(spo='P',znesek,0)) as prihodki, sum(iif(spo='S',znesek,0)) as stroski from OBOL_KUMULATIVNI  where "
    "mesec='201103'  and  left(strm,2)=30 and  left(strm,4)<>3000 and skonto<'4000' ",
    "Select left(strm,6) as strm6, sum(iif(spo='P',znesek,0)) as prihodki from OBOL_KUMULATIVNI where   left(mesec,4)='2011' "
    "and mesec<='201103'    group by left(strm,6) ",
    "seleCt  strm,sum(znesek) as STROSKI from  obol  where vs='4100' and datum>=datevalue('1.3.2011') and datum <= "
    "datevalue('31.3.2011')  AND RIGHT(OPIS,6)='(R-PR)' GROUP BY STRM",
    "delete * from  obol  where izvor='R' and datum>=datevalue('1.3.2011') and datum <= datevalue('31.3.2011') ",
    "delete  from OBOL_KUMULATIVNI where mesec='201103' and  tip='R' ",
    "SELECT  nalog,opis,status from nalogi where rezija=true",
    "SELECT  nalog,opis,status from nalogi where not rezija=true ",
    "SELECT * FROM Delitev ORDER BY RSTRM,PSTRM",
    "Select max(strm) as mstrm,sum(iif(spo='P',znesek,0)) as prihodki FROM OBOL_KUMULATIVNI left outer join tolsif.nalogi "
    "on OBOL_KUMULATIVNI.strm=nalogi.nalog  where  left(mesec,4)='2011' and  mesec<='201103'  and NOT "
    "iif(isnull(nalogi.rezija),0=1,nalogi.rezija)    AND left(STRM,4)='3000'  group by strm",
    "select * from gk.promet where dur>=datevalue('1.1.2011')",
    "select konto, strm, sitdebet, sitkredit, year(dur) as leto, month(dur) as mesec from promet where "
    "dur>=datevalue('1.1.2011') and dur<=datevalue('31.12.2011') and not temeljnica like 'Z4_%' and not temeljnica "
    "like 'Z7_%' and (konto like '4%' or konto like '7%') and not konto like '49%' and strm in (select nalog from "
    "nalogi where izbran='1+') ",
    "select konto,strm, sitdebet, sitkredit, sitdebet-sitkredit as saldo  from promet where dur=datevalue('1.3.2011') "
    " and ( konto like '12%')  and (strm like '30%' ) and (left(temeljnica,3)<>'Z4_' and left(temeljnica,3)<>'Z7_') and status<>'S' ",
    "SELECT konto,strm,valuta, sitdebet, sitkredit,  iif(sitdebet>0 and valuta>datevalue('31.3.2011'),0,SITDEBET-SITKREDIT) "
    "AS ZAPADLO  from promet where dur<=datevalue('31.3.2011') and  konto like '12%' ",
    " SELECT sum(sitdebet-sitkredit) as zapadlo   from promet where dur<=datevalue('31.3.2011') and  konto like '12%' "
    "GROUP BY konto,stevdok having max(valuta) < datevalue('1.3.2011') ",
    "SELECT  promet.*, idepa as idp,iif(sitdebet>0 and valuta>datevalue('12.12.2026'),0,SITDEBET-SITKREDIT) AS ZAPADLO, "
    "sitdebet-sitkredit as saldo from promet where konto like '12%'",
    "select promet.idepa, sum(sitdebet-sitkredit) from promet left join partner on promet.idepa=partner.idepa where "
    "promet.konto like '12%' and  promet.dur<=datevalue('31.3.2011')  and partner.email like'x%' group by promet.idepa "
    "having sum(sitdebet-sitkredit)<>0 and max( iif( isnull(promet.valuta),datevalue('01.01.1900'),promet.valuta ) ) < "
    "datevalue('1.3.2011') and  min(dur)<=datevalue('1.1.2011') ",
    "Select * from izppost where obrazec='BIL' order by aop",
    "Select * from KAZALNIKI order by aop, AKTIVEN  ",
    "Select stroskovniplan.* from stroskovniplan ",
    "select plandatum,pprihodki, uporabnik,nalog from tolsif.nalogi",
    "Select sum(vrednost) as vsota from porabamateriala where nalog = '3010'",
    "SELECT  ident,naziv,emer,klas,cena from katalog where akcija",
    "SELECT  nalog,opis,status,pstroski as Cena from nalogi where left(nalog,4)='3320' ",
    "SELECT  idepa as Sifra, Naziv, Kraj, Skupina from Partner",
    "Select idepa AS Šifra ,  Naziv , Kraj , Davst as Davčna, ziro as [Žiro račun], Skupina FROM PARTNER ",
    "Select projekt as nalog,naziv as opis from stroskovniplan",
    "SELECT  nalog,opis,status from nalogi where status<>'Z' and status<>'N' and nalog like '%30%'",
    "Select *  from partner ORDER BY VAL(IDEPA) ",
    "select stevdok,idepa,prevoznik from gladok where idepa='100'",
    "select kupec,referent from racuni where kupec='100'",
    "update partner set davst= 'SI' & davst where len(davst)=8 ",
    "Select * from dogovori where idepa='100'  order by datum",
    "Select Skup, opis from partskup order by skup",
    "SELECT IDEPA,NAZIV FROM PARTNER WHERE IDEPA<>'100'",
    "Select * from partner where Skupina LIKE '*A*' and  NAZIV LIKE '*d''O*' ",
    "SELECT Sklad.*, katalog.Ident AS katid, katalog.Klas AS Klas,  katalog.Koda AS katkoda, katalog.Naziv AS naziv From "
    "Sklad, Katalog WHERE sklad.skl='01'  and Sklad.Ident = katalog.Ident",
    "SELECT [index], aop FROM kazalniki WHERE [index] > 1",
};

// Each statement passes two gates: the translator must accept it without throwing, and SQLite must
// compile the translated text. Nothing is stepped, so the deletes and updates of the corpus change
// no table, the order of the statements has no effect, and results are not compared. What a pass
// shows is that the grammar is valid and that the tables, columns and functions exist. A refusal
// at either gate is recorded without ending the loop, so one run lists the refused statements
// together.
TEST(JetSqlCorpus, EveryStatementTranslatesAndPrepares)
{
    // One connection serves the whole corpus, because attached databases belong to the connection
    // that attached them; a statement prepared on another handle would not find gk.promet or
    // tolsif.nalogi.
    MemoryDb db;
    // The tables have to exist before the corpus loop starts, since SQLite checks names against
    // the schema at the moment a statement is prepared. The text is read as UTF-8, like the corpus
    // below.
    for (const char *s : kSchema)
        db.jet(QString::fromUtf8(s));
    // Each ATTACH of ':memory:' makes a separate empty database, so these tables do not collide
    // with promet and nalogi in the main one. SQLite looks in main before the attached databases,
    // so a plain "nalogi" means the main table, which has the column opis that tolsif.nalogi
    // lacks. The other way round, plandatum, pprihodki and uporabnik exist in tolsif.nalogi and
    // not in the main nalogi, so the statement reading them prepares only if the translation keeps
    // the "tolsif." in front of the name. These statements are handed over in SQLite's own form,
    // with VARCHAR, BIT and COLLATE NOCASE written out.
    db.exec(QStringLiteral("ATTACH ':memory:' AS GK; ATTACH ':memory:' AS tolsif;"
                           "CREATE TABLE GK.promet (konto VARCHAR(10) COLLATE NOCASE, dur DATETIME);"
                           "CREATE TABLE tolsif.nalogi (nalog VARCHAR(15) COLLATE NOCASE, rezija BIT, plandatum DATETIME, "
                           "pprihodki CURRENCY, uporabnik VARCHAR(20) COLLATE NOCASE);"));
    for (const char *s : kCorpus) {
        // Some aliases hold letters outside ASCII, such as Pošta, Davčna and [Žiro račun]. Each of
        // those letters takes two bytes in UTF-8, and reading the text as Latin-1 would turn one
        // letter into two characters.
        QString jet = QString::fromUtf8(s);
        // Declared outside the try block because the prepare below needs it, and inside the loop
        // so that no text of the statement before can be prepared in place of this one.
        db::TranslatedSql t;
        try {
            // Much of the corpus is not valid SQLite as written: "SELECT TOP 1 * FROM Konti",
            // "delete * from plan" and the date literal #3/1/2012# are each a syntax error there.
            // They can pass the prepare only if the translator has rewritten them.
            t = db::translateJetSql(jet);
        } catch (const vb::Error &e) {
            // Shows the Jet text next to the translator's own message. Only vb::Error is caught
            // here; an exception of another type leaves the loop and fails the test at once, with
            // the rest of the corpus untried.
            ADD_FAILURE() << s << "\n" << e.description().toStdString();
            // There is no translated text to go on with. The prepare must be skipped, because
            // SQLite answers SQLITE_OK with a null statement for an empty text, which would look
            // like a success.
            continue;
        }
        sqlite3_stmt *stmt = nullptr;
        // The length -1 makes SQLite read up to the terminating zero. The null last argument drops
        // the pointer to any text left over, so only the first statement in the translated text is
        // compiled, and a corpus entry should therefore hold a single statement. Functions are
        // resolved here as well: left and datevalue are not built into SQLite, so they have to be
        // registered on this handle or replaced by the translator, otherwise the prepare fails.
        int rc = sqlite3_prepare_v2(db.handle(), t.sql.toUtf8().constData(), -1, &stmt, nullptr);
        // An expectation and not an assertion, so that the loop goes on after a refusal. The
        // message shows the Jet text, the translation and SQLite's reason, which tells a bad
        // translation from a column that the schema lacks. The reason is read before the finalize
        // because it describes the latest call on the connection.
        EXPECT_EQ(rc, SQLITE_OK) << s << "\n→ " << t.sql.toStdString() << "\n" << sqlite3_errmsg(db.handle());
        // Runs after a failed prepare too: the statement is then null, and finalizing null does
        // nothing. After a success it frees the statement, which would otherwise stay open on the
        // connection for the rest of the corpus and could hinder closing it.
        sqlite3_finalize(stmt);
    }
}

} // namespace

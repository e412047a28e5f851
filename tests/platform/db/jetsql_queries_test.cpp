// Jet SQL run on SQLite: each case is a Jet statement and the rows it must give on a small
// ledger fixture (the forms the program's queries use, and Jet's value rules).
#include "platform/vb/error.h"
#include "sqliteext_fixture.h"

using dbsqltest::MemoryDb;

namespace {

// The fixture is built through the translator as well: Jet DDL and INSERTs.
void buildLedger(MemoryDb &db)
{
    const char *statements[] = {
        ("CREATE TABLE promet (konto TEXT(10), strm TEXT(15), dur DATETIME, sitdebet CURRENCY, "
         "sitkredit CURRENCY, temeljnica TEXT(10), status TEXT(1), valuta DATETIME)"),
        "CREATE TABLE konti (konto TEXT(10) CONSTRAINT Konti PRIMARY KEY, obol TEXT(8), naziv TEXT(50))",
        "CREATE TABLE obolvsp (vsp TEXT(8), po TEXT(1), tip TEXT(1), opis MEMO, CONSTRAINT PrimaryKey PRIMARY KEY (vsp))",
        "CREATE TABLE nalogi (nalog TEXT(15), opis TEXT(50), rezija YESNO, izbran TEXT(2), faktor DOUBLE)",
        "CREATE TABLE obol (id COUNTER, vs TEXT(8), strm TEXT(15), datum DATETIME, znesek CURRENCY, izvor TEXT(1), opis TEXT(50))",
        "INSERT INTO konti VALUES ('4000', '4100', 'Material')",
        "INSERT INTO konti VALUES ('4100', '4200', 'Storitve')",
        "INSERT INTO konti VALUES ('7600', '7600', 'Prihodki')",
        "INSERT INTO konti VALUES ('6000', NULL, 'Zaloge')",
        "INSERT INTO obolvsp VALUES ('4100', 'O', '1', 'Stroški materiala')",
        "INSERT INTO obolvsp VALUES ('4200', 'O', NULL, 'Stroški storitev')",
        "INSERT INTO obolvsp VALUES ('7600', 'P', 'P', 'Prihodki od prodaje')",
        "INSERT INTO promet VALUES ('4000', '3010', #3/1/2012#, 100.1, 0, 'T1', ' ', #3/15/2012#)",
        "INSERT INTO promet VALUES ('4000', '3010', #3/31/2012#, 0.2, 0, 'Z4A12', ' ', NULL)",
        "INSERT INTO promet VALUES ('4000', '3020', #3/15/2012#, 50, 0, 'Z4', ' ', NULL)",
        "INSERT INTO promet VALUES ('4100', '3020', #4/1/2012#, 80, 0, 'T2', ' ', NULL)",
        "INSERT INTO promet VALUES ('7600', '3010', #3/10/2012#, 0, 300.3, 'T3', ' ', NULL)",
        "INSERT INTO promet VALUES ('7600', '3010', #3/11/2012#, 0, -0.3, 'T3', 'S', NULL)",
        "INSERT INTO promet VALUES ('6000', '3010', #3/11/2012#, 7, 0, 'T4', ' ', NULL)",
        "INSERT INTO promet VALUES ('4000', '', #3/12/2012#, 9, 0, 'T5', ' ', NULL)",
        "INSERT INTO nalogi VALUES ('3010', 'Čistilnica', TRUE, '1+', 0.5)",
        "INSERT INTO nalogi VALUES ('3020', 'cesta', FALSE, NULL, 0.25)",
        "INSERT INTO nalogi VALUES ('30', 'Šola', NULL, '1-', NULL)",
        "INSERT INTO nalogi VALUES ('500', 'zavod d''Or', TRUE, NULL, 1)",
        "INSERT INTO obol (vs, strm, datum, znesek, izvor, opis) VALUES ('4100', '3010', #3/5/2012#, 0.1, 'S', 'a')",
        "INSERT INTO obol (vs, strm, datum, znesek, izvor, opis) VALUES ('4100', '3010', #3/6/2012#, 0.2, 'S', 'b')",
        "INSERT INTO obol (vs, strm, datum, znesek, izvor, opis) VALUES ('4100', '3010', #3/7/2012#, -0.3, 'R', 'c')",
        "INSERT INTO obol (vs, strm, datum, znesek, izvor, opis) VALUES ('4200', '3020', #3/7/2012#, 10.05, 'R', NULL)",
        "INSERT INTO obol (vs, strm, datum, znesek, izvor, opis) VALUES (NULL, NULL, #4/7/2012#, 1, 'S', 'd')",
    };
    for (const char *s : statements)
        db.jet(QString::fromUtf8(s));
}

struct Case {
    const char *jet;
    const char *rows; // rows joined by ";", cells by "|"
};

class JetSqlQueries : public ::testing::TestWithParam<Case> {};

TEST_P(JetSqlQueries, GiveTheRowsJetGives)
{
    MemoryDb db;
    buildLedger(db);
    const Case &c = GetParam();
    QStringList rows;
    try {
        rows = db.jet(QString::fromUtf8(c.jet));
    } catch (const vb::Error &e) {
        FAIL() << e.description().toStdString() << " / " << e.detail().toStdString();
    }
    EXPECT_EQ(rows.join(QLatin1Char(';')).toStdString(), std::string(c.rows))
        << c.jet << "\n→ " << db::translateJetSql(QString::fromUtf8(c.jet)).sql.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Forms, JetSqlQueries, ::testing::Values(
    // TOP, also with ORDER BY and inside a subquery.
    Case{"SELECT TOP 1 * FROM konti", "4000|4100|Material"},
    Case{"select TOP 2 konto FROM konti ORDER BY konto DESC", "7600;6000"},
    Case{"select nalog from nalogi where nalog in (select top 1 strm from promet order by strm desc)", "3020"},
    // Dates: #m/d/yyyy#, #yyyy-mm-dd#, DATEVALUE of a regional date and of a value.
    Case{"select count(*) from promet where dur >= #3/1/2012# and dur <= #3/31/2012#", "7"},
    Case{"select count(*) from promet where dur >= #2012-03-11# and dur < #2012-03-12#", "2"},
    Case{"select count(*) from promet where dur>=datevalue('1.3.2012') and dur<=datevalue('31.3.2012')", "7"},
    Case{"select datevalue(valuta) from promet where temeljnica='T1'", "2012-03-15"},
    Case{"select year(dur), month(dur), day(dur) from promet where temeljnica='T2'", "2012|4|1"},
    Case{"select datediff('d', dur, valuta), dateadd('m', 1, dur) from promet where temeljnica='T1'", "14|2012-04-01"},
    Case{"select format(dur, 'dd.mm.yyyy') from promet where temeljnica='T2'", "01.04.2012"},
    // & joins texts; Null counts as empty unless every part is Null.
    Case{"select konto & '-' & strm & izbran from promet, nalogi where temeljnica='T2' and nalog='3020'", "4100-3020"},
    Case{"select izbran & izbran from nalogi where nalog='3020'", "<null>"},
    // Text functions, VB style, and Null in each.
    Case{"select left(opis,3), right(opis,3), mid(opis,2,3), mid(opis,5), len(opis), ucase(opis), lcase('ČŠŽ') "
         "from nalogi where nalog='3010'", "Čis|ica|ist|ilnica|10|ČISTILNICA|čšž"},
    Case{"select left$(opis,2) & mid$(opis,3,1), ucase$(trim$(' x ')), format$(5, '0.00') from nalogi where nalog='30'",
         "Šol|X|5,00"},
    Case{"select left(izbran,1), len(izbran), ucase(izbran), trim(izbran), year(izbran) from nalogi where nalog='3020'",
         "<null>|<null>|<null>|<null>|<null>"},
    Case{"select '[' & trim('  a b  ') & ']', val(' 12.5x'), instr('abcabc', 'C'), space(2) & 'x' from konti where konto='4000'",
         "[a b]|12.5|3|  x"},
    // IIF, one-argument ISNULL, NZ.
    Case{"select nalog, iif(isnull(izbran), 'brez', iif(izbran='1+', 'plus', 'minus')) from nalogi order by nalog",
         "30|minus;3010|plus;3020|brez;500|brez"},
    Case{"select nz(izbran), nz(faktor, 0) from nalogi where nalog='30'", "1-|0"},
    // Conversions with VB's rounding and texts; today and now.
    Case{"select clng(2.5), clng('3,5'), cint(-2.5), cstr(12.5), abs(-3), abs(sitdebet - 200) from promet "
         "where temeljnica = 'T1'", "2|4|-2|12,5|3|99.9"},
    Case{"select datediff('d', date(), now()), iif(date() <= now(), 'da', 'ne'), year(date()) = year(now()), "
         "count(*) from promet where dur < date()", "0|da|-1|8"},
    Case{"select count(*) from nalogi where not iif(isnull(rezija), 0=1, rezija)", "2"},
    // TRUE and FALSE are -1 and 0, and so is a condition used as a value.
    Case{"select konto = '4000', konto like '4*', isnull(obol), not isnull(obol) and true from konti "
         "where konto in ('4000', '6000') order by konto", "-1|-1|0|-1;0|0|-1|0"},
    Case{"select (konto = '4000') as je from konti where konto = '4000'", "-1"},
    Case{"select nalog from nalogi where rezija=true order by nalog", "3010;500"},
    Case{"select nalog, rezija from nalogi where rezija=false", "3020|0"},
    Case{"select vs,strm,sum(znesek) as znesek from  obol where true  and datum >= #3/1/2012#  and datum <= #3/31/2012# "
         "group by vs, strm", "4100|3010|0.0;4200|3020|10.05"},
    // LIKE with Jet's and ANSI wildcards, without regard to case, Slovenian letters.
    Case{"select count(*) from promet where not temeljnica like 'Z4_%' and not temeljnica like 'Z7_%'", "7"},
    Case{"select count(*) from promet where konto like '4*' or konto like '7%'", "7"},
    Case{"select nalog from nalogi where opis like 'č*' order by nalog", "3010"},
    Case{"select nalog from nalogi where nalog like '30#?' order by nalog", "3010;3020"},
    Case{"select nalog from nalogi where opis like '[a-d]*' order by nalog", "3010;3020"},
    Case{"select nalog from nalogi where opis like '*d''O*'", "500"},
    Case{"select sitdebet from promet where sitdebet like '*,1' or sitdebet like '5#'", "100.1;50"},
    // A text compared with a number compares as a number.
    // A number compared with a text: the text is converted, as the report dialogs' criteria expect.
    Case{"select count(*) from promet where month(dur)='3'", "7"},
    Case{"select count(*) from promet where year(dur)='2012' and month(dur)='4'", "1"},
    Case{"select count(*) from promet where '4' = month(dur)", "1"},
    Case{"select count(*) from promet where month(dur) <> ' 3 '", "1"},
    Case{"select count(*) from promet where month(dur) < '4'", "7"},
    Case{"select count(*) from promet where year(dur) * 100 + month(dur) = '201204'", "1"},
    Case{"select count(*) from promet where month(dur) = left('31', 1)", "7"},
    Case{"select count(*) from promet where iif(status = 'S', 1, 2) = '1'", "1"},
    Case{"select count(*) from promet where month(dur) = 'x'", "0"},
    Case{"select count(*) from promet where len(temeljnica) = '5'", "1"},
    // The same rule in IN lists and BETWEEN.
    Case{"select count(*) from promet where month(dur) in ('3','4')", "8"},
    Case{"select count(*) from promet where month(dur) not in ('3', 'x')", "1"},
    Case{"select count(*) from promet where month(dur) in ('4', 5)", "1"},
    Case{"select count(*) from promet where month(dur) between '2' and '3'", "7"},
    Case{"select count(*) from promet where month(dur) between '4' and '10'", "1"},
    Case{"select count(*) from promet where month(dur) not between '4' and '10'", "7"},
    Case{"select nalog from nalogi where left(nalog,2) in (30, 50) order by nalog", "30;3010;3020;500"},
    Case{"select nalog from nalogi where nalog between 30 and 400 order by nalog", "30"},
    Case{"select nalog from nalogi where left(nalog,2)=30 order by nalog", "30;3010;3020"},
    Case{"select nalog from nalogi where left(nalog,1) = 5", "500"},
    Case{"select nalog from nalogi where nalog < 400 order by nalog", "30"},
    Case{"select max(nalog) from nalogi where nalog like '30*' having max(nalog) = 3020", "3020"},
    Case{"select count(*) from promet group by konto having sum(sitdebet) > 100 and count(*) >= 4", "4"},
    Case{"select nalog from nalogi where nalog = 3010", "3010"},
    Case{"select count(*) from promet where sitdebet > 50", "2"},
    // Text comparisons ignore case, also on computed texts.
    Case{"select nalog from nalogi where opis = 'ČISTILNICA'", "3010"},
    Case{"SELECT nalogi.nalog FROM nalogi WHERE (((nalogi.opis)=\"šola\"))", "30"},
    Case{"select nalog from nalogi where ucase(left(opis,1)) = 'š'", "30"},
    Case{"select nalog from nalogi order by opis", "3020;3010;30;500"},
    // Double-quoted texts are literals; apostrophes inside literals stay.
    Case{"select \"it's\" & ' ' & \"a \"\"b\"\"\" from konti where konto=\"4000\"", "it's a \"b\""},
    // Select-list aliases used again later in the list.
    Case{"select sitdebet-sitkredit as saldo, saldo*2 as dvojno from promet where temeljnica='T2'", "80|160"},
    Case{"SELECT left(opis,3) as k, k & '!' as u FROM nalogi where nalog='30'", "Šol|Šol!"},
    Case{"select sum(znesek) as znesek, count(*) as n from obol where izvor='R'", "9.75|2"},
    // Floating division, as Jet divides.
    Case{"select 5/2, 7\\2, 7 mod 3, 2^3 from konti where konto='4000'", "2.5|3|1|8.0"},
    // Exact money: a balance that pays off is 0 and HAVING drops it.
    Case{"select strm, sum(znesek) from obol where vs='4100' group by strm having sum(znesek)<>0", ""},
    Case{"select sum(znesek) = 0 from obol where vs='4100'", "-1"},
    Case{"select avg(znesek) from obol where izvor='S' and vs is not null", "0.15"},
    // Joins in parentheses, as the ledger build writes them.
    Case{"select PROMET.konto, strm, IIF(OBOLVSP.PO='P',SITKREDIT,sitdebet ) AS SZNESEK, KONTI.OBOL AS SKONTO , "
         "OBOLVSP.VSP, IIF(OBOLVSP.PO='O','S','P') AS SPO from  (promet INNER JOIN KONTI ON KONTI.KONTO=PROMET.KONTO) "
         "INNER JOIN OBOLVSP ON KONTI.OBOL=OBOLVSP.VSP  where KONTI.OBOL >' '  AND dur>=datevalue('1.3.2012')  and "
         "dur<=datevalue('31.3.2012')  and not temeljnica like 'Z4_%' and not temeljnica like 'Z7_%' and status<>'S' "
         " and (PROMET.konto like '4%' or PROMET.konto like '7%' or PROMET.konto like '5%') and strm>' ' order by dur",
         "4000|3010|100.1|4100|4100|S;7600|3010|300.3|7600|7600|P;4000|3020|50|4100|4100|S"},
    Case{"select n.nalog, count(p.konto) from (nalogi as n left outer join promet as p on p.strm = n.nalog) "
         "group by n.nalog order by n.nalog", "30|0;3010|5;3020|2;500|0"},
    // Joined tables in parentheses, the first of them a query; and a query in parentheses before UNION.
    Case{"select d.strm, d.s, k.naziv from ((select strm, konto, sum(sitdebet) as s from promet where strm > ' ' "
         "group by strm, konto) as d inner join konti as k on k.konto = d.konto) left join obolvsp on "
         "obolvsp.vsp = k.obol where obolvsp.po = 'O' order by d.strm, d.konto",
         "3010|100.3|Material;3020|50|Material;3020|80|Storitve"},
    Case{"select nalog from nalogi where nalog in ((select strm from promet where konto='4100') union "
         "(select strm from promet where konto='7600')) order by nalog", "3010;3020"},
    // The same query standing as a table twice (the partners found from the invoices beside them),
    // also where it stands as a condition's too.
    Case{"select d.strm, d.s, p.n from (select strm, sum(sitdebet) as s from promet where strm > ' ' group by strm) as d "
         "inner join (select count(*) as n from (select strm, sum(sitdebet) as s from promet where strm > ' ' group by strm) "
         "as x where x.s > 60) as p on p.n > 0 where d.strm in (select strm from (select strm, sum(sitdebet) as s from "
         "promet where strm > ' ' group by strm) as y) order by d.strm",
         "3010|107.3|2;3020|130|2"},
    // EXISTS, HAVING, UNION, DISTINCT, DISTINCTROW, First and Last.
    Case{"select nalog from nalogi where exists (select * from promet where promet.strm = nalogi.nalog and konto='4100')", "3020"},
    Case{"select strm, count(*) from promet group by strm having count(*) > 2", "3010|5"},
    Case{"select konto from konti where konto < '5' union select nalog from nalogi where nalog < '31' order by 1",
         "30;3010;3020;4000;4100"},
    Case{"select distinct strm from promet where strm > ' ' order by strm", "3010;3020"},
    Case{"select distinctrow konto from promet where strm='3020' order by konto", "4000;4100"},
    Case{"select distinctrow strm from promet where konto='4000' order by strm", ";3010;3010;3020"},
    Case{"select distinctrow konti.konto from konti inner join promet on promet.konto = konti.konto order by 1",
         "4000;4100;6000;7600"},
    Case{"select first(temeljnica), last(temeljnica) from promet where strm='3020'", "Z4|T2"},
    // A name that is an SQLite keyword.
    Case{"select konto as [index], naziv as plan from konti where konto='4000'", "4000|Material"}
));

// A query standing as a table in several places of a statement is read once: its rows are the
// same in each place.
TEST(JetSqlRepeatedTables, AreReadOnce)
{
    MemoryDb db;
    buildLedger(db);
    static int calls = 0;
    sqlite3_create_function(
        db.handle(), "counted", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context *ctx, int, sqlite3_value **argv) {
            ++calls;
            sqlite3_result_value(ctx, argv[0]);
        },
        nullptr, nullptr);
    calls = 0;
    const QString rows = db.jet(QStringLiteral(
        "select d.strm, d.s, p.t from (select strm, sum(sitdebet) as s from promet where counted(konto) is not null "
        "group by strm) as d inner join (select sum(x.s) as t from (select strm, sum(sitdebet) as s from promet where "
        "counted(konto) is not null group by strm) as x) as p on p.t > 0 order by d.strm")).join(QLatin1Char(';'));
    EXPECT_EQ(rows, QStringLiteral("|9|246.3;3010|107.3|246.3;3020|130|246.3"));
    EXPECT_EQ(calls, 8) << "the query was read " << calls / 8.0 << " times";
}

} // namespace

// Jet SQL rewritten for SQL Server, and the database qualifier of a connection string.
#include "core/globals.h"
#include "core/sqlserver.h"
#include "platform/vb/error.h"
#include "support/vberror.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <random>
#include <string>

namespace {

// Feeds Jet SQL texts to core::TranslateSqlForServer and compares the exact result, blanks
// included. The translator rewrites its argument in place, so this helper works on a copy and
// returns it, while errorOf exposes the caller's own string. The fixture puts a known connection
// string into the global settings, from which the name that replaces "gk." is taken. Tables of
// input and output cover the ordinary rewrites, further tests cover errors and the length limit,
// and a long random run checks that the translator returns on malformed text too.
QString translated(const QString &in)
{
    QString s = in;
    core::TranslateSqlForServer(s);
    return s;
}

// Takes the string by reference so that a test can look at what an error left in it. The result is
// 0 when nothing was raised.
long errorOf(QString &s)
{
    return testsupport::errorOf([&] { core::TranslateSqlForServer(s); });
}

// For tests whose result can depend on the global settings. A test may replace the connection
// string in its body, because the next one starts from SetUp again.
class SqlServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first, as it would otherwise wipe the connection string set below. The
        // Initial Catalog there is what turns "gk.promet" into "GKBAZA.dbo.PROMET".
        core::resetGlobals();
        core::settings().gkConnStr =
            QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;User ID=sa;"
                           "Initial Catalog=GkBaza;Data Source=STREZNIK");
    }
    // Keeps the connection string from reaching later tests in the same process.
    void TearDown() override { core::resetGlobals(); }
};

// Both texts are UTF-8, needed for rows with letters such as š and č.
struct Case {
    const char *in;
    const char *out;
};

// Compares as UTF-8 std::string, so a mismatch prints readably. EXPECT lets the remaining rows run
// after a failed one, and the input is printed to identify the row.
void expectAll(const std::initializer_list<Case> &cases)
{
    for (const Case &c : cases)
        EXPECT_EQ(translated(QString::fromUtf8(c.in)).toStdString(), std::string(c.out)) << c.in;
}

} // namespace

TEST_F(SqlServer, WorkedExamples)
{
    // Blanks in the expected texts matter: a rewritten IIF brings one on each side, hence the
    // double ones. MID without a length needs one in SUBSTRING, so mid(konto,4) gets
    // LEN(KONTO)-4+1; for six characters that is 3, positions 4 to 6. An alias used later in the
    // same list is replaced by its bracketed expression, since SQL Server does not accept it
    // there. ISNULL with one argument becomes IS NULL, while the two-argument form exists on the
    // server and stays.
    expectAll({
        {"select * from promet where dur>=datevalue('1.2.2010')",
         "SELECT * FROM PROMET WHERE DUR>='20100201'"},
        {"select * from promet where dur>=datevalue(datum)", "SELECT * FROM PROMET WHERE DUR>=DATUM"},
        {"SELECT vsp, iif(spo='S',znesek,0) as stroski from obol",
         "SELECT VSP,  CASE WHEN SPO='S' THEN ZNESEK ELSE 0 END  AS STROSKI FROM OBOL"},
        {"select iif(a>0, iif(b>0,1,2), 3) as x from t",
         "SELECT  CASE WHEN A>0 THEN   CASE WHEN B>0 THEN 1 ELSE 2 END  ELSE  3 END  AS X FROM T"},
        {"SHAPE {select konto from promet} APPEND CALC(IIF(rsp.A>0,1,2)) AS Z",
         "SHAPE {SELECT KONTO FROM PROMET} APPEND CALC(iif(RSP.A>0,1,2)) AS Z"},
        {"select mid(konto,1,3) as k3, mid(konto,4) as rest from konti",
         "SELECT SUBSTRING(KONTO,1,3) AS K3, SUBSTRING(KONTO,4,LEN(KONTO)-4+1) AS REST FROM KONTI"},
        {"select * from nalogi where isnull(opis)", "SELECT * FROM NALOGI WHERE OPIS IS NULL "},
        {"select * from nalogi where isnull(opis, '')", "SELECT * FROM NALOGI WHERE ISNULL(OPIS, '')"},
        {"select sitdebet-sitkredit as saldo, saldo*2 as dvojno from promet",
         "SELECT SITDEBET-SITKREDIT AS SALDO,  (SITDEBET-SITKREDIT) *2 AS DVOJNO FROM PROMET"},
        {"select ucase(naziv) as n from t where datum< date() and datediff('d',datum,date())>30",
         "SELECT UPPER(NAZIV) AS N FROM T WHERE DATUM< GETDATE() AND DATEDIFF(D,DATUM,GETDATE())>30"},
        {"select vs,strm,sum(znesek) as znesek from  obol where true",
         "SELECT VS,STRM,SUM(ZNESEK) AS ZNESEK FROM  OBOL "},
        {"select * from obol where true and strm='1'", "SELECT * FROM OBOL WHERE  STRM='1'"},
        {"select * from t where aktiven=true and x=1", "SELECT * FROM T WHERE AKTIVEN=1  AND X=1"},
        {"select * from t where aktiven=false", "SELECT * FROM T WHERE AKTIVEN=0 "},
        {"delete * from obol where izvor='R'", "DELETE FROM OBOL WHERE IZVOR='R'"},
        {"select * from gk.promet", "SELECT * FROM GKBAZA.dbo.PROMET"},
    });
}

TEST_F(SqlServer, PatternsArePlainSubstringsOfTheUpperCasedText)
{
    // In the double-quoted rows the quotes change to single ones, so each apostrophe inside must
    // be doubled: "O'B" gives 'O''B', and "it''s", which holds two apostrophes, gives four. A
    // double quote inside a single-quoted literal stays as it is. The 'd' of DATEDIFF loses its
    // quotes only as the interval argument; the same 'd' as a selected value keeps them.
    expectAll({
        // Nothing to rewrite: trimmed and upper-cased, literals included.
        {"  select naziv from partner where naziv='abc'  ",
         "SELECT NAZIV FROM PARTNER WHERE NAZIV='ABC'"},
        {"select šifra from čebele", "SELECT ŠIFRA FROM ČEBELE"},
        // A column that holds a pattern is rewritten like it.
        {"select truex from t", "SELECT   1=1  X FROM T"},
        {"select isnullx(a) from t", "SELECT A IS NULL  FROM T"},
        {"select amid(x,2) from t", "SELECT ASUBSTRING(X,2,LEN(X)-2+1) FROM T"},
        // A literal is a value (a name, a code someone typed): no step looks into it, only the
        // upper case reaches it.
        {"select * from t where opis='FALSE'", "SELECT * FROM T WHERE OPIS='FALSE'"},
        {"select iif(a=',',1,2) as x from t", "SELECT  CASE WHEN A=',' THEN 1 ELSE 2 END  AS X FROM T"},
        {"select mid(naziv,1,',') from t", "SELECT SUBSTRING(NAZIV,1,',') FROM T"},
        {"select * from partner where naziv='iif(x,y,z) true, mid(a,1)' and idepa=\"O'B\"",
         "SELECT * FROM PARTNER WHERE NAZIV='IIF(X,Y,Z) TRUE, MID(A,1)' AND IDEPA='O''B'"},
        {"select * from t where a='x\" or \"1\"=\"1' and b=\"it''s\"",
         "SELECT * FROM T WHERE A='X\" OR \"1\"=\"1' AND B='IT''''S'"},
        {"select * from t where a='datevalue(''1.1.2010'')' and d>=datevalue('2.1.2010')",
         "SELECT * FROM T WHERE A='DATEVALUE(''1.1.2010'')' AND D>='20100102'"},
        {"select datediff('d',a,b) as x, 'd' as y from t", "SELECT DATEDIFF(D,A,B) AS X, 'D' AS Y FROM T"},
        // Further commas stay in the else-part.
        {"select iif(a,b,c,d) from t", "SELECT  CASE WHEN A THEN B ELSE C,D END  FROM T"},
        // Double quotes become single quotes.
        {"select * from t where a=\"x\"", "SELECT * FROM T WHERE A='X'"},
        {"select * from t where d>=datevalue('28.2.2010')", "SELECT * FROM T WHERE D>='20100228'"},
        {"select * from t where d between datevalue('1.1.2010') and datevalue('31.12.2010')",
         "SELECT * FROM T WHERE D BETWEEN '20100101' AND '20101231'"},
        {"select * from t where x=1 and false and y=2", "SELECT * FROM T WHERE X=1 AND  Y=2"},
        {"select * from t where a=false or b=true", "SELECT * FROM T WHERE A=0  OR B=1 "},
    });
}

TEST_F(SqlServer, SelectListAliases)
{
    // In the chain, x stands for A, so y becomes "(A) +1", and z then takes that already expanded
    // text as "((A) +1) *2". The brackets keep the precedence: without them a-b as s followed by
    // s*2 would read A-B*2. S2 is not a use of S, and a use after FROM, as in "where s>1", is not
    // expanded.
    expectAll({
        // The expression is the text after the last comma before " AS ".
        {"select mid(konto,1,3) as k3, k3+1 as k4 from konti",
         "SELECT SUBSTRING(KONTO,1,3) AS K3,  (3)) +1 AS K4 FROM KONTI"},
        // An alias inside its own expression is left alone.
        {"select saldo+1 as saldo, saldo*2 as d from t", "SELECT SALDO+1 AS SALDO, SALDO*2 AS D FROM T"},
        // Only whole-word uses between the item and the FROM count.
        {"select a+b as s, s2+1 as t, (s) as u, [s] as v from x",
         "SELECT A+B AS S, S2+1 AS T, ( (A+B) ) AS U, [ (A+B) ] AS V FROM X"},
        {"select a as s from x where s>1", "SELECT A AS S FROM X WHERE S>1"},
        // Each SELECT has its own list: the second starts after the first one's FROM.
        {"select a-b as s, s*2 as d from t union select c-d as s, s/2 as d from u",
         "SELECT A-B AS S,  (A-B) *2 AS D FROM T UNION SELECT C-D AS S,  (C-D) /2 AS D FROM U"},
        // A chain of aliases expands step by step.
        {"select a as x, x+1 as y, y*2 as z from t",
         "SELECT A AS X,  (A) +1 AS Y,  ((A) +1) *2 AS Z FROM T"},
    });
}

TEST_F(SqlServer, IifInsideCalcKeepsItsJetForm)
{
    // CALC belongs to the SHAPE command and not to the SELECT sent to the server. A function
    // standing directly in its brackets is written back in lower case, as mid(A,2) shows. In the
    // first row the IIF sits in a further pair of brackets and does become a CASE, as does the one
    // after the CALC items in the second.
    expectAll({
        {"SHAPE {select a from t} APPEND CALC(A*(IIF(B>0,1,2))) AS Z",
         "SHAPE {SELECT A FROM T} APPEND CALC(A*( CASE WHEN B>0 THEN 1 ELSE 2 END )) AS Z"},
        {"SHAPE {select a from t} APPEND CALC(MID(A,2)) AS Z, CALC(X) AS Y, IIF(C,1,2) AS W",
         "SHAPE {SELECT A FROM T} APPEND CALC(mid(A,2)) AS Z, CALC(X) AS Y,  CASE WHEN C THEN 1 ELSE 2 END  AS W"},
    });
}

TEST_F(SqlServer, LedgerTablesOnlyAfterFrom)
{
    // "GK." directly after FROM is replaced, also in a subquery, while the one after INNER JOIN
    // stays.
    expectAll({
        {"select * from obol inner join gk.obolvsp1 on obol.vsp=obolvsp1.vsp",
         "SELECT * FROM OBOL INNER JOIN GK.OBOLVSP1 ON OBOL.VSP=OBOLVSP1.VSP"},
        {"select * from gk.promet inner join gk.konti on promet.konto=konti.konto where x in (select y from gk.nalogi)",
         "SELECT * FROM GKBAZA.dbo.PROMET INNER JOIN GK.KONTI ON PROMET.KONTO=KONTI.KONTO WHERE X IN (SELECT Y FROM GKBAZA.dbo.NALOGI)"},
    });
    // With a Jet connection string the qualifier is the upper-cased file path instead of a catalog
    // with ".dbo". The new value takes effect on the next translation, so the settings are read at
    // each call.
    core::settings().gkConnStr = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Fin\\gk.mdb");
    EXPECT_EQ(translated(QStringLiteral("select * from gk.promet")),
              QStringLiteral("SELECT * FROM C:\\FIN\\GK.MDB.PROMET"));
}

TEST_F(SqlServer, ABadDateRaisesAndLeavesTheTextAsFarAsRewritten)
{
    QString s = QStringLiteral(" select iif(a,1,2) from t where d>=datevalue('abc') ");
    // The IIF is still in its Jet form although the text is already trimmed and upper-cased, so
    // dates are converted before IIF. Moving the date step later would change what a caller finds
    // in the string after the error.
    EXPECT_EQ(errorOf(s), vb::err::TypeMismatch);
    EXPECT_EQ(s, QStringLiteral("SELECT IIF(A,1,2) FROM T WHERE D>=DATEVALUE('ABC')"));
}

// SQL Server does not read a NUL inside a literal: it is joined to the pieces as CHAR(0).
TEST_F(SqlServer, ANulInALiteralIsJoinedAsItsCode)
{
    // The NUL lies between a and b, so the literal has to be split in two: 'A' and 'B' with
    // CHAR(0) between them.
    QString s = QStringLiteral("select * from t where idepa='a") + QChar(0) + QStringLiteral("b'");
    core::TranslateSqlForServer(s);
    EXPECT_EQ(s, QStringLiteral("SELECT * FROM T WHERE IDEPA='A'+CHAR(0)+'B'"));
}

TEST_F(SqlServer, TextsOverTheLimitOverflow)
{
    const QString head = QStringLiteral("select * from t where a='");
    // The head has 25 characters, so 32741 x's and the closing quote give exactly 32767, the
    // longest text accepted.
    QString fits = head + QString(32767 - head.size() - 1, u'x') + u'\'';
    ASSERT_EQ(fits.size(), 32767);
    EXPECT_EQ(errorOf(fits), 0);

    // One x more makes 32768 characters.
    QString tooLong = head + QString(32767 - head.size(), u'x') + u'\'';
    const QString before = tooLong;
    EXPECT_EQ(errorOf(tooLong), vb::err::Overflow);
    // The length is checked before anything is changed: the text is not even upper-cased.
    EXPECT_EQ(tooLong, before);

    // A text that would grow past the limit while it is rewritten overflows as well, and
    // nested two-argument MIDs (each copying its first argument) cannot run away.
    QString grows = QStringLiteral("select ") + QString(6000, u' ').replace(u' ', QStringLiteral("true,")) +
                    QStringLiteral("1 from t");
    // The input has 30015 characters and is accepted at first. Each "true" grows from 4 characters
    // to 7, as in the "truex" row, which would give 48015.
    EXPECT_EQ(errorOf(grows), vb::err::Overflow);
    QString nested = QStringLiteral("x");
    // Each level repeats its argument, once as the text and once inside LEN, so the size doubles.
    // Fifteen levels already hold 32768 x's, and thirty would hold over a billion; the limit has
    // to stop this during the rewriting, not after it.
    for (int i = 0; i < 30; ++i)
        nested = QStringLiteral("mid(") + nested + QStringLiteral(",1)");
    nested = QStringLiteral("select ") + nested + QStringLiteral(" from t");
    EXPECT_EQ(errorOf(nested), vb::err::Overflow);
}

TEST_F(SqlServer, EndsOnOccurrencesItCannotRewrite)
{
    // What cannot be parsed (a missing argument, an unclosed bracket or quote) stays as it was
    // apart from the upper case, and raises nothing. The search must still move past it: in the
    // second row the IIF with a blank condition stays and the next one is converted. Restarting at
    // the same place would never end.
    expectAll({
        {"select iif(a) from t", "SELECT IIF(A) FROM T"},
        {"select iif( ,1,2) , iif(b,1,2) from t", "SELECT IIF( ,1,2) ,  CASE WHEN B THEN 1 ELSE 2 END  FROM T"},
        {"select iif(a,1) from t", "SELECT IIF(A,1) FROM T"},
        {"select iif from t", "SELECT IIF FROM T"},
        {"select iif(a,b,c from t", "SELECT IIF(A,B,C FROM T"},
        {"select mid(a) from t", "SELECT MID(A) FROM T"},
        {"select mid(,2) from t", "SELECT MID(,2) FROM T"},
        {"select * from t where isnull(", "SELECT * FROM T WHERE ISNULL("},
        {"select * from t where isnull(a,", "SELECT * FROM T WHERE ISNULL(A,"},
        {"select * from t where d=datevalue('1.2.2010", "SELECT * FROM T WHERE D=DATEVALUE('1.2.2010"},
        {"select * from t where d=datevalue(x", "SELECT * FROM T WHERE D=DATEVALUE(X"},
        {"xx select a as b, b+1 as c", "XX SELECT A AS B, B+1 AS C"},
        {"select a as , b from t", "SELECT A AS , B FROM T"},
        {"", ""},
        {"   ", ""},
    });
}

// The connection string is an argument here, so the settings fixture is not needed. A catalog,
// given as Initial Catalog or Database, wins over Data Source in whichever order they come, and
// only the catalog form gets ".dbo", in lower case. A bare path without any key is taken as the
// Jet file itself.
TEST(DatabaseQualifier, JetFilesAndServerCatalogs)
{
    const Case cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Fin\\GK.MDB", "C:\\FIN\\GK.MDB"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source= C:\\Fin\\gk.mdb ;Persist Security Info=False",
         "C:\\FIN\\GK.MDB"},
        {"C:\\Fin\\GK.MDB", "C:\\FIN\\GK.MDB"},
        {"Provider=SQLOLEDB.1;Initial Catalog=GkBaza;Data Source=srv", "GKBAZA.dbo"},
        {"Provider=SQLOLEDB;Data Source=srv;Initial Catalog=GkBaza", "GKBAZA.dbo"},
        {"Provider=SQLNCLI;Server=srv;Database=Gk2010;Trusted_Connection=yes", "GK2010.dbo"},
        {"Initial Catalog= GkBaza ;x=1", "GKBAZA.dbo"},
        // Blanks before "=" give a wrong qualifier, as stated for these strings.
        {"Initial Catalog = GkBaza", "= GKBAZA.dbo"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(core::DatabaseQualifier(QString::fromUtf8(c.in)).toStdString(), std::string(c.out)) << c.in;

    // Neither key, or an empty catalog: error 5 naming the key, not a qualifier such as
    // "=SQLOLEDB.dbo" or ".dbo".
    for (const char *in : {"Provider=SQLOLEDB;Data Source=srv;User ID=sa", "", "DSN=x",
                           "Initial Catalog=;Data Source=srv", "Provider=SQLOLEDB;Initial Catalog= ", "Database=;x=1"}) {
        // Declared inside the loop so that the message of an earlier string cannot satisfy the
        // check for this one.
        QString description;
        EXPECT_EQ(testsupport::errorOf([&] { core::DatabaseQualifier(QString::fromUtf8(in)); }, &description),
                  vb::err::InvalidProcedureCall)
            << in;
        // The message names Initial Catalog even where the string had an empty Database key.
        EXPECT_TRUE(description.contains(QStringLiteral("Initial Catalog"))) << in;
    }
}

// A million random and mutated texts: the translator always returns (an error number for
// a bad date or an overflow at most) and never grows a text past the limit.
TEST_F(SqlServer, EndsOnAMillionRandomAndMutatedTexts)
{
    // Whole keywords and half-open calls instead of single characters, so that random joins often
    // come close to a pattern the translator looks for.
    const QStringList pieces = {
        "SELECT ", "select ", " FROM ", "FROM", " AS ", " as ", ",", ", ", "(", ")", "((", "))",
        "'", "\"", " ", "  ", "IIF(", "iif(", "IIF", "MID(", "mid(", "MID", "CALC(", "CALC",
        "ISNULL(", "ISNULL", "isnull(x)", "DATEVALUE('", "DATEVALUE(", "datevalue('1.2.2010')",
        "1.2.2010", "31.2.2010", "TRUE", "FALSE", "=TRUE", "=FALSE", "TRUE AND", "FALSE  AND",
        "WHERE TRUE", " WHERE ", "GK.", "FROM GK.", "DELETE * FROM", "UCASE(", " DATE(", ",DATE(",
        "DATEDIFF('D'", "SHAPE {", "}", " APPEND ", " RELATE ", "A", "B", "X", "SALDO", "1", "0",
        "+", "-", "*", "/", "[", "]", "=", "<>", "š", "č", "\t",
    };
    // Well-formed statements, mostly from WorkedExamples, that a few edits turn into nearly valid
    // ones.
    const QStringList seeds = {
        "select * from promet where dur>=datevalue('1.2.2010')",
        "SELECT vsp, iif(spo='S',znesek,0) as stroski from obol",
        "select iif(a>0, iif(b>0,1,2), 3) as x from t",
        "SHAPE {select konto from promet} APPEND CALC(IIF(rsp.A>0,1,2)) AS Z",
        "select mid(konto,1,3) as k3, mid(konto,4) as rest from konti",
        "select sitdebet-sitkredit as saldo, saldo*2 as dvojno from promet",
        "select ucase(naziv) as n from t where datum< date() and datediff('d',datum,date())>30",
        "select * from obol where true and strm='1'",
        "delete * from obol where izvor='R'",
        "select * from gk.promet where isnull(opis)",
    };
    // The fixed seed lets a failing text come up again when the same build is rerun.
    std::mt19937 rng(20100201);
    // Gives 0 to n-1. n must be at least 1, as 0 would divide by zero; the callers that pass a
    // text's size add 1 because edits can empty it.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };

    QElapsedTimer timer;
    timer.start();
    long errors = 0;
    for (int i = 0; i < 1000000; ++i) {
        QString s;
        // Even rounds join 1 to 24 pieces, odd rounds edit a seed 1 to 4 times.
        if (i % 2 == 0) {
            const int n = 1 + pick(24);
            for (int k = 0; k < n; ++k)
                s += pieces[pick(int(pieces.size()))];
        } else {
            s = seeds[pick(int(seeds.size()))];
            const int edits = 1 + pick(4);
            for (int k = 0; k < edits; ++k) {
                // May equal the size, in which case an insertion appends and a removal does
                // nothing.
                const int at = pick(int(s.size()) + 1);
                switch (pick(3)) {
                case 0: s.insert(at, pieces[pick(int(pieces.size()))]); break;
                case 1: s.remove(at, 1 + pick(6)); break;
                // Copies up to 11 characters of the text to another place, which doubles brackets,
                // quotes or commas. QString shortens a range that runs past the end.
                default: s.insert(at, s.mid(pick(int(s.size()) + 1), pick(12))); break;
                }
            }
        }
        try {
            core::TranslateSqlForServer(s);
            // ASSERT ends the whole test at the first text over the limit.
            ASSERT_LE(s.size(), 32767);
        } catch (const vb::Error &e) {
            // An invalid procedure call is accepted as well as a bad date and an overflow. Another
            // number ends the test.
            ASSERT_TRUE(e.number() == vb::err::TypeMismatch || e.number() == vb::err::Overflow ||
                        e.number() == vb::err::InvalidProcedureCall)
                << e.number();
            ++errors;
        }
    }
    EXPECT_GT(errors, 0); // bad dates among the random texts were reported, not swallowed
    // The time is only recorded in the test report, so a slow machine does not fail the test.
    RecordProperty("milliseconds", int(timer.elapsed()));
}

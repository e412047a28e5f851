/*
 * Checks how a report's SQL text is made ready and run: values replace the #Pn# placeholders, a
 * keyword chooses the connection, and the query is opened into a numbered recordset slot of st.
 * The first three tests call PARAMETRIVSQL and connectionForKeyword with no database behind them.
 * The later ones go through ODPRI_SQL and SEKCIJA to a small table on the shared connection cnZev.
 * Parameters travel through the global handover, so they have to be set there before a text is
 * converted.
 */
#include "report/sections.h"
#include "report/sqlsource.h"
#include "reportfixture.h"

#include "platform/db/connection.h"
#include "platform/db/fixture.h"
#include "platform/vb/datetime.h"
#include "support/vberror.h"

using reporttest::ReportTest;

namespace {

// Gives the table below Currency values beside the plain double 1.5; 100 as Currency must come out
// as 100, with no decimals added.
vb::Variant cur(double d)
{
    return vb::Variant(vb::Currency::fromDouble(d));
}

TEST(PARAMETRIVSQL, ReplacesByTypeAndDoublesQuotes)
{
    report::resetHandover();
    struct Case {
        vb::Variant value;
        const char *sql;
        // A quoted text or a date is followed by one blank, which belongs to the expected text: A
        // gives k='A' and a blank. Numbers and "&" pieces get none.
        const char *expected;
    } cases[] = {
        {QStringLiteral("A"), "k=#P1#", "k='A' "},
        {QStringLiteral("O'Brien"), "k=#P1#", "k='O''Brien' "},
        {QStringLiteral("&(1,2,3)"), "k IN #P1#", "k IN (1,2,3)"},
        {QStringLiteral("&O'Brien"), "#P1#", "O'Brien"},          // "&": as it stands
        {QStringLiteral("naziv"), "#P1#", "naziv"},               // the text itself begins with "#"
        {vb::Variant(vb::DateSerial(2024, 1, 1)), "d>=#P1#", "d>=DATEVALUE('1.1.2024') "},
        {1.5, "z=#P1#", "z=1.5"},                                 // "." before decimals
        {cur(1189.4), "z=#P1#", "z=1189.4"},
        {cur(100), "z=#P1#", "z=100"},
        {vb::Variant::lng(42), "z=#P1#", "z=42"},
        {vb::Variant(), "z=#P1#", "z=#P1#"},                      // Empty leaves the placeholder
        {vb::Variant::null(), "z=#P1#", "z=#P1#"},
        {QStringLiteral("A"), "z=#p1#", "z=#p1#"},                // placeholders are case-sensitive
        {QStringLiteral("A"), "x #P0# #P1# #P1#", "x #P0# 'A'  'A' "}, // element 0 is never put in
    };
    for (const Case &c : cases) {
        // #P1# takes element 1 of the vector, so a filler has to stand in front of the value under
        // test.
        report::handover().reportParams = {QStringLiteral("nič"), c.value};
        // PARAMETRIVSQL changes the text in place, so each case works on its own copy.
        QString sql = QString::fromUtf8(c.sql);
        report::PARAMETRIVSQL(sql);
        EXPECT_EQ(sql, QString::fromUtf8(c.expected)) << c.sql;
    }
    // Eleven elements make index 10 valid for #P10#. Elements 2 to 9 stay Empty and are not asked
    // for.
    std::vector<vb::Variant> p(11);
    p[1] = QStringLiteral("ena");
    p[10] = QStringLiteral("deset");
    report::handover().reportParams = p;
    QString sql = QStringLiteral("x IN (#P1#,#P10#)");
    report::PARAMETRIVSQL(sql);
    EXPECT_EQ(sql, "x IN ('ena' ,'deset' )");
    report::resetHandover();
}

TEST(PARAMETRIVSQL, TextsThatAreNoQueryTakeTheProgramsPiecesWithoutTheirMark)
{
    // A sort or a file name: the program's "&" piece loses its mark as in a query (else the
    // sort "& naziv DESC" is refused and the rows keep the order they were read in); a value
    // from data goes in as it stands where the text begins with the placeholder, quoted elsewhere.
    struct Case {
        // A bare literal is a piece written by the program, one wrapped in dataParam comes from
        // data: "&1" from data keeps its "&", while the program's "&klas,sident" loses it.
        vb::Variant value;
        const char *text;
        const char *expected;
    } cases[] = {
        {QStringLiteral("& naziv DESC"), "#P1#", " naziv DESC"},
        {QStringLiteral("&klas,sident"), "#P1#", "klas,sident"},
        {QStringLiteral("projekt"), "#P1#", "projekt"},
        {report::dataParam(QStringLiteral("&1")), "#P1#", "&1"},
        {report::dataParam(QStringLiteral("slika.bmp")), "#P1#", "slika.bmp"},
        {QStringLiteral("& naziv"), "idepa, #P1#", "idepa,  naziv"},
        {report::dataParam(QStringLiteral("O'B")), "k #P1#", "k 'O''B' "},
    };
    for (const Case &c : cases) {
        report::handover().reportParams = {QStringLiteral("nič"), c.value};
        QString text = QString::fromUtf8(c.text);
        // false says that the text is no query. Data behind other text is still quoted, so O'B
        // after "k " becomes 'O''B' and a blank, while slika.bmp at the very start goes in bare.
        report::PARAMETRIVSQL(text, false);
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.text;
    }
    report::resetHandover();
}

TEST(ConnectionKeywords, ExactKeywordsChooseTheirConnection)
{
    using C = core::Connections;
    using K = report::ConnectionChoice::Kind;
    struct Case {
        // Shared keywords count only in their exact case: CNPART gives cnPart, but cnpart falls
        // back like an unknown word. The Provider that opens a connection string is taken in any
        // case, as pRoViDeR=x shows.
        const char *keyword;
        K kind;
        // Pointers to members name the expected connection and flag without an open connection;
        // nullptr means that the keyword has none.
        std::shared_ptr<db::Connection> C::*connection;
        bool C::*flag;
        // This tells cngaxSHAPE from the fallback: both lead to cnGaxShape, but only the fallback
        // brings the sqlGax flag and a server cursor.
        bool serverCursor;
    } cases[] = {
        {"cngax", K::Shared, &C::cnGax, &C::sqlGax, true},
        {"CNPART", K::Shared, &C::cnPart, &C::sqlPart, true},
        {"CNTOL", K::Shared, &C::cnTol, &C::sqlTol, true},
        {"CNGK", K::Shared, &C::cnGK, &C::sqlGK, false},
        {"CNGKSHAPE", K::Shared, &C::cnGKShape, &C::sqlGK, false},
        {"CNZEV", K::Shared, &C::cnZev, nullptr, false},
        {"CNZEVSHAPE", K::Shared, &C::cnZevShape, nullptr, false},
        {"cngaxSHAPE", K::Shared, &C::cnGaxShape, nullptr, false},
        // Unknown keywords, also wrongly spelt or empty: the shaping connection of the ledger suite.
        {"cnpart", K::Shared, &C::cnGaxShape, &C::sqlGax, true},
        {"CNGAX", K::Shared, &C::cnGaxShape, &C::sqlGax, true},
        {"", K::Shared, &C::cnGaxShape, &C::sqlGax, true},
        {"CNBL", K::Refused, nullptr, nullptr, false},
        {"CNBLSHAPE", K::Refused, nullptr, nullptr, false},
        {"CNKES", K::Refused, nullptr, nullptr, false},
        {"CNSTROJISHAPE", K::Refused, nullptr, nullptr, false},
        {"CNEDISHAPE", K::Refused, nullptr, nullptr, false},
        {"Provider=SQLOLEDB;Data Source=x", K::OwnString, nullptr, nullptr, false},
        {"pRoViDeR=x", K::OwnString, nullptr, nullptr, false},
    };
    for (const Case &c : cases) {
        const report::ConnectionChoice r = report::connectionForKeyword(QString::fromUtf8(c.keyword));
        EXPECT_EQ(r.kind, c.kind) << c.keyword;
        EXPECT_TRUE(r.connection == c.connection) << c.keyword;
        EXPECT_TRUE(r.serverFlag == c.flag) << c.keyword;
        EXPECT_EQ(r.serverCursor, c.serverCursor) << c.keyword;
    }
}

// Gives each test a table t of three rows, reached as CNZEV. The quote in O'Brien is there on
// purpose: a query for that name runs and finds its one row only if the quote was doubled.
class SqlSourceTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        file = fixture.create("ZEV.MDB",
                              "CREATE TABLE t (k VARCHAR(10), n VARCHAR(20), z CURRENCY);"
                              "INSERT INTO t VALUES ('A', 'O''Brien', 1.5);"
                              "INSERT INTO t VALUES ('B', 'Novak', 2);"
                              "INSERT INTO t VALUES ('C', 'Kos', 3)");
        core::connections().cnZev = fixture.open("ZEV.MDB");
    }
    dbtest::Fixture fixture;
    QString file;
};

TEST_F(SqlSourceTest, OpensSlotsOnTheNamedConnection)
{
    QString sql = QStringLiteral("SELECT k FROM t ORDER BY k");
    QString cn = QStringLiteral("CNZEV");
    // The last argument is the slot, so the result is found in st.recordsets[2].
    report::ODPRI_SQL(st, sql, cn, 2);
    ASSERT_TRUE(st.recordsets[2]);
    EXPECT_EQ(st.recordsets[2]->RecordCount(), 3);

    // SQL Server flags translate the text only for the keywords that have one.
    core::connections().sqlZev = true;
    // ODPRI_SQL may rewrite the text it is given, so the variable itself is looked at after the
    // call. CNZEV has no flag in the keyword table, and sqlZev being true must change nothing.
    QString own = QStringLiteral("select k from t");
    report::ODPRI_SQL(st, own, cn, 2);
    EXPECT_EQ(own, "select k from t");
    // cnGK borrows the connection already open. With sqlGK set the text comes back in capitals,
    // and the translated query must still find the three rows.
    core::connections().cnGK = core::connections().cnZev;
    core::connections().sqlGK = true;
    QString gk = QStringLiteral("select k from t");
    QString cngk = QStringLiteral("CNGK");
    report::ODPRI_SQL(st, gk, cngk, 2);
    EXPECT_EQ(gk, "SELECT K FROM T");
    EXPECT_EQ(st.recordsets[2]->RecordCount(), 3);
}

TEST_F(SqlSourceTest, ConnectionStringOfItsOwnTakesParameters)
{
    // The "&" has the path put in as it stands, so that Data Source= is followed by the bare path,
    // without quotes or a blank.
    params({vb::Variant(), QStringLiteral("&") + file});
    QString sql = QStringLiteral("SELECT k FROM t WHERE k='B'");
    QString cn = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=#P1#");
    report::ODPRI_SQL(st, sql, cn, 3);
    EXPECT_EQ(cn, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file);
    EXPECT_EQ(st.recordsets[3]->RecordCount(), 1);
}

TEST_F(SqlSourceTest, RefusedAndClosedConnectionsAreErrors)
{
    QString sql = QStringLiteral("SELECT k FROM t");
    QString description;
    QString bl = QStringLiteral("CNBL");
    EXPECT_NE(testsupport::errorOf([&] { report::ODPRI_SQL(st, sql, bl, 1); }, &description), 0);
    EXPECT_TRUE(description.contains("CNBL")) << description;
    // In small letters this is no keyword, so it falls back to cnGaxShape, which is not open here;
    // the message names that connection and not the word given.
    QString lower = QStringLiteral("cnzev");
    EXPECT_NE(testsupport::errorOf([&] { report::ODPRI_SQL(st, sql, lower, 1); }, &description), 0);
    EXPECT_TRUE(description.contains("cngaxSHAPE")) << description;
    // Here the connection is open and the query itself is wrong; that error too has to reach the
    // caller.
    QString bad = QStringLiteral("SELECT nic FROM nikjer");
    QString cn = QStringLiteral("CNZEV");
    EXPECT_NE(testsupport::errorOf([&] { report::ODPRI_SQL(st, bad, cn, 1); }), 0);
}

TEST_F(SqlSourceTest, SectionQueryJoinsLinesAndQuotesParameters)
{
    // SQL=3 names the slot, and SQL31, SQL32 and so on are its lines. They are joined with a blank
    // after each, up to the first empty one, so SQL34 is not read.
    define("[S]\n"
           "SQL=3\n"
           "SQL31=SELECT COUNT(*) AS c\n"
           "SQL32=FROM t WHERE n=#P1#\n"
           "SQL33=\n"
           "SQL34=AND nothing\n"
           "CN3=CNZEV\n"
           "RSSORT3=n DESC\n"
           "[T]\n"
           "SQL=3\n"
           "SQL31=SELECT k FROM t WHERE k<>'#RS2.k#'\n"
           "CN3=CNZEV\n"
           "RSSORT3=ni_takega_polja\n"
           "[BAD]\n"
           "SQL=51\n"
           "SQL511=SELECT 1\n");
    params({vb::Variant(), QStringLiteral("O'Brien")});
    report::SEKCIJA(st, "S");
    ASSERT_TRUE(st.recordsets[3]);
    // Two blanks at the end: one follows the quoted value, the other the joined line.
    EXPECT_EQ(st.recordsets[3]->Source(), "SELECT COUNT(*) AS c FROM t WHERE n='O''Brien'  ");
    EXPECT_EQ(st.recordsets[3]->Fields("c").Value().toLong(), 1);

    // A value of a field put into SQL has its quote doubled; a bad sort is passed over.
    st.recordsets[2] = reporttest::memoryRecordset({{"k", db::adVarWChar}}, {{QStringLiteral("O'B")}});
    // Holding the first recordset keeps it alive, so a new one could not turn up at the same
    // address and pass for it.
    auto before = st.recordsets[3];
    report::SEKCIJA(st, "T");
    EXPECT_EQ(st.recordsets[3].get(), before.get()); // an open slot is reused
    EXPECT_EQ(st.recordsets[3]->Source(), "SELECT k FROM t WHERE k<>'O''B' ");
    EXPECT_EQ(st.recordsets[3]->RecordCount(), 3);

    QString description;
    // The section asks for slot 51, which st does not have; 9 is Visual Basic's "Subscript out of
    // range".
    EXPECT_EQ(testsupport::errorOf([&] { report::SEKCIJA(st, "BAD"); }, &description), 9);
    EXPECT_TRUE(description.contains("POR_T.INI, sekcija [BAD]")) << description;
}

} // namespace

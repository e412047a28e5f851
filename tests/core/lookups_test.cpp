// Keyed lookups in each of their ways: the index seek, the search on the ORDER BY columns
// (mdbIndex), the search on the index's columns (osXpsp2, with the column cache), and the
// one-row queries of the table lookups (mdbIndex or a database flagged as SQL Server).
#include "core/globals.h"
#include "core/lookups.h"
#include "platform/db/connection.h"
#include "platform/db/fixture.h"
#include "platform/db/odbcbackend.h"
#include "platform/db/recordset.h"
#include "platform/vb/datetime.h"
#include "support/testsupport.h"

#include <QFileInfo>
#include <QHash>

#include <gtest/gtest.h>

using namespace core;

namespace {

// An index is named after its table, two underscores and its own name, and tests open it by the
// last part: UPORABNIKI__PrimaryKey as "PrimaryKey". User "ana" has two rows, so only a key of two
// parts tells them apart. Keys with a quote test the escaping.
const char *kTolsif =
    "CREATE TABLE NALOGI (NALOG VARCHAR(15) PRIMARY KEY COLLATE NOCASE, OPIS VARCHAR(50) COLLATE NOCASE);"
    "CREATE UNIQUE INDEX NALOGI__NALOGI ON NALOGI (NALOG);"
    "INSERT INTO NALOGI VALUES ('10', 'Uprava'), ('20', 'Proizvodnja'), ('O''1', 'Oddelek O''Brien'), ('ab', 'Mala');"
    "CREATE TABLE KONTI (KONTO VARCHAR(8) PRIMARY KEY COLLATE NOCASE, NAZIV VARCHAR(50) COLLATE NOCASE);"
    "CREATE UNIQUE INDEX KONTI__Konti ON KONTI (KONTO);"
    "INSERT INTO KONTI VALUES ('1200', 'Kupci'), ('4100', 'Material');"
    "CREATE TABLE UPORABNIKI (UPORABNIK VARCHAR(20) COLLATE NOCASE, TIP VARCHAR(2) COLLATE NOCASE,"
    " NIVO VARCHAR(2) COLLATE NOCASE);"
    "CREATE UNIQUE INDEX UPORABNIKI__PrimaryKey ON UPORABNIKI (UPORABNIK, TIP);"
    "INSERT INTO UPORABNIKI VALUES ('ana', 'GK', '01'), ('ana', 'ZE', '02'), ('o''neil', 'ZE', '03'), ('AB', 'ZE', '00');"
    "CREATE TABLE PRAZNA (KODA VARCHAR(5) PRIMARY KEY COLLATE NOCASE);"
    "CREATE UNIQUE INDEX PRAZNA__PrimaryKey ON PRAZNA (KODA);"
    "CREATE TABLE OBDOBJE (OD DATETIME, DO DATETIME);";

const char *kPartner =
    "CREATE TABLE KRAJI (POSTA VARCHAR(10) PRIMARY KEY COLLATE NOCASE, KRAJ VARCHAR(50) COLLATE NOCASE);"
    "CREATE UNIQUE INDEX KRAJI__PrimaryKey ON KRAJI (POSTA);"
    "INSERT INTO KRAJI VALUES ('1000', 'Ljubljana'), ('2000', 'Maribor');";

// VSP 20 has two rows and VSP 10 has no STRM 200, so the tests can tell a match on the whole key
// from a match on one part.
const char *kLedger =
    "CREATE TABLE OBOLVSP1 (VSP VARCHAR(8) COLLATE NOCASE, STRM VARCHAR(15) COLLATE NOCASE, OPIS VARCHAR(50) COLLATE NOCASE);"
    "CREATE UNIQUE INDEX OBOLVSP1__Primarykey ON OBOLVSP1 (VSP, STRM);"
    "INSERT INTO OBOLVSP1 VALUES ('10', '100', 'a'), ('20', '100', 'b'), ('20', '200', 'c'), ('30', '100', 'd'),"
    " ('AB', '1', 'velike'), ('T''X', '5', 'z narekovajem');";

// The second table's index is not unique and its name carries a period, which is why the lookup on
// it is given the table name.
const char *kOwn =
    "CREATE TABLE PLAN (VSP VARCHAR(8) COLLATE NOCASE, STRM VARCHAR(15) COLLATE NOCASE, ZNESEK CURRENCY);"
    "CREATE UNIQUE INDEX PLAN__PrimaryKey ON PLAN (VSP, STRM);"
    "INSERT INTO PLAN VALUES ('S1', '10', 100), ('S1', '20', 200), ('S2', '10', 300);"
    "CREATE TABLE Obol_01012011_31122011 (ZNESEK CURRENCY, SPO VARCHAR(1), SKONTO VARCHAR(8) COLLATE NOCASE,"
    " STRM VARCHAR(15) COLLATE NOCASE);"
    "CREATE INDEX Obol_01012011_31122011__kljuc ON Obol_01012011_31122011 (SKONTO, STRM);"
    "INSERT INTO Obol_01012011_31122011 VALUES (5, 'S', 'S1', '20'), (6, 'S', 'S1', '10'), (7, 'P', 'P''1', '10');";

using dbtest::makeDatabase;
using dbtest::openJet;
using dbtest::openQuery;
using dbtest::tableDirect;

// Gives each test four new database files, opened in the global connections. The way a lookup
// works is chosen by flags in settings() and connections(), so a flag left set by one test would
// change the way taken in the next.
class LookupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetGlobals();
        makeDatabase(dir.file("TOLSIF.MDB"), kTolsif);
        makeDatabase(dir.file("PARTNER.MDB"), kPartner);
        makeDatabase(dir.file("GK.MDB"), kLedger);
        makeDatabase(dir.file("ZEV.MDB"), kOwn);
        Connections &c = connections();
        c.cnTol = openJet(dir.file("TOLSIF.MDB"));
        c.cnPart = openJet(dir.file("PARTNER.MDB"));
        c.cnGK = openJet(dir.file("GK.MDB"));
        c.cnZev = openJet(dir.file("ZEV.MDB"));
        // FindVsp is called without a table name; the table it searches is named here.
        settings().obolVspTable = "OBOLVSP1";
    }
    // Runs before dir is destroyed, so the globals are reset while the database files still exist.
    void TearDown() override { resetGlobals(); }

    static QString text(db::Recordset &rs, const char *field) { return rs.Fields(field).Value().toString(); }

    testsupport::TempDir dir;
};

} // namespace

TEST(SqlLiteral, LiteralsOfKeyParts)
{
    const vb::Date feb1 = vb::DateSerial(2010, 2, 1);
    // The index counts key parts from 0, and one past the last part gives an empty text: part 2 of
    // a key of two parts. A quote inside a text is doubled, a date is set between # signs as
    // day.month.year, and a number is left unquoted.
    struct Case {
        SeekKey key;
        int index;
        QString expected;
    } cases[] = {
        {SeekKey("4000"), 0, "'4000'"},
        {SeekKey::array({"4000", "10"}), 1, "'10'"},
        {SeekKey::array({"4000", "10"}), 2, ""},
        {SeekKey(vb::Variant(feb1)), 0, "#1.2.2010#"},
        {SeekKey(7), 0, "7"},
        {SeekKey(vb::Variant(1.5)), 0, "1,5"},
        {SeekKey("O'Brien"), 0, "'O''Brien'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SqlLiteral(c.key, c.index), c.expected) << c.expected.toStdString();
}

TEST_F(LookupsTest, IndexSeekFindsEqualAndAtLeast)
{
    auto rs = tableDirect(connections().cnTol, "NALOGI", "NALOGI");
    EXPECT_TRUE(FindNalog(*rs, "20"));
    EXPECT_EQ(text(*rs, "OPIS"), "Proizvodnja");
    EXPECT_TRUE(FindNalog(*rs, "O'1"));
    EXPECT_EQ(text(*rs, "OPIS"), "Oddelek O'Brien");
    // "15" lies between the keys "10" and "20": the exact seek fails and leaves the recordset at
    // its end, while the at-least seek goes on to "20". Nothing follows "zz", so that one fails as
    // well.
    EXPECT_FALSE(FindNalog(*rs, "15"));
    EXPECT_TRUE(rs->EOF());
    EXPECT_TRUE(SeekAtLeast(*rs, "15"));
    EXPECT_EQ(text(*rs, "NALOG"), "20");
    EXPECT_FALSE(SeekAtLeast(*rs, "zz"));

    auto users = tableDirect(connections().cnTol, "UPORABNIKI", "PrimaryKey");
    // Both parts decide: "ana" with "GK" would give NIVO 01. A known user with an unknown second
    // part is not found.
    EXPECT_TRUE(FindUser(*users, SeekKey::array({"ana", "ZE"})));
    EXPECT_EQ(text(*users, "NIVO"), "02");
    EXPECT_FALSE(SeekEqual(*users, SeekKey::array({"ana", "XX"})));
}

TEST_F(LookupsTest, NoKeyIsFoundWithoutMovingInEveryWay)
{
    // Way 0 is the index seek, 1 the search on the ORDER BY columns and 2 the search on the
    // index's columns. Only way 1 needs a query, because its columns come from the ORDER BY text;
    // the others open the table with its index.
    for (int way = 0; way < 3; ++way) {
        settings().mdbIndex = way == 1;
        settings().osXpsp2 = way == 2;
        auto rs = way == 1 ? openQuery(connections().cnTol, "SELECT * FROM NALOGI ORDER BY NALOG")
                           : tableDirect(connections().cnTol, "NALOGI", "NALOGI");
        // Starts on the last of the four rows, so a seek that moved to the first match would show
        // in the position.
        rs->MoveLast();
        // An empty key counts as found, although no row has it.
        EXPECT_TRUE(SeekEqual(*rs, "")) << way;
        EXPECT_TRUE(SeekAtLeast(*rs, "")) << way;
        EXPECT_EQ(rs->AbsolutePosition(), rs->RecordCount()) << way;
    }
}

TEST_F(LookupsTest, EmptyRecordsetIsReadAgainOnceBySeekEqualOnly)
{
    // Opened while the table is empty; the row comes through a second connection, so this
    // recordset can only learn of it by reading again.
    auto rs = tableDirect(connections().cnTol, "PRAZNA", "PrimaryKey");
    auto other = openJet(dir.file("TOLSIF.MDB"));
    other->Execute("INSERT INTO PRAZNA VALUES ('A1')");
    // Has to come before SeekEqual, whose second reading would fill the recordset and hide the
    // difference.
    EXPECT_FALSE(SeekAtLeast(*rs, "A")); // not read again
    EXPECT_TRUE(SeekEqual(*rs, "A1"));   // read again, then found

    settings().mdbIndex = true;
    auto q = openQuery(connections().cnTol, "SELECT * FROM PRAZNA ORDER BY KODA");
    other->Execute("DELETE FROM PRAZNA");
    // Empties the recordset after the delete. B2 is added only afterwards, so finding it proves a
    // second reading in this way too.
    q->Requery();
    other->Execute("INSERT INTO PRAZNA VALUES ('B2')");
    EXPECT_TRUE(SeekEqual(*q, "B2"));
}

TEST_F(LookupsTest, OrderKeyEmulationSearchesTheOrderByColumns)
{
    settings().mdbIndex = true;
    auto rs = openQuery(connections().cnGK, "SELECT * FROM OBOLVSP1 ORDER BY VSP, STRM");
    EXPECT_TRUE(SeekEqual(*rs, SeekKey::array({"20", "200"})));
    EXPECT_EQ(text(*rs, "OPIS"), "c");
    // A key with fewer parts than there are ORDER BY columns is compared with the leading ones
    // only.
    EXPECT_TRUE(SeekEqual(*rs, "30"));
    EXPECT_EQ(text(*rs, "OPIS"), "d");
    // VSP 10 is found at 10/100, but the next row with STRM 200 is 20/200, which belongs to
    // another VSP.
    EXPECT_FALSE(SeekEqual(*rs, SeekKey::array({"10", "200"}))); // the second part lands on another kind
    EXPECT_TRUE(SeekEqual(*rs, SeekKey::array({"T'X", "5"})));   // a quote inside the key
    // No STRM 150 exists under VSP 20, so the search passes 20/100 and stops at 20/200.
    EXPECT_TRUE(SeekAtLeast(*rs, SeekKey::array({"20", "150"})));
    EXPECT_EQ(text(*rs, "OPIS"), "c");
    EXPECT_FALSE(SeekAtLeast(*rs, "ZZ"));

    // Lower-case "order by": no columns, so nothing is found, and the at-least search raises.
    auto lower = openQuery(connections().cnGK, "select * from OBOLVSP1 order by vsp");
    EXPECT_FALSE(SeekEqual(*lower, "20"));
    EXPECT_THROW(SeekAtLeast(*lower, "20"), vb::Error);
}

TEST_F(LookupsTest, TextCaseCountsForTheOrderKeyButNotForTheIndexColumns)
{
    auto rs = openQuery(connections().cnGK, "SELECT * FROM OBOLVSP1 ORDER BY VSP, STRM");
    // The stored VSP is "AB". On the same recordset the order-key search misses "ab", while the
    // search by named columns finds it.
    EXPECT_FALSE(FindByOrderKey(*rs, SeekKey::array({"ab", "1"})));
    EXPECT_TRUE(FindByColumns(*rs, SeekKey::array({"ab", "1"}), "VSP,STRM"));
    EXPECT_EQ(text(*rs, "OPIS"), "velike");
    EXPECT_THROW(FindByColumns(*rs, "10", "NEOBSTAJA"), vb::Error);
    // Twelve key parts against two ORDER BY columns: the answer is "not found", without an error.
    EXPECT_FALSE(FindByOrderKey(*rs, SeekKey::array({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"})));
}

TEST_F(LookupsTest, IndexColumnEmulationReadsTheColumnsOnceIntoTheCache)
{
    settings().osXpsp2 = true;
    auto rs = tableDirect(connections().cnGK, "OBOLVSP1", "Primarykey");
    EXPECT_TRUE(SeekEqual(*rs, SeekKey::array({"20", "200"})));
    EXPECT_EQ(text(*rs, "OPIS"), "c");
    ASSERT_TRUE(settings().indexColumnCache);
    // A cache entry is keyed by data source, table and index name, joined without a separator.
    const QString key = connections().cnGK->DataSourceName() + "OBOLVSP1" + "Primarykey";
    ASSERT_TRUE(settings().indexColumnCache->contains(key));
    EXPECT_EQ(settings().indexColumnCache->value(key), QStringList({"VSP", "STRM"}));

    // A later lookup takes the columns from the cache, not from the catalogue.
    (*settings().indexColumnCache)[key] = QStringList{"OPIS"};
    // "d" is a value of OPIS, not of VSP, so this succeeds only if the changed cache entry is
    // used.
    EXPECT_TRUE(SeekEqual(*rs, "d"));
    EXPECT_EQ(text(*rs, "VSP"), "30");

    // At least: a blank part takes no column, so the next part is searched on the first one.
    (*settings().indexColumnCache)[key] = QStringList{"VSP", "STRM"};
    // The 150 is therefore compared with VSP as text: "10" is below it and "20" is the first
    // above, which gives row 20/100 with OPIS b. Compared with STRM it would have given c.
    EXPECT_TRUE(SeekAtLeast(*rs, SeekKey::array({vb::Variant(), "150"})));
    EXPECT_EQ(text(*rs, "OPIS"), "b");
    // Another table and index gets an entry of its own.
    auto other = tableDirect(connections().cnTol, "NALOGI", "NALOGI");
    EXPECT_TRUE(SeekEqual(*other, "O'1"));
    // One entry for OBOLVSP1 and one for NALOGI; the repeated lookups added none.
    EXPECT_EQ(settings().indexColumnCache->size(), 2);
}

TEST_F(LookupsTest, TableLookupsRunOneRowQueriesWithMdbIndex)
{
    settings().mdbIndex = true;
    const Connections &c = connections();
    // The condition 1=0 opens a recordset without rows, so whatever is found later comes from the
    // query that the lookup itself runs.
    auto rs = openQuery(c.cnTol, "SELECT * FROM NALOGI WHERE 1=0");
    EXPECT_TRUE(FindNalog(*rs, "O'1"));
    EXPECT_EQ(text(*rs, "OPIS"), "Oddelek O'Brien");
    // The source text proves that the recordset was reopened with a query and that the quote in
    // the key was doubled.
    EXPECT_EQ(rs->Source(), "SELECT * FROM nalogi where nalog='O''1'");
    EXPECT_FALSE(FindNalog(*rs, "99"));

    // The same recordset now serves another table: each lookup replaces its query, so the fields
    // of the previous one are gone.
    EXPECT_TRUE(FindAccount(*rs, "4100"));
    EXPECT_EQ(text(*rs, "NAZIV"), "Material");

    EXPECT_TRUE(FindUser(*rs, "ana"));
    // With one key part the condition on TIP is left out, so either of the two rows of "ana" may
    // answer.
    EXPECT_EQ(rs->Source(), "SELECT * FROM UPORABNIKI where UPORABNIK='ana'");
    EXPECT_TRUE(FindUser(*rs, SeekKey::array({"ana", "ZE"})));
    EXPECT_EQ(text(*rs, "NIVO"), "02");
    // An array of one part has to behave like a plain key.
    EXPECT_TRUE(FindUser(*rs, SeekKey::array({"o'neil"})));
    EXPECT_EQ(rs->Source(), "SELECT * FROM UPORABNIKI where UPORABNIK='o''neil'");

    auto vsp = openQuery(c.cnGK, "SELECT * FROM OBOLVSP1 WHERE 1=0");
    EXPECT_TRUE(FindVsp(*vsp, "T'X"));
    EXPECT_EQ(text(*vsp, "OPIS"), "z narekovajem");

    auto plan = openQuery(c.cnZev, "SELECT * FROM [PLAN] WHERE 1=0");
    EXPECT_TRUE(FindPlan(*plan, SeekKey::array({"S1", "20"})));
    // Currency counts ten-thousandths, so 200 is 2000000.
    EXPECT_EQ(plan->Fields("ZNESEK").Value().toCurrency().raw, 2000000);
    EXPECT_TRUE(FindPlan(*plan, "S2"));
    // S2 and 20 each occur in the table, but not in the same row.
    EXPECT_FALSE(FindPlan(*plan, SeekKey::array({"S2", "20"})));

    auto period = openQuery(c.cnZev, "SELECT * FROM Obol_01012011_31122011 WHERE 1=0");
    EXPECT_TRUE(FindBySkonto(*period, SeekKey::array({"S1", "10"}), "Obol_01012011_31122011"));
    // 6 in ten-thousandths: the row S1/10, not S1/20, which holds 5.
    EXPECT_EQ(period->Fields("ZNESEK").Value().toCurrency().raw, 60000);
    EXPECT_TRUE(FindBySkonto(*period, "P'1", "Obol_01012011_31122011"));

    auto posts = openQuery(c.cnPart, "SELECT * FROM KRAJI WHERE 1=0");
    EXPECT_TRUE(FindPostCode(*posts, "2000"));
    EXPECT_EQ(text(*posts, "KRAJ"), "Maribor");
    // The comparison is exact, including the blank at the end of the query text.
    EXPECT_EQ(posts->Source(), "SELECT * FROM KRAJI where POSTA='2000' ");
}

TEST_F(LookupsTest, ServerFlagReopensEvenATableOpenedDirectly)
{
    // mdbIndex stays off here, so the flag alone must turn the directly opened table into a query.
    connections().sqlPart = true;
    auto posts = tableDirect(connections().cnPart, "KRAJI", "PrimaryKey");
    EXPECT_TRUE(FindPostCode(*posts, "1000"));
    EXPECT_EQ(text(*posts, "KRAJ"), "Ljubljana");
    EXPECT_EQ(posts->Source(), "SELECT * FROM KRAJI where POSTA='1000' ");

    // Flags of other databases leave their lookups on the index seek.
    auto nalogi = tableDirect(connections().cnTol, "NALOGI", "NALOGI");
    EXPECT_TRUE(FindNalog(*nalogi, "10"));
    // A source that is still the bare table name shows that the seek used the open table and
    // nothing was reopened.
    EXPECT_EQ(nalogi->Source(), "NALOGI");
    // Setting the flag takes effect at the next lookup, even on a recordset that is already open.
    connections().sqlTol = true;
    EXPECT_TRUE(FindNalog(*nalogi, "10"));
    EXPECT_EQ(nalogi->Source(), "SELECT * FROM nalogi where nalog='10'");
}

TEST_F(LookupsTest, TableExistsIgnoresLetterCase)
{
    EXPECT_TRUE(TableExists(connections().cnTol, "obdobje"));
    EXPECT_TRUE(TableExists(connections().cnTol, "Nalogi"));
    // The name differs only by a digit at the end, so a match on the beginning of a name is not
    // enough.
    EXPECT_FALSE(TableExists(connections().cnTol, "obdobje2"));
}

TEST_F(LookupsTest, ServerPathThroughOdbcFindsKeysWithQuotes)
{
    const QString driver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");
    // Without the driver the test is skipped, before it has changed the global connection or the
    // backend.
    if (!QFileInfo::exists(driver))
        GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
    db::registerOdbcBackend();
    Connections &c = connections();
    // The fixture's connection to the same file is closed before the file is opened through the
    // driver.
    c.cnTol->Close();
    c.cnTol = db::Connection::create();
    c.cnTol->Open("Driver=" + driver + ";Database=" + dir.file("TOLSIF.MDB"));
    c.sqlTol = true;
    auto rs = openQuery(c.cnTol, "SELECT * FROM NALOGI WHERE 1=0");
    // Makes sure that this route really offers no index seek, so the lookups below cannot succeed
    // by one.
    EXPECT_FALSE(rs->Supports(db::adSeek));
    EXPECT_TRUE(FindNalog(*rs, "O'1"));
    EXPECT_EQ(text(*rs, "OPIS"), "Oddelek O'Brien");
    EXPECT_TRUE(FindUser(*rs, SeekKey::array({"o'neil", "ZE"})));
    EXPECT_EQ(text(*rs, "NIVO"), "03");
    EXPECT_FALSE(FindAccount(*rs, "9999"));
    EXPECT_TRUE(TableExists(c.cnTol, "obdobje"));
    // Without an index seek, SeekEqual searches the ORDER BY columns of the recordset.
    auto ordered = openQuery(c.cnTol, "SELECT * FROM UPORABNIKI ORDER BY UPORABNIK, TIP");
    // The ORDER BY names both key columns, which this search needs in place of an index.
    EXPECT_TRUE(SeekEqual(*ordered, SeekKey::array({"ana", "ZE"})));
    EXPECT_EQ(text(*ordered, "NIVO"), "02");
    c.cnTol->Close();
    // The backend factory is set for the whole class, not for one connection, so it is emptied
    // again for the tests that follow.
    db::Connection::setOdbcBackendFactory({});
}

// The ODBC backend run for real through unixODBC on the SQLite ODBC driver: reading typed rows,
// writing edits back by key with parameters, transactions, errors, the catalogue, and SHAPE
// commands over an ODBC connection.
#include "platform/db/fixture.h"

#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/odbcbackend.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "support/vberror.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace db;

namespace {

// SetUp looks for this path and connectionString() passes it on as the Driver value, so both
// always speak of the same library.
const char *kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// Each table sets up its own way of finding a row again: NALOGI has a text key, PROMET a number
// given by the database, BREZKLJUCA no key at all. Row '20' holds NULLs beside row '10' with every
// column filled, and its doubled quote is stored as one. The PROMET amounts add up to 100.3 for
// STRM '10' and 5 for '20'.
const char *kSql =
    "CREATE TABLE NALOGI (NALOG VARCHAR(15) PRIMARY KEY, OPIS VARCHAR(50), PSTROSKI DOUBLE, ODPRT DATETIME,"
    " AKTIVEN BIT, STEVEC INTEGER);"
    "INSERT INTO NALOGI VALUES ('10', 'Gradbišče Žalec', 200.5, '2012-03-05 00:00:00', 1, 7);"
    "INSERT INTO NALOGI VALUES ('20', 'O''Brien in Čevljar', NULL, NULL, 0, NULL);"
    "CREATE TABLE PROMET (ID INTEGER PRIMARY KEY AUTOINCREMENT, KONTO VARCHAR(8), STRM VARCHAR(15), SITDEBET DOUBLE);"
    "INSERT INTO PROMET (KONTO, STRM, SITDEBET) VALUES ('4100', '10', 100.1), ('4100', '10', 0.2), ('4100', '20', 5);"
    "CREATE TABLE BREZKLJUCA (A VARCHAR(5), B INTEGER);"
    "INSERT INTO BREZKLJUCA VALUES ('x', 1), ('y', 2);"
    "CREATE INDEX PROMET__konto ON PROMET (KONTO, STRM);";

// Gives each test a new database file made from kSql and an open plain connection to it. Tests
// change data through the recordsets and then mostly check the file itself by its path, so a value
// held only in the recordset would not pass.
class OdbcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp at once, so nothing is registered and cn stays null.
        if (!QFileInfo::exists(QString::fromLatin1(kDriver)))
            GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed: " << kDriver;
        // Both registrations come before open(), because the connection string leads to the ODBC
        // backend and, with shaping, to the shape provider.
        registerOdbcBackend();
        registerDataShaping();
        file = fx.create("ODBC.DB", kSql);
        cn = open(false);
    }
    void TearDown() override
    {
        // TearDown runs after a skipped SetUp too, and then there is no connection to close.
        if (cn)
            cn->Close();
        // The factory and the provider are set on the class Connection, not on one connection, so
        // they would outlast this test and reach later ones in the same process.
        Connection::setOdbcBackendFactory({});
        Connection::setShapeProvider({});
    }

    QString connectionString(bool shaping) const
    {
        // With shaping the string names MSDataShape as the provider and MSDASQL as the source of
        // its data; without it the string starts at Driver and names no provider.
        return QString(shaping ? "Provider=MSDataShape;Data Provider=MSDASQL;" : "") + "Driver=" + kDriver
            + ";Database=" + file;
    }
    std::shared_ptr<Connection> open(bool shaping) const
    {
        auto c = Connection::create();
        c->Open(connectionString(shaping));
        return c;
    }
    std::shared_ptr<Recordset> rs(const QString &sql, const std::shared_ptr<Connection> &c)
    {
        return dbtest::openQuery(c, sql);
    }

    // Declared before cn, so it is destroyed after the connection that uses its file.
    dbtest::Fixture fx;
    QString file;
    std::shared_ptr<Connection> cn;
};

// The number of the error `f` raises; every error of the ODBC path carries a description.
long errorOf(const std::function<void()> &f)
{
    // The result is 0 when `f` raises nothing, and the description is then not looked at.
    QString description;
    const long number = testsupport::errorOf(f, &description);
    if (number != 0) {
        EXPECT_FALSE(description.isEmpty());
    }
    return number;
}

} // namespace

TEST_F(OdbcTest, ReadsTypedRowsWithSlovenianLetters)
{
    EXPECT_FALSE(cn->isSqlServer());
    EXPECT_FALSE(cn->backend().isSqlite());
    // The order by key makes '10' the first row and '20' the second, which the checks below rely
    // on.
    auto r = rs("SELECT * FROM NALOGI ORDER BY NALOG", cn);
    ASSERT_EQ(r->RecordCount(), 2);
    EXPECT_EQ(r->Fields("OPIS").Value().toString(), QStringLiteral("Gradbišče Žalec"));
    EXPECT_EQ(r->Fields("OPIS").Type(), adVarWChar);
    EXPECT_EQ(r->Fields("PSTROSKI").Value().toDouble(), 200.5);
    const vb::Variant d = r->Fields("ODPRT").Value();
    // An assertion, since dateValue() below has meaning only for a value of the type Date.
    ASSERT_EQ(d.type(), vb::VarType::Date);
    EXPECT_EQ(d.dateValue(), vb::DateSerial(2012, 3, 5));
    EXPECT_EQ(r->Fields("AKTIVEN").Value().type(), vb::VarType::Boolean);
    EXPECT_TRUE(r->Fields("AKTIVEN").Value().toBool());
    EXPECT_EQ(r->Fields("STEVEC").Value().toLong(), 7);
    r->MoveNext();
    EXPECT_EQ(r->Fields("OPIS").Value().toString(), QStringLiteral("O'Brien in Čevljar"));
    EXPECT_TRUE(r->Fields("PSTROSKI").Value().isNull());
    EXPECT_TRUE(r->Fields("ODPRT").Value().isNull());
    EXPECT_FALSE(r->Fields("AKTIVEN").Value().toBool());
}

TEST(OdbcMoney, ExactTextReadsAsCurrencyAndOverflowsBeyondItsRange)
{
    // `raw` counts ten-thousandths. 1234.56785 is 12345678.5 of them and goes to the even
    // 12345678; 1234.56775 is 12345677.5 and goes up to the same number. 922337203685477.58075
    // lies half a unit above INT64_MAX, so rounding takes it out of range and error 6, Overflow,
    // is expected.
    const struct {
        const char *text;
        int64_t raw;
        long error;
    } cases[] = {
        {"1234.56785", 12345678, 0},          // half to even: stays
        {"1234.56775", 12345678, 0},          // half to even: up
        {"-0.00005", 0, 0},
        {"922337203685477.5807", INT64_MAX, 0},
        {"-922337203685477.5807", -INT64_MAX, 0},
        {"922337203685477.5808", 0, 6},
        {"922337203685477.58075", 0, 6},      // rounds up past the largest value
        {"99999999999999999999", 0, 6},
        {"1e3", 10000000, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        vb::Variant v;
        EXPECT_EQ(testsupport::errorOf([&] { v = odbcMoneyFromText(QString::fromLatin1(c.text)); }), c.error);
        if (c.error == 0) {
            EXPECT_EQ(v.type(), vb::VarType::Currency);
            EXPECT_EQ(v.currencyValue().raw, c.raw);
        }
    }
}

TEST_F(OdbcTest, EditsAreWrittenBackByKeyWithParameters)
{
    auto r = rs("SELECT * FROM NALOGI ORDER BY NALOG", cn);
    // Moves to row '20', whose date and amount are NULL, so the edit also puts values where there
    // were none.
    r->MoveLast();
    // The apostrophe would end a quoted literal if the text were put into the statement; as a
    // parameter it arrives whole, as the check of OPIS shows.
    r->Fields("OPIS").setValue(vb::Variant("D'Artagnan; DROP TABLE NALOGI"));
    r->Fields("ODPRT").setValue(vb::Variant(vb::DateSerial(2013, 1, 31)));
    r->Fields("PSTROSKI").setValue(vb::Variant(12.25));
    r->Update();
    EXPECT_EQ(dbtest::queryText(file, "SELECT OPIS FROM NALOGI WHERE NALOG='20'"), "D'Artagnan; DROP TABLE NALOGI");
    EXPECT_EQ(dbtest::queryText(file, "SELECT PSTROSKI FROM NALOGI WHERE NALOG='20'"), "12.25");
    // The date is read back through the connection, so the check is on its value and not on the
    // form in which the file stores it.
    auto again = rs("SELECT ODPRT FROM NALOGI WHERE NALOG='20'", cn);
    EXPECT_EQ(again->Fields("ODPRT").Value().dateValue(), vb::DateSerial(2013, 1, 31));

    // A new row gets the number the database gives it.
    auto p = rs("SELECT * FROM PROMET", cn);
    p->AddNew();
    p->Fields("KONTO").setValue(vb::Variant("7600"));
    p->Fields("STRM").setValue(vb::Variant("30"));
    p->Fields("SITDEBET").setValue(vb::Variant(1.5));
    p->Update();
    // kSql inserts three rows, so the next number is 4; the recordset must show it after Update
    // without being opened again.
    EXPECT_EQ(p->Fields("ID").Value().toLong(), 4);
    EXPECT_EQ(dbtest::queryText(file, "SELECT COUNT(*) FROM PROMET"), "4");

    // Deleting the current row deletes it in the table.
    p->MoveFirst();
    p->Delete();
    EXPECT_EQ(dbtest::queryText(file, "SELECT COUNT(*) FROM PROMET WHERE ID=1"), "0");

    // A table without a key is written through the values the row had.
    auto b = rs("SELECT * FROM BREZKLJUCA", cn);
    // Goes to the row ('y', 2), which can be told from the other only by its values.
    b->MoveNext();
    b->Fields("B").setValue(vb::Variant(20));
    b->Update();
    EXPECT_EQ(dbtest::queryText(file, "SELECT B FROM BREZKLJUCA WHERE A='y'"), "20");
}

TEST_F(OdbcTest, QualifiedNamesAndChangedTablesAreWrittenToo)
{
    // The columns and keys of a table are read again after its definition changed.
    cn->Execute("ALTER TABLE NALOGI ADD COLUMN IZBRAN VARCHAR(2)");
    // The table is named with its schema, main, and the new column must be known for the edit to
    // be written.
    auto r = rs("SELECT NALOG, IZBRAN FROM main.NALOGI WHERE NALOG='10'", cn);
    r->Fields("IZBRAN").setValue(vb::Variant("+"));
    r->Update();
    EXPECT_EQ(dbtest::queryText(file, "SELECT IZBRAN FROM NALOGI WHERE NALOG='10'"), "+");
    // A join has no single table to write to: its computed columns refuse the edit.
    auto j = rs("SELECT N.NALOG, COUNT(*) AS N FROM NALOGI N, PROMET P WHERE P.STRM = N.NALOG GROUP BY N.NALOG", cn);
    j->Fields("N").setValue(vb::Variant(1));
    // Setting the value is accepted and the refusal comes from Update; CancelUpdate then drops the
    // edit still pending.
    EXPECT_NE(errorOf([&] { j->Update(); }), 0);
    j->CancelUpdate();
}

TEST_F(OdbcTest, ARowChangedMeanwhileIsReportedNotOverwritten)
{
    auto r = rs("SELECT * FROM NALOGI WHERE NALOG='10'", cn);
    // The row is deleted through the file after the recordset has read it, so Update finds no row
    // with key '10' and must raise RowNotFound.
    dbtest::runSql(file, "DELETE FROM NALOGI WHERE NALOG='10'");
    r->Fields("OPIS").setValue(vb::Variant("nov"));
    EXPECT_EQ(errorOf([&] { r->Update(); }), dberr::RowNotFound);
}

TEST_F(OdbcTest, TransactionsAndExecute)
{
    // Execute returns the number of rows changed; all three rows have KONTO '4100'.
    EXPECT_EQ(cn->Execute("UPDATE PROMET SET STRM='99' WHERE KONTO='4100'"), 3);
    cn->BeginTrans();
    cn->Execute("DELETE FROM PROMET");
    cn->RollbackTrans();
    // The rollback brings back all three rows, so deleting ID 2 in the committed transaction
    // leaves two.
    EXPECT_EQ(dbtest::queryText(file, "SELECT COUNT(*) FROM PROMET"), "3");
    cn->BeginTrans();
    cn->Execute("DELETE FROM PROMET WHERE ID=2");
    cn->CommitTrans();
    EXPECT_EQ(dbtest::queryText(file, "SELECT COUNT(*) FROM PROMET"), "2");
    cn->setCommandTimeout(2000);
    EXPECT_EQ(cn->CommandTimeout(), 2000);
    EXPECT_EQ(rs("SELECT * FROM PROMET", cn)->RecordCount(), 2);
}

TEST_F(OdbcTest, ErrorsCarryTheDriversMessage)
{
    EXPECT_NE(errorOf([&] { cn->Execute("SELEC * FROM NALOGI"); }), 0);
    EXPECT_NE(errorOf([&] { rs("SELECT * FROM NEOBSTAJA", cn); }), 0);
    auto bad = Connection::create();
    // A driver library that cannot be loaded is reported under the number for a missing provider,
    // and the connection stays closed.
    EXPECT_EQ(errorOf([&] { bad->Open("Driver=/nowhere/libnone.so;Database=x"); }), adoerr::ProviderNotFound);
    EXPECT_EQ(bad->State(), adStateClosed);
}

TEST_F(OdbcTest, CatalogueListsTablesColumnsAndIndexes)
{
    Catalog cat(cn);
    const QStringList names = cat.tableNames();
    EXPECT_TRUE(names.contains("NALOGI"));
    EXPECT_TRUE(names.contains("PROMET"));
    // The table is found though its name is asked for in small letters.
    EXPECT_TRUE(tableExists(cn, "nalogi"));
    const auto cols = cat.Columns("NALOGI");
    ASSERT_EQ(cols.size(), 6u);
    EXPECT_EQ(cols[0].Name, "NALOG");
    // The index is created as PROMET__konto but asked for by the part after the table's name and
    // two underscores.
    const CatalogIndex ix = cat.Index("PROMET", "konto");
    EXPECT_EQ(ix.Columns, QStringList({"KONTO", "STRM"}));

    // No index seek on this path: a table opened directly says so.
    auto t = std::make_shared<Recordset>();
    t->Open("NALOGI", cn, adOpenKeyset, adLockOptimistic, adCmdTableDirect);
    EXPECT_FALSE(t->Supports(adSeek));
    EXPECT_EQ(t->RecordCount(), 2);
}

TEST_F(OdbcTest, ShapeCommandsRunOverOdbc)
{
    auto shaping = open(true);
    EXPECT_TRUE(shaping->isDataShaping());
    auto r = rs("SHAPE {SELECT NALOG, OPIS FROM NALOGI} APPEND ({SELECT STRM, SITDEBET FROM PROMET} RELATE NALOG TO STRM) AS rsp,"
                " SUM(rsp.SITDEBET) AS stroski",
                shaping);
    ASSERT_EQ(r->RecordCount(), 2);
    r->MoveFirst();
    // The parent row '10' sums 100.1 and 0.2. CCur rounds the sum of doubles to four decimals, so
    // it compares exactly as 1003000 ten-thousandths.
    EXPECT_EQ(vb::CCur(r->Fields("stroski").Value()).raw, 1003000);
    // OPIS belongs to the parent query, so the edit must reach NALOGI although the row also
    // carries the appended rsp and stroski.
    r->Fields("OPIS").setValue(vb::Variant("Prek ODBC"));
    r->Update();
    EXPECT_EQ(dbtest::queryText(file, "SELECT OPIS FROM NALOGI WHERE NALOG='10'"), "Prek ODBC");
    // TearDown closes only cn, so this second connection is closed here.
    shaping->Close();
}

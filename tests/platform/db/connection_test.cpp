// Connections: connection strings, opening files, refusals, Execute, transactions, exclusive
// mode, attached databases, several connections on one file.
#include "platform/db/fixture.h"

#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/recordset.h"
#include "platform/vb/datetime.h"
#include "support/vberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace db;

using testsupport::errorOf;

namespace {

// Tests below count on exactly these three rows and on POSTA '1000' being taken. Both columns are
// NOCASE, so comparisons on them ignore letter case.
const char *kPartners =
    "CREATE TABLE KRAJI (POSTA VARCHAR(10) PRIMARY KEY COLLATE NOCASE, KRAJ VARCHAR(50) COLLATE NOCASE);"
    "INSERT INTO KRAJI VALUES ('1000', 'Ljubljana'), ('2000', 'Maribor'), ('4000', 'Kranj');";

// Made before anything of the database layer, so it is destroyed after all of it.
std::shared_ptr<Connection> g_heldToTheEnd;

} // namespace

// A program that keeps a connection in a global to its end closes it without a crash.
TEST(ConnectionLifetime, AConnectionHeldInAGlobalClosesAtTheProgramsEnd)
{
    // In this style the child process starts the test program again and runs this test from its
    // first line, instead of going on from a fork. The fixture and database file are therefore
    // made again in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    dbtest::Fixture fx;
    const QString file = dbtest::makeDatabase(fx.path("KRAJI.MDB"), QString::fromLatin1(kPartners));
    // The statement runs in the child only. std::exit destroys objects of static storage, so
    // g_heldToTheEnd lets go of the open connection during shutdown, and exit code 0 shows that
    // this ended normally. In the parent the global stays empty.
    EXPECT_EXIT(
        {
            g_heldToTheEnd = dbtest::openJet(file);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ConnectionString, SplitsKeysAndRecognisesProviders)
{
    // The kind and the shaping flag are told apart: with MSDataShape as Provider the flag is set
    // and the kind comes from Data Provider. Keys match in any letter case, spaces around them and
    // quotes around a value are dropped, and dataSource stays empty when only Server is given.
    struct Case {
        const char *text;
        ConnectionStringParts::Kind kind;
        bool shaping;
        const char *dataSource;
    } cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\ZEV\\GK.MDB;Persist Security Info=False",
         ConnectionStringParts::Jet, false, "C:\\ZEV\\GK.MDB"},
        {"provider=microsoft.jet.oledb.4.0; data source = \"D:\\My Data\\x.mdb\" ;",
         ConnectionStringParts::Jet, false, "D:\\My Data\\x.mdb"},
        {"Provider=MSDataShape;Data Provider=Microsoft.Jet.OLEDB.4.0;Data Source=ZEV.MDB",
         ConnectionStringParts::Jet, true, "ZEV.MDB"},
        {"Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=GK;Data Source=SERVER",
         ConnectionStringParts::SqlServer, false, "SERVER"},
        {"Provider=MSDataShape;Data Provider=SQLNCLI10;Server=.;Database=GK",
         ConnectionStringParts::SqlServer, true, ""},
        {"DSN=gk;UID=sa", ConnectionStringParts::Odbc, false, ""},
        {"Driver={SQL Server};Server=x;Database=y", ConnectionStringParts::Odbc, false, ""},
        {"C:\\ZEV\\", ConnectionStringParts::Unknown, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto p = ConnectionStringParts::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.dataShaping, c.shaping);
        EXPECT_EQ(p.dataSource, QString::fromUtf8(c.dataSource));
    }
    // value() is asked with a lower-case key for a key written "Driver", and the braces around the
    // value are gone.
    EXPECT_EQ(ConnectionStringParts::parse("Driver={SQL Server};Server=x").value("driver"), "SQL Server");
}

TEST(Connection, OpensFileNamedWithWindowsPathInAnyCase)
{
    dbtest::Fixture fx;
    // The directory and file are written "Data/partner.mdb" but opened as C:\DATA\PARTNER.MDB. The
    // path is found below the directory ZEV_HOME names, with both the folder and the file matched
    // regardless of letter case.
    QDir(fx.dir.path()).mkpath("Data");
    dbtest::makeDatabase(fx.dir.file("Data/partner.mdb"), kPartners);
    // The environment belongs to the whole process, so the old value is put back at the end for
    // the tests that run later. An empty old value counts as unset.
    const QByteArray oldHome = qgetenv("ZEV_HOME");
    qputenv("ZEV_HOME", fx.dir.path().toUtf8());
    auto cn = Connection::create();
    EXPECT_EQ(cn->State(), adStateClosed);
    cn->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\DATA\\PARTNER.MDB");
    EXPECT_EQ(cn->State(), adStateOpen);
    // databaseFile() gives the name as it is on disk, while DataSourceName() keeps the text of the
    // connection string unchanged.
    EXPECT_EQ(QFileInfo(cn->databaseFile()).fileName(), "partner.mdb");
    EXPECT_EQ(cn->DataSourceName(), "C:\\DATA\\PARTNER.MDB");
    auto rs = cn->ExecuteRecordset("SELECT * FROM kraji ORDER BY posta");
    EXPECT_EQ(rs->RecordCount(), 3);
    cn->Close();
    cn->Close(); // twice is harmless
    EXPECT_EQ(cn->State(), adStateClosed);
    if (oldHome.isEmpty())
        qunsetenv("ZEV_HOME");
    else
        qputenv("ZEV_HOME", oldHome);
}

TEST(Connection, RefusesMissingJetAndGarbageFilesWithoutCreatingAnything)
{
    dbtest::Fixture fx;
    auto cn = Connection::create();
    QString text;
    const QString missing = fx.path("NIMAME.MDB");
    // errorOf runs the call and gives back the number of the error it raised, with the message in
    // text. The message must name the file, since the number alone does not tell the user which
    // one is missing.
    EXPECT_EQ(errorOf([&] { cn->Open(dbtest::jetConnectionString(missing)); }, &text), dberr::FileNotFound);
    EXPECT_TRUE(text.contains("NIMAME.MDB")) << text.toStdString();
    // SQLite by default creates a file that does not exist when asked to open it. A mistyped path
    // must give an error here and leave no empty database behind.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(cn->State(), adStateClosed);

    // Builds a file with the mark of a real Jet database: the 15 characters go over bytes 4 to 18,
    // and as just 15 bytes are replaced the size stays 2048. Such a file exists and is readable,
    // but must be refused as not being a database of this layer.
    QByteArray jet(2048, '\0');
    jet[1] = 1;
    jet.replace(4, 15, "Standard Jet DB");
    const QString jetFile = fx.dir.write("STARI.MDB", jet);
    EXPECT_EQ(errorOf([&] { cn->Open(dbtest::jetConnectionString(jetFile)); }, &text), dberr::NotDatabase);
    EXPECT_TRUE(text.contains("STARI.MDB")) << text.toStdString();

    // Plain text with no database header at all gives the same error number as the Jet file.
    const QString garbage = fx.dir.write("SMETI.MDB", QByteArray("to ni podatkovna baza, le besedilo ...").repeated(100));
    EXPECT_EQ(errorOf([&] { cn->Open(dbtest::jetConnectionString(garbage)); }, &text), dberr::NotDatabase);
    EXPECT_TRUE(text.contains("SMETI.MDB"));

    // A file that looks like SQLite but is damaged inside.
    dbtest::makeDatabase(fx.path("POKVARJEN.MDB"), kPartners);
    // An SQLite file starts with a header of 100 bytes. Writing from offset 100 leaves that header
    // whole, so the file still looks right, but bytes 100 to 2099, where the first page keeps the
    // table definitions, are ruined.
    QFile f(fx.path("POKVARJEN.MDB"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(100);
    f.write(QByteArray(2000, '\x55'));
    f.close();
    // Open and the first query stand in one call because the damage may show at either of them.
    // Both ways must end in the same error number and a message with the file's name.
    EXPECT_EQ(errorOf([&] {
                  cn->Open(dbtest::jetConnectionString(fx.path("POKVARJEN.MDB")));
                  cn->ExecuteRecordset("SELECT * FROM KRAJI");
              }, &text),
              dberr::NotDatabase);
    EXPECT_TRUE(text.contains("POKVARJEN.MDB")) << text.toStdString();
    // Every later statement says the same, until the connection is closed.
    if (cn->State() == adStateOpen) {
        // Reached only if Open itself went through and the query failed. A write and a SELECT that
        // touches no table must then both report the damaged file.
        EXPECT_EQ(errorOf([&] { cn->Execute("DELETE FROM KRAJI"); }), dberr::NotDatabase);
        EXPECT_EQ(errorOf([&] { cn->ExecuteRecordset("SELECT 1"); }), dberr::NotDatabase);
    }
    // Close must work in both cases, whether the connection was left open or never opened.
    cn->Close();
    EXPECT_EQ(cn->State(), adStateClosed);
}

TEST(Connection, ServerAndUnknownProvidersAreRefusedWithAMessage)
{
    auto cn = Connection::create();
    QString text;
    // The string is recognised as SQL Server but cannot be opened, and the message has to mention
    // SQL. The bare path below has no keys at all, so it is of the Unknown kind and gets the same
    // error number.
    EXPECT_EQ(errorOf([&] { cn->Open("Provider=SQLOLEDB;Data Source=STREZNIK;Initial Catalog=GK"); }, &text),
              adoerr::ProviderNotFound);
    EXPECT_TRUE(text.contains("SQL")) << text.toStdString();
    EXPECT_EQ(errorOf([&] { cn->Open("C:\\ZEV\\"); }), adoerr::ProviderNotFound);
    EXPECT_EQ(cn->State(), adStateClosed);
}

TEST(Connection, DataShapingIsFlaggedAndShapeTextNeedsTheProvider)
{
    dbtest::Fixture fx;
    fx.create("ZEV.MDB", kPartners);
    // The second argument asks for a connection with data shaping, which shows as the MSDataShape
    // provider.
    auto cn = fx.open("ZEV.MDB", true);
    EXPECT_TRUE(cn->isDataShaping());
    EXPECT_EQ(cn->Provider(), "MSDataShape");
    auto rs = std::make_shared<Recordset>();
    rs->Open("SELECT * FROM KRAJI", cn, adOpenStatic, adLockOptimistic); // plain SQL runs as it is
    EXPECT_EQ(rs->RecordCount(), 3);
    auto shaped = std::make_shared<Recordset>();
    // The shaping flag alone is not enough: without a shape provider function set, SHAPE text is
    // NotSupported. The failed Open leaves the recordset closed, so the same object can be opened
    // again below.
    EXPECT_EQ(errorOf([&] { shaped->Open("SHAPE {select * from KRAJI} as rsp COMPUTE rsp BY KRAJ", cn); }),
              adoerr::NotSupported);

    // With a provider set, SHAPE text goes to it.
    Connection::setShapeProvider([](const std::shared_ptr<Connection> &, const QString &text) {
        ColumnDef c;
        c.name = "t";
        return Recordset::fromRows({c}, {{vb::Variant(text.left(5))}});
    });
    shaped->Open("SHAPE {select * from KRAJI} as rsp COMPUTE rsp BY KRAJ", cn);
    EXPECT_EQ(shaped->Fields("t").Value().toString(), "SHAPE");
    shaped->Requery(); // runs the command again
    EXPECT_EQ(shaped->RecordCount(), 1);
    // The provider is set for the whole class, not for one connection. It is cleared so that later
    // tests start without one, as the NotSupported check above also needs.
    Connection::setShapeProvider({});
}

TEST(Connection, OpeningAnOpenConnectionFailsAndReopenWorks)
{
    dbtest::Fixture fx;
    fx.create("A.MDB", kPartners);
    auto cn = fx.open("A.MDB");
    // A second Open is refused even though it names the same file; the caller must Close first.
    EXPECT_EQ(errorOf([&] { cn->Open(dbtest::jetConnectionString(fx.path("A.MDB"))); }), adoerr::ObjectOpen);
    cn->Close();
    EXPECT_NO_THROW(cn->Close()); // a second Close is harmless
    EXPECT_EQ(cn->State(), adStateClosed);
    cn->Open(); // the string kept from the first open
    EXPECT_EQ(cn->State(), adStateOpen);

    // One connection object under two names (the shaping and the plain ledger on SQL Server):
    // what one name does, the other sees.
    std::shared_ptr<Connection> shaped = cn, plain = cn;
    // Both names are shared pointers to one object, so the row is visible without a refresh and
    // the Close through one name closes the other.
    plain->Execute("INSERT INTO KRAJI (POSTA, KRAJ) VALUES ('9000', 'Murska Sobota')");
    EXPECT_EQ(shaped->ExecuteRecordset("SELECT KRAJ FROM KRAJI WHERE POSTA = '9000'")->RecordCount(), 1);
    shaped->Close();
    EXPECT_EQ(plain->State(), adStateClosed);
}

TEST(Connection, ExecuteReportsRowsAffectedAndTransactionsCommitOrRollBack)
{
    dbtest::Fixture fx;
    fx.create("A.MDB", kPartners);
    auto cn = fx.open("A.MDB");
    // '2000' and '4000' qualify and '1000' does not, hence 2. The INSERT that follows brings the
    // table to four rows, and a DELETE that matches nothing gives 0, not an error.
    EXPECT_EQ(cn->Execute("UPDATE KRAJI SET KRAJ = 'X' WHERE POSTA >= '2000'"), 2);
    EXPECT_EQ(cn->Execute("INSERT INTO KRAJI (POSTA, KRAJ) VALUES ('5000', 'Nova Gorica')"), 1);
    EXPECT_EQ(cn->Execute("DELETE FROM KRAJI WHERE POSTA = 'nič'"), 0);

    // BeginTrans returns the nesting level, which is 1 for the outermost transaction.
    EXPECT_EQ(cn->BeginTrans(), 1);
    cn->Execute("DELETE FROM KRAJI");
    cn->RollbackTrans();
    // The count is asked for by file path and not through cn. All four rows are back after the
    // rollback, including '5000', which was inserted before the transaction began.
    EXPECT_EQ(dbtest::queryText(fx.path("A.MDB"), "SELECT count(*) FROM KRAJI"), "4");

    cn->BeginTrans();
    cn->Execute("DELETE FROM KRAJI WHERE POSTA = '5000'");
    cn->CommitTrans();
    EXPECT_EQ(dbtest::queryText(fx.path("A.MDB"), "SELECT count(*) FROM KRAJI"), "3");
    // The transaction is already finished, so a second commit has nothing to act on and must raise
    // an error.
    EXPECT_EQ(errorOf([&] { cn->CommitTrans(); }), adoerr::NotSupported);

    // Closing with an open transaction rolls it back.
    cn->BeginTrans();
    cn->Execute("DELETE FROM KRAJI");
    cn->Close();
    EXPECT_EQ(dbtest::queryText(fx.path("A.MDB"), "SELECT count(*) FROM KRAJI"), "3");
}

TEST(Connection, FaultsRaiseClearErrorsAndWriteNothing)
{
    dbtest::Fixture fx;
    fx.create("A.MDB", kPartners);
    auto cn = fx.open("A.MDB");
    // Each kind of fault has its own error number, so callers can tell a missing table from a
    // missing column or a duplicate key. The last statement is valid SQL and fails only because
    // POSTA '1000' is already there.
    struct Case {
        const char *sql;
        long number;
    } cases[] = {
        {"SELEKT * FROM KRAJI", dberr::SyntaxError},
        {"SELECT * FROM NIKJER", dberr::UnknownTable},
        {"SELECT NEZNANO FROM KRAJI", dberr::UnknownColumn},
        {"INSERT INTO KRAJI (POSTA, KRAJ) VALUES ('1000', 'dvojnik')", dberr::DuplicateKey},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        // The error is caught here and not through errorOf because detail() is checked too: both
        // the description and the detail must be filled in.
        try {
            cn->Execute(QString::fromUtf8(c.sql));
            ADD_FAILURE() << "no error";
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.number(), c.number) << e.description().toStdString();
            EXPECT_FALSE(e.description().isEmpty());
            EXPECT_FALSE(e.detail().isEmpty());
        }
    }
    EXPECT_EQ(dbtest::queryText(fx.path("A.MDB"), "SELECT count(*) FROM KRAJI"), "3");
}

TEST(Connection, AnExistingNameIsReportedWithoutTheEnginesText)
{
    dbtest::Fixture fx;
    fx.create("A.MDB", kPartners);
    auto cn = fx.open("A.MDB");
    // The name is given plain and in brackets, and the message must show it without brackets in
    // both cases. Comparing the whole text leaves no room for anything added by the engine.
    for (const char *sql : {"CREATE TABLE KRAJI (x INTEGER)", "CREATE TABLE [KRAJI] (x INTEGER)"}) {
        try {
            cn->Execute(QString::fromUtf8(sql));
            ADD_FAILURE() << "no error";
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.description().toStdString(), "Objekt s tem imenom že obstaja: KRAJI") << sql;
        }
    }
}

TEST(Connection, ExclusiveModeKeepsOtherConnectionsOut)
{
    dbtest::Fixture fx;
    fx.create("ZEV.MDB", kPartners);
    auto other = fx.open("ZEV.MDB");
    auto cn = Connection::create();
    cn->setMode(adModeShareExclusive);
    // An idle connection in shared mode is enough to refuse an exclusive one. After other is
    // closed the same object opens without setting the mode again, so the failed attempt did not
    // lose it.
    EXPECT_EQ(errorOf([&] { cn->Open(dbtest::jetConnectionString(fx.path("ZEV.MDB"))); }), dberr::InUseExclusive);
    other->Close();
    cn->Open(dbtest::jetConnectionString(fx.path("ZEV.MDB")));
    EXPECT_EQ(cn->Mode(), adModeShareExclusive);
    QString text;
    // The rule holds the other way too: while cn has the file exclusively, an ordinary open is
    // refused with the same number and the file's name.
    EXPECT_EQ(errorOf([&] { fx.open("ZEV.MDB"); }, &text), dberr::InUseExclusive);
    EXPECT_TRUE(text.contains("ZEV.MDB"));
    cn->Close();
    cn->setMode(adModeUnknown);
    // cn is closed and not opened again, so this passes only if its Close gave up the exclusive
    // hold.
    EXPECT_NO_THROW(fx.open("ZEV.MDB"));
}

TEST(Connection, TwoConnectionsSeeEachOthersCommitsAtOnce)
{
    dbtest::Fixture fx;
    fx.create("ZEV.MDB", kPartners);
    auto a = fx.open("ZEV.MDB");
    auto b = fx.open("ZEV.MDB");
    // The table is made through a after b was opened, so b cannot have known it from the start. It
    // refreshes before it reads.
    a->Execute("CREATE TABLE Obol_01012011_31122011 (ZNESEK CURRENCY, STRM TEXT(15))");
    a->Execute("INSERT INTO Obol_01012011_31122011 (ZNESEK, STRM) VALUES (12.5, '100')");
    b->RefreshCache();
    auto rs = b->ExecuteRecordset("SELECT * FROM Obol_01012011_31122011");
    ASSERT_EQ(rs->RecordCount(), 1);
    // Currency keeps ten-thousandths in a whole number, so 12.5 reads as 125000.
    EXPECT_EQ(rs->Fields("ZNESEK").Value().toCurrency(), vb::Currency::fromRaw(125000));
    EXPECT_TRUE(tableExists(b, "obol_01012011_31122011"));
}

TEST(Connection, AttachedDatabasesAreReachedBySchemaName)
{
    dbtest::Fixture fx;
    fx.create("TOLSIF.MDB", "CREATE TABLE NALOGI (NALOG VARCHAR(15) PRIMARY KEY COLLATE NOCASE, OPIS VARCHAR(50));"
                            "INSERT INTO NALOGI VALUES ('100', 'Uprava'), ('200', 'Proizvodnja');");
    fx.create("ZEV.MDB", "CREATE TABLE obol (STRM VARCHAR(15) COLLATE NOCASE, ZNESEK CURRENCY);"
                         "INSERT INTO obol VALUES ('200', 10), ('200', 5.25), ('100', 1);");
    auto cn = fx.open("ZEV.MDB");
    // Attaching a file that does not exist fails and must leave the name tolsif free, because the
    // next line uses it again.
    EXPECT_NE(errorOf([&] { cn->AttachDatabase("tolsif", fx.path("NI.MDB")); }), 0);
    cn->AttachDatabase("tolsif", fx.path("tolsif.mdb")); // any letter case
    // Both obol rows with STRM '200' join to the one NALOGI row, giving 2 rows, with 5.25 before
    // 10.
    auto rs = cn->ExecuteRecordset("SELECT n.OPIS, o.ZNESEK FROM obol AS o INNER JOIN tolsif.NALOGI AS n ON o.STRM = n.NALOG "
                                   "WHERE n.NALOG = '200' ORDER BY o.ZNESEK");
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Fields("OPIS").Value().toString(), "Proizvodnja");
    cn->DetachDatabase("tolsif");
    // After the detach the schema name is unknown again, and a query through it fails.
    EXPECT_NE(errorOf([&] { cn->ExecuteRecordset("SELECT * FROM tolsif.NALOGI"); }), 0);
}

TEST(Connection, CommandTimeoutStopsALongQuery)
{
    dbtest::Fixture fx;
    fx.create("A.MDB", kPartners);
    auto cn = fx.open("A.MDB");
    // The table gets 3000 rows, so joining it to itself three times gives 3000 x 3000 x 3000 =
    // 27,000,000,000 combinations, far more than can be counted in the one second allowed. The
    // rows are put in by file path, before the timeout is set on cn.
    dbtest::runSql(fx.path("A.MDB"), "CREATE TABLE T (X INTEGER);"
                                     "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
                                     "INSERT INTO T SELECT x FROM c;");
    cn->setCommandTimeout(1);
    EXPECT_EQ(cn->CommandTimeout(), 1);
    const long n = errorOf([&] { cn->ExecuteRecordset("SELECT count(*) FROM T AS a, T AS b, T AS c"); });
    EXPECT_EQ(n, dberr::Timeout);
}

TEST(Connection, SelectIntoMakesATypedTableWithItsCreationDate)
{
    dbtest::Fixture fx;
    fx.create("ZEV.MDB", "CREATE TABLE obol (ZNESEK CURRENCY, SPO VARCHAR(1) COLLATE NOCASE, DATUM DATETIME);"
                         "INSERT INTO obol VALUES (10.5, 'P', '2011-01-31'), (2, 'S', '2011-02-28');");
    auto cn = fx.open("ZEV.MDB");
    // SPO is NOCASE, so 'p' finds the row with 'P' and one of the two rows is copied. The new
    // table must take over the declared column types, not only the values.
    EXPECT_EQ(cn->Execute("SELECT ZNESEK, SPO, DATUM, ZNESEK * 2 AS DVOJNO INTO kopija FROM obol WHERE SPO = 'p'"), 1);
    auto rs = cn->ExecuteRecordset("SELECT * FROM kopija");
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields("ZNESEK").Type(), adCurrency);
    EXPECT_EQ(rs->Fields("SPO").Type(), adVarWChar);
    EXPECT_EQ(rs->Fields("DATUM").Type(), adDate);
    EXPECT_EQ(rs->Fields("DATUM").Value().dateValue(), vb::DateSerial(2011, 1, 31));
    // Date and money expressions make columns of those types, as Jet makes them.
    cn->Execute("SELECT DATEADD('m', 1, DATUM) AS NASLEDNJI, SUM(ZNESEK) AS VSOTA, MAX(DATUM) AS ZADNJI INTO povzetek "
                "FROM obol GROUP BY DATUM");
    // Grouping by DATUM gives one group for each date, and the order by ZADNJI puts January first;
    // the checks below read that row.
    auto sum = cn->ExecuteRecordset("SELECT * FROM povzetek ORDER BY ZADNJI");
    ASSERT_EQ(sum->RecordCount(), 2);
    EXPECT_EQ(sum->Fields("NASLEDNJI").Type(), adDate);
    // One month after 31 January 2011 is 28 February, as the day is cut to the length of the
    // shorter month.
    EXPECT_EQ(sum->Fields("NASLEDNJI").Value().dateValue(), vb::DateSerial(2011, 2, 28));
    EXPECT_EQ(sum->Fields("VSOTA").Type(), adCurrency);
    // The only amount in the January group is 10.5, which is 105000 in ten-thousandths.
    EXPECT_EQ(sum->Fields("VSOTA").Value().currencyValue(), vb::Currency::fromRaw(105000));
    EXPECT_EQ(sum->Fields("ZADNJI").Type(), adDate);
    EXPECT_FALSE(Catalog(cn).DateCreated("kopija").isNull());
    // The table exists now: a second SELECT INTO fails and changes nothing.
    EXPECT_NE(errorOf([&] { cn->Execute("SELECT * INTO kopija FROM obol"); }), 0);
    // The second statement has no WHERE and would have copied two rows, so a count of 1 shows that
    // the old table was neither replaced nor added to.
    EXPECT_EQ(dbtest::queryText(fx.path("ZEV.MDB"), "SELECT count(*) FROM kopija"), "1");
}

// Tables named with a schema (the attached ledger, a file named by IN) are made, dropped and
// dated in that file, never as a table of the own database named "GK.t".
TEST(Connection, TablesOfAnotherDatabaseAreMadeAndDatedThere)
{
    dbtest::Fixture fx;
    fx.create("ZEV.MDB", "CREATE TABLE obol (ZNESEK CURRENCY, SPO VARCHAR(1) COLLATE NOCASE);"
                         "INSERT INTO obol VALUES (10.5, 'P'), (2, 'S');");
    fx.create("GK.MDB", "CREATE TABLE KONTI (KONTO VARCHAR(8) COLLATE NOCASE);");
    fx.create("ARH.MDB", "CREATE TABLE x (a INTEGER);");
    auto cn = fx.open("ZEV.MDB");
    cn->AttachDatabase(QStringLiteral("GK"), fx.path("GK.MDB"));
    // The target is named by an attached schema here and by a file path with IN further down; both
    // must put the table in the other file and return the number of rows copied.
    EXPECT_EQ(cn->Execute("SELECT * INTO GK.kopija FROM obol WHERE SPO = 'P'"), 1);
    cn->Execute("CREATE TABLE GK.nova (A VARCHAR(5))");
    cn->Execute("CREATE TABLE GK.odvec (A VARCHAR(5))");
    cn->Execute("DROP TABLE GK.odvec");
    EXPECT_EQ(cn->Execute(QStringLiteral("SELECT * INTO kopija2 IN '%1' FROM obol").arg(fx.path("ARH.MDB"))), 2);

    const QString gk = fx.path("GK.MDB"), own = fx.path("ZEV.MDB"), arh = fx.path("ARH.MDB");
    EXPECT_EQ(dbtest::queryText(gk, "SELECT count(*) FROM kopija"), "1");
    EXPECT_EQ(dbtest::queryText(gk, "SELECT count(*) FROM sqlite_master WHERE name IN ('nova', 'kopija')"), "2");
    EXPECT_EQ(dbtest::queryText(gk, "SELECT count(*) FROM sqlite_master WHERE name = 'odvec'"), "0");
    // _tables lists the tables made through the connection. odvec is absent because DROP TABLE
    // takes its entry out as well. The inner ORDER BY fixes the order of the joined names.
    EXPECT_EQ(dbtest::queryText(gk, "SELECT group_concat(name) FROM (SELECT name FROM _tables ORDER BY name)"),
              "kopija,nova");
    EXPECT_EQ(dbtest::queryText(arh, "SELECT count(*) FROM kopija2"), "2");
    EXPECT_EQ(dbtest::queryText(arh, "SELECT name FROM _tables"), "kopija2");
    // The patterns begin with % so that a table wrongly named "GK.kopija" in the own database
    // would be found too. No _tables may appear there either, as nothing was made in that file.
    EXPECT_EQ(dbtest::queryText(own, "SELECT count(*) FROM sqlite_master WHERE name LIKE '%kopija%' OR name LIKE '%nova%'"
                                     " OR name = '_tables'"),
              "0");
    // Opened as a database of its own, GK.MDB still gives the creation date, so the date is stored
    // in that file and does not depend on the connection that made the table.
    auto ledger = fx.open("GK.MDB");
    EXPECT_EQ(Catalog(ledger).DateCreated("nova").type(), vb::VarType::Date);
}

TEST(Connection, InsertIntoAnotherFileCopiesRowsByColumnName)
{
    dbtest::Fixture fx;
    fx.create("ZEV.MDB", "CREATE TABLE plan (VSP VARCHAR(8) COLLATE NOCASE, STRM VARCHAR(15) COLLATE NOCASE, ZNESEK CURRENCY);"
                         "INSERT INTO plan VALUES ('10', '100', 5), ('20', '100', 6.5);");
    // STRM and VSP stand in the opposite order to the source, and NOVO has no source column.
    // Copying by position would give 100/10 where the check below expects 10/100.
    fx.create("ZEVUPG.MDB", "CREATE TABLE plan (STRM VARCHAR(15) COLLATE NOCASE, VSP VARCHAR(8) COLLATE NOCASE,"
                            " ZNESEK CURRENCY, NOVO VARCHAR(5));");
    auto cn = fx.open("ZEV.MDB");
    const QString sql = QStringLiteral("INSERT INTO [plan] IN '%1' SELECT * FROM plan ").arg(fx.path("ZEVUPG.MDB"));
    EXPECT_EQ(cn->Execute(sql), 2);
    EXPECT_EQ(dbtest::queryText(fx.path("ZEVUPG.MDB"), "SELECT group_concat(VSP || '/' || STRM || '/' || ZNESEK, '|') FROM plan"),
              "10/100/5|20/100/6.5");
    // A column the target lacks stops the copy before anything is written.
    cn->Execute("CREATE TABLE ozja (VSP TEXT(8))");
    // ozja has only VSP, so STRM and ZNESEK have nowhere to go. The count of 0 shows that no row
    // was written with the columns that do match.
    EXPECT_EQ(errorOf([&] { cn->Execute("INSERT INTO ozja SELECT * FROM plan"); }), dberr::UnknownColumn);
    EXPECT_EQ(dbtest::queryText(fx.path("ZEV.MDB"), "SELECT count(*) FROM ozja"), "0");
    // A file that is not there is an error and is not created.
    EXPECT_NE(errorOf([&] { cn->Execute(QStringLiteral("INSERT INTO [plan] IN '%1' SELECT * FROM plan").arg(fx.path("NI.MDB"))); }), 0);
    EXPECT_FALSE(QFileInfo::exists(fx.path("NI.MDB")));
}

TEST(Connection, AnExclusiveConnectionCopiesIntoAnotherFileAndReleasesIt)
{
    dbtest::Fixture fx;
    fx.create("ZEV.MDB", "CREATE TABLE plan (VSP VARCHAR(8) COLLATE NOCASE, ZNESEK CURRENCY); INSERT INTO plan VALUES ('10', 5);");
    fx.create("ZEVUPG.MDB", "CREATE TABLE plan (VSP VARCHAR(8) COLLATE NOCASE, ZNESEK CURRENCY);");
    auto cn = Connection::create();
    // The exclusive mode is meant for ZEV.MDB; the file named by IN must not stay locked because
    // of it.
    cn->setMode(adModeShareExclusive);
    cn->Open(dbtest::jetConnectionString(fx.path("ZEV.MDB")));
    EXPECT_EQ(cn->Execute(QStringLiteral("INSERT INTO [plan] IN '%1' SELECT * FROM plan ").arg(fx.path("ZEVUPG.MDB"))), 1);
    // Read while cn is still open, so the target must be free as soon as Execute returns.
    EXPECT_EQ(dbtest::queryText(fx.path("ZEVUPG.MDB"), "SELECT VSP FROM plan"), "10");
    cn->Close();
    // Compacting reads the whole target and writes it to a new file, which must succeed once cn is
    // closed.
    EXPECT_NO_THROW(compactDatabase(fx.path("ZEVUPG.MDB"), fx.path("ZEVUPG.MDN")));
}

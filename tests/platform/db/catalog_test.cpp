// The catalogue: tables, columns, indexes, creating and dropping tables with their creation
// date, attached tables (reads, writes, relinking), compaction.
#include "platform/db/recordset_fixture.h"

#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlitebackend.h"
#include "platform/vb/datetime.h"
#include "support/testsupport.h"
#include "support/vberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace db;

using testsupport::errorOf;

namespace {

// The unique index is stored as KONTI__Konti, table name first; the tests below ask for it by the
// short name, as "konti" or "Konti". RelinkPointsALinkAtAnotherFile appends an UPDATE directly to
// this script, so its last statement has to keep its semicolon.
const char *kTolsif =
    "CREATE TABLE KONTI (KONTO VARCHAR(8) PRIMARY KEY COLLATE NOCASE, NAZIV VARCHAR(50) COLLATE NOCASE);"
    "CREATE UNIQUE INDEX KONTI__Konti ON KONTI (KONTO);"
    "INSERT INTO KONTI VALUES ('1000', 'Blagajna'), ('2000', 'Dobavitelji');"
    "CREATE TABLE NALOGI (NALOG VARCHAR(15) PRIMARY KEY COLLATE NOCASE, OPIS VARCHAR(50) COLLATE NOCASE);"
    "INSERT INTO NALOGI VALUES ('100', 'Uprava');";

// A ledger whose KONTI and NALOGI are attached from TOLSIF.MDB beside it (relative path) and
// Partner from an absolute path.
QString ledgerWithLinks(dbtest::Fixture &fx)
{
    fx.create("TOLSIF.MDB", kTolsif);
    fx.create("PARTNER.MDB", "CREATE TABLE PARTNER (IDEPA INTEGER PRIMARY KEY, NAZIV VARCHAR(50) COLLATE NOCASE);"
                             "INSERT INTO PARTNER VALUES (1, 'Kovač d.o.o.');");
    // KONTI's link spells its source in small letters and NALOGI's in capitals, while one file,
    // TOLSIF.MDB, serves both. A source therefore has to be found whatever the letter case of its
    // name, also where the file system tells cases apart. The %1 becomes the absolute path of
    // PARTNER.MDB.
    return fx.create("GK.MDB",
                     QStringLiteral("CREATE TABLE PROMET (KONTO VARCHAR(8) COLLATE NOCASE, ZNESEK CURRENCY, IDEPA INTEGER);"
                                    "INSERT INTO PROMET VALUES ('1000', 10, 1), ('2000', 5, 1);"
                                    "CREATE TABLE _links(name VARCHAR(64) PRIMARY KEY COLLATE NOCASE, source_file LONGTEXT NOT NULL,"
                                    " source_table VARCHAR(64) NOT NULL);"
                                    "INSERT INTO _links VALUES ('KONTI', 'tolsif.mdb', 'KONTI'), ('NALOGI', 'TOLSIF.MDB', 'NALOGI'),"
                                    " ('Partner', '%1', 'PARTNER');")
                         .arg(fx.path("PARTNER.MDB")));
}

} // namespace

TEST(Catalog, ListsTablesColumnsAndIndexes)
{
    dbtest::Fixture fx;
    fx.create("GK.MDB", dbtest::kLedgerSql);
    auto cn = fx.open("GK.MDB");
    // The table is added by path after the connection was opened, so the catalogue below has a
    // real "_" table to leave out.
    dbtest::runSql(fx.path("GK.MDB"), "CREATE TABLE _tables(name VARCHAR(64) PRIMARY KEY COLLATE NOCASE, date_created DATETIME NOT NULL);");
    Catalog cat(cn);
    EXPECT_EQ(cat.tableNames(), QStringList({"KONTI", "OBOL", "OBOLVSP1"})); // "_" tables are the layer's own
    EXPECT_TRUE(cat.hasTable("obolvsp1"));
    EXPECT_TRUE(tableExists(cn, "konti"));
    EXPECT_FALSE(tableExists(cn, "_tables"));
    EXPECT_FALSE(cat.Table("KONTI").Linked);
    EXPECT_FALSE(cat.Table("KONTI").property("Jet OLEDB:Create Link").toBool());
    // errorOf turns the raised error into its number, so a missing table must raise ItemNotFound
    // and not come back as an empty definition.
    EXPECT_EQ(errorOf([&] { cat.Table("NIMAM"); }), adoerr::ItemNotFound);

    const auto cols = cat.Columns("konti");
    // An ASSERT, because the lines below index into the list up to cols[8] and would read past the
    // end of a shorter one.
    ASSERT_EQ(cols.size(), 10u);
    EXPECT_EQ(cols[0].Name, "KONTO");
    EXPECT_EQ(cols[0].Type, adVarWChar);
    EXPECT_EQ(cols[0].DefinedSize, 8);
    EXPECT_EQ(cols[3].Type, adCurrency);
    EXPECT_EQ(cols[4].Type, adDate);
    EXPECT_EQ(cols[5].Type, adBoolean);
    EXPECT_EQ(cols[6].Type, adSmallInt);
    EXPECT_EQ(cols[8].Type, adLongVarWChar);

    // The primary key answers to the name PrimaryKey in any letter case. The column lists are
    // compared in order, so VSP has to come before STRM.
    const auto ix = cat.Index("OBOLVSP1", "primarykey");
    EXPECT_EQ(ix.Name, "PrimaryKey");
    EXPECT_TRUE(ix.Unique);
    EXPECT_EQ(ix.Columns, QStringList({"VSP", "STRM"}));
    EXPECT_EQ(cat.Index("KONTI", "naziv").Columns, QStringList({"NAZIV", "KONTO"}));
    EXPECT_EQ(errorOf([&] { cat.Index("KONTI", "nimam"); }), adoerr::ItemNotFound);
}

TEST(Catalog, ReadsTheTypeAndSizeOfADeclaredColumnType)
{
    // Text types give their declared length, and 255 when no usable number is given, as for
    // VARCHAR and CHAR(0). The other types have a fixed size whatever the brackets say:
    // DECIMAL(18, 4) is still a double of 8. An empty declaration gives -1 and 0 and not a default
    // type.
    const struct {
        const char *declared;
        int type;
        long size;
    } cases[] = {
        {"VARCHAR(50) COLLATE NOCASE", adVarWChar, 50},
        {"varchar( 20 )", adVarWChar, 20},
        {"  NVARCHAR(\t7)", adVarWChar, 7},
        {"VARCHAR", adVarWChar, 255},
        {"VARCHAR(x)(12)", adVarWChar, 12},    // the first bracket that holds a number
        {"CHAR(0)", adVarWChar, 255},
        {"LONGTEXT COLLATE NOCASE", adLongVarWChar, 536870910},
        {"DECIMAL(18, 4)", adDouble, 8},
        {"CURRENCY", adCurrency, 8},
        {"datetime", adDate, 8},
        {"BIT", adBoolean, 2},
        {"INTEGER", adInteger, 4},
        {"UNSIGNED BIG INT", adInteger, 4},
        {"NATIONAL CHARACTER VARYING(30)", adVarWChar, 30},
        {"BLOB", adDouble, 8},
        {"", -1, 0},
    };
    for (const auto &c : cases) {
        // All the rows share the same two checks, so the trace tells which declaration failed.
        SCOPED_TRACE(c.declared);
        const auto [type, size] = adoTypeOfDeclared(QString::fromUtf8(c.declared));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.size);
    }
}

TEST(Catalog, CreatesAndDropsTablesWithTheirCreationDate)
{
    dbtest::Fixture fx;
    fx.create("ZEV.MDB", "CREATE TABLE obdobje (OD DATETIME, DO DATETIME);");
    auto cn = fx.open("ZEV.MDB");
    Catalog cat(cn);
    // The clock is held at a known time so that the date recorded by Append can be compared to the
    // second.
    vb::setClockForTesting(QDateTime(QDate(2011, 3, 14), QTime(9, 15, 0)));
    TableDefinition t;
    t.Name = "OBOL_KUMULATIVNI";
    t.Columns = {{"ZNESEK", adCurrency, 0}, {"SPO", adVarWChar, 1}, {"SKONTO", adVarWChar, 8},
                 {"STRM", adVarWChar, 15}, {"TIP", adVarWChar, 1}, {"MESEC", adVarWChar, 6}};
    // The index order differs from the column order on purpose: MESEC is the last column but the
    // first key part, so a list taken from the table's own order would fail the check below.
    t.Indexes = {{"kljuc", false, false, {"MESEC", "SKONTO", "STRM"}}};
    cat.Append(t);
    // Reset right after Append, before the first ASSERT that could leave the test early; otherwise
    // the held time could carry over into later tests.
    vb::setClockForTesting(QDateTime());
    EXPECT_TRUE(cat.hasTable("obol_kumulativni"));
    const auto cols = cat.Columns("OBOL_KUMULATIVNI");
    ASSERT_EQ(cols.size(), 6u);
    EXPECT_EQ(cols[5].Name, "MESEC");
    EXPECT_EQ(cols[5].DefinedSize, 6);
    EXPECT_EQ(cat.Index("OBOL_KUMULATIVNI", "KLJUC").Columns, QStringList({"MESEC", "SKONTO", "STRM"}));
    // Index names in SQLite are shared by the whole database, so the table's name is put in front:
    // "kljuc" is stored as OBOL_KUMULATIVNI__kljuc, and another table may have a "kljuc" of its
    // own.
    EXPECT_EQ(dbtest::queryText(fx.path("ZEV.MDB"), "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'OBOL_KUMULATIVNI'"),
              "OBOL_KUMULATIVNI__kljuc");
    const vb::Variant created = cat.DateCreated("obol_kumulativni");
    ASSERT_EQ(created.type(), vb::VarType::Date);
    EXPECT_EQ(vb::toIsoText(created.dateValue()), "2011-03-14 09:15:00");
    EXPECT_TRUE(cat.DateCreated("obdobje").isNull()); // not created by the layer
    EXPECT_FALSE(cat.hasTable("_tables"));

    // A table made by Jet DDL through Execute gets its date too.
    cn->Execute("CREATE TABLE Obol_01012011_31122011 (ZNESEK CURRENCY, SPO TEXT(1))");
    EXPECT_EQ(cat.DateCreated("Obol_01012011_31122011").type(), vb::VarType::Date);

    cat.Delete("OBOL_KUMULATIVNI");
    EXPECT_FALSE(cat.hasTable("OBOL_KUMULATIVNI"));
    // The date has to go together with the table, or a later table of the same name could show the
    // old one.
    EXPECT_TRUE(cat.DateCreated("OBOL_KUMULATIVNI").isNull());
    EXPECT_EQ(errorOf([&] { cat.Delete("OBOL_KUMULATIVNI"); }), adoerr::ItemNotFound);

    // A failing definition leaves nothing behind.
    TableDefinition bad;
    bad.Name = "slaba";
    bad.Columns = {{"A", adInteger, 0}};
    // The table itself is valid and only its index names a column that isn't there. The failure
    // can thus come after the table has been made, and Append has to take that table back as well.
    bad.Indexes = {{"ix", false, false, {"NIMAM"}}};
    EXPECT_NE(errorOf([&] { cat.Append(bad); }), 0);
    EXPECT_FALSE(cat.hasTable("slaba"));

    // Inside the caller's transaction the table comes and goes with it.
    cn->BeginTrans();
    TableDefinition inTx;
    inTx.Name = "zacasna";
    inTx.Columns = {{"A", adInteger, 0}};
    // SQLite refuses a BEGIN inside an open transaction, so Append has to work within the caller's
    // one and must not commit it; a commit here would leave the table in place after
    // RollbackTrans.
    cat.Append(inTx);
    EXPECT_TRUE(cat.hasTable("zacasna"));
    cn->RollbackTrans();
    EXPECT_FALSE(cat.hasTable("zacasna"));
}

TEST(LinkedTables, AreListedReadAndWrittenInTheirSourceFile)
{
    dbtest::Fixture fx;
    ledgerWithLinks(fx);
    auto cn = fx.open("GK.MDB");
    Catalog cat(cn);
    // Links and the file's own tables come in one list, sorted without regard to case: by plain
    // character codes PROMET would stand before Partner.
    EXPECT_EQ(cat.tableNames(), QStringList({"KONTI", "NALOGI", "Partner", "PROMET"}));
    const CatalogTable konti = cat.Table("konti");
    EXPECT_TRUE(konti.Linked);
    EXPECT_EQ(konti.Type, "LINK");
    EXPECT_TRUE(konti.property("Jet OLEDB:Create Link").toBool());
    EXPECT_EQ(cat.Columns("KONTI").size(), 2u);
    // The index exists only in the source file, as KONTI__Konti, so the catalogue has to follow
    // the link to find it.
    EXPECT_EQ(cat.Index("KONTI", "konti").Columns, QStringList({"KONTO"}));

    // One statement joins three files: PROMET from GK.MDB, KONTI from TOLSIF.MDB and Partner from
    // PARTNER.MDB. Both PROMET rows carry IDEPA 1, so both find the partner and the count is 2.
    auto rs = cn->ExecuteRecordset("SELECT p.KONTO, k.NAZIV, pa.NAZIV AS PARTNER FROM (PROMET AS p INNER JOIN KONTI AS k "
                                   "ON p.KONTO = k.KONTO) INNER JOIN Partner AS pa ON p.IDEPA = pa.IDEPA ORDER BY p.KONTO");
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Fields("PARTNER").Value().toString(), "Kovač d.o.o.");

    // SQL writes through the link name land in the source file.
    EXPECT_EQ(cn->Execute("INSERT INTO KONTI (KONTO, NAZIV) VALUES ('3000', 'Zaloge')"), 1);
    // Execute returns the number of rows changed. The three writes name their link plainly, in
    // brackets and in small letters.
    EXPECT_EQ(cn->Execute("UPDATE [NALOGI] SET OPIS = 'Uprava d.d.' WHERE NALOG = '100'"), 1);
    EXPECT_EQ(cn->Execute("DELETE FROM konti WHERE KONTO = '2000'"), 1);
    // Read from the source file by its path, not through the link: 1000 and 2000, plus 3000
    // inserted, less 2000 deleted, leave 1000|3000.
    EXPECT_EQ(dbtest::queryText(fx.path("TOLSIF.MDB"), "SELECT group_concat(KONTO, '|') FROM (SELECT KONTO FROM KONTI ORDER BY 1)"),
              "1000|3000");
    EXPECT_EQ(dbtest::queryText(fx.path("TOLSIF.MDB"), "SELECT OPIS FROM NALOGI"), "Uprava d.d.");

    // So do recordset edits, and a table-direct open with an index works on a link.
    auto t = std::make_shared<Recordset>();
    t->Open("KONTI", cn, adOpenKeyset, adLockOptimistic, adCmdTableDirect);
    // Seek searches by the current index, so the index has to be set first.
    t->setIndex("Konti");
    t->Seek(vb::Variant("3000"));
    ASSERT_FALSE(t->EOF());
    t->Fields("NAZIV").setValue("Zaloge materiala");
    t->Update();
    t->AddNew();
    t->Fields("KONTO").setValue("4000");
    t->Update();
    EXPECT_EQ(dbtest::queryText(fx.path("TOLSIF.MDB"), "SELECT NAZIV FROM KONTI WHERE KONTO = '3000'"), "Zaloge materiala");
    // The rows are now 1000, 3000 and the 4000 just added.
    EXPECT_EQ(dbtest::queryText(fx.path("TOLSIF.MDB"), "SELECT count(*) FROM KONTI"), "3");
    // The writes must not have created a local KONTI in GK.MDB, which would hide the link.
    EXPECT_EQ(dbtest::queryText(fx.path("GK.MDB"), "SELECT count(*) FROM sqlite_master WHERE name = 'KONTI'"), "0");

    // A recordset on SQL text over the link writes to the source as well.
    auto q = std::make_shared<Recordset>();
    q->Open("SELECT * FROM KONTI WHERE KONTO = '1000'", cn, adOpenStatic, adLockOptimistic);
    q->Fields("NAZIV").setValue("Gotovina");
    q->Update();
    EXPECT_EQ(dbtest::queryText(fx.path("TOLSIF.MDB"), "SELECT NAZIV FROM KONTI WHERE KONTO = '1000'"), "Gotovina");

    // Dropping a linked table drops the link, never the source table.
    cat.Delete("NALOGI");
    EXPECT_FALSE(cat.hasTable("NALOGI"));
    EXPECT_EQ(dbtest::queryText(fx.path("TOLSIF.MDB"), "SELECT count(*) FROM NALOGI"), "1");
    // Three links were set up and NALOGI's row is gone, so two remain.
    EXPECT_EQ(dbtest::queryText(fx.path("GK.MDB"), "SELECT count(*) FROM _links"), "2");
    // DROP TABLE sent as SQL has to be treated like Delete: it removes the link's row and leaves
    // the source alone.
    cn->Execute("DROP TABLE Partner");
    EXPECT_FALSE(cat.hasTable("Partner"));
    EXPECT_EQ(dbtest::queryText(fx.path("PARTNER.MDB"), "SELECT count(*) FROM PARTNER"), "1");
}

// The sources of the links (and the files attached on first use) are reached by the first
// statement that may read them: one on the file's own tables leaves them alone, and every way
// of naming a link finds it.
TEST(LinkedTables, AreReachedByTheFirstStatementThatMayReadThem)
{
    dbtest::Fixture fx;
    ledgerWithLinks(fx);
    // Added before any connection is opened, so each one sees it. KONTI is now reached by two
    // links, one of them with a space in its name.
    dbtest::runSql(fx.path("GK.MDB"), "INSERT INTO _links VALUES ('Seznam kontov', 'tolsif.mdb', 'KONTI');");
    // Databases the connection sees, itself and temp included.
    auto databases = [](const std::shared_ptr<Connection> &cn) {
        // The count itself names no link, so taking it must not attach anything; the comparisons
        // below depend on that.
        return cn->ExecuteRecordset("SELECT count(*) AS n FROM pragma_database_list")->Fields("n").Value().toString();
    };
    // Each case needs a new connection: files attached by an earlier statement would hide a way of
    // naming that fails to attach its own.
    auto fresh = [&] {
        auto cn = fx.open("GK.MDB");
        cn->AttachDatabaseWhenUsed("tolsif", fx.path("TOLSIF.MDB"));
        return cn;
    };
    {
        auto cn = fresh();
        const QString alone = databases(cn);
        EXPECT_TRUE(tableExists(cn, "promet"));
        EXPECT_EQ(cn->ExecuteRecordset("SELECT sum(ZNESEK) AS s FROM PROMET")->Fields("s").Value().toString(), "15");
        EXPECT_EQ(databases(cn), alone) << "no statement named a link";
        EXPECT_EQ(cn->ExecuteRecordset("SELECT NAZIV FROM KONTI WHERE KONTO = '1000'")->Fields("NAZIV").Value().toString(),
                  "Blagajna");
        // Only a change in the count is required, not how many files were attached.
        EXPECT_NE(databases(cn), alone);
    }
    struct Case {
        const char *sql;
        const char *first;
    };
    const Case cases[] = {
        {"SELECT NAZIV FROM [Partner]", "Kovač d.o.o."},                     // in brackets
        {"select naziv from partner", "Kovač d.o.o."},                       // in other letters
        {"SELECT NAZIV FROM [seznam kontov] ORDER BY KONTO", "Blagajna"},    // a name of two words
        {"SELECT NAZIV FROM tolsif.KONTI ORDER BY KONTO DESC", "Dobavitelji"}, // a file attached on first use
        {"NALOGI", nullptr},                                                  // a table's name alone
    };
    for (const Case &c : cases) {
        auto cn = fresh();
        auto rs = std::make_shared<Recordset>();
        // No command type is passed, so a bare "NALOGI" has to be recognised as a table's name and
        // not run as SQL.
        rs->Open(QString::fromUtf8(c.sql), cn, adOpenStatic, adLockReadOnly);
        ASSERT_FALSE(rs->EOF()) << c.sql;
        if (c.first) {
            EXPECT_EQ(rs->Fields(0).Value().toString(), QString::fromUtf8(c.first)) << c.sql;
        }
    }
    // Catalogue lookups have to find the links too, even when no statement has run on the
    // connection before them.
    auto cn = fresh();
    EXPECT_TRUE(tableExists(cn, "partner"));
    EXPECT_TRUE(Catalog(cn).Table("KONTI").Linked);
}

// A link named from the root of a Windows drive ("\ZEV\TOLSIF.MDB") is found under the program
// folder, as a link with a drive letter is.
TEST(LinkedTables, ALinkFromTheRootOfTheDriveIsMappedOntoTheProgramFolder)
{
    dbtest::Fixture fx;
    ledgerWithLinks(fx);
    // The sources lie directly in the test's folder, so with ZEV_HOME set to it, \ZEV\TOLSIF.MDB
    // has to lead to TOLSIF.MDB in that folder: the \ZEV part stands for the home itself.
    testsupport::EnvGuard home("ZEV_HOME", fx.dir.path());
    dbtest::runSql(fx.path("GK.MDB"), "UPDATE _links SET source_file = '\\ZEV\\TOLSIF.MDB' WHERE name = 'KONTI';");
    auto cn = fx.open("GK.MDB");
    EXPECT_EQ(cn->ExecuteRecordset("SELECT NAZIV FROM KONTI WHERE KONTO = '1000'")->RecordCount(), 1);
}

TEST(LinkedTables, RelinkPointsALinkAtAnotherFile)
{
    dbtest::Fixture fx;
    ledgerWithLinks(fx);
    QDir(fx.dir.path()).mkpath("nova");
    // The same tables and keys as the old source, but with every NAZIV changed, so the text read
    // shows which file answered.
    dbtest::makeDatabase(fx.path("nova/TOLSIF.MDB"), QString::fromUtf8(kTolsif) + "UPDATE KONTI SET NAZIV = 'iz nove';");
    auto cn = fx.open("GK.MDB");
    Catalog cat(cn);
    cat.RefreshLink("konti", ";DATABASE=" + fx.path("nova/TOLSIF.MDB")); // a DAO connect string
    EXPECT_EQ(cn->ExecuteRecordset("SELECT NAZIV FROM KONTI WHERE KONTO = '1000'")->Fields(0).Value().toString(), "iz nove");
    // Only the path is kept, without the ";DATABASE=" in front of it.
    EXPECT_EQ(cat.Table("KONTI").LinkSourceFile, fx.path("nova/TOLSIF.MDB"));
    // NALOGI still reads the old file.
    EXPECT_EQ(cn->ExecuteRecordset("SELECT OPIS FROM NALOGI")->Fields(0).Value().toString(), "Uprava");
    EXPECT_EQ(errorOf([&] { cat.RefreshLink("NIMAM", fx.path("nova/TOLSIF.MDB")); }), adoerr::ItemNotFound);

    // The change is kept in the file: a new connection sees it.
    cn->Close();
    auto again = fx.open("GK.MDB");
    EXPECT_EQ(again->ExecuteRecordset("SELECT NAZIV FROM KONTI WHERE KONTO = '1000'")->Fields(0).Value().toString(), "iz nove");

    // A link to a missing file is listed; reading it raises.
    again->Relink("Partner", fx.path("NI.MDB"));
    // Relink accepts a file that doesn't exist, and listing doesn't need the source; the error
    // comes only when rows are asked for.
    EXPECT_TRUE(Catalog(again).hasTable("Partner"));
    EXPECT_NE(errorOf([&] { again->ExecuteRecordset("SELECT * FROM Partner"); }), 0);
}

TEST(Compaction, WritesACompactCopyAndReplacesTheFileAtomically)
{
    dbtest::Fixture fx;
    const QString file = fx.create("ZEV.MDB", dbtest::kLedgerSql);
    // 2000 rows of 500 digits, about a million characters, are written and deleted. SQLite by
    // default keeps the freed pages in the file, so there is space for the compaction to give
    // back.
    dbtest::runSql(file, "CREATE TABLE big (x LONGTEXT); WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 2000)"
                         " INSERT INTO big SELECT printf('%0500d', i) FROM c; DELETE FROM big;");
    const qint64 before = QFileInfo(file).size();
    {
        // The open connection makes the compaction fail. The block closes it before the next
        // attempt, which needs the file to itself.
        auto cn = fx.open("ZEV.MDB");
        EXPECT_EQ(errorOf([&] { compactInPlace(file); }), dberr::InUseExclusive); // in use
    }
    compactInPlace(file);
    EXPECT_LT(QFileInfo(file).size(), before);
    EXPECT_EQ(dbtest::queryText(file, "SELECT count(*) FROM KONTI"), "5");
    EXPECT_EQ(dbtest::queryText(file, "SELECT name FROM sqlite_master WHERE name = 'KONTI__Naziv'"), "KONTI__Naziv");
    // The working copy beside the file must not remain after the replacement.
    EXPECT_FALSE(QFileInfo::exists(file + ".compact"));

    // Compacting to another name needs a name that is free.
    compactDatabase(file, fx.path("ZEV.MDN"));
    EXPECT_EQ(dbtest::queryText(fx.path("ZEV.MDN"), "SELECT count(*) FROM OBOL"), "7");
    // ZEV.MDN exists from the call above, so the second one is refused and doesn't overwrite it.
    EXPECT_EQ(errorOf([&] { compactDatabase(file, fx.path("ZEV.MDN")); }), adoerr::BadArguments);
    EXPECT_EQ(errorOf([&] { compactDatabase(fx.path("NI.MDB"), fx.path("X.MDN")); }), dberr::FileNotFound);

    // A damaged file is reported and left as it was.
    const QString bad = fx.dir.write("SLAB.MDB", QByteArray("SQLite format 3") + QByteArray(1, '\0') + QByteArray(4000, 'x'));
    // The file begins with the proper 16 bytes of an SQLite header, the text and its closing zero,
    // and then holds only x's. A look at the opening bytes alone would accept it, so the damage
    // has to be found further in. The bytes are kept to show that the failed attempt changed
    // nothing.
    const QByteArray badBytes = fx.dir.read("SLAB.MDB");
    EXPECT_NE(errorOf([&] { compactInPlace(bad); }), 0);
    EXPECT_EQ(fx.dir.read("SLAB.MDB"), badBytes);
}

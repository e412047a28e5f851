// Jet statements other than plain queries: definitions with Jet's types and per-table index
// names, SELECT … INTO, INSERT … IN 'file', DELETE * FROM, joined UPDATE and DELETE, and the
// ledger's and code lists' tables named GK.<table> and tolsif.<table>.
#include "platform/vb/error.h"
#include "sqliteext_fixture.h"

#include "support/testsupport.h"

using dbsqltest::MemoryDb;
using db::TranslatedSql;
using db::translateJetSql;

namespace {

// The Jet definition is translated, run on SQLite and read back from SQLite's own catalogue, so
// the types checked are those the table really got. COUNTER and LONG both end as INTEGER, and TEXT
// with no length becomes VARCHAR(255).
TEST(JetSqlStatements, CreateTableGivesTheDeclaredTypesOfTheStorageConventions)
{
    MemoryDb db;
    TranslatedSql t = translateJetSql(QStringLiteral(
        "CREATE TABLE [Obol_01012011_31122011] (ID COUNTER, ZNESEK CURRENCY, SPO TEXT(1), OPIS MEMO, "
        "DATUM DATETIME, AKTIVEN YESNO, B BYTE, S SHORT, L LONG, F SINGLE, D DOUBLE, T TEXT NOT NULL)"));
    EXPECT_EQ(t.kind, TranslatedSql::Ddl);
    EXPECT_EQ(t.createdTable, QStringLiteral("Obol_01012011_31122011"));
    db.exec(t.sql);
    // Each text is the column's name, its type and its not-null flag, in the order of declaration;
    // T is the one column declared NOT NULL and so the one ending in 1.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT name || ' ' || type || ' ' || \"notnull\" FROM pragma_table_info('Obol_01012011_31122011')")),
              (QStringList{QStringLiteral("ID INTEGER 0"), QStringLiteral("ZNESEK CURRENCY 0"),
                           QStringLiteral("SPO VARCHAR(1) 0"), QStringLiteral("OPIS LONGTEXT 0"),
                           QStringLiteral("DATUM DATETIME 0"), QStringLiteral("AKTIVEN BIT 0"),
                           QStringLiteral("B BYTE 0"), QStringLiteral("S SMALLINT 0"), QStringLiteral("L INTEGER 0"),
                           QStringLiteral("F SINGLE 0"), QStringLiteral("D DOUBLE 0"), QStringLiteral("T VARCHAR(255) 1")}));
    // Text columns carry the collation; the counter numbers new rows.
    EXPECT_TRUE(db.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='Obol_01012011_31122011'"))
                    .contains(QStringLiteral("SPO VARCHAR(1) COLLATE SLNOCASE")));
    // ID is left out of the column list, so the numbers read back below can come only from the
    // table's own counting.
    db.jet(QStringLiteral("INSERT INTO Obol_01012011_31122011 (ZNESEK, T) VALUES (1.5, 'x')"));
    db.jet(QStringLiteral("INSERT INTO Obol_01012011_31122011 (ZNESEK, T) VALUES (2.5, 'y')"));
    EXPECT_EQ(db.rows(QStringLiteral("SELECT ID FROM Obol_01012011_31122011")), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

// SQLite wants index names unique in a whole database and different from its table names, while
// Jet's are unique only within a table. Here two tables both have a PrimaryKey, and the index
// nalogi is named like its table; the table's name put in front keeps them all apart.
TEST(JetSqlStatements, IndexesAreStoredUnderTableAndJetName)
{
    MemoryDb db;
    db.jet(QStringLiteral("CREATE TABLE OBOLVSP1 (VSP TEXT(8), TIP TEXT(1), CONSTRAINT PrimaryKey PRIMARY KEY (VSP))"));
    db.jet(QStringLiteral("CREATE TABLE OBOLVSP2 (VSP TEXT(8) CONSTRAINT PrimaryKey PRIMARY KEY, TIP TEXT(1))"));
    db.jet(QStringLiteral("CREATE TABLE nalogi (nalog TEXT(15), opis TEXT(50))"));
    db.jet(QStringLiteral("CREATE UNIQUE INDEX nalogi ON nalogi (nalog)"));
    db.jet(QStringLiteral("CREATE INDEX kljuc ON OBOLVSP1 (TIP DESC, VSP)"));
    // Indexes that SQLite makes by itself have no sql and are passed over. The order is by bytes,
    // capitals first, so OBOLVSP1__PrimaryKey comes before OBOLVSP1__kljuc.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL ORDER BY name")),
              (QStringList{QStringLiteral("OBOLVSP1__PrimaryKey"), QStringLiteral("OBOLVSP1__kljuc"),
                           QStringLiteral("OBOLVSP2__PrimaryKey"), QStringLiteral("nalogi__nalogi")}));
    EXPECT_EQ(db::sqliteIndexName(QStringLiteral("KONTI"), QStringLiteral("Konti")), QStringLiteral("KONTI__Konti"));
    // The key refuses a second row of the same code, whatever its letter case.
    db.jet(QStringLiteral("INSERT INTO OBOLVSP1 VALUES ('č1', 'A')"));
    // A statement that fails comes back as a row beginning with ERROR. If the insert went through
    // and gave no rows, value(0) would be an empty text and the check would fail without reading
    // past the list. The letter is č because SQLite's built-in NOCASE folds only ASCII letters.
    EXPECT_TRUE(db.rows(translateJetSql(QStringLiteral("INSERT INTO OBOLVSP1 VALUES ('Č1', 'B')")).sql)
                    .value(0).startsWith(QStringLiteral("ERROR")));
    // The statement gives Jet's name and the table apart; the translation has to join them into
    // OBOLVSP1__kljuc, the name the index is stored under.
    TranslatedSql drop = translateJetSql(QStringLiteral("DROP INDEX kljuc ON OBOLVSP1"));
    db.exec(drop.sql);
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='OBOLVSP1__kljuc'")), QStringLiteral("0"));
    // The keywords are in small letters and the name in brackets; droppedTable gives the bare
    // name.
    TranslatedSql dropTable = translateJetSql(QStringLiteral("drop table [OBOLVSP2]"));
    EXPECT_EQ(dropTable.kind, TranslatedSql::Ddl);
    EXPECT_EQ(dropTable.droppedTable, QStringLiteral("OBOLVSP2"));
    db.exec(dropTable.sql);
    // The pattern covers the table and its index OBOLVSP2__PrimaryKey alike, as SQLite drops a
    // table's indexes with it.
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE 'OBOLVSP2%'")), QStringLiteral("0"));
}

// SQLite's ALTER TABLE adds one column at a time, so the list "b CURRENCY, c DATETIME" cannot go
// through as a single ALTER. ADD is tried with and without the word COLUMN, and dropping c from
// the middle must leave b and d in their order.
TEST(JetSqlStatements, AlterTableAddsAndDropsColumns)
{
    MemoryDb db;
    db.jet(QStringLiteral("CREATE TABLE t (a TEXT(5))"));
    db.jet(QStringLiteral("ALTER TABLE t ADD COLUMN b CURRENCY, c DATETIME"));
    db.jet(QStringLiteral("ALTER TABLE t ADD d YESNO"));
    db.jet(QStringLiteral("ALTER TABLE t DROP COLUMN c"));
    EXPECT_EQ(db.rows(QStringLiteral("SELECT name || ' ' || type FROM pragma_table_info('t')")),
              (QStringList{QStringLiteral("a VARCHAR(5)"), QStringLiteral("b CURRENCY"), QStringLiteral("d BIT")}));
}

// SQLite has no SELECT … INTO. The translation splits it: intoTable names the table to make, and
// sql holds only the query that fills it.
TEST(JetSqlStatements, SelectIntoNamesTheNewTableAndKeepsTheSelect)
{
    MemoryDb db;
    db.jet(QStringLiteral("CREATE TABLE obol (vs TEXT(8), znesek CURRENCY)"));
    db.jet(QStringLiteral("INSERT INTO obol VALUES ('4100', 2.5)"));
    TranslatedSql t = translateJetSql(QStringLiteral("SELECT vs, znesek * 2 AS dvojno INTO kopija FROM obol WHERE vs = '4100'"));
    EXPECT_EQ(t.kind, TranslatedSql::SelectInto);
    EXPECT_EQ(t.intoTable, QStringLiteral("kopija"));
    // Running sql returns the rows and creates no table: 2.5 * 2 gives 5.0, still a real number.
    EXPECT_EQ(db.rows(t.sql), QStringList{QStringLiteral("4100|5.0")});
    EXPECT_EQ(translateJetSql(QStringLiteral("SELECT * INTO [Obol 2] FROM obol")).intoTable, QStringLiteral("Obol 2"));
    // This statement is only translated, never run, so the file need not exist. The doubled
    // backslashes are C++ escapes; the path in the statement has single ones.
    TranslatedSql other = translateJetSql(QStringLiteral("SELECT * INTO obol IN 'c:\\zev\\ZEV.MDB' FROM obol"));
    // A target in another file is named through a schema, here jetin1, and attach pairs that
    // schema name (first) with the file's path (second).
    EXPECT_EQ(other.intoTable, QStringLiteral("jetin1.obol"));
    ASSERT_EQ(other.attach.size(), 1);
    EXPECT_EQ(other.attach[0].second, QStringLiteral("c:\\zev\\ZEV.MDB"));
}

// The target file is prepared over a connection of its own, then the translated INSERT copies into
// it from the table in memory. Both tables are called obol, so only the schema name in the
// translation tells target from source.
TEST(JetSqlStatements, InsertIntoAnotherFileAttachesIt)
{
    testsupport::TempDir dir;
    QString file = dir.file(QStringLiteral("ZEV.new"));
    MemoryDb db;
    db.jet(QStringLiteral("CREATE TABLE obol (vs TEXT(8), opis TEXT(50))"));
    db.jet(QStringLiteral("INSERT INTO obol VALUES ('4100', 'Čuk''s')"));
    {
        // The table must be in the file before the INSERT runs. Detaching lets go of the file
        // before the other connection attaches it.
        MemoryDb target;
        db.exec(QStringLiteral("ATTACH '%1' AS prep").arg(file));
        db.exec(QStringLiteral("CREATE TABLE prep.obol (vs VARCHAR(8) COLLATE NOCASE, opis VARCHAR(50) COLLATE NOCASE)"));
        db.exec(QStringLiteral("DETACH prep"));
    }
    TranslatedSql t = translateJetSql(QStringLiteral("INSERT INTO [obol] IN '%1' SELECT * FROM obol ").arg(file));
    EXPECT_EQ(t.kind, TranslatedSql::Modify);
    ASSERT_EQ(t.attach.size(), 1);
    EXPECT_EQ(t.attach[0].second, file);
    // Translating attaches nothing: the caller has to attach each listed file under the name
    // given, and before running t.sql, which refers to that name.
    db.exec(QStringLiteral("ATTACH '%1' AS %2").arg(file, t.attach[0].first));
    db.exec(t.sql);
    EXPECT_EQ(db.rows(QStringLiteral("SELECT vs, opis FROM %1.obol").arg(t.attach[0].first)),
              QStringList{QStringLiteral("4100|Čuk's")});
}

// For a statement that changes rows, jet() gives the number of rows changed as its one text. The
// steps build on each other, each starting from the rows the one before it left.
TEST(JetSqlStatements, ChangesRowsTheJetWay)
{
    MemoryDb db;
    db.jet(QStringLiteral("CREATE TABLE partner (idepa TEXT(10), davst TEXT(20), skupina TEXT(10))"));
    db.jet(QStringLiteral("CREATE TABLE skupine (skup TEXT(10), aktivna YESNO)"));
    db.jet(QStringLiteral("INSERT INTO partner VALUES ('1', '12345678', 'A')"));
    db.jet(QStringLiteral("INSERT INTO partner VALUES ('2', 'SI87654321', 'B')"));
    db.jet(QStringLiteral("INSERT INTO partner VALUES ('3', NULL, 'A')"));
    db.jet(QStringLiteral("INSERT INTO skupine VALUES ('a', TRUE)"));
    db.jet(QStringLiteral("INSERT INTO skupine VALUES ('B', FALSE)"));
    // Only partner 1 has eight characters; partner 2 has ten, and the length of partner 3's Null
    // is Null, which does not match.
    EXPECT_EQ(db.jet(QStringLiteral("update partner set davst= 'SI' & davst where len(davst)=8 ")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(db.value(QStringLiteral("SELECT davst FROM partner WHERE idepa='1'")), QStringLiteral("SI12345678"));
    // Jet's joined UPDATE and DELETE.
    EXPECT_EQ(db.jet(QStringLiteral("UPDATE partner INNER JOIN skupine ON partner.skupina = skupine.skup "
                                    "SET partner.davst = 'X' & skupine.skup WHERE skupine.aktivna = true")),
              QStringList{QStringLiteral("2")});
    // Group 'A' joins 'a' because texts compare without regard to case, so partners 1 and 3 get
    // 'X' & 'a'. Partner 2's group is not active and its row stays as it was.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT idepa || davst FROM partner ORDER BY idepa")),
              (QStringList{QStringLiteral("1Xa"), QStringLiteral("2SI87654321"), QStringLiteral("3Xa")}));
    EXPECT_EQ(db.jet(QStringLiteral("DELETE partner.* FROM partner INNER JOIN skupine ON partner.skupina = skupine.skup "
                                    "WHERE skupine.aktivna = false")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(db.jet(QStringLiteral("delete * from partner where idepa='3'")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(db.rows(QStringLiteral("SELECT idepa FROM partner")), QStringList{QStringLiteral("1")});
}

TEST(JetSqlStatements, LedgerAndCodeListTablesByTheirSchemaNames)
{
    MemoryDb db;
    // Each ATTACH of ':memory:' opens a separate empty database, so GK.OBOLVSP is simply SQLite's
    // schema.table. True is written as -1, as Jet stores it.
    db.exec(QStringLiteral("ATTACH ':memory:' AS GK; ATTACH ':memory:' AS tolsif;"
                           "CREATE TABLE GK.OBOLVSP (vsp VARCHAR(8) COLLATE NOCASE, izbran VARCHAR(2) COLLATE NOCASE);"
                           "CREATE TABLE tolsif.nalogi (nalog VARCHAR(15) COLLATE NOCASE, rezija BIT);"
                           "INSERT INTO GK.OBOLVSP VALUES ('4100', '+');"
                           "INSERT INTO tolsif.nalogi VALUES ('3010', -1), ('3020', 0);"));
    db.jet(QStringLiteral("CREATE TABLE OBOL_KUMULATIVNI (ZNESEK CURRENCY, SPO TEXT(1), SKONTO TEXT(8), STRM TEXT(15), TIP TEXT(1), MESEC TEXT(6))"));
    db.jet(QStringLiteral("INSERT INTO OBOL_KUMULATIVNI VALUES (10, 'S', '4100', '3010', 'P', '201103')"));
    db.jet(QStringLiteral("INSERT INTO OBOL_KUMULATIVNI VALUES (5, 'P', '7600', '3020', ' ', '201103')"));
    // The join names GK.OBOLVSP, yet its condition says just OBOLVSP.vsp, and both must reach the
    // same table. Account 4100 is found with '+', so its 10 counts in dodanaprihodki; 7600 has no
    // match, izbran is Null, and iif takes the 0 for both last sums.
    EXPECT_EQ(db.jet(QStringLiteral(
                  "Select strm, sum(iif(OBOL_KUMULATIVNI.tip='P',znesek,0)) as place,sum(iif(spo='P',znesek,0)) as prihodki, "
                  "sum(iif(spo='S',znesek,0)) as stroski,sum(IIF(izbran='+',znesek,0)) as dodanaprihodki, "
                  "sum(IIF(izbran='-',znesek,0)) as dodanastroski from OBOL_KUMULATIVNI left outer join GK.OBOLVSP on "
                  "OBOL_KUMULATIVNI.skonto=OBOLVSP.vsp where  mesec='201103'  group by strm ")),
              (QStringList{QStringLiteral("3010|10|0|10|10|0"), QStringLiteral("3020|0|5|0|0|0")}));
    // For 3010 rezija is -1, so NOT makes the condition false and the row drops out; for 3020 it
    // is 0 and the row stays with its 5. The 0=1 stands for false where the outer join finds no
    // row.
    EXPECT_EQ(db.jet(QStringLiteral(
                  "Select max(strm) as mstrm,sum(iif(spo='P',znesek,0)) as prihodki FROM OBOL_KUMULATIVNI left outer join "
                  "tolsif.nalogi on OBOL_KUMULATIVNI.strm=nalogi.nalog  where  left(mesec,4)='2011' and  mesec<='201112' "
                  " and NOT iif(isnull(nalogi.rezija),0=1,nalogi.rezija)    AND left(STRM,2)='30'  group by strm")),
              QStringList{QStringLiteral("3020|5")});
}

// A qualified column loses its table, an alias is kept, and t.* gives bare names. Expressions
// without a name are numbered from Expr1000, and only they move the number on: b * 2 is Expr1000
// and count(*) Expr1001.
TEST(JetSqlStatements, ColumnsAreNamedAsJetNamesThem)
{
    MemoryDb db;
    db.jet(QStringLiteral("CREATE TABLE t (a TEXT(5), b LONG)"));
    sqlite3_stmt *stmt = nullptr;
    QString sql = translateJetSql(QStringLiteral("SELECT t.a, b * 2, count(*), b AS [Število], t.* FROM t GROUP BY a, b")).sql;
    // Preparing is enough, as SQLite knows the column names before any row is read; the statement
    // is never stepped.
    ASSERT_EQ(sqlite3_prepare_v2(db.handle(), sql.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK);
    QStringList names;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i)
        names << QString::fromUtf8(sqlite3_column_name(stmt, i));
    // A statement left open would keep the connection from closing properly when db goes out of
    // scope.
    sqlite3_finalize(stmt);
    EXPECT_EQ(names, (QStringList{QStringLiteral("a"), QStringLiteral("Expr1000"), QStringLiteral("Expr1001"),
                                  QStringLiteral("Število"), QStringLiteral("a"), QStringLiteral("b")}));
}

} // namespace

// A condition that is a constant true takes every row and is left out, so that a value looked for
// among a table's column ("IN (SELECT c FROM t WHERE -1)") is found through the column's index;
// any other condition stays.
TEST(JetSqlStatements, AConstantTrueConditionIsLeftOut)
{
    // kept tells whether WHERE stays in the translation. Any number but zero is true, so 12 goes
    // as -1 does, while -0 is still zero. A constant joined by AND to a real condition stays with
    // it, and a bare column depends on the row.
    const struct {
        const char *where;
        bool kept;
    } cases[] = {{"-1", false}, {"1", false}, {"(-1)", false}, {"TRUE", false}, {"( 12 )", false},
                 {"0", true},   {"-0", true}, {"FALSE", true}, {"-1 AND a > 1", true}, {"(1) AND (a > 2)", true},
                 {"a", true}};
    for (const auto &c : cases) {
        const QString sql = translateJetSql(QStringLiteral("SELECT a FROM t WHERE ") + QString::fromLatin1(c.where)).sql;
        EXPECT_EQ(sql.contains(QStringLiteral("WHERE")), c.kept) << c.where << ": " << sql.toStdString();
    }
    MemoryDb db;
    db.jet(QStringLiteral("CREATE TABLE p (idepa TEXT(10))"));
    db.jet(QStringLiteral("CREATE INDEX idepa ON p (idepa)"));
    db.jet(QStringLiteral("CREATE TABLE d (idepa TEXT(10), v LONG)"));
    // The codes differ in case between the tables, C3 has no partner, and a Null is never found by
    // IN, so just the rows with v 1 and 2 may come back.
    for (const char *row : {"INSERT INTO p VALUES ('A1')", "INSERT INTO p VALUES ('b2')", "INSERT INTO d VALUES ('a1', 1)",
                            "INSERT INTO d VALUES ('B2', 2)", "INSERT INTO d VALUES ('C3', 4)", "INSERT INTO d VALUES (NULL, 8)"})
        db.jet(QString::fromLatin1(row));
    const QString in = QStringLiteral("SELECT v FROM d WHERE d.idepa IN (SELECT idepa FROM p WHERE -1) ORDER BY v");
    EXPECT_EQ(db.rows(translateJetSql(in).sql), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // SQLite's plan says FOR IN-OPERATOR when it looks the values up in an existing index. With a
    // WHERE left in the subquery it would first gather the values into a temporary list.
    EXPECT_EQ(db.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + translateJetSql(in).sql).join('|').contains(QStringLiteral("FOR IN-OPERATOR")), true)
        << db.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + translateJetSql(in).sql).join('|').toStdString();
    // A constant false keeps its WHERE and so must give no rows.
    EXPECT_EQ(db.rows(translateJetSql(QStringLiteral("SELECT v FROM d WHERE 0")).sql), QStringList{});
}

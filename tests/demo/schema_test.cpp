// The fresh databases: every table the program and the suite use, the declared types the
// database layer reads, the index names of the keyed lookups, the links of the ledger.
#include "demo_fixture.h"

#include "lib/freshdb.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

using demotest::Db;

namespace {

// One database file with its full table list. The tests split the string at the spaces and sort
// both sides, so the order of the names is free, but their letter case must match exactly.
struct Expected {
    const char *file;   // as in GKMDB/ (ZEV.MDB the empty own database)
    const char *tables; // every table, space separated
};

// Shared by the tests of the fresh databases and of the demo installation. The space that ends the
// first part of the last string is needed: adjacent literals are joined, and without it the list
// would hold one table named porabastoritevporabadela.
const Expected kTables[] = {
    {"TOLSIF.MDB", "NALOGI KONTI UPORABNIKI maticni Delitev opravila prodm"},
    {"GK.MDB", "PROMET OBOLVSP OBOLVSP1 OBOLVSP2 OBOLVSP3 eursit obrazci izppost defpost konst PROMETS Irac prac"},
    {"PARTNER.MDB", "PARTNER KRAJI PARTSKUP POGODBE telefoni DOGOVORI Valute"},
    {"ZEV.MDB", "obdobje OBOL_KUMULATIVNI obol plan KAZALNIKI stroskovniplan porabamateriala porabastoritev "
                "porabadela porabamehanizacije porabaindirektnih"},
};

// (file, table, column) that the programs read, a sample of each table's columns with the type
// the layer must see.
struct Column {
    const char *file, *table, *column, *type;
};
// The names go into the query as string values, so a column called INDEX needs no quoting. They
// are compared by exact letters, hence Idepa in PARTNER but idepa in PROMET.
const Column kColumns[] = {
    {"GK.MDB", "PROMET", "sitdebet", "CURRENCY"},
    {"GK.MDB", "PROMET", "dur", "DATETIME"},
    {"GK.MDB", "PROMET", "valuta", "DATETIME"},
    {"GK.MDB", "PROMET", "konto", "VARCHAR(15)"},
    {"GK.MDB", "PROMET", "idepa", "VARCHAR(8)"},
    {"GK.MDB", "OBOLVSP2", "izbran", "VARCHAR(15)"},
    {"GK.MDB", "izppost", "aop", "VARCHAR(5)"},
    {"GK.MDB", "izppost", "zeizracunan", "BIT"},
    {"TOLSIF.MDB", "NALOGI", "pprihodki", "CURRENCY"},
    {"TOLSIF.MDB", "NALOGI", "faktor3", "DOUBLE"},
    {"TOLSIF.MDB", "NALOGI", "rezija", "BIT"},
    {"TOLSIF.MDB", "UPORABNIKI", "nivo", "VARCHAR(2)"},
    {"TOLSIF.MDB", "maticni", "ziro", "VARCHAR(150)"},
    {"TOLSIF.MDB", "maticni", "drugi_podatki", "LONGTEXT"},
    {"PARTNER.MDB", "PARTNER", "Idepa", "VARCHAR(8)"},
    {"PARTNER.MDB", "PARTNER", "davst", "VARCHAR(25)"},
    {"PARTNER.MDB", "PARTNER", "OBJEKTI", "LONGTEXT"},
    {"PARTNER.MDB", "PARTNER", "iracdavcna", "BIT"},
    {"PARTNER.MDB", "DOGOVORI", "KLJUC", "INTEGER"},
    {"PARTNER.MDB", "POGODBE", "Zapade", "DATETIME"},
    {"ZEV.MDB", "OBOL_KUMULATIVNI", "SKONTO", "VARCHAR(8)"},
    {"ZEV.MDB", "OBOL_KUMULATIVNI", "MESEC", "VARCHAR(6)"},
    {"ZEV.MDB", "KAZALNIKI", "INDEX", "DOUBLE"},
    {"ZEV.MDB", "stroskovniplan", "faktor", "DOUBLE"},
    {"ZEV.MDB", "porabastoritev", "dm", "VARCHAR(1)"},
};

// The index names the keyed lookups and table-direct opens use.
const char *kIndexes[][2] = {
    {"TOLSIF.MDB", "NALOGI__nalogi"},        {"TOLSIF.MDB", "KONTI__Konti"},
    {"TOLSIF.MDB", "UPORABNIKI__uporabnik"}, {"TOLSIF.MDB", "Delitev__Rstrm"},
    {"TOLSIF.MDB", "prodm__dm"},             {"GK.MDB", "PROMET__Konto"},
    {"GK.MDB", "PROMET__idepa"},             {"GK.MDB", "OBOLVSP__PrimaryKey"},
    {"GK.MDB", "OBOLVSP3__PrimaryKey"},      {"GK.MDB", "OBOLVSP1__dosvsp"},
    {"GK.MDB", "obrazci__obrazci"},          {"GK.MDB", "izppost__izppost"},
    {"GK.MDB", "defpost__defpost"},          {"GK.MDB", "konst__konst"},
    {"PARTNER.MDB", "PARTNER__idepa"},       {"PARTNER.MDB", "KRAJI__Posta"},
    {"PARTNER.MDB", "PARTSKUP__skup"},       {"PARTNER.MDB", "POGODBE__idepa"},
    {"PARTNER.MDB", "Valute__Valute"},       {"ZEV.MDB", "OBOL_KUMULATIVNI__kljuc"},
    {"ZEV.MDB", "plan__Strm"},               {"ZEV.MDB", "stroskovniplan__stroskovniplan"},
};

// Writes one fresh installation and lets every test of the suite read it. The tests open the same
// files, so none of them may change a table or a row, or the outcome would depend on the order
// they run in.
class FreshDatabases : public ::testing::Test {
protected:
    // Called once by GoogleTest before the first test of the suite, not before each test, so the
    // databases are written a single time.
    static void SetUpTestSuite()
    {
        dir = new testsupport::TempDir;
        // The fixed moment comes back as date_created in _tables, where
        // HoldEveryTableAndNothingElse expects 2025-03-04 10:11:12. Change both together.
        demo::writeFreshInstallation(dir->path(), QDateTime(QDate(2025, 3, 4), QTime(10, 11, 12)));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        // Leaves no dangling pointer behind, so a later set-up starts from the same state as the
        // first.
        dir = nullptr;
    }
    // Path of a database in the GKMDB folder of the shared installation. Valid only between the
    // set-up and the tear-down of the suite, as it goes through dir.
    static QString fresh(const QString &file)
    {
        return dir->file(QStringLiteral("GKMDB/") + file);
    }
    static testsupport::TempDir *dir;
};
testsupport::TempDir *FreshDatabases::dir = nullptr;

// Names of the tables that hold the program's data. The layer's own tables, such as _tables and
// _links, and SQLite's internal ones are left out.
QStringList userTables(const Db &db)
{
    // In LIKE an underscore stands for any one character, so it is escaped here. Unescaped, the
    // first pattern would match every name that is not empty and the list would come back empty.
    return db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE '\\_%' ESCAPE '\\' "
                                  "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
}

TEST_F(FreshDatabases, HoldEveryTableAndNothingElse)
{
    for (const Expected &e : kTables) {
        Db db(fresh(QString::fromLatin1(e.file)));
        QStringList want = QString::fromLatin1(e.tables).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Both lists are sorted by the same rule before they are compared, as neither the order in
        // kTables nor the collation of the query has to agree with it.
        std::sort(want.begin(), want.end());
        QStringList have = userTables(db);
        std::sort(have.begin(), have.end());
        EXPECT_EQ(have, want) << e.file;
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM PRAGMA_table_info('_tables')")).toInt(), 2) << e.file;
        // Looks up each expected table by name, so a table that exists but was not entered in
        // _tables fails here too.
        for (const QString &t : want)
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT date_created FROM _tables WHERE name='%1'").arg(t)).toString(),
                      QStringLiteral("2025-03-04 10:11:12"))
                << e.file << " " << t.toStdString();
    }
}

TEST_F(FreshDatabases, TheUpgradeFilesAndTheEmptyOwnDatabaseHaveTheSameSchema)
{
    // Three of the upgrade files lie in GKUPG, while ZEV.upg stands in the installation folder
    // itself. That is why the paths are given from there and fresh() is not used.
    const char *pairs[][2] = {{"GKMDB/GK.MDB", "GKUPG/GK.UPG"}, {"GKMDB/PARTNER.MDB", "GKUPG/PARTNER.UPG"},
                              {"GKMDB/TOLSIF.MDB", "GKUPG/TOLSIF.UPG"}, {"GKMDB/ZEV.MDB", "ZEV.upg"}};
    // The sql column keeps the CREATE statement as it was written, so equal rows mean equal column
    // order, types, collations and indexes, and even a difference in spacing fails.
    const QString schemaSql = QStringLiteral("SELECT type||' '||name||' '||sql FROM sqlite_master ORDER BY name");
    for (const auto &p : pairs) {
        Db a(dir->file(QString::fromLatin1(p[0])));
        Db b(dir->file(QString::fromLatin1(p[1])));
        EXPECT_EQ(a.rows(schemaSql), b.rows(schemaSql)) << p[0];
        // Unlike userTables, this count takes in the tables whose names begin with an underscore.
        EXPECT_EQ(b.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'")).toInt(),
                  a.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'")).toInt());
    }
}

TEST_F(FreshDatabases, ColumnsCarryTheDeclaredTypesTheLayerReads)
{
    for (const Column &c : kColumns) {
        Db db(fresh(QString::fromLatin1(c.file)));
        // The declared type is compared as text, length included: VARCHAR(8) does not pass for
        // VARCHAR(15). A column that is missing gives no row and so no matching type.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT type FROM PRAGMA_table_info('%1') WHERE name='%2'")
                                .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.column)))
                      .toString(),
                  QString::fromLatin1(c.type))
            << c.table << "." << c.column;
    }
    // No column anywhere has a type outside the storage conventions, and every text is in the
    // program's own order.
    const QRegularExpression allowed(QStringLiteral(
        "^(VARCHAR\\(\\d+\\)|LONGTEXT|CURRENCY|DATETIME|BIT|BYTE|SMALLINT|INTEGER|SINGLE|DOUBLE)$"));
    for (const Expected &e : kTables) {
        Db db(fresh(QString::fromLatin1(e.file)));
        for (const QString &t : userTables(db)) {
            for (const QString &row : db.rows(QStringLiteral("SELECT name||'|'||type FROM PRAGMA_table_info('%1')").arg(t))) {
                // Takes everything after the first bar: "dur|DATETIME" gives "DATETIME". A column
                // declared without a type gives an empty string, which the pattern refuses.
                const QString type = row.section(QLatin1Char('|'), 1);
                EXPECT_TRUE(allowed.match(type).hasMatch()) << t.toStdString() << " " << row.toStdString();
            }
            const QString sql = db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='%1'").arg(t)).toString();
            // Compares numbers within the whole CREATE statement: a table with three VARCHAR
            // columns and one LONGTEXT must name the collation four times.
            EXPECT_EQ(sql.count(QStringLiteral("VARCHAR(")) + sql.count(QStringLiteral("LONGTEXT")),
                      sql.count(QStringLiteral("COLLATE SLNOCASE")))
                << t.toStdString();
        }
    }
}

// An index is called by its table, two underscores and its own name, so PROMET__Konto is the index
// Konto of PROMET. Index names are unique within an SQLite database, and the table in front keeps
// idepa of one table apart from idepa of another.
TEST_F(FreshDatabases, IndexesAreNamedAfterTableAndJetIndex)
{
    for (const auto &ix : kIndexes) {
        Db db(fresh(QString::fromLatin1(ix[0])));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name='%1'")
                                .arg(QString::fromLatin1(ix[1])))
                      .toInt(),
                  1)
            << ix[0] << " " << ix[1];
    }
}

TEST_F(FreshDatabases, TheLedgerLinksItsAttachedTablesRelativeToItsFolder)
{
    Db gk(fresh(QStringLiteral("GK.MDB")));
    // The expected order ignores letter case. By bytes POGODBE would come before Partner, since a
    // capital O sorts before a small a. The source files carry no folder.
    EXPECT_EQ(gk.rows(QStringLiteral("SELECT name||'|'||source_file||'|'||source_table FROM _links ORDER BY name")),
              QStringList({"KONTI|TOLSIF.MDB|KONTI", "NALOGI|TOLSIF.MDB|NALOGI", "Partner|PARTNER.MDB|PARTNER",
                           "POGODBE|PARTNER.MDB|POGODBE"}));
    for (const char *other : {"PARTNER.MDB", "TOLSIF.MDB", "ZEV.MDB"}) {
        Db db(fresh(QString::fromLatin1(other)));
        // Asks for the table itself and not for its rows: these three databases must not even have
        // an empty _links.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='_links'")).toInt(), 0) << other;
    }
}

TEST_F(FreshDatabases, TheFreshFilesAreEmpty)
{
    for (const Expected &e : kTables) {
        Db db(fresh(QString::fromLatin1(e.file)));
        // userTables matters here, because _tables has rows even in a fresh database and would
        // fail the check.
        for (const QString &t : userTables(db))
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(t)).toInt(), 0) << t.toStdString();
    }
}

// Reads the demo installation through demotest::file and not the fixture's folder, so it is a
// plain TEST. The tables must be the same here, though the databases need not be empty.
TEST(DemoInstallation, HasTheTablesOfTheFreshDatabasesPlusStockAndArchive)
{
    for (const Expected &e : kTables) {
        Db db(demotest::file(QString::fromLatin1(e.file)));
        QStringList want = QString::fromLatin1(e.tables).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        std::sort(want.begin(), want.end());
        QStringList have = userTables(db);
        std::sort(have.begin(), have.end());
        EXPECT_EQ(have, want) << e.file;
    }
    Db gax(demotest::file(QStringLiteral("GAX.MDB")));
    QStringList have = userTables(gax);
    // Sorts without regard to case to match the list below. The default order would put Sklad, the
    // one name with a capital, first instead of last.
    std::sort(have.begin(), have.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(have.join(QLatin1Char(' ')),
              QStringLiteral("davki enote gladok katalog klasif nargladok narpromet porabe promet racpost racuni sifsklad Sklad"));
    Db arh(demotest::file(QStringLiteral("GKARH.MDB")));
    // Dates are stored as text that starts with the year, so the first five characters, "2024-",
    // pick out the postings of that year.
    EXPECT_GT(arh.scalar(QStringLiteral("SELECT COUNT(*) FROM PROMET WHERE substr(dur,1,5)='2024-'")).toInt(), 1000);
    // As many links as the fresh ledger has: KONTI, NALOGI, Partner and POGODBE.
    EXPECT_EQ(arh.scalar(QStringLiteral("SELECT COUNT(*) FROM _links")).toInt(), 4);
}

} // namespace

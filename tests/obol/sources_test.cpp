#include "changecounter.h"
#include "obolfixture.h"

#include "obol/direktne.h"
#include "obol/kreirajobol.h"
#include "obol/kreirajtab.h"
#include "platform/db/catalog.h"
#include "platform/db/columnsums.h"
#include "platform/dbf/dbftable.h"
#include "support/testprompter.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace oboltest;
using obol::Mode;
using vb::Variant;

namespace {

obol::BuildRequest march2012(Mode mode)
{
    obol::BuildRequest r;
    r.mode = mode;
    r.tdatumod = d(1, 3, 2012);
    r.Mdatumdo = d(31, 3, 2012);
    r.imetab = mode == Mode::Cumulative ? obol::kKumulativni : obol::periodTableName(r.tdatumod, r.Mdatumdo);
    r.Tabmesec = "201203";
    return r;
}

QStringList built(Firm &f, Mode mode, QStringList *notices = nullptr)
{
    RecordingProgress p;
    f.openKinds(mode);
    const auto r = march2012(mode);
    obol::Kreiraj_obol(f.state, r, p, notices);
    return f.rows("SELECT SKONTO, STRM, SPO, TIP, ZNESEK FROM " + r.imetab + " ORDER BY SKONTO, STRM");
}

// The old DOS table promets in a folder of the firm.
void writeDos(Firm &f)
{
    QDir(f.dir.path()).mkdir("dos");
    dbf::writeTable(f.file("dos/PROMETS.DBF"),
                    {{"VS", 'C', 6, 0}, {"STRM", 'C', 10, 0}, {"ZNESEK", 'N', 12, 2}, {"DATUM", 'D', 8, 0}},
                    {{Variant("P101"), Variant("1100"), Variant(100.0), Variant(d(5, 3, 2012))},   // DOS code of kind 101
                     {Variant("P101"), Variant("1100"), Variant(0.5), Variant(d(31, 3, 2012))},
                     {Variant("12"), Variant("1100"), Variant(5.0), Variant(d(6, 3, 2012))},      // neither a DOS code nor a kind
                     {Variant("201"), Variant::null(), Variant(7.0), Variant(d(7, 3, 2012))},     // a kind code; no cost centre
                     {Variant::null(), Variant("1100"), Variant(9.0), Variant(d(7, 3, 2012))},    // no code at all
                     {Variant("P101"), Variant("1100"), Variant(1000.0), Variant(d(1, 4, 2012))}, // after the period
                     {Variant("P101"), Variant("1100"), Variant(2000.0), Variant(d(8, 3, 2012))}},
                    {false, false, false, false, false, false, true}); // the last one is deleted
    core::settings().obolDir = f.file("dos");
}

} // namespace

TEST(ObolSources, OldDosDataMappedThroughTheirCodesForTheWholePeriod)
{
    for (Mode mode : {Mode::Cumulative, Mode::Period}) {
        Firm f;
        writeDos(f);
        core::settings().tgkOd = "15.03.2012"; // the DOS data have no cut-off
        EXPECT_EQ(built(f, mode), (QStringList{"101|1100|P|1|100,5", "201|0000-0000|S|2|7"}));
    }
}

TEST(ObolSources, MissingDosFolderOrTableEndsTheBuild)
{
    Firm f;
    core::settings().obolDir = f.file("nima");
    EXPECT_THROW(built(f, Mode::Cumulative), vb::Error);
    QDir(f.dir.path()).mkdir("prazna");
    core::settings().obolDir = f.file("prazna");
    f.state.rsVsp.reset();
    EXPECT_THROW(built(f, Mode::Cumulative), vb::Error);
}

TEST(ObolSources, MaterialIssuesByTheKindOfTheirWarehouse)
{
    for (Mode mode : {Mode::Cumulative, Mode::Period}) {
        Firm f;
        f.sql("GAX.MDB",
              "INSERT INTO sifsklad VALUES ('01','Material','P','201'), ('02','Blago','P',' '), ('03','DI','F','999');"
              "INSERT INTO promet (SKL, SIFRADOK, stevdok, DATUMDOK, ident, KOLICINA, POPCENA, nalog, status) VALUES"
              " ('01','IZD',1,'2012-03-05','A',2,10.5,'1100',''), ('01','IZD',2,'2012-03-06','B',1,0.25,'1100',''),"
              " ('02','IZD',3,'2012-03-06','C',1,99,'1100',''),"  // warehouse without a kind
              " ('03','IZD',4,'2012-03-07','D',1,3,'2001',''),"   // a kind that is not in the kinds table
              " ('01','PRE',5,'2012-03-07','E',1,99,'1100',''), ('01','IZD',6,'2012-03-07','F',1,99,'1100','S'),"
              " ('01','IZD',7,'2012-03-07','G',1,99,' ',''), ('01','IZD',8,'2012-04-01','H',1,99,'1100','')");
        f.posting("2012-03-05", "4000", "1100", 100, 0);
        EXPECT_EQ(built(f, mode), (QStringList{"201|1100|S|2|121,25", "999|2001|S|NULL|3"}));
        if (mode == Mode::Cumulative) {
            EXPECT_FALSE(core::connections().sqlGax);
        }
    }
}

// Material issues another program wrote whose values together pass the range of money: the
// build refuses them by their movements and writes nothing.
TEST(ObolSources, MaterialIssuesPastTheRangeOfMoneyAreRefusedByTheirMovements)
{
    Firm f;
    f.sql("GAX.MDB",
          "INSERT INTO sifsklad VALUES ('01','Material','P','201');"
          "INSERT INTO promet (SKL, SIFRADOK, stevdok, DATUMDOK, ident, KOLICINA, POPCENA, nalog, status) VALUES"
          " ('01','IZD',1,'2012-03-05','A',1000000,900000000,'1100',''),"
          " ('01','IZD',2,'2012-03-06','A',1000000,900000000,'1100','')");
    const QString before = f.rows("SELECT COUNT(*) FROM OBOL_KUMULATIVNI").join(',');
    try {
        ADD_FAILURE() << "built: " << built(f, Mode::Cumulative).join(' ').toStdString();
    } catch (const db::SumNotHeld &e) {
        EXPECT_EQ(e.description(), "Vsota stolpca \"Vrednost\" je prevelika, program je ne more izračunati "
                                   "(vrstice IZD/1/A, IZD/2/A).");
    } catch (const vb::Error &e) {
        ADD_FAILURE() << e.description().toStdString();
    }
    EXPECT_EQ(f.rows("SELECT COUNT(*) FROM OBOL_KUMULATIVNI").join(','), before);
}

// The ledger's postings are checked as the build sums those of its period: revenues of one kind
// on two cost centres, each sum held, together not (the statement's windows total a kind over its
// cost centres), are refused by their column and postings; postings that cannot be added of an
// account the statement does not sum, or of another period, leave it built.
TEST(ObolSources, LedgerSumsAreCheckedAsTheBuildSumsThem)
{
    for (const Mode mode : {Mode::Cumulative, Mode::Period}) {
        SCOPED_TRACE(mode == Mode::Cumulative ? "cumulative" : "period");
        {
            Firm f;
            f.posting("2012-03-05", "4000", "1100", 100, 0);
            f.posting("2012-03-06", "1200", nullptr, 900000000000000, 0);
            f.posting("2012-03-07", "1200", nullptr, 900000000000000, 0);
            f.posting("2012-05-07", "7600", "1100", 0, 900000000000000);
            f.posting("2012-05-08", "7600", "1100", 0, 900000000000000);
            EXPECT_EQ(built(f, mode), QStringList{"201|1100|S|2|100"});
        }
        Firm f;
        f.posting("2012-03-05", "4000", "1100", 100, 0);
        f.posting("2012-03-08", "7600", "1100", 0, 600000000000000);
        f.posting("2012-03-09", "7600", "2001", 0, 600000000000000);
        try {
            ADD_FAILURE() << "built: " << built(f, mode).join(' ').toStdString();
        } catch (const db::SumNotHeld &e) {
            EXPECT_EQ(e.description(), "Vsota stolpca \"Kredit\" je prevelika, program je ne more izračunati "
                                       "(vrstice 7600/, 7600/).");
        } catch (const vb::Error &e) {
            ADD_FAILURE() << e.description().toStdString();
        }
    }
}

TEST(ObolSources, WithoutAStockDatabaseTheMaterialStageIsLeftOutWithANotice)
{
    Firm f(false);
    f.posting("2012-03-05", "4000", "1100", 100, 0);
    QStringList notices;
    EXPECT_EQ(built(f, Mode::Cumulative, &notices), QStringList{"201|1100|S|2|100"});
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains("izdaje materiala niso vključene"));
    // A cut-off after the period leaves the stock database closed: a missing file does not matter.
    core::settings().gaxShapeConnStr = shape(f.file("NIMA.MDB"));
    core::settings().gaxOd = "01.04.2012";
    f.state.rsVsp.reset();
    EXPECT_EQ(built(f, Mode::Cumulative), QStringList{"201|1100|S|2|100"});
    // Without that cut-off the missing database ends the build.
    core::settings().gaxOd.clear();
    f.state.rsVsp.reset();
    EXPECT_THROW(built(f, Mode::Cumulative), vb::Error);
}

TEST(ObolSources, SmallInventoryValuedByQuantitySignAndOverheadCentre)
{
    Firm f;
    demo::createDatabase(f.file("REZ.MDB"), demo::Schema::Stock, QDateTime::currentDateTime());
    f.sql("REZ.MDB",
          "INSERT INTO katalog (Ident, Klas, VPCENA, MPCENA) VALUES ('A','OBOL',10,5), ('B','OBOL',4,6), ('X','MAT',1,1);"
          "INSERT INTO gladok (SIFRADOK, stevdok, PORABA) VALUES ('DOB',1,'RE'), ('DOB',2,'XX');"
          "INSERT INTO promet (SIFRADOK, stevdok, DATUMDOK, ident, KOLICINA, nalog, status) VALUES"
          " ('DOB',1,'2012-03-05','A',-2,'1100',''),"  // revenue 2 x VPCENA 10 = 20
          " ('DOB',1,'2012-03-05','B',3,'9000',''),"   // on the overhead centre: expense 3 x VPCENA 4 = 12
          " ('DOB',1,'2012-03-06','A',3,'1100',''),"   // expense 3 x MPCENA 5 = 15
          " ('DOB',1,'2012-03-06','X',3,'1100',''),"   // no OBOL article
          " ('DOB',2,'2012-03-06','A',3,'1100',''),"   // document not for consumption
          " ('DOB',1,'2012-03-06','A',3,'1100','S'),"  // cancelled
          " ('DOB',1,'2012-02-28','A',3,'1100','')");
    auto &s = core::settings();
    s.potRez = shape(f.file("REZ.MDB"));
    s.rezStrm = "9000";
    s.rezVpp = "601";
    s.rezVpo = "602";
    s.tgkOd = "01.01.2013"; // the small inventory runs even when the ledger is cut off
    EXPECT_EQ(built(f, Mode::Cumulative), (QStringList{"601|1100|P|R|20", "602|1100|S|S|15", "602|9000|S|S|12"}));
    s.rezOd = "06.03.2012";
    f.state.rsVsp.reset();
    EXPECT_EQ(built(f, Mode::Cumulative), QStringList{"602|1100|S|S|15"});
}

// Small-inventory movements another program wrote whose values together pass the range of money:
// the build refuses them by their movements before anything is written (before, their sum ended
// the build as an overflow or was carried as another figure).
TEST(ObolSources, SmallInventoryPastTheRangeOfMoneyIsRefusedByItsMovements)
{
    Firm f;
    demo::createDatabase(f.file("REZ.MDB"), demo::Schema::Stock, QDateTime::currentDateTime());
    f.sql("REZ.MDB",
          "INSERT INTO katalog (Ident, Klas, VPCENA, MPCENA) VALUES ('A','OBOL',900000000,1);"
          "INSERT INTO gladok (SIFRADOK, stevdok, PORABA) VALUES ('DOB',1,'RE'), ('DOB',2,'RE');"
          "INSERT INTO promet (SIFRADOK, stevdok, DATUMDOK, ident, KOLICINA, nalog, status) VALUES"
          " ('DOB',1,'2012-03-05','A',-1000000,'1100',''),"
          " ('DOB',2,'2012-03-06','A',-1000000,'1100','')");
    auto &s = core::settings();
    s.potRez = shape(f.file("REZ.MDB"));
    s.rezStrm = "9000";
    s.rezVpp = "601";
    s.rezVpo = "602";
    const QString before = f.rows("SELECT COUNT(*) FROM OBOL_KUMULATIVNI").join(',');
    try {
        ADD_FAILURE() << "built: " << built(f, Mode::Cumulative).join(' ').toStdString();
    } catch (const db::SumNotHeld &e) {
        EXPECT_EQ(e.description(), "Vsota stolpca \"Vrednost\" je prevelika, program je ne more izračunati "
                                   "(vrstice DOB/1/A, DOB/2/A).");
    } catch (const vb::Error &e) {
        ADD_FAILURE() << e.description().toStdString();
    }
    EXPECT_EQ(f.rows("SELECT COUNT(*) FROM OBOL_KUMULATIVNI").join(','), before);
}

TEST(ObolSources, DirectPostingsOfThePeriodWindowRowByRow)
{
    Firm f;
    f.sql("ZEV.MDB",
          "INSERT INTO obol (Datum, Strm, VS, Znesek) VALUES ('2012-03-02','2001','101',100), ('2012-03-03','2001','101',1),"
          " ('2012-03-04','2001',NULL,3), ('2012-03-05','2001','ZZ',4)");
    EXPECT_EQ(built(f, Mode::Period), (QStringList{"|2001|P|NULL|3", "101|2001|P|1|101", "ZZ|2001|P|NULL|4"}));
}

TEST(ObolDirectRows, AllocationRowsOfTheLastMonthReplacedByTheDirectPostings)
{
    Firm f;
    f.sql("ZEV.MDB",
          "INSERT INTO OBOL_KUMULATIVNI VALUES (1,'S','602','2001','S','201203'), (2,'P','601','2001','K','201203'),"
          " (3,'P','601','2001','R','201203'), (4,'P','101','2001','1','201203'), (5,'S','602','2001','S','201202');"
          "INSERT INTO obol (Datum, Strm, VS, Znesek, izvor) VALUES"
          " ('2012-03-31 18:00:00','2001','602',10,'S'), ('2012-03-02','2001','602',0.5,'S'),"
          " ('2012-04-01','2001','602',99,'S'), ('2012-03-05',NULL,'601',5,'S'), ('2012-03-05','','601',6,'S'),"
          " ('2012-03-05','2001',NULL,7,'S'), ('2012-03-05','2001','ZZ',8,'S'), ('2012-03-05','2001','602',50,NULL),"
          " ('2012-03-05','2001','602',60,'R')");
    f.openKinds(Mode::Cumulative);
    Choices ch;
    ch.lvl = obol::Level::Enomestno;
    RecordingProgress p;
    const QString month = "SELECT SKONTO, STRM, SPO, TIP, ZNESEK FROM OBOL_KUMULATIVNI WHERE MESEC='201203' %1 ORDER BY SKONTO, STRM, ZNESEK";
    obol::Kreiraj_obolDirektne(f.state, ch, p, obol::kKumulativni, d(1, 3, 2012), d(31, 3, 2012), "201202", "201203");
    // Each group of the result is a row of its own (an empty and a Null cost centre are two groups).
    EXPECT_EQ(f.rows(month.arg("")), (QStringList{"101|2001|P|1|4", "601|0000-0000|P|R|5", "601|0000-0000|P|R|6",
                                                  "602|2001|S|S|10,5", "ZZ|2001|P|NULL|8"}));
    // Run again: the rows of the allocation kinds (types S, K, R) come out the same.
    const QString allocation = "AND TIP IN ('S','K','R')";
    const QStringList once = f.rows(month.arg(allocation));
    const QStringList wholeMonth = f.rows(month.arg(""));
    const quint32 written = changeCounter(f.file("ZEV.MDB"));
    obol::Kreiraj_obolDirektne(f.state, ch, p, obol::kKumulativni, d(1, 3, 2012), d(31, 3, 2012), "201202", "201203");
    EXPECT_EQ(f.rows(month.arg(allocation)), once);
    // Nothing came out different, so nothing was written.
    EXPECT_EQ(changeCounter(f.file("ZEV.MDB")), written);
    // The row of the kind missing from the kinds table (ZZ, no type letter) is replaced as well,
    // not added once more.
    EXPECT_EQ(f.rows(month.arg("")), wholeMonth);
    EXPECT_EQ(f.rows("SELECT ZNESEK FROM OBOL_KUMULATIVNI WHERE MESEC='201202'"), QStringList{"5"});
    // A new direct posting of the month: the refresh writes it.
    f.sql("ZEV.MDB", "INSERT INTO obol (Datum, Strm, VS, Znesek, izvor) VALUES ('2012-03-06','2001','602',2,'S')");
    obol::Kreiraj_obolDirektne(f.state, ch, p, obol::kKumulativni, d(1, 3, 2012), d(31, 3, 2012), "201202", "201203");
    EXPECT_NE(changeCounter(f.file("ZEV.MDB")), written);
    EXPECT_EQ(f.rows(month.arg("AND SKONTO='602'")), QStringList{"602|2001|S|S|12,5"});
    EXPECT_TRUE(f.state.obolOdprt);
    ASSERT_TRUE(f.state.rsObol);
    EXPECT_EQ(f.state.rsObol->Source().contains("where mesec>='201202' and mesec<='201203'"), true);
}

// A DOS table whose header promises more records than the file holds ends the build with its
// message, and the month keeps what the last build left.
TEST(ObolSources, DamagedDosTableEndsTheBuildAndChangesNothing)
{
    Firm f;
    writeDos(f);
    core::settings().tgkOd = "15.03.2012";
    const QStringList before = built(f, Mode::Cumulative);
    ASSERT_FALSE(before.isEmpty());
    QFile table(f.file("dos/PROMETS.DBF"));
    ASSERT_TRUE(table.open(QIODevice::ReadWrite));
    table.seek(4);
    table.write(QByteArray("\xff\xff\xff\x7f", 4)); // 2,147,483,647 records
    table.close();
    f.state.rsVsp.reset();
    try {
        built(f, Mode::Cumulative);
        FAIL();
    } catch (const vb::Error &e) {
        EXPECT_TRUE(e.description().endsWith("ni tabela dBASE (poškodovana glava).")) << e.description().toStdString();
    }
    EXPECT_EQ(f.rows("SELECT SKONTO, STRM, SPO, TIP, ZNESEK FROM " + march2012(Mode::Cumulative).imetab
                     + " ORDER BY SKONTO, STRM"),
              before);
}

namespace {

// The file the DOS table was written to (the writer chooses the letter case of its extension).
QString dosTable(const Firm &f)
{
    return vb::findFileNoCase(f.file("dos/promets.dbf"));
}

// The old DOS table with one kind and cost centre: its amounts written as the raw text of the
// amount field (any text a DOS program may have left there), a numeric field or one of `type`.
void writeDosAmounts(Firm &f, const std::vector<const char *> &amounts, char type = 'N')
{
    QDir(f.dir.path()).mkdir("dos");
    const QString path = f.file("dos/PROMETS.DBF");
    std::vector<std::vector<Variant>> rows;
    for (size_t i = 0; i < amounts.size(); ++i)
        rows.push_back({Variant("P101"), Variant("1100"), Variant::null(), Variant(d(5, 3, 2012))});
    const int width = type == 'D' ? 8 : type == 'L' ? 1 : 25;
    dbf::writeTable(path, {{"VS", 'C', 6, 0}, {"STRM", 'C', 10, 0}, {"ZNESEK", type, width, type == 'N' ? 2 : 0},
                           {"DATUM", 'D', 8, 0}},
                    rows);
    QFile table(dosTable(f));
    ASSERT_TRUE(table.open(QIODevice::ReadWrite));
    const QByteArray head = table.read(12);
    const int headerLength = quint8(head[8]) | quint8(head[9]) << 8;
    const int recordLength = quint8(head[10]) | quint8(head[11]) << 8;
    for (size_t i = 0; i < amounts.size(); ++i) {
        table.seek(headerLength + qint64(i) * recordLength + 1 + 6 + 10);
        table.write(QByteArray(amounts[i]).rightJustified(width, ' ').left(width));
    }
    table.close();
    core::settings().obolDir = f.file("dos");
}

// The driver of the cumulative window on March 2012.
struct DosDriver {
    DosDriver(Firm &firm) : f(firm)
    {
        f.sql("ZEV.MDB", "DELETE FROM obdobje; INSERT INTO obdobje VALUES ('2012-01-01','2012-12-31');"
                         "INSERT INTO OBOL_KUMULATIVNI VALUES (5,'S','201','2001','2','201203')");
        ch.od = "01.03.2012";
        ch.dd = "31.03.2012";
    }
    void build(Mode mode)
    {
        f.state.rsVsp.reset();
        f.openKinds(mode);
        if (mode == Mode::Cumulative)
            obol::kreirajTABKumulativni(f.state, ch, progress, true);
        else
            obol::kreirajTABPeriod(f.state, ch, progress);
    }
    QStringList month() const { return f.rows("SELECT SKONTO, STRM, ZNESEK FROM OBOL_KUMULATIVNI ORDER BY SKONTO"); }
    Firm &f;
    Choices ch;
    RecordingProgress progress;
    ui::TestPrompter prompter;
};

} // namespace

// The amounts of the old DOS table: one past the range of an amount of money refuses the table
// naming its record, a sum of a kind and cost centre past it names them; negative, text and
// empty amounts are built as before. The user reads what is wrong with which file, and nothing
// changes.
TEST(ObolSources, DosAmountsPastTheRangeRefuseTheTableWithAMessageNamingTheRecord)
{
    const struct {
        std::vector<const char *> amounts;
        const char *says; // none: built, with `sum` for kind 101
        const char *sum;
    } cases[] = {
        {{"100.00", "1E20"}, ", zapis 2, polje ZNESEK: znesek 1E+20 je prevelik.", nullptr},
        {{"-1E20", "100.00"}, ", zapis 1, polje ZNESEK: znesek -1E+20 je prevelik.", nullptr},
        {{"100000000000000000000.00"}, ", zapis 1, polje ZNESEK: znesek 1E+20 je prevelik.", nullptr},
        {{"922337203685478"}, ", zapis 1, polje ZNESEK: znesek 922337203685478 je prevelik.", nullptr},
        {{"500000000000000", "500000000000000"},
         ": vsota zneskov vrste 101 na stroškovnem mestu 1100 (1E+15) je prevelika.", nullptr},
        {{"100.00", "-5.00", "abc", ""}, nullptr, "95"},
        {{"922337203685477"}, nullptr, "922337203685477"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amounts.front());
        Firm f;
        DosDriver driver(f);
        writeDosAmounts(f, c.amounts);
        if (c.says)
            driver.prompter.answer(ui::vbOK);
        driver.build(Mode::Cumulative);
        if (c.says) {
            ASSERT_EQ(driver.prompter.calls().size(), 1u);
            EXPECT_EQ(driver.prompter.last().title, "Napaka");
            EXPECT_EQ(driver.prompter.last().text,
                      "Datoteka " + dosTable(f) + QString::fromUtf8(c.says) + "\r\n" + obol::kBuildRefusedMessage);
            EXPECT_EQ(driver.month(), QStringList{"201|2001|5"});
            EXPECT_FALSE(f.state.obolOdprt);
        } else {
            EXPECT_TRUE(driver.prompter.calls().empty());
            EXPECT_EQ(driver.month(), QStringList{QStringLiteral("101|1100|%1").arg(c.sum)});
            EXPECT_TRUE(f.state.obolOdprt);
        }
    }
}

// An amount field of characters holding numbers written with a decimal point is read as numbers;
// one holding a text that is no number, or a field of another kind, refuses the table saying so.
TEST(ObolSources, DosAmountsOfACharacterFieldAreReadAsNumbersOrRefusedNamingTheText)
{
    const struct {
        char type;
        std::vector<const char *> amounts;
        const char *says; // none: built, with `sum` for kind 101
        const char *sum;
    } cases[] = {
        {'C', {"100.00", "  -5.5", "7", "", "1e3"}, nullptr, "1101,5"},
        {'C', {"100.00", "abc"}, ", zapis 2, znakovno polje ZNESEK: vrednost »abc« ni število.", nullptr},
        {'C', {"100,00"}, ", zapis 1, znakovno polje ZNESEK: vrednost »100,00« ni število.", nullptr},
        {'C', {"12 kg"}, ", zapis 1, znakovno polje ZNESEK: vrednost »12 kg« ni število.", nullptr},
        {'C', {"1E20"}, ", zapis 1, polje ZNESEK: znesek 1E20 je prevelik.", nullptr},
        {'C', {"1E400"}, ", zapis 1, polje ZNESEK: znesek 1E400 je prevelik.", nullptr},
        {'C', {"NaN"}, ", zapis 1, znakovno polje ZNESEK: vrednost »NaN« ni število.", nullptr},
        {'D', {"20120305"}, ": polje ZNESEK ni številsko ali znakovno polje (vrsta D), zato ne more biti znesek.", nullptr},
        {'L', {"T"}, ": polje ZNESEK ni številsko ali znakovno polje (vrsta L), zato ne more biti znesek.", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + " " + c.amounts.back());
        Firm f;
        DosDriver driver(f);
        writeDosAmounts(f, c.amounts, c.type);
        if (c.says)
            driver.prompter.answer(ui::vbOK);
        driver.build(Mode::Cumulative);
        if (c.says) {
            ASSERT_EQ(driver.prompter.calls().size(), 1u);
            EXPECT_EQ(driver.prompter.last().text,
                      "Datoteka " + dosTable(f) + QString::fromUtf8(c.says) + "\r\n" + obol::kBuildRefusedMessage);
            EXPECT_EQ(driver.month(), QStringList{"201|2001|5"});
        } else {
            EXPECT_TRUE(driver.prompter.calls().empty());
            EXPECT_EQ(driver.month(), QStringList{QStringLiteral("101|1100|%1").arg(c.sum)});
        }
    }
}

// DOS amounts added to the ledger's row of the same kind and cost centre past the range of an
// amount of money: refused with the kind and cost centre, the month as it was.
TEST(ObolSources, DosAmountsAddedPastTheRangeToALedgerRowAreRefused)
{
    Firm f;
    DosDriver driver(f);
    f.posting("2012-03-05", "7600", "1100", 0, 900000000000000.0);
    writeDosAmounts(f, {"100000000000000"});
    driver.prompter.answer(ui::vbOK);
    driver.build(Mode::Cumulative);
    ASSERT_EQ(driver.prompter.calls().size(), 1u);
    EXPECT_EQ(driver.prompter.last().text, "Datoteka " + dosTable(f)
                                               + ": vsota zneskov vrste 101 na stroškovnem mestu 1100 je prevelika.\r\n"
                                               + obol::kBuildRefusedMessage);
    EXPECT_EQ(driver.month(), QStringList{"201|2001|5"});
}

// A DOS folder or table the build cannot use is refused with what is wrong with which file,
// without the engine's number and source, in both windows' builds.
TEST(ObolSources, ARefusedDosTableSaysWhatIsWrongWithWhichFile)
{
    for (Mode mode : {Mode::Cumulative, Mode::Period}) {
        Firm f;
        DosDriver driver(f);
        writeDos(f);
        QFile table(dosTable(f));
        ASSERT_TRUE(table.exists());
        ASSERT_TRUE(table.open(QIODevice::ReadWrite));
        table.seek(4);
        table.write(QByteArray("\xff\xff\xff\x7f", 4));
        table.close();
        driver.prompter.answer(ui::vbOK);
        driver.build(mode);
        ASSERT_EQ(driver.prompter.calls().size(), 1u);
        EXPECT_EQ(driver.prompter.last().title, "Napaka");
        EXPECT_EQ(driver.prompter.last().text, "Datoteka " + dosTable(f)
                                                   + " ni tabela dBASE (poškodovana glava).\r\n" + obol::kBuildRefusedMessage);
        EXPECT_FALSE(f.state.obolOdprt);
        if (mode == Mode::Cumulative)
            EXPECT_EQ(driver.month(), QStringList{"201|2001|5"});
        else
            EXPECT_FALSE(db::Catalog(core::connections().cnZev).hasTable(obol::periodTableName(d(1, 3, 2012), d(31, 3, 2012))));

        core::settings().obolDir = f.file("nima");
        driver.prompter.answer(ui::vbOK);
        driver.build(mode);
        ASSERT_EQ(driver.prompter.calls().size(), 2u);
        EXPECT_EQ(driver.prompter.last().text,
                  "Mape s podatki DOS " + f.file("nima") + " ni mogoče najti.\r\n" + obol::kBuildRefusedMessage);
    }
}

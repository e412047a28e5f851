// The sector allocation of both statement windows.
#include "allocation/sectorrun.h"
#include "allocfixture.h"

using alloctest::Firm;
using alloctest::StubHost;

namespace {

// Sector 3: overhead centre 3000 (costs 600 of which wages 100, revenues 150) and bearing
// centres 3100 (wages 300, revenues 450) and 3200 (wages 200, revenues 300, faktor3 empty).
// Sector 4: the overhead centre 4000 holds all the wages, so the wage base is nothing.
// Sector 5: no deficit; 5000 has a negative faktor3; 5999 is not a cost centre.
// Sector 1 and 9 are no sectors of this run.
void sectors(Firm &f, const QString &table, const QString &mesec)
{
    f.centre(QStringLiteral("3000"), "0", "NULL", "1");
    f.centre(QStringLiteral("3100"), "0", "NULL", "0");
    f.centre(QStringLiteral("3200"), "0", "NULL", "NULL");
    f.centre(QStringLiteral("4000"), "0", "NULL", "0.5");
    f.centre(QStringLiteral("4100"), "0", "NULL", "0");
    f.centre(QStringLiteral("5000"), "0", "NULL", "-1");
    f.centre(QStringLiteral("5100"), "0", "NULL", "0");
    f.centre(QStringLiteral("1000"), "0", "NULL", "1");
    f.centre(QStringLiteral("1100"), "0", "NULL", "0");
    auto row = [&](const char *strm, const char *kind, const char *spo, const char *tip, double v) {
        f.stmt(table, mesec, QString::fromLatin1(strm), QString::fromLatin1(kind), spo, tip, v);
    };
    row("3000", "401", "S", "P", 100);
    row("3000", "201", "S", "2", 500);
    row("3000", "101", "P", "1", 150);
    row("3100", "401", "S", "P", 300);
    row("3100", "101", "P", "1", 450);
    row("3200", "401", "S", "P", 200);
    row("3200", "101", "P", "1", 300);
    row("4000", "401", "S", "P", 100);
    row("4000", "201", "S", "2", 100);
    row("4100", "101", "P", "1", 50);
    row("5000", "201", "S", "2", 50);
    row("5000", "401", "S", "P", 10);
    row("5100", "401", "S", "P", 10);
    row("5100", "101", "P", "1", 10);
    row("5999", "401", "S", "P", 10);
    row("5999", "101", "P", "1", 10);
    row("1000", "201", "S", "2", 900);
    row("1100", "401", "S", "P", 10);
    row("1100", "101", "P", "1", 10);
    // An earlier run's rows in the statement.
    row("3000", "603", "P", "S", 450);
    row("3100", "604", "S", "S", 270);
}

// Sector 4 closes 200 and its bearing centre takes only the half by revenues.
const QString kQuestion = QStringLiteral("Delitev sektorjev se ne izide:\r\nSektor 4: nosilna mesta nimajo plač ali "
                                         "prihodkov; nerazdeljeno bi ostalo 100,00\r\nŽeliš kljub temu nadaljevati?");
const QString kTotals = QStringLiteral("Zaprto na režijskih mestih: 650,00    Razdeljeno: 550,00");

const QStringList kRows = {
    "31.03.2011|3000|603|450.00|PRIHODKI REŽIJE SEK.|S|NULL|NULL",
    "31.03.2011|3100|604|270.00|STROŠKI REŽIJE SEK.|S|NULL|NULL",
    "31.03.2011|3200|604|180.00|STROŠKI REŽIJE SEK.|S|NULL|NULL",
    "31.03.2011|4000|603|200.00|PRIHODKI REŽIJE SEK.|S|NULL|NULL",
    "31.03.2011|4100|604|100.00|STROŠKI REŽIJE SEK.|S|NULL|NULL",
    "31.03.2011|5100|604|0.00|STROŠKI REŽIJE SEK.|S|NULL|NULL",
};

} // namespace

TEST(SectorAllocation, CumulativeMonthBySectorsTwiceWithAZeroBaseMended)
{
    Firm f;
    const QString kum = QStringLiteral("OBOL_KUMULATIVNI");
    sectors(f, kum, QStringLiteral("201103"));
    f.obolRow("2011-03-31", QStringLiteral("3100"), QStringLiteral("604"), 1, "S"); // an earlier run
    f.obolRow("2011-03-31", QStringLiteral("3100"), QStringLiteral("602"), 2, "R"); // another origin
    StubHost host;
    host.onKreirajTAB = [&] {
        f.sql("ZEV.MDB", "INSERT INTO OBOL_KUMULATIVNI (ZNESEK, SPO, SKONTO, STRM, TIP, MESEC) SELECT Znesek, "
                         "CASE WHEN VS='603' THEN 'P' ELSE 'S' END, VS, Strm, 'S', '201103' FROM obol WHERE izvor='S'");
    };
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        host.calls.clear();
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        p.answerYes();
        p.answer(ui::vbOK);
        allocation::VGPsektorDELITEV(host);
        EXPECT_EQ(p.texts(), (QStringList{"Nalog 5999 ni definiran!", kQuestion, kTotals}));
        EXPECT_EQ(p.calls()[0].title, QStringLiteral("Opozorilo"));
        EXPECT_EQ(p.calls()[1].style, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
        QStringList expected{"31.03.2011|3100|602|2.00|ročno|R|NULL|NULL"};
        expected << kRows;
        EXPECT_EQ(f.obol(), expected);
        EXPECT_EQ(host.calls, (QStringList{"rebuild(01.03.2011-31.03.2011)", "kreirajTAB(0)", "polni_tab"}));
    }
}

TEST(SectorAllocation, PeriodWindowWorksOnItsTableAndAsksAboutSeveralMonths)
{
    const QString table = QStringLiteral("Obol_15032011_20042011");
    Firm f;
    f.periodTable(table);
    sectors(f, table, {});
    StubHost host;
    host.win = allocation::Window::Period;
    host.od = QStringLiteral("15.03.2011");
    host.dd = QStringLiteral("20.04.2011");
    {
        ui::TestPrompter p;
        p.answerNo();
        allocation::VGPsektorDELITEV(host);
        EXPECT_EQ(p.texts(), QStringList{"Izbrano je obdobje večih mesecev. Si prepričan, da želiš nadaljevati?"});
        EXPECT_TRUE(f.obol().isEmpty());
        EXPECT_EQ(f.count(QStringLiteral("SELECT * FROM %1 WHERE TIP='S'").arg(table)), 2);
    }
    // The question about sector 4 answered No (the default): nothing is changed.
    {
        ui::TestPrompter p;
        p.answerYes();
        p.answer(ui::vbOK);
        p.answerNo();
        allocation::VGPsektorDELITEV(host);
        EXPECT_EQ(p.texts().value(2), kQuestion);
        EXPECT_TRUE(f.obol().isEmpty());
        EXPECT_EQ(f.count(QStringLiteral("SELECT * FROM %1 WHERE TIP='S'").arg(table)), 2);
        EXPECT_TRUE(host.calls.isEmpty());
    }
    ui::TestPrompter p;
    p.answerYes();
    p.answer(ui::vbOK);
    p.answerYes();
    p.answer(ui::vbOK);
    allocation::VGPsektorDELITEV(host);
    EXPECT_EQ(p.texts().value(3), kTotals);
    QStringList expected = kRows;
    expected.replaceInStrings(QStringLiteral("31.03.2011"), QStringLiteral("20.04.2011"));
    EXPECT_EQ(f.obol(), expected);
    EXPECT_EQ(host.calls, (QStringList{"rebuild(15.03.2011-20.04.2011)", "kreirajTAB(0)", "polni_tab"}));
}

TEST(SectorAllocation, RefusalsBeforeAnyChange)
{
    Firm f;
    const QString table = QStringLiteral("Obol_01032011_31032011");
    f.periodTable(table);
    sectors(f, table, {});
    StubHost host;
    host.win = allocation::Window::Period;
    // A period that may no longer be built: its table is kept.
    f.sql("ZEV.MDB", "INSERT INTO obdobje (Datumod, Datumdo) VALUES ('2011-01-01','2011-03-15')");
    {
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        allocation::VGPsektorDELITEV(host);
        EXPECT_EQ(p.texts(), QStringList{"OBOL ZA PODANO OBDOBJE NI VEČ DOVOLJENO KREIRATI!\nMeseci 03.2011 niso v "
                                         "dovoljenem datumskem obdobju (od 01.01.2011 do 15.03.2011)."});
    }
    f.sql("ZEV.MDB", "DELETE FROM obdobje");
    // A user who may not build the period's table anew.
    core::user().userLevel = QStringLiteral("02");
    {
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        allocation::VGPsektorDELITEV(host);
        EXPECT_EQ(p.texts(), QStringList{"Akcija ni dovoljena. Potreben nivo uporabnika 01"});
    }
    core::user().userLevel = QStringLiteral("00");
    // No sector revenue kind.
    f.sql("GK.MDB", "DELETE FROM OBOLVSP WHERE vsp='603'");
    {
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        allocation::VGPsektorDELITEV(host);
        EXPECT_EQ(p.texts(), QStringList{"VRSTA PRIHODKA ZA PRIHODKE  SEKTORJA NI DEFINIRANA"});
    }
    EXPECT_TRUE(f.hasTable(table));
    EXPECT_EQ(f.count(QStringLiteral("SELECT * FROM %1 WHERE TIP='S'").arg(table)), 2);
    EXPECT_TRUE(host.calls.isEmpty());
}

// A sector whose centres with data are all its overhead: what they close nobody bears. The run
// says so before writing; No (the default) changes nothing, Yes writes the closing row alone.
TEST(SectorAllocation, ASectorWithoutABearingCentreIsAskedAbout)
{
    Firm f;
    f.centre(QStringLiteral("6000"), "0", "NULL", "1");
    f.centre(QStringLiteral("6100"), "0", "NULL", "0.5");
    f.month(QStringLiteral("6000"), QStringLiteral("201"), "S", "2", 100);
    f.month(QStringLiteral("6000"), QStringLiteral("401"), "S", "P", 10);
    f.month(QStringLiteral("6000"), QStringLiteral("101"), "P", "1", 10);
    f.month(QStringLiteral("6100"), QStringLiteral("101"), "P", "1", 500);
    f.obolRow("2011-03-31", QStringLiteral("6000"), QStringLiteral("603"), 1, "S"); // an earlier run
    const QStringList before = f.snapshot();
    const QString question = QStringLiteral("Delitev sektorjev se ne izide:\r\nSektor 6: nima nosilnega stroškovnega "
                                            "mesta; nerazdeljeno bi ostalo 100,00\r\nŽeliš kljub temu nadaljevati?");
    StubHost host;
    {
        ui::TestPrompter p;
        p.answerNo();
        allocation::VGPsektorDELITEV(host);
        EXPECT_EQ(p.texts(), QStringList{question});
        EXPECT_EQ(f.snapshot(), before);
        EXPECT_TRUE(host.calls.isEmpty());
    }
    ui::TestPrompter p;
    p.answerYes();
    p.answer(ui::vbOK);
    allocation::VGPsektorDELITEV(host);
    EXPECT_EQ(p.texts(), (QStringList{question, "Zaprto na režijskih mestih: 100,00    Razdeljeno: 0,00"}));
    EXPECT_EQ(f.obol(), QStringList{"31.03.2011|6000|603|100.00|PRIHODKI REŽIJE SEK.|S|NULL|NULL"});
}

// A row refused by the database after the first sector's rows: nothing of the run stays.
TEST(SectorAllocation, ARowRefusedHalfWayLeavesEveryTableAsItWas)
{
    Firm f;
    const QString kum = QStringLiteral("OBOL_KUMULATIVNI");
    sectors(f, kum, QStringLiteral("201103"));
    f.obolRow("2011-03-31", QStringLiteral("3100"), QStringLiteral("604"), 1, "S"); // an earlier run
    f.refuseObolInsert(4);
    const QStringList before = f.snapshot();
    StubHost host;
    ui::TestPrompter p;
    p.answer(ui::vbOK);
    p.answerYes();
    p.answer(ui::vbOK);
    allocation::VGPsektorDELITEV(host);
    EXPECT_EQ(p.texts().value(1), kQuestion);
    EXPECT_EQ(p.last().title, QStringLiteral("Napaka"));
    EXPECT_EQ(f.snapshot(), before);
    EXPECT_EQ(host.calls, (QStringList{"kreirajTAB(0)", "polni_tab"}));
}

// The cumulative window recomputes one month's statement: several months are refused as its
// other runs refuse them, and nothing of the months is deleted.
TEST(SectorAllocation, CumulativeWindowRefusesSeveralMonths)
{
    Firm f;
    sectors(f, QStringLiteral("OBOL_KUMULATIVNI"), QStringLiteral("201103"));
    f.obolRow("2011-04-30", QStringLiteral("3100"), QStringLiteral("604"), 1, "S");
    const QStringList before = f.snapshot();
    StubHost host;
    host.dd = QStringLiteral("30.04.2011");
    ui::TestPrompter p;
    p.answer(ui::vbOK);
    allocation::VGPsektorDELITEV(host);
    EXPECT_EQ(p.texts(), QStringList{"Izbrano je obdobje večih mesecev. Delitev je možna samo za 1 mesec!"});
    EXPECT_EQ(f.snapshot(), before);
    EXPECT_TRUE(host.calls.isEmpty());
}

// A deficit with parts of a cent, borne whole by the bearing centres: the shares take all of it,
// and no difference below a cent is asked about with an empty reason.
TEST(SectorAllocation, ADeficitWithPartsOfACentIsSharedWhole)
{
    Firm f;
    f.centre(QStringLiteral("3000"), "0", "NULL", "1");
    f.centre(QStringLiteral("3100"), "0", "NULL", "0");
    f.centre(QStringLiteral("3200"), "0", "NULL", "0");
    f.month(QStringLiteral("3000"), QStringLiteral("201"), "S", "2", 100.0051);
    f.month(QStringLiteral("3100"), QStringLiteral("401"), "S", "P", 100);
    f.month(QStringLiteral("3100"), QStringLiteral("101"), "P", "1", 100);
    f.month(QStringLiteral("3200"), QStringLiteral("401"), "S", "P", 200);
    f.month(QStringLiteral("3200"), QStringLiteral("101"), "P", "1", 200);
    StubHost host;
    ui::TestPrompter p;
    p.answer(ui::vbOK);
    allocation::VGPsektorDELITEV(host);
    EXPECT_EQ(p.texts(), QStringList{"Zaprto na režijskih mestih: 100,01    Razdeljeno: 100,01"});
    EXPECT_EQ(f.obol(), (QStringList{"31.03.2011|3000|603|100.0051|PRIHODKI REŽIJE SEK.|S|NULL|NULL",
                                     "31.03.2011|3100|604|33.34|STROŠKI REŽIJE SEK.|S|NULL|NULL",
                                     "31.03.2011|3200|604|66.6651|STROŠKI REŽIJE SEK.|S|NULL|NULL"}));
}

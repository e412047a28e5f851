// The default overhead allocation of both statement windows.
#include "allocation/defaultrun.h"
#include "allocfixture.h"

using alloctest::Firm;
using alloctest::StubHost;
using allocation::Window;

namespace {

const QString kKum = QStringLiteral("OBOL_KUMULATIVNI");
const QString kPeriod = QStringLiteral("Obol_01032011_31032011");

// March 2011: overhead centres 9100 (costs 1000, revenues 200) and 9200 (costs 100, revenues
// 300); sector 1 with factor 0.6 and sector 2 with 0.4; wages 300 on 1010, 100 on 1020, 50 on
// 2010; 2020 with revenues only. `table`/`mesec` choose the statement table.
void march(Firm &f, const QString &table, const QString &mesec)
{
    f.centre(QStringLiteral("1"), "0", "0.6");
    f.centre(QStringLiteral("2"), "0", "0.4");
    f.centre(QStringLiteral("9"), "0");
    for (const char *c : {"1010", "1020", "2010"})
        f.centre(QString::fromLatin1(c), "0");
    f.centre(QStringLiteral("2020"), "NULL");
    f.centre(QStringLiteral("9100"), "1");
    f.centre(QStringLiteral("9200"), "1");
    f.stmt(table, mesec, QStringLiteral("9100"), QStringLiteral("201"), "S", "2", 1000);
    f.stmt(table, mesec, QStringLiteral("9100"), QStringLiteral("101"), "P", "1", 200);
    f.stmt(table, mesec, QStringLiteral("9200"), QStringLiteral("201"), "S", "2", 100);
    f.stmt(table, mesec, QStringLiteral("9200"), QStringLiteral("101"), "P", "1", 300);
    f.stmt(table, mesec, QStringLiteral("1010"), QStringLiteral("401"), "S", "P", 300);
    f.stmt(table, mesec, QStringLiteral("1020"), QStringLiteral("401"), "S", "P", 100);
    f.stmt(table, mesec, QStringLiteral("2010"), QStringLiteral("401"), "S", "P", 50);
    f.stmt(table, mesec, QStringLiteral("2020"), QStringLiteral("101"), "P", "1", 500);
    // What an earlier run left in the statement: a closing row that would cover 9100.
    f.stmt(table, mesec, QStringLiteral("9100"), QStringLiteral("601"), "P", "R", 800);
    f.stmt(table, mesec, QStringLiteral("1010"), QStringLiteral("602"), "S", "R", 360);
}

// The rebuild as the statement build does it: the allocation rows of `obol` come back as
// statement rows of type R.
void rebuildFromObol(Firm &f, const QString &table, const QString &mesec)
{
    if (mesec.isEmpty())
        f.sql("ZEV.MDB", QStringLiteral("INSERT INTO %1 (ZNESEK, SPO, SKONTO, STRM, TIP) SELECT Znesek, "
                                        "CASE WHEN VS='601' THEN 'P' ELSE 'S' END, VS, Strm, 'R' FROM obol WHERE izvor='R'")
                             .arg(table));
    else
        f.sql("ZEV.MDB", QStringLiteral("INSERT INTO %1 (ZNESEK, SPO, SKONTO, STRM, TIP, MESEC) SELECT Znesek, "
                                        "CASE WHEN VS='601' THEN 'P' ELSE 'S' END, VS, Strm, 'R', '%2' FROM obol "
                                        "WHERE izvor='R'")
                             .arg(table, mesec));
}

const QStringList kMarchRows = {
    "31.03.2011|9100|601|800.00|REŽIJSKI PRIHODKI|R|NULL|NULL",
    "31.03.2011|1010|602|360.00|STROŠKI REŽIJE|R|NULL|NULL",
    "31.03.2011|1020|602|120.00|STROŠKI REŽIJE|R|NULL|NULL",
    "31.03.2011|2010|602|320.00|STROŠKI REŽIJE|R|NULL|NULL",
    "31.03.2011|2020|602|0.00|STROŠKI REŽIJE|R|NULL|NULL",
};

} // namespace

TEST(DefaultAllocation, CumulativeMonthClosesOverheadAndSharesBySectorWagesTwice)
{
    Firm f;
    march(f, kKum, QStringLiteral("201103"));
    f.month(QStringLiteral("1010"), QStringLiteral("401"), "S", "P", 999, QStringLiteral("201102")); // another month
    f.obolRow("2011-03-15", QStringLiteral("1010"), QStringLiteral("201"), 5, nullptr);           // a user's row
    f.obolRow("2011-03-31", QStringLiteral("1010"), QStringLiteral("602"), 1, "R");               // an earlier run
    f.obolRow("2011-02-28", QStringLiteral("1010"), QStringLiteral("602"), 2, "R");               // outside
    StubHost host;
    host.onKreirajTAB = [&] { rebuildFromObol(f, kKum, QStringLiteral("201103")); };
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        ui::TestPrompter p;
        p.answer(ui::vbOK); // the totals after the run
        host.calls.clear();
        allocation::VGPDELITEV(host);
        QStringList expected = {"15.03.2011|1010|201|5.00|ročno|NULL|NULL|NULL",
                                "28.02.2011|1010|602|2.00|ročno|R|NULL|NULL"};
        expected << kMarchRows;
        EXPECT_EQ(f.obol(), expected);
        EXPECT_EQ(host.calls, (QStringList{"rebuild(01.03.2011-31.03.2011)", "kreirajTAB(0)", "polni_tab"}));
        EXPECT_EQ(p.texts(), QStringList{"Zaprto na režijskih mestih: 800,00    Razdeljeno: 800,00"});
    }
    // The other month's rows are untouched.
    EXPECT_EQ(f.count(QStringLiteral("SELECT * FROM OBOL_KUMULATIVNI WHERE MESEC='201102'")), 1);
}

TEST(DefaultAllocation, PeriodWindowAllocatesItsTableDropsItAndBuildsItAnew)
{
    Firm f;
    f.periodTable(kPeriod);
    march(f, kPeriod, {});
    StubHost host;
    host.win = allocation::Window::Period;
    // The table is built anew inside the run, with the new rows there to see.
    long rowsSeen = 0;
    host.onRebuild = [&] { rowsSeen = f.count(QStringLiteral("SELECT * FROM obol WHERE izvor='R'")); };
    ui::TestPrompter p;
    p.answer(ui::vbOK); // the totals after the run
    allocation::VGPDELITEV(host);
    EXPECT_EQ(f.obol(), kMarchRows);
    EXPECT_EQ(rowsSeen, 0); // another user sees nothing of the run before it commits
    EXPECT_EQ(host.calls, (QStringList{"rebuild(01.03.2011-31.03.2011)", "kreirajTAB(0)", "polni_tab"}));
}

TEST(DefaultAllocation, PeriodOfSeveralMonthsIsAskedForInThePeriodWindowOnly)
{
    const QString table = QStringLiteral("Obol_01012011_31032011");
    const QString question = QStringLiteral("Izbrano je obdobje večih mesecev. Si prepričan, da želiš nadaljevati?");
    Firm f;
    f.periodTable(table);
    march(f, table, {});
    f.obolRow("2011-02-01", QStringLiteral("1010"), QStringLiteral("602"), 1, "R");
    StubHost host;
    host.win = allocation::Window::Period;
    host.od = QStringLiteral("01.01.2011");
    {
        ui::TestPrompter p;
        p.answerNo();
        allocation::VGPDELITEV(host);
        EXPECT_EQ(p.texts(), QStringList{question});
        EXPECT_EQ(f.obol().size(), 1);
        EXPECT_TRUE(host.calls.isEmpty());
        EXPECT_EQ(f.count(QStringLiteral("SELECT * FROM %1 WHERE TIP='R'").arg(table)), 2);
    }
    {
        ui::TestPrompter p;
        p.answerYes();
        p.answer(ui::vbOK);
        allocation::VGPDELITEV(host);
        EXPECT_EQ(f.obol(), kMarchRows);
        EXPECT_EQ(host.calls, (QStringList{"rebuild(01.01.2011-31.03.2011)", "kreirajTAB(0)", "polni_tab"}));
    }
    // The cumulative window refuses, whatever the answer would be; nothing is deleted.
    for (const char *od : {"15.03.2011", "01.03.2010"}) {
        StubHost cum;
        cum.od = QString::fromLatin1(od);
        cum.dd = QString::fromLatin1(od[0] == '1' && od[1] == '5' ? "10.04.2011" : "31.03.2011");
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        allocation::VGPDELITEV(cum);
        EXPECT_EQ(p.last().text, QStringLiteral("Izbrano je obdobje večih mesecev. Delitev je možna samo za 1 mesec!"));
        EXPECT_EQ(p.last().style, ui::vbCritical);
        EXPECT_EQ(f.obol(), kMarchRows);
        EXPECT_TRUE(cum.calls.isEmpty());
    }
}

TEST(DefaultAllocation, RefusalsChangeNothing)
{
    Firm f;
    march(f, kKum, QStringLiteral("201103"));
    f.obolRow("2011-03-31", QStringLiteral("1010"), QStringLiteral("602"), 1, "R");
    const QStringList before = f.obol();
    // A user of level 02 or 03.
    for (const char *level : {"02", "03"}) {
        core::user().userLevel = QString::fromLatin1(level);
        StubHost host;
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        allocation::VGPDELITEV(host);
        EXPECT_EQ(p.last().text, QStringLiteral("Akcija ni dovoljena. Potreben nivo uporabnika 01"));
        EXPECT_EQ(p.last().title, QStringLiteral("Opozorilo"));
        EXPECT_EQ(p.last().style, ui::vbInformation);
        EXPECT_TRUE(host.calls.isEmpty());
    }
    core::user().userLevel = QStringLiteral("01");
    // No overhead expense kind.
    f.sql("GK.MDB", "DELETE FROM OBOLVSP WHERE vsp='602'");
    {
        StubHost host;
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        allocation::VGPDELITEV(host);
        EXPECT_EQ(p.texts(), QStringList{"VRSTA ODHODKA ZA REŽIJSKE ODHODKE NI DEFINIRANA"});
        EXPECT_TRUE(host.calls.isEmpty());
    }
    EXPECT_EQ(f.obol(), before);
    EXPECT_EQ(f.count(QStringLiteral("SELECT * FROM OBOL_KUMULATIVNI WHERE TIP='R'")), 2);
}

TEST(DefaultAllocation, PeriodThatMayNoLongerBeBuiltIsRefusedAndItsTableKept)
{
    Firm f;
    f.periodTable(kPeriod);
    march(f, kPeriod, {});
    f.sql("ZEV.MDB", "INSERT INTO obdobje (Datumod, Datumdo) VALUES ('2011-04-01','2011-12-31')");
    StubHost host;
    host.win = allocation::Window::Period;
    ui::TestPrompter p;
    p.answer(ui::vbOK);
    allocation::VGPDELITEV(host);
    EXPECT_EQ(p.last().text, QStringLiteral("OBOL ZA PODANO OBDOBJE NI VEČ DOVOLJENO KREIRATI!\nMeseci 03.2011 niso v "
                                            "dovoljenem datumskem obdobju (od 01.04.2011 do 31.12.2011)."));
    EXPECT_EQ(p.last().title, QStringLiteral("Opozorilo"));
    EXPECT_EQ(p.last().style, ui::vbInformation);
    EXPECT_TRUE(f.hasTable(kPeriod));
    EXPECT_EQ(f.count(QStringLiteral("SELECT * FROM %1 WHERE TIP='R'").arg(kPeriod)), 2);
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST(DefaultAllocation, MessagesOfCentresWithoutDataAndTheirSharesLeftOut)
{
    Firm f;
    march(f, kKum, QStringLiteral("201103"));
    // Sector 3 has a factor but no wages; 7777 is not a cost centre; 4010's sector has no row;
    // 1030 is an overhead centre with wages (they count in its sector, it gets no share).
    f.centre(QStringLiteral("3"), "0", "0.1");
    f.centre(QStringLiteral("3010"), "0");
    f.centre(QStringLiteral("4010"), "0");
    f.centre(QStringLiteral("1030"), "1");
    f.month(QStringLiteral("3010"), QStringLiteral("101"), "P", "1", 10);
    f.month(QStringLiteral("4010"), QStringLiteral("401"), "S", "P", 10);
    f.month(QStringLiteral("7777"), QStringLiteral("101"), "P", "1", 10);
    f.month(QStringLiteral("1030"), QStringLiteral("401"), "S", "P", 400);
    StubHost host;
    ui::TestPrompter p;
    p.answer(ui::vbOK);
    p.answer(ui::vbOK);
    p.answerYes();
    p.answer(ui::vbOK);
    allocation::VGPDELITEV(host);
    // What would be lost is listed before anything is written (No the default); after the run the
    // closed and distributed amounts are shown.
    EXPECT_EQ(p.texts(), (QStringList{"FAKTOR ZA STROŠKOVNO MESTO3010NI DEFINIRAN!", "Nalog 7777 ni definiran!",
                                      "Delitev režijskih stroškov se ne izide:\r\n"
                                      "Režijsko stroškovno mesto 1030 ima plače v sektorju; nerazdeljeno bi ostalo 360,00\r\n"
                                      "Želiš kljub temu nadaljevati?",
                                      "Zaprto na režijskih mestih: 1.200,00    Razdeljeno: 840,00"}));
    EXPECT_EQ(p.calls()[0].title, QStringLiteral("Opo"));
    EXPECT_EQ(p.calls()[1].title, QStringLiteral("Opozorilo"));
    EXPECT_EQ(p.calls()[2].style, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
    // 1030 costs 400 without revenues: the overhead is 1200. Sector 1's wages are 800.
    EXPECT_EQ(f.obol(), (QStringList{
                            "31.03.2011|1030|601|400.00|REŽIJSKI PRIHODKI|R|NULL|NULL",
                            "31.03.2011|9100|601|800.00|REŽIJSKI PRIHODKI|R|NULL|NULL",
                            "31.03.2011|1010|602|270.00|STROŠKI REŽIJE|R|NULL|NULL",
                            "31.03.2011|1020|602|90.00|STROŠKI REŽIJE|R|NULL|NULL",
                            "31.03.2011|2010|602|480.00|STROŠKI REŽIJE|R|NULL|NULL",
                            "31.03.2011|2020|602|0.00|STROŠKI REŽIJE|R|NULL|NULL",
                        }));
}

// A part of the month in the cumulative window recomputes the statement of those days: the
// month's earlier allocation reaches outside them, so it is asked about and replaced on Yes.
TEST(DefaultAllocation, ShareIsRoundedHalfToEvenAndAPartOfTheMonthAsksAboutTheMonth)
{
    Firm f;
    f.centre(QStringLiteral("1"), "0", "1");
    f.centre(QStringLiteral("1010"), "0");
    f.centre(QStringLiteral("1020"), "0");
    f.centre(QStringLiteral("9100"), "1");
    f.month(QStringLiteral("9100"), QStringLiteral("201"), "S", "2", 0.25);
    f.month(QStringLiteral("1010"), QStringLiteral("401"), "S", "P", 10);
    f.month(QStringLiteral("1020"), QStringLiteral("401"), "S", "P", 10);
    f.obolRow("2011-03-31", QStringLiteral("1010"), QStringLiteral("602"), 1, "R"); // a whole-month run
    StubHost host;
    host.od = QStringLiteral("10.03.2011");
    host.dd = QStringLiteral("20.03.2011");
    ui::TestPrompter p;
    p.answer(ui::vbYes); // the month's allocation deleted whole
    p.answer(ui::vbOK); // the totals after the run
    allocation::VGPDELITEV(host);
    EXPECT_EQ(p.texts().first(), "Delitev za obdobje 10.03.2011 - 20.03.2011 se prekriva s prejšnjo delitvijo, ki je ne "
                                 "more nadomestiti samo za svoje dni:\r\nobdobje 01.03.2011 - 31.03.2011, zaprto 0,00\r\n"
                                 "Prejšnja delitev bo izbrisana v celoti, tudi za dneve izven obdobja. Želiš kljub temu "
                                 "nadaljevati?");
    EXPECT_EQ(host.builds, QStringList{"10.03.2011-20.03.2011"});
    EXPECT_EQ(f.obol(), (QStringList{
                            "20.03.2011|9100|601|0.25|REŽIJSKI PRIHODKI|R|NULL|NULL",
                            // 0.125 each goes to 0.12; the cent left over goes to the first.
                            "20.03.2011|1010|602|0.13|STROŠKI REŽIJE|R|NULL|NULL",
                            "20.03.2011|1020|602|0.12|STROŠKI REŽIJE|R|NULL|NULL",
                        }));
}

// Overhead to close and no wages to share it by: refused as the factor run refuses, the
// earlier allocation kept, no totals of nothing; without overhead the month's allocation is
// cleared.
TEST(DefaultAllocation, NoWagesWithOverheadIsRefusedAndKeepsTheEarlierRun)
{
    for (const Window win : {Window::Cumulative, Window::Period}) {
        SCOPED_TRACE(win == Window::Cumulative ? "cumulative" : "period");
        Firm f;
        f.centre(QStringLiteral("9100"), "1");
        if (win == Window::Period)
            f.periodTable(kPeriod);
        f.stmt(win == Window::Period ? kPeriod : kKum, win == Window::Period ? QString() : QStringLiteral("201103"),
               QStringLiteral("9100"), QStringLiteral("201"), "S", "2", 94043.01);
        f.obolRow("2011-03-31", QStringLiteral("1010"), QStringLiteral("602"), 1, "R");
        const QStringList before = f.snapshot();
        StubHost host;
        host.win = win;
        host.odprt = false;
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        allocation::VGPDELITEV(host);
        EXPECT_EQ(p.texts(), QStringList{QStringLiteral("Delitev režijskih stroškov ni izvedena: ") +
                                         (win == Window::Cumulative ? "mesec" : "obdobje") +
                                         " nima plač. Režijskih stroškov 94.043,01 ne bi bilo mogoče razdeliti. "
                                         "Nič ni bilo spremenjeno."});
        EXPECT_EQ(f.snapshot(), before);
    }
    Firm f;
    f.centre(QStringLiteral("9100"), "1");
    f.month(QStringLiteral("9100"), QStringLiteral("201"), "S", "2", 100);
    f.month(QStringLiteral("9100"), QStringLiteral("101"), "P", "1", 100);
    f.obolRow("2011-03-31", QStringLiteral("1010"), QStringLiteral("602"), 1, "R");
    StubHost host;
    host.odprt = false;
    ui::TestPrompter p;
    p.answer(ui::vbOK); // the totals after the run
    allocation::VGPDELITEV(host);
    EXPECT_TRUE(f.obol().isEmpty());
    EXPECT_EQ(host.calls, (QStringList{"rebuild(01.03.2011-31.03.2011)", "kreirajTAB(0)"}));
}

TEST(DefaultAllocation, ErrorsRollTheWholeRunBackAndSayNothingWasChanged)
{
    const QString unchanged = QStringLiteral("Delitev ni bila izvedena: nič ni bilo spremenjeno.");
    Firm f;
    // The period window without its table: the first delete fails.
    StubHost host;
    host.win = allocation::Window::Period;
    {
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        allocation::VGPDELITEV(host);
        EXPECT_EQ(p.last().title, QStringLiteral("Napaka"));
        EXPECT_TRUE(p.last().text.endsWith(unchanged)) << p.last().text.toStdString();
        // The user's words, without the error number of the program's error box.
        EXPECT_FALSE(p.last().text.contains(QStringLiteral("Številka napake"))) << p.last().text.toStdString();
        EXPECT_EQ(host.calls, (QStringList{"kreirajTAB(0)", "polni_tab"}));
    }
    // A date field that holds no date.
    host.dd = QStringLiteral("31.13.2011");
    {
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        allocation::VGPDELITEV(host);
        EXPECT_EQ(p.last().title, QStringLiteral("Napaka"));
        EXPECT_TRUE(p.last().text.endsWith(unchanged)) << p.last().text.toStdString();
    }
}

// The database refuses a row half way (the closing rows are written, a share is not): every
// table of the own database is as it was before the run, in both windows, and the grid is
// refilled from what is stored.
TEST(DefaultAllocation, ARowRefusedHalfWayLeavesEveryTableAsItWas)
{
    for (const bool period : {false, true}) {
        SCOPED_TRACE(period);
        Firm f;
        if (period) {
            f.periodTable(kPeriod);
            march(f, kPeriod, {});
        } else {
            march(f, kKum, QStringLiteral("201103"));
        }
        f.obolRow("2011-03-31", QStringLiteral("1010"), QStringLiteral("602"), 1, "R"); // an earlier run
        f.obolRow("2011-03-15", QStringLiteral("1010"), QStringLiteral("201"), 5, nullptr);
        f.refuseObolInsert(3);
        const QStringList before = f.snapshot();
        StubHost host;
        host.win = period ? allocation::Window::Period : allocation::Window::Cumulative;
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        allocation::VGPDELITEV(host);
        EXPECT_EQ(p.last().title, QStringLiteral("Napaka"));
        EXPECT_TRUE(p.last().text.contains(QStringLiteral("ni bil shranjen"))) << p.last().text.toStdString();
        EXPECT_TRUE(p.last().text.endsWith(QStringLiteral("Delitev ni bila izvedena: nič ni bilo spremenjeno.")));
        EXPECT_EQ(f.snapshot(), before);
        EXPECT_EQ(host.calls, (QStringList{"kreirajTAB(0)", "polni_tab"}));
    }
}

// Sector factors that do not add up to 1, or a centre no longer in the code list whose wages
// count in its sector: the money created or lost is listed before anything is written. No (the
// default) keeps everything as it was.
TEST(DefaultAllocation, ProblemsAreListedWithTheirAmountsBeforeWriting)
{
    struct Case {
        const char *name, *factor2, *expected;
        bool deletedCentre;
    };
    const Case cases[] = {
        {"factors 1.1", "0.6", "Faktorji sektorjev s plačami dajo skupaj 1,1000 namesto 1; nastalo bi 80,00", false},
        {"deleted centre", "0.5", "Nalog 2020 ni definiran!; nerazdeljeno bi ostalo 200,00", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Firm f;
        f.centre(QStringLiteral("1"), "0", "0.5");
        f.centre(QStringLiteral("2"), "0", c.factor2);
        f.centre(QStringLiteral("9100"), "1");
        f.month(QStringLiteral("9100"), QStringLiteral("201"), "S", "2", 800);
        for (const char *strm : {"1010", "2010", "2020"}) {
            if (!(c.deletedCentre && QByteArray(strm) == "2020"))
                f.centre(QString::fromLatin1(strm), "0");
            f.month(QString::fromLatin1(strm), QStringLiteral("401"), "S", "P", 100);
        }
        const QStringList before = f.snapshot();
        StubHost host;
        ui::TestPrompter p;
        p.answerNo();
        allocation::VGPDELITEV(host);
        ASSERT_EQ(p.calls().size(), 1u) << p.texts().join('\n').toStdString();
        EXPECT_EQ(p.calls()[0].text, QStringLiteral("Delitev režijskih stroškov se ne izide:\r\n") +
                                         QString::fromUtf8(c.expected) + QStringLiteral("\r\nŽeliš kljub temu nadaljevati?"));
        EXPECT_EQ(p.calls()[0].style, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
        EXPECT_EQ(f.snapshot(), before);
        EXPECT_TRUE(host.calls.isEmpty());
    }
}

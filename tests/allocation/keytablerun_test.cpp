// The key-table run of both windows on a small firm: hand-reckoned rows, replaced on a second
// run, the period window's rows of origin "X", its question and its refusals.
#include "allocation/keytablerun.h"
#include "allocation/utilityruns.h"
#include "allocfixture.h"

#include "core/globals.h"

using alloctest::Firm;
using alloctest::StubHost;

namespace {

// Overhead centres 91 and 92 (91 with keys: 0.6 to A, 0.4 into KLJUČ 2; 92 without keys),
// productive A and B with their factors of the general keys, and C without an overhead mark.
void keyFirm(Firm &f)
{
    f.sql("TOLSIF.MDB", "INSERT INTO NALOGI (nalog, opis, rezija, faktor, faktor2, faktor3) VALUES"
                        " ('91','UPRAVA',-1,NULL,NULL,NULL), ('92','NABAVA',-1,0.9,NULL,NULL),"
                        " ('A','PROIZVODNJA A',0,0.5,0.25,NULL), ('B','PROIZVODNJA B',0,0.5,0.75,1),"
                        " ('C','BREZ OZNAKE',NULL,NULL,NULL,NULL);"
                        "INSERT INTO Delitev (rstrm, PSTRM, Faktor, opis) VALUES ('91','A',0.6,''), ('91','*2',0.4,'');");
}

} // namespace

TEST(KeyTableRun, CumulativeMonthRowsReplacedOnASecondRun)
{
    Firm f;
    keyFirm(f);
    // March: 91 costs 1000 and revenues 200, 92 costs 210, A revenues 5000; an earlier
    // allocation row of TIP R that the run removes before it sums.
    f.month("91", "201", "S", nullptr, 1000);
    f.month("91", "101", "P", nullptr, 200);
    f.month("91", "602", "S", "R", 50);
    f.month("92", "201", "S", nullptr, 210);
    f.month("A", "101", "P", nullptr, 5000);
    f.month("A", "201", "S", nullptr, 999, "201102"); // another month
    f.obolRow("2011-03-31", "A", "602", 77, "R");       // an earlier run's row: replaced
    f.obolRow("2011-02-28", "A", "602", 13, "R");       // before the period: stays
    f.obolRow("2011-03-15", "A", "602", 14, nullptr);   // a user's row: stays
    const QStringList kept = {"28.02.2011|A|602|13.00|ročno|R|NULL|NULL",
                              "15.03.2011|A|602|14.00|ročno|NULL|NULL|NULL"};
    // 800 closed on 91: 480 to A, 320 into KLJUČ 2; 210 of 92 into KLJUČ 1. KLJUČ 1 by faktor
    // (A 0.5, B 0.5; the overhead 92 takes none), KLJUČ 2 by faktor2 (A 0.25, B 0.75).
    const QStringList rows = {"31.03.2011|91|601|800.00|REŽIJSKI PRIHODKI|R|NULL|NULL",
                              "31.03.2011|A|602|480.00|REŽIJA (91)|R|NULL|NULL",
                              "31.03.2011|92|601|210.00|REŽIJSKI PRIHODKI|R|NULL|NULL",
                              "31.03.2011|A|602|105.00|REŽIJA (KLJUČ 1)|R|NULL|NULL",
                              "31.03.2011|A|602|80.00|REŽIJA (KLJUČ 2)|R|NULL|NULL",
                              "31.03.2011|B|602|105.00|REŽIJA (KLJUČ 1)|R|NULL|NULL",
                              "31.03.2011|B|602|240.00|REŽIJA (KLJUČ 2)|R|NULL|NULL"};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        StubHost host;
        ui::TestPrompter prompts;
        prompts.answer(ui::vbOK);
        allocation::KVTDELITEV(host);
        // The keys add up: nothing to ask; the amounts closed and distributed side by side.
        EXPECT_EQ(prompts.texts(), QStringList{"Zaprto na režijskih mestih: 1.010,00    Razdeljeno: 1.010,00"});
        EXPECT_EQ(f.obol(), kept + rows);
        EXPECT_EQ(host.calls, (QStringList{"rebuild(01.03.2011-31.03.2011)", "kreirajTAB(0)", "polni_tab"}));
        EXPECT_EQ(f.count("SELECT * FROM OBOL_KUMULATIVNI WHERE TIP='R'"), 0);
    }
}

TEST(KeyTableRun, CumulativeWindowRefusesSeveralMonthsAndNeedsItsKinds)
{
    Firm f;
    keyFirm(f);
    f.month("91", "201", "S", nullptr, 100);
    f.obolRow("2011-03-31", "A", "602", 77, "R");
    {
        StubHost host;
        host.od = QStringLiteral("01.03.2010");
        host.dd = QStringLiteral("31.03.2011");
        ui::TestPrompter prompts;
        prompts.answer(ui::vbOK);
        allocation::KVTDELITEV(host);
        EXPECT_EQ(prompts.texts(), QStringList{"Izbrano je obdobje večih mesecev. Delitev je možna samo za 1 mesec!"});
        EXPECT_TRUE(host.calls.isEmpty());
    }
    f.sql("GK.MDB", "DELETE FROM OBOLVSP WHERE vsp='602'");
    {
        StubHost host;
        ui::TestPrompter prompts;
        prompts.answer(ui::vbOK);
        allocation::KVTDELITEV(host);
        EXPECT_EQ(prompts.texts(), QStringList{"VRSTA ODHODKA ZA REŽIJSKE ODHODKE NI DEFINIRANA"});
        EXPECT_TRUE(host.calls.isEmpty());
    }
    // Nothing was deleted either time.
    EXPECT_EQ(f.obol().size(), 1);
}

TEST(KeyTableRun, PeriodWindowAsksForSeveralMonthsAndSubtractsRowsOfOriginX)
{
    Firm f;
    keyFirm(f);
    const QString table = QStringLiteral("Obol_01032011_30042011");
    f.periodTable(table);
    f.stmt(table, {}, "91", "201", "S", nullptr, 1000);
    f.stmt(table, {}, "91", "602", "S", "R", 40); // an earlier run's statement row
    // Rows of origin "X" in the period: 200 already charged from 91, 80 from KLJUČ 2.
    f.obolRow("2011-04-10", "A", "602", 200, "X", QStringLiteral("REŽIJA (91)"));
    f.obolRow("2011-03-10", "B", "602", 80, "X", QStringLiteral("REŽIJA (KLJUČ 2)"));
    f.obolRow("2011-05-10", "B", "602", 999, "X", QStringLiteral("REŽIJA (91)")); // outside: no effect
    StubHost host;
    host.win = allocation::Window::Period;
    host.od = QStringLiteral("01.03.2011");
    host.dd = QStringLiteral("30.04.2011");
    {
        ui::TestPrompter prompts;
        prompts.answer(ui::vbNo);
        allocation::KVTDELITEV(host);
        EXPECT_EQ(prompts.texts(), QStringList{"Izbrano je obdobje večih mesecev. Si prepričan, da želiš nadaljevati?"});
        EXPECT_EQ(f.count("SELECT * FROM " + table), 2);
        EXPECT_TRUE(host.calls.isEmpty());
    }
    ui::TestPrompter prompts;
    prompts.answer(ui::vbYes);
    prompts.answer(ui::vbOK);
    allocation::KVTDELITEV(host);
    // 1000 closed; 800 left to charge: 480 to A, 320 into KLJUČ 2, less 80 = 240 (A 60, B 180).
    EXPECT_EQ(f.obol("izvor='R'"), (QStringList{"30.04.2011|91|601|1000.00|REŽIJSKI PRIHODKI|R|NULL|NULL",
                                                "30.04.2011|A|602|480.00|REŽIJA (91)|R|NULL|NULL",
                                                "30.04.2011|A|602|60.00|REŽIJA (KLJUČ 2)|R|NULL|NULL",
                                                "30.04.2011|B|602|180.00|REŽIJA (KLJUČ 2)|R|NULL|NULL"}));
    // The period table is built anew inside the run.
    EXPECT_EQ(host.calls, (QStringList{"rebuild(01.03.2011-30.04.2011)", "kreirajTAB(0)", "polni_tab"}));
}

TEST(KeyTableRun, PeriodWindowRefusesAUserWhoCannotRebuildIt)
{
    Firm f;
    keyFirm(f);
    const QString table = QStringLiteral("Obol_01032011_31032011");
    f.periodTable(table);
    f.stmt(table, {}, "91", "201", "S", nullptr, 1000);
    f.obolRow("2011-03-31", "A", "602", 77, "R");
    core::user().userLevel = QStringLiteral("02");
    StubHost host;
    host.win = allocation::Window::Period;
    ui::TestPrompter prompts;
    prompts.answer(ui::vbOK);
    allocation::KVTDELITEV(host);
    EXPECT_EQ(prompts.texts(), QStringList{"Akcija ni dovoljena. Potreben nivo uporabnika 01"});
    // Nothing deleted, written or dropped.
    EXPECT_TRUE(f.hasTable(table));
    EXPECT_EQ(f.obol(), QStringList{"31.03.2011|A|602|77.00|ročno|R|NULL|NULL"});
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST(KeyTableRun, AnInvalidDateShowsTheErrorBoxAndChangesNothing)
{
    Firm f;
    keyFirm(f);
    f.month("91", "201", "S", nullptr, 100);
    f.obolRow("2011-03-31", "A", "602", 77, "R");
    for (const auto &run : {std::function<void(StubHost &)>([](StubHost &h) { allocation::KVTDELITEV(h); }),
                            std::function<void(StubHost &)>([](StubHost &h) {
                                allocation::utilityMonthly(h, allocation::UtilityBasis::Revenue);
                            }),
                            std::function<void(StubHost &)>([](StubHost &h) {
                                allocation::utilityCorrections(h, allocation::UtilityBasis::Cost);
                            }),
                            std::function<void(StubHost &)>([](StubHost &h) { allocation::utilityYearToDate(h, false); })}) {
        StubHost host;
        host.dd = QStringLiteral("32.13.2011");
        ui::TestPrompter prompts;
        prompts.answer(ui::vbOK);
        run(host);
        ASSERT_EQ(prompts.calls().size(), 1u);
        EXPECT_EQ(prompts.calls()[0].title, "Napaka");
        EXPECT_TRUE(host.calls.isEmpty());
        EXPECT_EQ(f.obol().size(), 1);
        EXPECT_EQ(f.count("SELECT * FROM OBOL_KUMULATIVNI"), 1);
    }
}

// Keys that would create money or leave it unallocated are listed with their reasons before
// anything is written; No (the default) changes nothing, Yes writes what the keys say.
TEST(KeyTableRun, KeysThatDoNotAddUpAreListedBeforeAnythingIsWritten)
{
    Firm f;
    keyFirm(f);
    f.sql("TOLSIF.MDB", "UPDATE NALOGI SET faktor=0.7 WHERE nalog='B';"
                        "INSERT INTO NALOGI (nalog, opis, rezija) VALUES ('93','R3',-1), ('94','R4',-1), ('95','R5',-1),"
                        " ('96','R6',-1), ('97','R7',-1), ('98','R8',-1), ('99','R9',-1);"
                        "INSERT INTO Delitev (rstrm, PSTRM, Faktor, opis) VALUES"
                        " ('93','A',0.5,''), ('93','B',0.4,''),"  // adds up to 0.9
                        " ('94','X',1,''),"                       // no such centre
                        " ('95','92',1,''),"                      // an overhead centre
                        " ('96','96',1,''),"                      // itself
                        " ('97','A',NULL,''), ('97','B',1,''),"   // an empty factor
                        " ('98','A',1.5,''), ('98','B',-0.5,''),"  // a negative factor
                        " ('99','',0.5,''), ('99','A',0.5,'');"); // no receiver
    f.month("91", "201", "S", nullptr, 1000);
    f.month("92", "201", "S", nullptr, 210);
    for (const char *c : {"93", "94", "95", "96", "97", "98", "99"})
        f.month(c, "201", "S", nullptr, 100);
    f.obolRow("2011-03-31", "A", "602", 77, "R");
    const QStringList before = f.snapshot();
    const QString question = QStringLiteral(
        "Ključi delitve se ne izidejo:\r\n"
        "93: faktorji dajo skupaj 0,9000 namesto 1; nerazdeljeno bi ostalo 10,00\r\n"
        "94: stroškovno mesto X ne obstaja; nerazdeljeno bi ostalo 100,00\r\n"
        "95: stroškovno mesto 92 je režijsko; nerazdeljeno bi ostalo 100,00\r\n"
        "96: deli samemu sebi; nerazdeljeno bi ostalo 100,00\r\n"
        "97: prazen faktor (A); nerazdeljeno bi ostalo 0,00\r\n"
        "98: negativen faktor (B); nerazdeljeno bi ostalo 0,00\r\n"
        "99: vrstica brez prejemnika; nerazdeljeno bi ostalo 50,00\r\n"
        "KLJUČ 1: faktorji stroškovnih mest dajo skupaj 1,2000 namesto 1; nastalo bi 42,00\r\n"
        "Želiš kljub temu nadaljevati?");
    StubHost host;
    {
        ui::TestPrompter prompts;
        prompts.answerNo();
        allocation::KVTDELITEV(host);
        EXPECT_EQ(prompts.texts(), QStringList{question});
        EXPECT_EQ(prompts.last().style, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
        EXPECT_EQ(f.snapshot(), before);
        EXPECT_TRUE(host.calls.isEmpty());
    }
    ui::TestPrompter prompts;
    prompts.answerYes();
    prompts.answer(ui::vbOK);
    allocation::KVTDELITEV(host);
    // Closed: 1000 + 210 + 7 × 100. Distributed what the keys say: 1000 of 91, KLJUČ 1 (210)
    // × 1.2, 90 of 93, 100 each of 94 to 98 (to a missing, an overhead or the same centre
    // too) and only 50 of 99.
    EXPECT_EQ(prompts.texts().value(1), QStringLiteral("Zaprto na režijskih mestih: 1.910,00    Razdeljeno: 1.892,00"));
    EXPECT_EQ(f.count("SELECT * FROM obol WHERE izvor='R' AND Opis='REŽIJSKI PRIHODKI'"), 9);
    EXPECT_EQ(host.calls, (QStringList{"rebuild(01.03.2011-31.03.2011)", "kreirajTAB(0)", "polni_tab"}));
}

// An overhead centre earning more than it costs puts a negative amount into a general key, which
// is then not spread: listed in the question with what it keeps, whether the keys together are
// not above 0 or only this one is not.
TEST(KeyTableRun, AGeneralKeyThatIsNotSpreadIsAskedAbout)
{
    struct Case {
        const char *name;
        double costs92;
        const char *problem, *totals;
    };
    const Case cases[] = {
        // 91: -300 (A -180, KLJUČ 2 -120); 92 without keys: 100 into KLJUČ 1. Together -20.
        {"keys together below 0", 100,
         "KLJUČ 1: splošni ključi dajo skupaj -20,00, zato se ne razdelijo; nerazdeljeno bi ostalo 100,00\r\n"
         "KLJUČ 2: splošni ključi dajo skupaj -20,00, zato se ne razdelijo; nastalo bi 120,00\r\n",
         "Zaprto na režijskih mestih: -200,00    Razdeljeno: -180,00"},
        // 92 at 500: KLJUČ 1 is spread, KLJUČ 2 keeps its -120.
        {"one key below 0", 500, "KLJUČ 2: ključ da skupaj -120,00, zato se ne razdeli; nastalo bi 120,00\r\n",
         "Zaprto na režijskih mestih: 200,00    Razdeljeno: 320,00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Firm f;
        keyFirm(f);
        f.month("91", "201", "S", nullptr, 100);
        f.month("91", "101", "P", nullptr, 400);
        f.month("92", "201", "S", nullptr, c.costs92);
        const QStringList before = f.snapshot();
        StubHost host;
        {
            ui::TestPrompter prompts;
            prompts.answerNo();
            allocation::KVTDELITEV(host);
            EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Ključi delitve se ne izidejo:\r\n") +
                                                   QString::fromUtf8(c.problem) +
                                                   QStringLiteral("Želiš kljub temu nadaljevati?")});
            EXPECT_EQ(f.snapshot(), before);
        }
        ui::TestPrompter prompts;
        prompts.answerYes();
        prompts.answer(ui::vbOK);
        allocation::KVTDELITEV(host);
        EXPECT_EQ(prompts.texts().value(1), QString::fromUtf8(c.totals));
    }
}

// A run that fails half way leaves every table as it was: the key table missing from the code
// lists, or a row refused by the database after the first ones were written.
TEST(KeyTableRun, AFailureHalfWayLeavesEveryTableAsItWas)
{
    for (const bool missingKeys : {true, false}) {
        SCOPED_TRACE(missingKeys);
        Firm f;
        keyFirm(f);
        f.month("91", "201", "S", nullptr, 1000);
        f.month("91", "602", "S", "R", 50);
        f.month("92", "201", "S", nullptr, 210);
        f.obolRow("2011-03-31", "A", "602", 77, "R");
        if (missingKeys)
            f.sql("TOLSIF.MDB", "DROP TABLE Delitev");
        else
            f.refuseObolInsert(3);
        const QStringList before = f.snapshot();
        StubHost host;
        ui::TestPrompter prompts;
        prompts.answer(ui::vbOK);
        allocation::KVTDELITEV(host);
        ASSERT_EQ(prompts.calls().size(), 1u);
        EXPECT_EQ(prompts.last().title, QStringLiteral("Napaka"));
        EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral("Delitev ni bila izvedena: nič ni bilo spremenjeno.")));
        EXPECT_EQ(f.snapshot(), before);
        EXPECT_EQ(host.calls, (QStringList{"kreirajTAB(0)", "polni_tab"}));
    }
}

// Rows of origin "X" of the month are not charged again by the cumulative window either (they
// were spread twice), and both windows count them as distributed in the totals.
TEST(KeyTableRun, RowsOfOriginXAreChargedOnceAndCountedInBothWindows)
{
    for (const allocation::Window win : {allocation::Window::Cumulative, allocation::Window::Period}) {
        SCOPED_TRACE(win == allocation::Window::Cumulative ? "cumulative" : "period");
        Firm f;
        keyFirm(f);
        const QString table = QStringLiteral("Obol_01032011_31032011");
        if (win == allocation::Window::Period)
            f.periodTable(table);
        f.stmt(win == allocation::Window::Period ? table : QStringLiteral("OBOL_KUMULATIVNI"),
               win == allocation::Window::Period ? QString() : QStringLiteral("201103"), "91", "201", "S", nullptr, 1000);
        f.obolRow("2011-03-10", "A", "602", 200, "X", QStringLiteral("REŽIJA (91)"));
        f.obolRow("2011-03-11", "B", "602", 80, "X", QStringLiteral("REŽIJA (KLJUČ 2)"));
        StubHost host;
        host.win = win;
        ui::TestPrompter prompts;
        prompts.answer(ui::vbOK);
        allocation::KVTDELITEV(host);
        EXPECT_EQ(prompts.texts(), QStringList{"Zaprto na režijskih mestih: 1.000,00    Razdeljeno: 1.000,00"});
        EXPECT_EQ(f.obol("izvor='R'"), (QStringList{"31.03.2011|91|601|1000.00|REŽIJSKI PRIHODKI|R|NULL|NULL",
                                                    "31.03.2011|A|602|480.00|REŽIJA (91)|R|NULL|NULL",
                                                    "31.03.2011|A|602|60.00|REŽIJA (KLJUČ 2)|R|NULL|NULL",
                                                    "31.03.2011|B|602|180.00|REŽIJA (KLJUČ 2)|R|NULL|NULL"}));
    }
}

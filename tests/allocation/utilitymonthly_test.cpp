// The utility run of one month on the revenue and the cost basis: hand-reckoned rows of the
// three stages, replaced on a second run, the one-month refusal and a missing kind.
#include "allocation/utilityruns.h"
#include "utilityfixture.h"

#include <functional>

using alloctest::StubHost;
using alloctest::UtilityFirm;

namespace {

void march(UtilityFirm &f)
{
    struct Row {
        const char *strm, *kind, *spo;
        double znesek;
    };
    const Row rows[] = {
        {"510", "201", "S", 1000}, {"510", "101", "P", 200},  {"1010", "101", "P", 300}, {"1010", "201", "S", 100},
        {"1020", "101", "P", 100}, {"1020", "201", "S", 50},  {"3000", "201", "S", 1200}, {"3000", "101", "P", 1000},
        {"3010", "101", "P", 300}, {"3010", "201", "S", 400}, {"3020", "101", "P", 100}, {"3020", "2108", "S", 200},
        {"3020", "201", "S", 100}, {"7100", "201", "S", 500}, {"4000", "101", "P", 400}, {"4000", "201", "S", 200},
    };
    for (const Row &r : rows)
        f.month(QString::fromLatin1(r.strm), QString::fromLatin1(r.kind), r.spo, nullptr, r.znesek);
    // An earlier run's statement rows and obol rows: cleared; a row of February and a user's
    // row stay.
    f.month("3010", "604", "S", "S", 55);
    f.month("1010", "606", "S", "K", 66);
    f.month("1010", "602", "S", "R", 77);
    f.obolRow("2011-03-31", "1010", "602", 77, "S");
    f.obolRow("2011-03-31", "1010", "604", 88, "P");
    f.obolRow("2011-02-28", "1010", "602", 13, "S");
    f.obolRow("2011-03-15", "1010", "201", 14, nullptr);
}

const QStringList kKept = {"28.02.2011|1010|602|13.00|ročno|S|NULL|NULL",
                           "15.03.2011|1010|201|14.00|ročno|NULL|NULL|NULL"};

} // namespace

TEST(UtilityMonthly, RevenueBasisTwice)
{
    UtilityFirm f;
    march(f);
    // R: 800 of 510 over the revenues 1010 300, 1020 100, 3010 300, 3020 100, 4000 400 (1200).
    // K: 7100's 500 by its keys. S: 3000 closed with 200, spread over 3010 300 and 3020 100.
    const QStringList rows = {
        "31.03.2011|510|601|800.00|REŽIJSKI PRIH (R)|S|P|NULL",
        "31.03.2011|1010|602|200.00|STROŠKI REŽIJE(R-PR)|S|O|510",
        "31.03.2011|1020|602|66.67|STROŠKI REŽIJE(R-PR)|S|O|510",
        "31.03.2011|3010|602|200.00|STROŠKI REŽIJE(R-PR)|S|O|510",
        "31.03.2011|3020|602|66.67|STROŠKI REŽIJE(R-PR)|S|O|510",
        "31.03.2011|4000|602|266.66|STROŠKI REŽIJE(R-PR)|S|O|510",
        "31.03.2011|7100|605|500.00|REŽIJSKI PRIH (K)|S|P|NULL",
        "31.03.2011|1010|606|300.00|PO KLJUČU(7100)|S|NULL|NULL",
        "31.03.2011|1020|606|200.00|PO KLJUČU(7100)|S|NULL|NULL",
        "31.03.2011|3000|603|200.00|REŽIJSKI PRIH (S)|S|P|NULL",
        "31.03.2011|3010|604|150.00|STROŠKI REŽIJE (S)|S|O|3000",
        "31.03.2011|3020|604|50.00|STROŠKI REŽIJE (S)|S|O|3000",
    };
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        StubHost host;
        ui::TestPrompter prompts;
        allocation::utilityMonthly(host, allocation::UtilityBasis::Revenue);
        EXPECT_EQ(f.obol(), kKept + rows);
        EXPECT_EQ(host.calls, (QStringList{"rebuild(01.03.2011-31.03.2011)", "kreirajTAB(0)", "polni_tab"}));
        EXPECT_EQ(f.count("SELECT * FROM OBOL_KUMULATIVNI WHERE TIP IN ('S','K','R')"), 0);
    }
}

TEST(UtilityMonthly, CostBasis)
{
    UtilityFirm f;
    march(f);
    // R: costs of kinds below 4000 except 2108, without 4000: 1010 100, 1020 50, 3010 400,
    // 3020 100, 7100 500 (1150). S: the members' costs 3010 400, 3020 100 (500).
    StubHost host;
    ui::TestPrompter prompts;
    allocation::utilityMonthly(host, allocation::UtilityBasis::Cost);
    const QStringList rows = {
                                    "31.03.2011|510|601|800.00|REŽIJSKI PRIH (R)|S|P|NULL",
                                    "31.03.2011|1010|602|69.57|STROŠKI REŽIJE(R-PR)|S|O|510",
                                    "31.03.2011|1020|602|34.78|STROŠKI REŽIJE(R-PR)|S|O|510",
                                    "31.03.2011|3010|602|278.26|STROŠKI REŽIJE(R-PR)|S|O|510",
                                    "31.03.2011|3020|602|69.57|STROŠKI REŽIJE(R-PR)|S|O|510",
                                    "31.03.2011|7100|602|347.82|STROŠKI REŽIJE(R-PR)|S|O|510",
                                    "31.03.2011|7100|605|500.00|REŽIJSKI PRIH (K)|S|P|NULL",
                                    "31.03.2011|1010|606|300.00|PO KLJUČU(7100)|S|NULL|NULL",
                                    "31.03.2011|1020|606|200.00|PO KLJUČU(7100)|S|NULL|NULL",
                                    "31.03.2011|3000|603|200.00|REŽIJSKI PRIH (S)|S|P|NULL",
                                    "31.03.2011|3010|604|160.00|STROŠKI REŽIJE (S)|S|O|3000",
                                    "31.03.2011|3020|604|40.00|STROŠKI REŽIJE (S)|S|O|3000",
    };
    EXPECT_EQ(f.obol(), kKept + rows);
}

TEST(UtilityMonthly, SeveralMonthsRefusedAndAMissingKindChangesNothing)
{
    UtilityFirm f;
    march(f);
    const QStringList before = f.obol();
    const long statementRows = f.count("SELECT * FROM OBOL_KUMULATIVNI WHERE TIP IN ('S','K','R')");
    {
        StubHost host;
        host.od = QStringLiteral("01.03.2010");
        ui::TestPrompter prompts;
        prompts.answer(ui::vbOK);
        allocation::utilityMonthly(host, allocation::UtilityBasis::Revenue);
        EXPECT_EQ(prompts.texts(), QStringList{"Izbrano je obdobje večih mesecev. Delitev je možna samo za 1 mesec!"});
        EXPECT_EQ(f.obol(), before);
        EXPECT_TRUE(host.calls.isEmpty());
    }
    f.sql("GK.MDB", "DELETE FROM OBOLVSP WHERE vsp='602'");
    StubHost host;
    ui::TestPrompter prompts;
    prompts.answer(ui::vbOK);
    allocation::utilityMonthly(host, allocation::UtilityBasis::Revenue);
    EXPECT_EQ(prompts.texts(), QStringList{"VRSTA ODHODKA ZA INTERNE REŽIJSKE STROŠKE NI DEFINIRANA"});
    // The run is one transaction: the clearing before the missing kind is rolled back.
    EXPECT_EQ(f.obol(), before);
    EXPECT_EQ(f.count("SELECT * FROM OBOL_KUMULATIVNI WHERE TIP IN ('S','K','R')"), statementRows);
    EXPECT_TRUE(host.calls.isEmpty());
}

// A row refused by the database in the key stage, after the rows of stage R were written: the
// month's statement rows and obol are as they were, and the grid shows what is stored.
TEST(UtilityMonthly, ARowRefusedHalfWayLeavesEveryTableAsItWas)
{
    UtilityFirm f;
    march(f);
    f.refuseObolInsert(8);
    const QStringList before = f.snapshot();
    StubHost host;
    ui::TestPrompter prompts;
    prompts.answer(ui::vbOK);
    allocation::utilityMonthly(host, allocation::UtilityBasis::Revenue);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Napaka"));
    EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral("Delitev ni bila izvedena: nič ni bilo spremenjeno.")));
    EXPECT_EQ(f.snapshot(), before);
    EXPECT_EQ(host.calls, (QStringList{"kreirajTAB(0)", "polni_tab"}));
}

// A month without revenues and with a direct cost of 1.000,00 on the internal centre: closing it
// with nothing to spread over would take the amount out of the statement. The monthly run (on
// revenues) and the year-to-date runs (on the costs of centres that bear overhead) refuse,
// naming the centre, the basis and the amount, and change nothing.
TEST(UtilityMonthly, AnInternalCentreWithoutABasisIsRefused)
{
    const struct {
        const char *name, *basis;
        std::function<void(allocation::Host &)> run;
    } runs[] = {
        {"monthly", "prihodki",
         [](allocation::Host &h) { allocation::utilityMonthly(h, allocation::UtilityBasis::Revenue); }},
        {"year to date", "stroški", [](allocation::Host &h) { allocation::utilityYearToDate(h, false); }},
        {"one month of the year", "stroški", [](allocation::Host &h) { allocation::utilityYearToDate(h, true); }},
    };
    for (const auto &r : runs) {
        SCOPED_TRACE(r.name);
        UtilityFirm f;
        f.month("510", "201", "S", nullptr, 1000);
        f.month("9100", "201", "S", nullptr, 400); // an overhead centre: in no year-to-date basis
        f.obolRow("2011-03-31", "1010", "602", 77, "S");
        const QStringList before = f.snapshot();
        StubHost host;
        ui::TestPrompter prompts;
        prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
        r.run(host);
        EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Delitev ni izvedena: osnova za delitev (") +
                                               QString::fromUtf8(r.basis) +
                                               QStringLiteral(" stroškovnih mest) je 0, zato ne bi bilo mogoče "
                                                              "razdeliti:\r\ninterna režija 510: 1.000,00\r\n"
                                                              "Nič ni bilo spremenjeno.")});
        EXPECT_EQ(f.snapshot(), before);
    }
}

// A key row to a general key, which the utility runs do not know, is asked about as amount left
// unallocated; after Yes that amount stays on the group: it is neither closed nor booked on the
// code "*2", which is no cost centre. The same holds for an unknown receiver.
TEST(UtilityMonthly, AKeyShareForNoCostCentreStaysOnTheGroup)
{
    const struct {
        const char *name;
        std::function<void(allocation::Host &)> run;
    } runs[] = {
        {"monthly", [](allocation::Host &h) { allocation::utilityMonthly(h, allocation::UtilityBasis::Revenue); }},
        {"year to date", [](allocation::Host &h) { allocation::utilityYearToDate(h, false); }},
        {"one month of the year", [](allocation::Host &h) { allocation::utilityYearToDate(h, true); }},
    };
    for (const char *receiver : {"*2", "9999"}) {
        for (const auto &r : runs) {
            SCOPED_TRACE(std::string(r.name) + " " + receiver);
            UtilityFirm f;
            march(f);
            f.sql("TOLSIF.MDB", QStringLiteral("UPDATE Delitev SET PSTRM='%1' WHERE PSTRM='1020'").arg(receiver));
            StubHost host;
            ui::TestPrompter prompts;
            prompts.answerYes();
            r.run(host);
            ASSERT_EQ(prompts.calls().size(), 1u);
            EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("nerazdeljeno bi ostalo 200,00")))
                << prompts.last().text.toStdString();
            EXPECT_EQ(f.obol(QStringLiteral("Opis LIKE '%(K)' OR Opis LIKE 'PO KLJU%'")),
                      (QStringList{"31.03.2011|7100|605|300.00|REŽIJSKI PRIH (K)|S|P|NULL",
                                   "31.03.2011|1010|606|300.00|PO KLJUČU(7100)|S|NULL|NULL"}));
        }
    }
}

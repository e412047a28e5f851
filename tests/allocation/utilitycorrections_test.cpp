// The utility corrections over January to March 2012: cancel, closing and share rows of both
// stages, a second run on the same end date that replaces the first, and a start date after
// the end date that no longer waits for ever.
#include "allocation/utilityruns.h"
#include "utilityfixture.h"

using alloctest::StubHost;
using alloctest::UtilityFirm;

namespace {

void quarter(UtilityFirm &f)
{
    // Sector S: the expense kind of S on 3010 (300) and 3020 (150); head 3000 with 900 of the
    // revenue kind of S, 1000 revenues in all and 1200 costs; members' revenues 300 and 100.
    f.month("3010", "604", "S", "S", 100, "201201");
    f.month("3010", "604", "S", "S", 200, "201203");
    f.month("3020", "604", "S", "S", 150, "201202");
    f.month("3000", "603", "P", "S", 900, "201203");
    f.month("3000", "101", "P", "", 100, "201201");
    f.month("3000", "201", "S", "", 1200, "201202");
    f.month("3010", "101", "P", "", 300, "201201");
    f.month("3020", "101", "P", "", 100, "201203");
    // Internal: 510 with 800 of the revenue kind of R; productive 1010 and 1020 with 300 and
    // 100 of revenue; a revenue of kind 4100 and one in April count nowhere.
    f.month("510", "601", "P", "R", 800, "201202");
    f.month("1010", "101", "P", "", 300, "201201");
    f.month("1020", "101", "P", "", 100, "201202");
    f.month("1020", "4100", "P", "", 5000, "201202");
    f.month("1010", "101", "P", "", 7000, "201204");
    // The monthly shares of stage R in obol: taken back; one without "(R-PR)" is not.
    f.obolRow("2012-01-31", "1010", "602", 250, "S", QString::fromUtf8("STROŠKI REŽIJE(R-PR)"));
    f.obolRow("2012-02-29", "1010", "602", 350, "S", QString::fromUtf8("STROŠKI REŽIJE(R-PR)"));
    f.obolRow("2012-02-29", "1020", "602", 40, "S", QStringLiteral("drugo"));
}

// The bases of stage R are the revenues of 1010, 1020, 3010 and 3020 (300, 100, 300, 100);
// the head 3000 is left out.
const QStringList kRows = {
    "31.03.2012|3010|604|-300.00|KUMUL.POP.(S)|P|O|NULL",
    "31.03.2012|3020|604|-150.00|KUMUL.POP.(S)|P|O|NULL",
    "31.03.2012|3000|603|200.00|KUMUL.POP.(RP)|P|P|NULL",
    "31.03.2012|3010|604|825.00|KUMUL.POP.(S)|P|O|3000",
    "31.03.2012|3020|604|275.00|KUMUL.POP.(S)|P|O|3000",
    "31.03.2012|1010|602|-600.00|KUMUL.POP.(R-PR)|P|O|NULL",
    "31.03.2012|1010|602|300.00|KUMUL.POP.(R-PR)|P|O|510",
    "31.03.2012|1020|602|100.00|KUMUL.POP.(R-PR)|P|O|510",
    "31.03.2012|3010|602|300.00|KUMUL.POP.(R-PR)|P|O|510",
    "31.03.2012|3020|602|100.00|KUMUL.POP.(R-PR)|P|O|510",
};

// The window on the first quarter of 2012.
StubHost quarterHost()
{
    StubHost host;
    host.od = QStringLiteral("01.01.2012");
    host.dd = QStringLiteral("31.03.2012");
    return host;
}

} // namespace

TEST(UtilityCorrections, RevenueBasisAndASecondRunOnTheSameEndDate)
{
    UtilityFirm f;
    quarter(f);
    const QStringList monthly = f.obol();
    StubHost host = quarterHost();
    {
        ui::TestPrompter prompts;
        allocation::utilityCorrections(host, allocation::UtilityBasis::Revenue);
    }
    EXPECT_EQ(f.obol(), monthly + kRows);
    EXPECT_EQ(host.calls, (QStringList{"rebuild(01.03.2012-31.03.2012)", "kreirajTAB(0)", "polni_tab"}));
    // Again: the corrections of the period go first, the end month is rebuilt without them, and
    // the same rows come back.
    host.calls.clear();
    {
        ui::TestPrompter prompts;
        allocation::utilityCorrections(host, allocation::UtilityBasis::Revenue);
    }
    EXPECT_EQ(f.obol(), monthly + kRows);
    EXPECT_EQ(host.calls, (QStringList{"rebuild(01.03.2012-31.03.2012)", "kreirajTAB(0)", "polni_tab"}));
    // Each run builds the end month before it reckons.
    EXPECT_EQ(host.builds, (QStringList{"01.03.2012-31.03.2012", "01.03.2012-31.03.2012"}));
}

TEST(UtilityCorrections, CostBasis)
{
    UtilityFirm f;
    quarter(f);
    // Costs as bases: 1010 30, 1020 10 (its 2108 and 4000's costs are left out), the members
    // 3010 100 and 3020 300 of sector 30.
    f.month("1010", "201", "S", "", 30, "201201");
    f.month("1020", "2108", "S", "", 90, "201201"); // left out of the cost basis
    f.month("4000", "201", "S", "", 10, "201201");  // left out of the cost basis
    f.month("1020", "201", "S", "", 10, "201203");
    f.month("3010", "201", "S", "", 100, "201201");
    f.month("3020", "201", "S", "", 300, "201202");
    const QStringList monthly = f.obol();
    StubHost host = quarterHost();
    ui::TestPrompter prompts;
    allocation::utilityCorrections(host, allocation::UtilityBasis::Cost);
    // 3000's 1100 by the members' costs 100 : 300; 510's 800 by 30 : 10 : 100 : 300.
    const QStringList rows = {
        "31.03.2012|3010|604|-300.00|KUMUL.POP.(S)|P|O|NULL",
        "31.03.2012|3020|604|-150.00|KUMUL.POP.(S)|P|O|NULL",
        "31.03.2012|3000|603|200.00|KUMUL.POP.(RP)|P|P|NULL",
        "31.03.2012|3010|604|275.00|KUMUL.POP.(S)|P|O|3000",
        "31.03.2012|3020|604|825.00|KUMUL.POP.(S)|P|O|3000",
        "31.03.2012|1010|602|-600.00|KUMUL.POP.(R-PR)|P|O|NULL",
        "31.03.2012|1010|602|54.55|KUMUL.POP.(R-PR)|P|O|510",
        "31.03.2012|1020|602|18.18|KUMUL.POP.(R-PR)|P|O|510",
        "31.03.2012|3010|602|181.82|KUMUL.POP.(R-PR)|P|O|510",
        "31.03.2012|3020|602|545.45|KUMUL.POP.(R-PR)|P|O|510",
    };
    EXPECT_EQ(f.obol(), monthly + rows);
}

// Sector 30's members carry no costs: the head's 1100 (its revenue of kind S and the
// difference) would be closed, and its earlier shares taken back, with nothing spread anew. The
// run is refused, naming the sector, and nothing is changed.
TEST(UtilityCorrections, AnEmptyBasisIsRefusedBeforeWriting)
{
    UtilityFirm f;
    quarter(f);
    f.month("1010", "201", "S", "", 30, "201201");
    const QStringList before = f.snapshot();
    StubHost host = quarterHost();
    ui::TestPrompter prompts;
    prompts.answer(ui::vbOK);
    allocation::utilityCorrections(host, allocation::UtilityBasis::Cost);
    EXPECT_EQ(prompts.texts(), QStringList{"Delitev ni izvedena: osnova za delitev (stroški stroškovnih mest) je 0, "
                                           "zato ne bi bilo mogoče razdeliti:\r\nsektor 30 (3000): 1.100,00\r\n"
                                           "Nič ni bilo spremenjeno."});
    EXPECT_EQ(prompts.last().style, ui::vbExclamation);
    EXPECT_EQ(f.snapshot(), before);
    // The end month built before the run reckoned is rolled back: the window opens it as stored.
    EXPECT_EQ(host.calls, (QStringList{"kreirajTAB(0)", "polni_tab"}));
}

TEST(UtilityCorrections, AStartAfterTheEndDoesNotWaitForEver)
{
    UtilityFirm f;
    f.obolRow("2012-03-31", "1010", "604", 5, "P", QStringLiteral("KUMUL.POP.(S)"));
    StubHost host;
    host.od = QStringLiteral("01.04.2012");
    host.dd = QStringLiteral("31.03.2012");
    ui::TestPrompter prompts;
    prompts.answer(ui::vbOK);
    allocation::utilityCorrections(host, allocation::UtilityBasis::Revenue);
    // The period is refused before anything is deleted; the window is not refreshed.
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_TRUE(prompts.calls()[0].text.contains("datum od je kasnejši od datuma do"));
    EXPECT_EQ(f.obol(), QStringList{"31.03.2012|1010|604|5.00|KUMUL.POP.(S)|P|NULL|NULL"});
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST(UtilityCorrections, AMissingKindOfStageRPutsEverythingBack)
{
    UtilityFirm f;
    quarter(f);
    f.sql("GK.MDB", "DELETE FROM OBOLVSP WHERE vsp='602'");
    const QStringList before = f.snapshot();
    StubHost host = quarterHost();
    ui::TestPrompter prompts;
    prompts.answer(ui::vbOK);
    allocation::utilityCorrections(host, allocation::UtilityBasis::Revenue);
    EXPECT_EQ(prompts.texts(), QStringList{"VRSTA ODHODKA ZA INTERNE REŽIJSKE STROŠKE NI DEFINIRANA"});
    // The rows of stage S are taken back with the rest; the end month built before the run
    // reckoned went with them, so the window opens its statement as stored.
    EXPECT_EQ(f.snapshot(), before);
    EXPECT_EQ(host.calls, (QStringList{"kreirajTAB(0)", "polni_tab"}));
}

// The corrections spread stage R over whole months, so they take back the monthly shares of
// the same whole months: a share dated at the end of the last month, after the period's end,
// is taken back too (else it would stay beside the one spread again).
TEST(UtilityCorrections, StageRTakesBackFromTheMonthsItSpreads)
{
    UtilityFirm f;
    quarter(f);
    f.obolRow("2012-03-31", "1020", "602", 100, "S", QString::fromUtf8("STROŠKI REŽIJE(R-PR)"));
    StubHost host;
    host.od = QStringLiteral("01.01.2012");
    host.dd = QStringLiteral("30.03.2012");
    ui::TestPrompter prompts;
    allocation::utilityCorrections(host, allocation::UtilityBasis::Revenue);
    EXPECT_EQ(f.obol(QStringLiteral("izvor='P' AND Opis='KUMUL.POP.(R-PR)' AND Konto IS NULL")),
              (QStringList{"30.03.2012|1010|602|-600.00|KUMUL.POP.(R-PR)|P|O|NULL",
                           "30.03.2012|1020|602|-100.00|KUMUL.POP.(R-PR)|P|O|NULL"}));
}

// The utility run over the year to date (and its one-month twin): the stages key, sectors
// 30..37 and 40, internal overhead, with the overhead-marked centres left out of the bases.
#include "allocation/utilityruns.h"
#include "utilityfixture.h"

using alloctest::StubHost;
using alloctest::UtilityFirm;

namespace {

void yearToMarch(UtilityFirm &f)
{
    struct Row {
        const char *strm, *kind, *spo, *mesec;
        double znesek;
    };
    const Row rows[] = {
        {"7100", "201", "S", "201201", 300}, {"7100", "201", "S", "201203", 200},
        {"3000", "201", "S", "201202", 1200}, {"3000", "101", "P", "201203", 1000},
        {"3010", "201", "S", "201201", 400}, {"3020", "201", "S", "201203", 100}, {"3020", "2108", "S", "201203", 200},
        {"4000", "201", "S", "201202", 300}, {"4000", "101", "P", "201202", 100}, {"4010", "201", "S", "201203", 100},
        {"510", "201", "S", "201201", 1000}, {"510", "101", "P", "201203", 200},
        {"1010", "201", "S", "201203", 100}, {"1020", "201", "S", "201202", 50},
        {"9100", "201", "S", "201202", 999},  // marked as overhead: in no basis
        {"1010", "201", "S", "201204", 5000}, // after the end month
        {"1010", "201", "S", "201112", 7000}, // the year before
    };
    for (const Row &r : rows)
        f.month(QString::fromLatin1(r.strm), QString::fromLatin1(r.kind), r.spo, nullptr, r.znesek,
                QString::fromLatin1(r.mesec));
    // Earlier allocation rows of the year in the statement: cleared; one of December stays.
    f.month("1010", "606", "S", "K", 11, "201201");
    f.month("1010", "604", "S", "S", 12, "201202");
    f.month("1010", "602", "S", "R", 13, "201112");
}

} // namespace

TEST(UtilityYear, YearToDateTwice)
{
    UtilityFirm f;
    yearToMarch(f);
    f.obolRow("2012-03-31", "1010", "606", 5, "S");
    f.obolRow("2012-02-29", "1010", "606", 6, "S"); // of a month the year to date recomputes: replaced
    // Key: 7100's 500 by 0.6 / 0.4. Sectors: 3000 closes 200 over the costs of 3010 (400) and
    // 3020 (100, its 2108 left out); 4000 closes 200 onto 4010. Internal: 510's 800 over the
    // costs of 1010 100, 1020 50, 3010 400, 3020 100, 4010 100, 7100 500 (1250); 9100 is
    // marked as overhead and 4000 is a head.
    const QStringList rows = {
        "31.03.2012|7100|605|500.00|REŽIJSKI PRIH (K)|S|P|NULL",
        "31.03.2012|1010|606|300.00|PO KLJUČU(7100)|S|NULL|NULL",
        "31.03.2012|1020|606|200.00|PO KLJUČU(7100)|S|NULL|NULL",
        "31.03.2012|3000|603|200.00|REŽIJSKI PRIH (S)|S|P|NULL",
        "31.03.2012|3010|604|160.00|STROŠKI REŽIJE (S)|S|O|3000",
        "31.03.2012|3020|604|40.00|STROŠKI REŽIJE (S)|S|O|3000",
        "31.03.2012|4000|603|200.00|REŽIJSKI PRIH (S)|S|P|NULL",
        "31.03.2012|4010|604|200.00|STROŠKI REŽIJE (S)|S|O|4000",
        "31.03.2012|510|601|800.00|REŽIJSKI PRIH (R)|S|P|NULL",
        "31.03.2012|1010|602|64.00|STROŠKI REŽIJE(R-PR)|S|O|510",
        "31.03.2012|1020|602|32.00|STROŠKI REŽIJE(R-PR)|S|O|510",
        "31.03.2012|3010|602|256.00|STROŠKI REŽIJE(R-PR)|S|O|510",
        "31.03.2012|3020|602|64.00|STROŠKI REŽIJE(R-PR)|S|O|510",
        "31.03.2012|4010|602|64.00|STROŠKI REŽIJE(R-PR)|S|O|510",
        "31.03.2012|7100|602|320.00|STROŠKI REŽIJE(R-PR)|S|O|510",
    };
    const QString reapply = QStringLiteral("Kreiraj_obolDirektne(OBOL_KUMULATIVNI,201203,201203)");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        StubHost host;
        host.od = QStringLiteral("01.03.2012");
        host.dd = QStringLiteral("31.03.2012");
        ui::TestPrompter prompts;
        allocation::utilityYearToDate(host, false);
        EXPECT_EQ(f.obol(), rows);
        EXPECT_EQ(host.calls, (QStringList{reapply, reapply, reapply, "kreirajTAB(0)", "polni_tab"}));
        EXPECT_EQ(f.count("SELECT * FROM OBOL_KUMULATIVNI WHERE TIP IN ('S','K','R')"), 1);
    }
}

TEST(UtilityYear, WithoutAKeyRevenueKindNothingIsChanged)
{
    UtilityFirm f;
    yearToMarch(f);
    f.obolRow("2012-03-31", "1010", "606", 5, "S");
    f.obolRow("2012-03-31", "1010", "604", 7, "P");
    f.sql("GK.MDB", "DELETE FROM OBOLVSP WHERE vsp='605'");
    const QStringList before = f.snapshot();
    StubHost host;
    host.od = QStringLiteral("01.03.2012");
    host.dd = QStringLiteral("31.03.2012");
    ui::TestPrompter prompts;
    prompts.answer(ui::vbOK);
    allocation::utilityYearToDate(host, false);
    EXPECT_EQ(prompts.texts(), QStringList{"VRSTA PRIHODKA ZA  PRIHODKE PO KLJUČU NI DEFINIRANA"});
    EXPECT_EQ(f.snapshot(), before);
    // The end month built before the run reckoned is rolled back: the window opens it as stored.
    EXPECT_EQ(host.calls, (QStringList{"kreirajTAB(0)", "polni_tab"}));
}

// A stop of the statement build between two stages, or an error there: the year is as it was
// before the run, and the message says so in the user's words.
TEST(UtilityYear, AStopOrAnErrorBetweenStagesPutsEverythingBack)
{
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop);
        UtilityFirm f;
        yearToMarch(f);
        f.obolRow("2012-03-31", "1010", "606", 5, "S");
        f.obolRow("2012-03-31", "1010", "604", 7, "P");
        const QStringList before = f.snapshot();
        StubHost host;
        host.od = QStringLiteral("01.03.2012");
        host.dd = QStringLiteral("31.03.2012");
        int builds = 0;
        host.onDirektne = [&] {
            // The second build, after the sector stage, ends without finishing.
            if (++builds < 2)
                return;
            if (stop)
                throw obol::BuildStopped();
            throw vb::Error(3026, QStringLiteral("db"), QStringLiteral("Disk je poln."));
        };
        ui::TestPrompter prompts;
        prompts.answer(ui::vbOK);
        allocation::utilityYearToDate(host, false);
        ASSERT_EQ(prompts.calls().size(), 1u);
        if (stop)
            EXPECT_EQ(prompts.last().text, QStringLiteral("Delitev je bila prekinjena: nič ni bilo spremenjeno."));
        else
            EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral("Delitev ni bila izvedena: nič ni bilo spremenjeno.")));
        EXPECT_EQ(f.snapshot(), before);
        EXPECT_EQ(host.calls.mid(host.calls.size() - 2), (QStringList{"kreirajTAB(0)", "polni_tab"}));
    }
}

TEST(UtilityYear, OneMonthTwin)
{
    UtilityFirm f;
    yearToMarch(f);
    {
        StubHost host;
        host.od = QStringLiteral("01.02.2012");
        host.dd = QStringLiteral("31.03.2012");
        ui::TestPrompter prompts;
        prompts.answer(ui::vbOK);
        allocation::utilityYearToDate(host, true);
        EXPECT_EQ(prompts.texts(), QStringList{"Izbrano je obdobje večih mesecev. Delitev je možna samo za 1 mesec!"});
        EXPECT_TRUE(host.calls.isEmpty());
    }
    // March alone: 7100 has 200 of costs; 3000 costs nothing in March; 510 only revenues
    // (-200) over the March costs of 1010 100, 3020 100, 4010 100, 7100 200 (500).
    StubHost host;
    host.od = QStringLiteral("01.03.2012");
    host.dd = QStringLiteral("31.03.2012");
    ui::TestPrompter prompts;
    allocation::utilityYearToDate(host, true);
    EXPECT_EQ(f.obol(), (QStringList{
                            "31.03.2012|7100|605|200.00|REŽIJSKI PRIH (K)|S|P|NULL",
                            "31.03.2012|1010|606|120.00|PO KLJUČU(7100)|S|NULL|NULL",
                            "31.03.2012|1020|606|80.00|PO KLJUČU(7100)|S|NULL|NULL",
                            "31.03.2012|510|601|-200.00|REŽIJSKI PRIH (R)|S|P|NULL",
                            "31.03.2012|1010|602|-40.00|STROŠKI REŽIJE(R-PR)|S|O|510",
                            "31.03.2012|3020|602|-40.00|STROŠKI REŽIJE(R-PR)|S|O|510",
                            "31.03.2012|4010|602|-40.00|STROŠKI REŽIJE(R-PR)|S|O|510",
                            "31.03.2012|7100|602|-80.00|STROŠKI REŽIJE(R-PR)|S|O|510",
                        }));
    const QString rebuild = QStringLiteral("rebuild(01.03.2012-31.03.2012)");
    EXPECT_EQ(host.calls, (QStringList{rebuild, rebuild, rebuild, "kreirajTAB(0)", "polni_tab"}));
}

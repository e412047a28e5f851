// Long work that holds no transaction: another long work the user starts from inside its yields
// is refused in words naming both, and so are the commands that replace the firm's databases;
// the work run from the same handler (an export inside a printout run) is not refused.
#include "core/compaction.h"
#include "core/longwork.h"
#include "platform/vb/doevents.h"
#include "support/testprompter.h"

#include <gtest/gtest.h>

namespace {

// A handler the user starts while the work lets the user's keys and clicks run.
struct InsideTheWorksYield {
    InsideTheWorksYield() { ++vb::doEventsDepth; }
    ~InsideTheWorksYield() { --vb::doEventsDepth; }
};

} // namespace

TEST(LongWork, AnotherIsRefusedInWordsFromInsideTheYieldsAndTheFirmStays)
{
    ui::TestPrompter prompts;
    prompts.allowUnusedAnswers();
    {
        const auto totals = core::LongWork::start(QStringLiteral("Vrednost zalog"));
        ASSERT_TRUE(totals);
        EXPECT_EQ(core::longWorkRunning(), QStringList{QStringLiteral("Vrednost zalog")});
        // Called by the work's own handler: a part of the same work.
        EXPECT_TRUE(core::LongWork::start(QStringLiteral("Izvoz v Excel")));
        EXPECT_TRUE(prompts.calls().empty());
        {
            const InsideTheWorksYield user;
            prompts.answer(ui::vbOK);
            EXPECT_FALSE(core::LongWork::start(QStringLiteral("Prenos v Word")));
            ASSERT_EQ(prompts.calls().size(), 1u);
            EXPECT_EQ(prompts.calls()[0].text, "Opravila »Prenos v Word« ni mogoče začeti, dokler teče opravilo "
                                               "»Vrednost zalog«. Počakajte, da se opravilo konča, in ukaz ponovite.");
            EXPECT_EQ(prompts.calls()[0].title, "Prenos v Word");
            prompts.answer(ui::vbOK);
            EXPECT_TRUE(core::refuseWhileTaskHolds(QStringLiteral("Zamenjava podjetja")));
            ASSERT_EQ(prompts.calls().size(), 2u);
            EXPECT_EQ(prompts.calls()[1].text, "Ukaz \"Zamenjava podjetja\" ni mogoč, dokler teče opravilo programa. "
                                               "Opravilo »Vrednost zalog« še teče. Počakajte, da se opravilo konča, "
                                               "in ukaz ponovite.");
        }
    }
    // After the work everything starts again.
    EXPECT_TRUE(core::longWorkRunning().isEmpty());
    const InsideTheWorksYield user;
    EXPECT_TRUE(core::LongWork::start(QStringLiteral("Prenos v Word")));
    EXPECT_FALSE(core::refuseWhileTaskHolds(QStringLiteral("Zamenjava podjetja")));
    EXPECT_EQ(prompts.calls().size(), 2u);
}

// A window handed its work records the last work begun; what runs from its waits is refused only by
// work begun since, however deep in the user's waits each was begun: a printout run over a list
// that hands the window its sheet and waits is the work the window's run is a part of, a print
// the user started later from inside the same waits is not.
TEST(LongWork, OnlyWorkBegunSinceTheWindowWasHandedItsWorkRefusesItsRun)
{
    ui::TestPrompter prompts;
    prompts.allowUnusedAnswers();
    const auto printout = core::LongWork::start(QStringLiteral("Izpis obola"));
    ASSERT_TRUE(printout);
    const core::WorkSerial handed = core::longWorkSerial();
    EXPECT_EQ(handed, printout->serial());
    const InsideTheWorksYield waitingForTheSheet;
    EXPECT_FALSE(core::refuseInsideLongWork(QStringLiteral("Priprava izpisa"), handed));
    EXPECT_TRUE(core::LongWork::start(QStringLiteral("Natisni celoten dokument"), handed));
    EXPECT_TRUE(prompts.calls().empty());
    // Work begun and ended since counts no more; work begun since and running refuses.
    {
        const core::LongWork ended(QStringLiteral("Prikaz strani predogleda"));
    }
    const core::LongWork print(QStringLiteral("Natisni celoten dokument"));
    EXPECT_GT(print.serial(), handed);
    const InsideTheWorksYield insideThePrint;
    prompts.answer(ui::vbOK);
    EXPECT_TRUE(core::refuseInsideLongWork(QStringLiteral("Priprava izpisa"), handed));
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.calls()[0].text, "Opravila »Priprava izpisa« ni mogoče začeti, dokler teče opravilo "
                                       "»Natisni celoten dokument«. Počakajte, da se opravilo konča, in ukaz ponovite.");
    // Without work it is a part of, every work around refuses it.
    prompts.answer(ui::vbOK);
    EXPECT_FALSE(core::LongWork::start(QStringLiteral("Prenos v Word")));
    ASSERT_EQ(prompts.calls().size(), 2u);
    EXPECT_EQ(prompts.calls()[1].text, "Opravila »Prenos v Word« ni mogoče začeti, dokler tečeta opravili "
                                       "»Izpis obola«, »Natisni celoten dokument«. Počakajte, da se opravili končata, "
                                       "in ukaz ponovite.");
}

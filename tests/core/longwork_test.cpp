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

// A window handed its work records what the handing caller is a part of; what runs from its waits
// is refused only by other work, however deep in the user's waits each was begun: a printout run
// over a list that hands the window its sheet and waits is the work the window's run is a part
// of; a print the user started later from inside the same waits is not, and neither is work whose
// waits the window was handed its report inside of.
TEST(LongWork, OnlyWorkTheRunIsNoPartOfRefusesIt)
{
    ui::TestPrompter prompts;
    prompts.allowUnusedAnswers();
    const auto printout = core::LongWork::start(QStringLiteral("Izpis obola"));
    ASSERT_TRUE(printout);
    const core::PartOfWork handed = core::longWorkOfCaller();
    EXPECT_EQ(handed.upTo, printout->serial());
    EXPECT_TRUE(handed.notOf.empty());
    {
        const InsideTheWorksYield waitingForTheSheet;
        EXPECT_FALSE(core::refuseInsideLongWork(QStringLiteral("Priprava izpisa"), handed));
        EXPECT_TRUE(core::LongWork::start(QStringLiteral("Natisni celoten dokument"), handed.upTo));
        EXPECT_TRUE(prompts.calls().empty());
        // Work begun and ended since counts no more; work begun since and running refuses.
        {
            const core::LongWork ended(QStringLiteral("Prikaz strani predogleda"));
        }
        const core::LongWork print(QStringLiteral("Natisni celoten dokument"));
        EXPECT_GT(print.serial(), handed.upTo);
        const InsideTheWorksYield insideThePrint;
        prompts.answer(ui::vbOK);
        EXPECT_TRUE(core::refuseInsideLongWork(QStringLiteral("Priprava izpisa"), handed));
        ASSERT_EQ(prompts.calls().size(), 1u);
        EXPECT_EQ(prompts.calls()[0].text, "Opravila »Priprava izpisa« ni mogoče začeti, dokler teče opravilo "
                                           "»Natisni celoten dokument«. Počakajte, da se opravilo konča, in ukaz "
                                           "ponovite.");
        // Without work it is a part of, every work around refuses it.
        prompts.answer(ui::vbOK);
        EXPECT_FALSE(core::LongWork::start(QStringLiteral("Prenos v Word")));
        ASSERT_EQ(prompts.calls().size(), 2u);
        EXPECT_EQ(prompts.calls()[1].text, "Opravila »Prenos v Word« ni mogoče začeti, dokler tečeta opravili "
                                           "»Izpis obola«, »Natisni celoten dokument«. Počakajte, da se opravili "
                                           "končata, in ukaz ponovite.");
    }
    // A report handed over inside the printout's waits (from another window) is no part of it.
    const InsideTheWorksYield anotherWindow;
    const core::PartOfWork inside = core::longWorkOfCaller();
    EXPECT_EQ(inside.notOf, std::vector<core::WorkSerial>{printout->serial()});
    prompts.answer(ui::vbOK);
    EXPECT_TRUE(core::refuseInsideLongWork(QStringLiteral("Priprava izpisa"), inside));
    ASSERT_EQ(prompts.calls().size(), 3u);
    EXPECT_EQ(prompts.calls()[2].text, "Opravila »Priprava izpisa« ni mogoče začeti, dokler teče opravilo "
                                       "»Izpis obola«. Počakajte, da se opravilo konča, in ukaz ponovite.");
}

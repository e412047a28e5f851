// While a task of the program holds the own database's transaction and lets the user work, the
// maintenance command closes nothing and says why, and a save refused because of the task says
// that it waits for the task's end and keeps the typing, instead of a retry that could only be
// refused again while the question runs inside the task's wait.
#include "core/compaction.h"
#include "core/globals.h"
#include "core/lockretry.h"
#include "platform/db/connection.h"
#include "platform/db/fixture.h"
#include "platform/vb/doevents.h"
#include "platform/vb/error.h"
#include "support/ownconnections.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace {

// A handler the user starts while a task waits for the user's keys and clicks (DoEvents).
struct TaskWaitHandler {
    TaskWaitHandler() { ++vb::doEventsDepth; }
    ~TaskWaitHandler() { --vb::doEventsDepth; }
};

struct HeldOwnDatabase {
    HeldOwnDatabase()
    {
        core::resetGlobals();
        dbtest::runPlainSql(path, "CREATE TABLE obol (STRM VARCHAR(15), ZNESEK CURRENCY); INSERT INTO obol VALUES ('1', 5);");
        testsupport::openOwnConnections(path, false);
    }
    ~HeldOwnDatabase()
    {
        core::closeOwnConnections();
        core::resetGlobals();
    }
    testsupport::TempDir dir;
    QString path = dir.file(QStringLiteral("ZEV.MDB"));
};

} // namespace

TEST(HeldByTask, MaintenanceIsRefusedInWordsAndTheTasksWorkIsStoredOnce)
{
    HeldOwnDatabase own;
    ui::TestPrompter prompts;
    prompts.allowUnusedAnswers();
    const auto &c = core::connections();
    const auto zev = c.cnZev, shape = c.cnZevShape;
    zev->BeginTrans(); // the statement build
    zev->Execute(QStringLiteral("INSERT INTO obol VALUES ('2', 7)"));
    {
        const TaskWaitHandler user;
        prompts.answer(ui::vbOK);
        EXPECT_NE(core::maintainOwnDatabase(), core::Maintenance::Compacted);
        ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join('\n').toStdString();
        EXPECT_EQ(prompts.calls()[0].text,
                  "Ukaz \"Vzdrževanje\" ni mogoč, dokler drugo opravilo programa (npr. gradnja obola, uvoz plana ali "
                  "delitev) spreminja podatkovno bazo ZEV.MDB. Počakajte, da se opravilo konča, in ukaz ponovite.");
        EXPECT_EQ(prompts.calls()[0].title, "Napaka");
    }
    // The same connections, open, the transaction whole.
    EXPECT_EQ(c.cnZev, zev);
    EXPECT_EQ(c.cnZevShape, shape);
    EXPECT_TRUE(zev->isOpen() && shape->isOpen());
    zev->Execute(QStringLiteral("INSERT INTO obol VALUES ('3', 9)"));
    EXPECT_NO_THROW(zev->CommitTrans());
    EXPECT_EQ(dbtest::queryText(own.path, "SELECT group_concat(STRM || ':' || ZNESEK) FROM (SELECT * FROM obol ORDER BY STRM)"),
              "1:5,2:7,3:9");
    // After the task the maintenance runs.
    prompts.answerYes();
    prompts.answer(ui::vbOK);
    EXPECT_EQ(core::maintainOwnDatabase(), core::Maintenance::Compacted);
}

TEST(HeldByTask, ASaveRefusedByTheTaskSaysItWaitsAndKeepsTheTyping)
{
    HeldOwnDatabase own;
    const auto &c = core::connections();
    c.cnZev->BeginTrans();
    c.cnZev->Execute(QStringLiteral("INSERT INTO obol VALUES ('2', 7)"));
    const struct {
        const char *name;
        core::LockedWrite what;
        std::shared_ptr<db::Connection> cn; // the save's connection
        const char *kept;
    } cases[] = {
        {"save on the task's connection", core::LockedWrite::Save, c.cnZev, "Vneseni podatki ostanejo v oknu"},
        {"save on the other connection", core::LockedWrite::Save, c.cnZevShape, "Vneseni podatki ostanejo v oknu"},
        {"delete", core::LockedWrite::Delete, c.cnZevShape, "Zapis ni izbrisan"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        k.cn->setCommandTimeout(1);
        ui::TestPrompter prompts;
        prompts.allowUnusedAnswers();
        prompts.answer(ui::vbOK);
        int tries = 0;
        bool done = true;
        {
            const TaskWaitHandler user;
            done = core::retryWhileLocked(
                [&] {
                    ++tries;
                    k.cn->Execute(QStringLiteral("UPDATE obol SET ZNESEK = 1"));
                },
                QStringLiteral("Tabela"), k.what);
        }
        EXPECT_FALSE(done);
        EXPECT_EQ(tries, 1);
        ASSERT_EQ(prompts.calls().size(), 1u);
        const auto &box = prompts.calls()[0];
        EXPECT_EQ(box.style & 0xF, ui::vbOKOnly) << "a retry that cannot succeed inside the task's wait";
        EXPECT_TRUE(box.text.startsWith("Podatkovno bazo ZEV.MDB ravnokar spreminja drugo opravilo programa"))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.contains("konča")) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QString::fromUtf8(k.kept))) << box.text.toStdString();
        EXPECT_FALSE(box.text.contains("drug uporabnik")) << box.text.toStdString();
        EXPECT_FALSE(box.text.contains("Poskus")) << box.text.toStdString();
    }
    c.cnZev->CommitTrans();
    // Without a task the question offers the retry as before.
    ui::TestPrompter prompts;
    prompts.answer(ui::vbCancel);
    EXPECT_FALSE(core::askRetryLocked(QStringLiteral("Zaklenjeno."), QStringLiteral("Tabela")));
    EXPECT_EQ(prompts.last().style & 0xF, ui::vbRetryCancel);
}

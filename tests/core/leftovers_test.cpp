// What an upgrade or a compaction that died left beside the own database is removed at the next
// start, but only while no other program has the database open.
#include "core/globals.h"
#include "core/registry.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "support/testprompter.h"
#include "shell/firmfixture.h"
#include "support/childprocess.h"
#include "support/otherprogram.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using shelltest::Firm;

namespace {

struct Host : core::RegistryHost {
    bool firmMenuVisible() const override { return true; }
    void checkFirm(int) override {}
    void setBigLabel(const QString &, double) override {}
    void setTitle(const QString &) override {}
    void runUpgrade(const QString &) override {}
    void hideTasks() override {}
    void showTasks(std::shared_ptr<db::Recordset>) override {}
};

const QStringList kLeftovers{"ZEV.OLD.tmp", "ZEVUPG.MDB", "ZEVUPG.MDB.tmp", "ZEVUPG.LDB", "ZEV.MDN", "ZEV.MDB.tmp"};

QStringList present(const Firm &f)
{
    QStringList out;
    for (const QString &name : kLeftovers)
        if (QFileInfo::exists(f.dir.file(name)))
            out << name;
    return out;
}

void leave(Firm &f)
{
    f.ini(QStringLiteral("ZEV.ini"), QStringLiteral("[PROGRAM]\nfirma=Glavna\n") + Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("X")));
    for (const QString &name : kLeftovers)
        f.dir.write(name, "ostanek");
    // The lock file of a process that was killed: a file nobody holds a lock on.
    f.dir.write(QStringLiteral("ZEV.LDB"), "");
}

} // namespace

TEST(Leftovers, TheNextStartRemovesWhatADeadUpgradeLeft)
{
    Firm f;
    leave(f);
    ui::TestPrompter prompts;
    Host host;
    core::odpribaze(host);
    EXPECT_EQ(present(f), QStringList{});
    EXPECT_TRUE(core::connections().cnZev->isOpen());
    EXPECT_TRUE(QFileInfo::exists(f.dir.file(QStringLiteral("ZEV.MDB"))));
}

// Another user: has the own database open until a line arrives on its input.
TEST(LeftoversOtherUser, DISABLED_HoldsTheDatabaseOpen)
{
    auto cn = db::Connection::create();
    cn->Open(shelltest::jet(qEnvironmentVariable("ZEV_TEST_OWN_DB")));
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    (void)std::fgets(line, sizeof line, stdin);
    cn->Close();
}

TEST(Leftovers, NothingIsRemovedWhileAnotherProgramHasTheDatabaseOpen)
{
    Firm f;
    leave(f);
    auto other = testsupport::startChildTest(QStringLiteral("LeftoversOtherUser.DISABLED_HoldsTheDatabaseOpen"),
                                             {{QStringLiteral("ZEV_TEST_OWN_DB"), f.dir.file(QStringLiteral("ZEV.MDB"))}});
    QByteArray out;
    ASSERT_TRUE(testsupport::waitForWord(*other, "ready", out)) << out.toStdString();
    {
        ui::TestPrompter prompts;
        Host host;
        core::odpribaze(host);
        // Its upgrade may be the one under way: everything stays.
        EXPECT_EQ(present(f), kLeftovers);
    }
    other->write("go\n");
    other->closeWriteChannel();
    EXPECT_TRUE(testsupport::childPassed(*other));
}

// The lock that keeps two users from building one period at once: held only by a build that is
// alive, on whichever computer it runs, and never standing in for another fault.
#include "obolfixture.h"

#include "obol/kreirajobol.h"
#include "obol/periodtables.h"
#include "platform/vb/error.h"
#include "support/otherprogram.h"
#include "support/smalldisk.h"
#include "support/testsupport.h"

#include <QFile>
#include <QThread>

#include <cstdio>

#include <gtest/gtest.h>

using namespace oboltest;

namespace {

const QString kTable = QStringLiteral("Obol_01032012_31032012");

// Another user's build of March 2012 that holds the period until it is killed.
TEST(PeriodBuildLockHolder, DISABLED_HoldsUntilKilled)
{
    const QString dir = qEnvironmentVariable("ZEV_TEST_FIRM");
    ASSERT_FALSE(dir.isEmpty());
    auto &c = core::connections();
    c.cnZev = db::Connection::create();
    c.cnZev->Open(jet(dir + "/ZEV.MDB"));
    obol::PeriodBuildLock lock(kTable);
    std::printf(lock.acquired() ? "ready\n" : "refused\n");
    std::fflush(stdout);
    for (int i = 0; i < 120; ++i)
        QThread::sleep(1);
}

// One period of one database is held once, whichever path each user's settings reach the
// database by (a folder reached through a symbolic link).
TEST(PeriodBuildLock, APeriodIsHeldOnceWhicheverPathReachesTheDatabase)
{
    Firm f;
    testsupport::TempDir links;
    const QString linked = links.file(QStringLiteral("firma"));
    ASSERT_TRUE(QFile::link(f.dir.path(), linked));
    auto &c = core::connections();
    const auto own = c.cnZev;
    auto throughLink = db::Connection::create();
    throughLink->Open(jet(linked + QStringLiteral("/ZEV.MDB")));
    c.cnZev = throughLink;
    {
        obol::PeriodBuildLock first(kTable);
        EXPECT_TRUE(first.acquired());
        c.cnZev = own;
        obol::PeriodBuildLock second(kTable);
        EXPECT_FALSE(second.acquired());
    }
    c.cnZev = own;
    throughLink->Close();
    obol::PeriodBuildLock again(kTable);
    EXPECT_TRUE(again.acquired());
}

TEST(PeriodBuildLock, ABuildKilledOnAnotherComputerKeepsThePeriodFromNobody)
{
    if (!testsupport::accountsAvailable())
        GTEST_SKIP() << "a child with a host name of its own needs a test run as root";
    Firm f;
    auto child = testsupport::startChildTestOnAnotherComputer(QStringLiteral("PeriodBuildLockHolder.DISABLED_HoldsUntilKilled"),
                                                              {{QStringLiteral("ZEV_TEST_FIRM"), f.dir.path()}});
    QByteArray out;
    const bool ready = testsupport::waitForWord(*child, "ready", out);
    if (!ready && child->exitCode() == 97)
        GTEST_SKIP() << "no host name of its own for a child here";
    ASSERT_TRUE(ready) << out.toStdString();
    {
        // While the other build runs, the period is refused.
        obol::PeriodBuildLock mine(kTable);
        EXPECT_FALSE(mine.acquired());
    }
    child->kill();
    ASSERT_TRUE(child->waitForFinished(10000));
    // Its computer's process is gone: the period is free at once, not after a day.
    obol::PeriodBuildLock mine(kTable);
    EXPECT_TRUE(mine.acquired());
    // A second build of this process is refused like another user's.
    obol::PeriodBuildLock again(kTable);
    EXPECT_FALSE(again.acquired());
}

TEST(PeriodBuildLock, AFullDiskIsSaidToBeFullNotAnotherUsersBuild)
{
    testsupport::SmallDisk disk(4096);
    if (!disk.mounted())
        GTEST_SKIP() << "a small disk of its own needs a test run as root";
    Firm f;
    f.posting("2012-03-10", "4000", "1100", 30, 0);
    // The own database on the small disk.
    auto &c = core::connections();
    core::closeQuietly(c.cnZev);
    core::closeQuietly(c.cnZevShape);
    ASSERT_TRUE(QFile::copy(f.file("ZEV.MDB"), disk.file(QStringLiteral("ZEV.MDB"))));
    auto &s = core::settings();
    s.zevConnStr = jet(disk.file(QStringLiteral("ZEV.MDB")));
    s.zevShapeConnStr = shape(disk.file(QStringLiteral("ZEV.MDB")));
    c.cnZevShape = db::Connection::create();
    c.cnZevShape->Open(s.zevShapeConnStr);
    c.cnZev = db::Connection::create();
    c.cnZev->Open(s.zevConnStr);
    core::attachOwnDatabases();
    f.openKinds(obol::Mode::Period);
    disk.fill();

    obol::PeriodBuildLock lock(kTable);
    EXPECT_TRUE(lock.acquired());
    obol::BuildRequest r;
    r.mode = obol::Mode::Period;
    r.tdatumod = d(1, 3, 2012);
    r.Mdatumdo = d(31, 3, 2012);
    r.imetab = kTable;
    RecordingProgress p;
    try {
        obol::Kreiraj_obol(f.state, r, p);
        ADD_FAILURE() << "built on a full disk";
    } catch (const vb::Error &e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("ni dovolj prostora"))) << e.description().toStdString();
    }
    core::closeQuietly(c.cnZev);
    core::closeQuietly(c.cnZevShape);
}

} // namespace

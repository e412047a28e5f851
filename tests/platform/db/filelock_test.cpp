// The users of a database file are known by the file itself: a user for whom the folder is
// read-only (who can make no lock file beside the database) and a user who reaches the file by
// another name (a hard link) are both seen by the exclusive use that replaces the file, and a
// file with several names gets no lock file beside any of them.
#include "fixture.h"

#include "platform/db/dberror.h"
#include "platform/db/sqlitebackend.h"
#include "platform/vb/error.h"
#include "support/childprocess.h"
#include "support/otherprogram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Another user of the database named in its task: opens it, says "ready" (or why it could not)
// and keeps it open until its input has a line.
TEST(FileLockUser, DISABLED_Holds)
{
    const QString path = qEnvironmentVariable("ZEV_TEST_DB");
    ASSERT_FALSE(path.isEmpty());
    try {
        auto cn = dbtest::openJet(path);
        (void)dbtest::openQuery(cn, QStringLiteral("SELECT count(*) AS n FROM t"));
        std::printf("ready\n");
        std::fflush(stdout);
        char line[16];
        (void)std::fgets(line, sizeof line, stdin);
        cn->Close();
    } catch (const vb::Error &e) {
        std::printf("failed:%ld:%s\n", e.number(), e.description().toUtf8().constData());
    }
}

// What an exclusive use of `path` gets: 0 when it was held, else the error's number.
long exclusiveUseOf(const QString &path)
{
    try {
        db::ExclusiveFileUse use(path);
        return 0;
    } catch (const vb::Error &e) {
        return e.number();
    }
}

void letGoOfChild(QProcess &p)
{
    p.write("go\n");
    p.closeWriteChannel();
    p.waitForFinished(30000);
}

} // namespace

TEST(FileLock, AUserOfAReadOnlyFolderIsSeenByTheExclusiveUse)
{
    if (!testsupport::accountsAvailable())
        GTEST_SKIP() << "a user of another account needs a test run as root";
    dbtest::Fixture f;
    const QString path = f.create("ZEV.MDB", "CREATE TABLE t (k INTEGER); INSERT INTO t VALUES (1);");
    // The folder is the owner's alone to change; the database may be read by everybody.
    ASSERT_EQ(::chmod(QFile::encodeName(f.dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    auto reader = testsupport::startChildTestAs(testsupport::kFirstAccount, QStringLiteral("FileLockUser.DISABLED_Holds"),
                                                {{QStringLiteral("ZEV_TEST_DB"), path}});
    QByteArray out;
    ASSERT_TRUE(testsupport::waitForWord(*reader, "ready", out)) << out.toStdString();
    // It could make no lock file, and is seen all the same.
    EXPECT_FALSE(QFileInfo::exists(f.dir.file("ZEV.LDB")));
    EXPECT_EQ(exclusiveUseOf(path), db::dberr::InUseExclusive);
    letGoOfChild(*reader);
    EXPECT_EQ(exclusiveUseOf(path), 0);
}

TEST(FileLock, AUserByAnotherNameIsSeenAndTheFileGetsNoLockFileOfItsOwn)
{
    dbtest::Fixture f;
    const QString path = f.create("ZEV.MDB", "CREATE TABLE t (k INTEGER); INSERT INTO t VALUES (1);");
    const QString other = f.dir.file("FIRMA.MDB");
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    auto user = testsupport::startChildTest(QStringLiteral("FileLockUser.DISABLED_Holds"),
                                            {{QStringLiteral("ZEV_TEST_DB"), other}});
    QByteArray out;
    ASSERT_TRUE(testsupport::waitForWord(*user, "ready", out)) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(f.dir.file("FIRMA.LDB")));
    EXPECT_FALSE(QFileInfo::exists(f.dir.file("ZEV.LDB")));
    EXPECT_EQ(exclusiveUseOf(path), db::dberr::InUseExclusive);
    letGoOfChild(*user);
    EXPECT_EQ(exclusiveUseOf(path), 0);
    // This process by both names: one user of one file.
    {
        auto a = f.open("ZEV.MDB");
        auto b = f.open("FIRMA.MDB");
        EXPECT_TRUE(db::isDatabaseFileInUse(other));
        a->Close();
        EXPECT_TRUE(db::isDatabaseFileInUse(path));
        b->Close();
        EXPECT_FALSE(db::isDatabaseFileInUse(path));
    }
    EXPECT_FALSE(QFileInfo::exists(f.dir.file("FIRMA.LDB")));
    EXPECT_FALSE(QFileInfo::exists(f.dir.file("ZEV.LDB")));
}

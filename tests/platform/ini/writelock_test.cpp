// The lock under which a settings file is written: only a writer that is alive holds it, on
// whichever computer it runs; one that holds it too long makes the write fail with the reason.
#include "platform/ini/profile.h"

#include "support/otherprogram.h"
#include "support/testsupport.h"

#include <QFile>
#include <QLockFile>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A writer of another computer: takes the lock file of its task ("qlockfile": a lock file with
// the process's and computer's name in it; "record": a record lock on the file), says "ready"
// and stays until it is killed or its input has a line.
TEST(IniLockHolder, DISABLED_Holds)
{
    const QString file = qEnvironmentVariable("ZEV_TEST_INI_LOCK");
    ASSERT_FALSE(file.isEmpty());
    QLockFile named(file);
    if (qEnvironmentVariable("ZEV_TEST_INI_HOW") == QLatin1String("qlockfile")) {
        ASSERT_TRUE(named.tryLock(0));
    } else {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT, 0666);
        ASSERT_GE(fd, 0);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_len = 1;
        ASSERT_EQ(::fcntl(fd, F_SETLK, &fl), 0);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    (void)std::fgets(line, sizeof line, stdin);
}

std::unique_ptr<QProcess> holder(const QString &lockFile, const QString &how)
{
    return testsupport::startChildTestOnAnotherComputer(
        QStringLiteral("IniLockHolder.DISABLED_Holds"),
        {{QStringLiteral("ZEV_TEST_INI_LOCK"), lockFile}, {QStringLiteral("ZEV_TEST_INI_HOW"), how}});
}

TEST(SharedIni, AWriterThatDiedOnAnotherComputerHoldsNothing)
{
    if (!testsupport::accountsAvailable())
        GTEST_SKIP() << "a child with a host name of its own needs a test run as root";
    for (const QString &how : {QStringLiteral("qlockfile"), QStringLiteral("record")}) {
        SCOPED_TRACE(how.toStdString());
        testsupport::TempDir dir;
        const QString file = dir.write(QStringLiteral("ZEV.ini"), "[PROGRAM]\r\nTISK=XP\r\n");
        auto p = holder(file + QStringLiteral(".lock"), how);
        QByteArray out;
        const bool ready = testsupport::waitForWord(*p, "ready", out);
        if (!ready && p->exitCode() == 97)
            GTEST_SKIP() << "no host name of its own for a child here";
        ASSERT_TRUE(ready) << out.toStdString();
        p->kill();
        ASSERT_TRUE(p->waitForFinished(10000));
        // Its lock file is still there; the write goes through at once all the same.
        EXPECT_TRUE(QFile::exists(file + QStringLiteral(".lock")));
        EXPECT_TRUE(ini::writeString(QStringLiteral("FIRMA"), QStringLiteral("IME"), QStringLiteral("Demo"), file));
        EXPECT_EQ(dir.read(QStringLiteral("ZEV.ini")), QByteArray("[PROGRAM]\r\nTISK=XP\r\n[FIRMA]\r\nIME=Demo\r\n"));
    }
}

TEST(SharedIni, AWriterThatHoldsTheFileTooLongFailsTheWriteWithTheReason)
{
    if (!testsupport::accountsAvailable())
        GTEST_SKIP() << "a child with a host name of its own needs a test run as root";
    testsupport::TempDir dir;
    const QByteArray before("[PROGRAM]\r\nTISK=XP\r\n");
    const QString file = dir.write(QStringLiteral("ZEV.ini"), before);
    auto p = holder(file + QStringLiteral(".lock"), QStringLiteral("record"));
    QByteArray out;
    const bool ready = testsupport::waitForWord(*p, "ready", out);
    if (!ready && p->exitCode() == 97)
        GTEST_SKIP() << "no host name of its own for a child here";
    ASSERT_TRUE(ready) << out.toStdString();
    QString why;
    EXPECT_FALSE(ini::writeString(QStringLiteral("FIRMA"), QStringLiteral("IME"), QStringLiteral("Demo"), file, &why));
    EXPECT_EQ(why, QStringLiteral("datoteko ravnokar zapisuje drug uporabnik"));
    EXPECT_EQ(dir.read(QStringLiteral("ZEV.ini")), before);
    p->write("go\n");
    p->closeWriteChannel();
    ASSERT_TRUE(p->waitForFinished(10000));
    EXPECT_TRUE(ini::writeString(QStringLiteral("FIRMA"), QStringLiteral("IME"), QStringLiteral("Demo"), file));
}

} // namespace

// One settings file written by two processes at once (two users switching firm together): no
// write loses the keys of the other.
#include "platform/ini/profile.h"

#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

constexpr int kKeys = 150;

// One user: writes its own keys into the file named in its task, each into its own section
// and into one section both share.
TEST(SharedIniWriter, DISABLED_WritesItsKeys)
{
    const QString file = qEnvironmentVariable("ZEV_TEST_INI_FILE");
    const QString user = qEnvironmentVariable("ZEV_TEST_INI_USER");
    ASSERT_FALSE(file.isEmpty());
    for (int i = 0; i < kKeys; ++i) {
        ASSERT_TRUE(ini::writeString(QStringLiteral("FIRMA") + user, QStringLiteral("kljuc%1").arg(i),
                                     QStringLiteral("vrednost %1").arg(i), file));
        ASSERT_TRUE(ini::writeString(QStringLiteral("PROGRAM"), QStringLiteral("u%1_%2").arg(user).arg(i),
                                     user, file));
    }
}

TEST(SharedIni, TwoProcessesWritingOneFileKeepEveryKey)
{
    testsupport::TempDir dir;
    const QString file = dir.write(QStringLiteral("ZEV.ini"), "[PROGRAM]\r\nTISK=XP\r\n");
    std::vector<std::unique_ptr<QProcess>> users;
    for (const char *user : {"1", "2"}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZEV_TEST_INI_FILE"), file);
        env.insert(QStringLiteral("ZEV_TEST_INI_USER"), QString::fromLatin1(user));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SharedIniWriter.DISABLED_WritesItsKeys"), QStringLiteral("--gtest_also_run_disabled_tests")});
        users.push_back(std::move(p));
    }
    for (auto &p : users) {
        ASSERT_TRUE(p->waitForFinished(120000));
        const QByteArray out = p->readAll();
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    }
    EXPECT_EQ(ini::readString("PROGRAM", "TISK", "?", 255, file), "XP");
    int missing = 0;
    for (const char *user : {"1", "2"})
        for (int i = 0; i < kKeys; ++i) {
            const QString u = QString::fromLatin1(user);
            if (ini::readString(QStringLiteral("FIRMA") + u, QStringLiteral("kljuc%1").arg(i), "?", 255, file)
                    != QStringLiteral("vrednost %1").arg(i)
                || ini::readString("PROGRAM", QStringLiteral("u%1_%2").arg(u).arg(i), "?", 255, file) != u)
                ++missing;
        }
    EXPECT_EQ(missing, 0);
    // Nothing of the writing is left beside the file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ZEV.ini"});
}

} // namespace

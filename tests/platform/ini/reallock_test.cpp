// A settings file named through a symbolic link (another folder's ZEV.ini pointing at the shared
// one): its writers take the lock of the real file, whichever name they write it by, and the new
// version replaces the real file, never the link.
#include "platform/ini/profile.h"
#include "platform/vb/recordlock.h"

#include "support/testsupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(SettingsLock, AWriteThroughALinkTakesTheLockOfTheRealFile)
{
    testsupport::TempDir shared, other;
    const QByteArray before("[PROGRAM]\r\nTISK=XP\r\n");
    const QString real = shared.write(QStringLiteral("ZEV.ini"), before);
    const QString link = other.file(QStringLiteral("ZEV.ini"));
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(link).constData()), 0);
    {
        // Another writer of the real file is in the middle of its write.
        vb::RecordLock writer(real + QStringLiteral(".lock"));
        ASSERT_TRUE(writer.held());
        QString why;
        EXPECT_FALSE(ini::writeString(QStringLiteral("FIRMA"), QStringLiteral("IME"), QStringLiteral("Demo"), link, &why));
        EXPECT_EQ(why, QStringLiteral("datoteko ravnokar zapisuje drug uporabnik"));
        EXPECT_EQ(shared.read(QStringLiteral("ZEV.ini")), before);
    }
    EXPECT_TRUE(ini::writeString(QStringLiteral("FIRMA"), QStringLiteral("IME"), QStringLiteral("Demo"), link));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(shared.read(QStringLiteral("ZEV.ini")), QByteArray("[PROGRAM]\r\nTISK=XP\r\n[FIRMA]\r\nIME=Demo\r\n"));
    EXPECT_FALSE(QFile::exists(link + QStringLiteral(".lock")));
}

} // namespace

// Replacing a file whole: the new bytes are there only when every step went through; a disk that
// takes nothing more leaves the old file as it was, no temporary behind, and a reason in words.
#include "platform/files/replacefile.h"
#include "support/smalldisk.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

mode_t modeOf(const QString &path)
{
    struct stat s {};
    ::stat(QFile::encodeName(path).constData(), &s);
    return s.st_mode & 07777;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST(ReplaceFile, NewAndReplacedFilesTheirPermissionsAndLinks)
{
    testsupport::TempDir dir;
    const mode_t mask = ::umask(022);
    // A new file: readable and writable as the umask allows.
    EXPECT_TRUE(files::replaceFile(dir.file("nova.txt"), "ena"));
    EXPECT_EQ(bytes(dir.file("nova.txt")), "ena");
    EXPECT_EQ(modeOf(dir.file("nova.txt")), mode_t(0644));

    // A replaced file keeps its own permissions.
    ::chmod(QFile::encodeName(dir.file("nova.txt")).constData(), 0600);
    EXPECT_TRUE(files::replaceFile(dir.file("nova.txt"), "dve"));
    EXPECT_EQ(bytes(dir.file("nova.txt")), "dve");
    EXPECT_EQ(modeOf(dir.file("nova.txt")), mode_t(0600));

    // A link stays a link; the file it points to takes the new bytes.
    ASSERT_TRUE(QFile::link(dir.file("nova.txt"), dir.file("povezava.txt")));
    EXPECT_TRUE(files::replaceFile(dir.file("povezava.txt"), "tri"));
    EXPECT_TRUE(QFileInfo(dir.file("povezava.txt")).isSymLink());
    EXPECT_EQ(bytes(dir.file("nova.txt")), "tri");
    EXPECT_EQ(entries(dir.path()), (QStringList{"nova.txt", "povezava.txt"})) << "no temporary left behind";
    ::umask(mask);

    // Written piece by piece: nothing changes before the commit, and a file given up stays as it was.
    {
        files::ReplacementFile f(dir.file("nova.txt"));
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.write(QByteArray(100000, 'a')));
        ASSERT_TRUE(f.write("b"));
        EXPECT_EQ(bytes(dir.file("nova.txt")), "tri");
    }
    EXPECT_EQ(bytes(dir.file("nova.txt")), "tri");
    files::ReplacementFile f(dir.file("nova.txt"));
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.write(QByteArray(100000, 'a')));
    ASSERT_TRUE(f.write("b"));
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(bytes(dir.file("nova.txt")), QByteArray(100000, 'a') + "b");
    EXPECT_EQ(entries(dir.path()), (QStringList{"nova.txt", "povezava.txt"}));
}

TEST(ReplaceFile, ADiskThatTakesNothingMoreKeepsTheOldFile)
{
    enum class Block { Full, ReadOnly, RoomForAPart };
    const struct {
        Block block;
        const char *name;
        qsizetype size;
    } cases[] = {{Block::Full, "full", 10}, {Block::ReadOnly, "read-only", 10}, {Block::RoomForAPart, "a part", 400000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::SmallDisk disk(256);
        if (!disk.mounted())
            GTEST_SKIP() << "a small disk of its own needs a test run as root";
        const QString file = disk.file("ZEV.ini");
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[FIRMA]\r\nIME=Stara\r\n");
        }
        if (c.block == Block::Full) {
            disk.fill();
        } else if (c.block == Block::ReadOnly) {
            ASSERT_TRUE(disk.makeReadOnly());
        }
        const QStringList before = entries(disk.path());
        QString why;
        EXPECT_FALSE(files::replaceFile(file, QByteArray(c.size, 'n'), &why));
        EXPECT_EQ(why, c.block == Block::ReadOnly ? QStringLiteral("mapa %1 je samo za branje").arg(disk.path())
                                                  : QStringLiteral("na disku ni dovolj prostora"));
        EXPECT_EQ(bytes(file), "[FIRMA]\r\nIME=Stara\r\n");
        EXPECT_EQ(entries(disk.path()), before) << "no temporary left behind";

        // Piece by piece: the failure is told at the step that meets it and at every step after.
        files::ReplacementFile f(file);
        bool ok = f.open();
        for (int i = 0; ok && i < 10; ++i)
            ok = f.write(QByteArray(c.size / 10, 'n'));
        EXPECT_FALSE(ok && f.commit());
        EXPECT_FALSE(f.write("x"));
        EXPECT_FALSE(f.commit());
        EXPECT_EQ(f.why(), why);
        EXPECT_EQ(bytes(file), "[FIRMA]\r\nIME=Stara\r\n");
        EXPECT_EQ(entries(disk.path()), before);
    }
}

TEST(ReplaceFile, AMissingFolderOrAFolderByTheNameIsNamed)
{
    testsupport::TempDir dir;
    QString why;
    EXPECT_FALSE(files::replaceFile(dir.file("ni_mape/x.txt"), "x", &why));
    EXPECT_EQ(why, "mapa " + dir.file("ni_mape") + " ne obstaja");
    QDir(dir.path()).mkdir("mapa");
    EXPECT_FALSE(files::replaceFile(dir.file("mapa"), "x", &why));
    EXPECT_EQ(why, "pod tem imenom je mapa");
    EXPECT_TRUE(QFileInfo(dir.file("mapa")).isDir());
}

} // namespace

#include "platform/vb/files.h"

#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vb;

namespace {

using testsupport::EnvGuard;

TEST(Files, AppPathAndWindowsFolderFromEnvironment)
{
    testsupport::TempDir dir;
    {
        EnvGuard home("ZEV_HOME", dir.path());
        EXPECT_EQ(appPath(), QDir::cleanPath(dir.path()));
    }
    {
        // Without one the program's folder is where the program is (the test programs name one).
        EnvGuard home("ZEV_HOME", QString());
        EXPECT_EQ(appPath(), QCoreApplication::applicationDirPath());
    }

    const QString win = dir.file("win/sub");
    EnvGuard windir("ZEV_WINDIR", win);
    EXPECT_EQ(windowsFolder(), win);
    EXPECT_TRUE(QFileInfo(win).isDir()); // created when missing
}

TEST(Files, FindFileNoCaseWalksEveryComponent)
{
    testsupport::TempDir dir;
    QDir(dir.path()).mkpath("Porocila/Mesecna");
    dir.write("Porocila/Mesecna/POR_OBOL1.txt", "x");
    EXPECT_EQ(findFileNoCase(dir.file("POROCILA/mesecna/por_obol1.TXT")), dir.file("Porocila/Mesecna/POR_OBOL1.txt"));
    EXPECT_EQ(findFileNoCase(dir.file("Porocila/Mesecna/POR_OBOL1.txt")), dir.file("Porocila/Mesecna/POR_OBOL1.txt"));
    EXPECT_EQ(findFileNoCase(dir.file("porocila/ni/x.txt")), dir.file("porocila/ni/x.txt"));
    EXPECT_EQ(findFileNoCase(dir.file("porocila")), dir.file("Porocila"));
}

TEST(Files, WindowsPathsMapUnderTheProgramFolder)
{
    testsupport::TempDir dir;
    EnvGuard home("ZEV_HOME", dir.path());
    dir.write("GK.MDB", "x");
    // no ZEV folder: the file of the program folder
    EXPECT_EQ(mapWindowsPath("C:\\ZEV\\GK.MDB"), dir.file("GK.MDB"));
    // with the folder and the file in it, whatever the case
    QDir(dir.path()).mkpath("zev");
    dir.write("zev/gk.mdb", "y");
    EXPECT_EQ(mapWindowsPath("C:\\ZEV\\GK.MDB"), dir.file("zev/gk.mdb"));
    EXPECT_EQ(mapWindowsPath("c:/zev/gk.mdb"), dir.file("zev/gk.mdb"));
    EXPECT_EQ(mapWindowsPath("C:zev\\gk.mdb"), dir.file("zev/gk.mdb")); // a drive without its slash
    EXPECT_EQ(mapWindowsPath("C:\\\\ZEV\\GK.MDB"), dir.file("zev/gk.mdb"));
    // a file not there yet goes into the deepest folder that exists
    EXPECT_EQ(mapWindowsPath("C:\\ZEV\\NOVA.TXT"), dir.file("zev/NOVA.TXT"));
    EXPECT_EQ(mapWindowsPath("D:\\DRUGO\\NOVA.TXT"), dir.file("NOVA.TXT"));
    EXPECT_EQ(mapWindowsPath("\\\\streznik\\deljeno\\ZEV\\GK.MDB"), dir.file("zev/gk.mdb"));
    EXPECT_EQ(mapWindowsPath("C:\\"), QDir::cleanPath(dir.path()));
    // from the root of the drive, as from its letter; a path of this system stays as it is
    EXPECT_EQ(mapWindowsPath("\\ZEV\\GK.MDB"), dir.file("zev/gk.mdb"));
    EXPECT_EQ(mapWindowsPath("\\DRUGO\\NOVA.TXT"), dir.file("NOVA.TXT"));
    EXPECT_EQ(mapWindowsPath("\\"), QDir::cleanPath(dir.path()));
    EXPECT_EQ(mapWindowsPath(dir.file("zev/gk.mdb")), dir.file("zev/gk.mdb"));
    // bare file names are left to the caller
    EXPECT_EQ(mapWindowsPath("ZEV.ini"), "ZEV.ini");
}

TEST(Files, RelativePathsAreTakenFromTheCurrentFolder)
{
    testsupport::TempDir dir;
    QDir(dir.path()).mkpath("Izpisi");
    dir.write("Izpisi/A.TXT", "x");
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString mapped = mapWindowsPath("izpisi\\a.txt");
    QDir::setCurrent(old);
    EXPECT_EQ(QFileInfo(mapped).canonicalFilePath(), QFileInfo(dir.file("Izpisi/A.TXT")).canonicalFilePath());
}

} // namespace

// The report definitions and fax set-ups every installation carries: written by the demo writer,
// beside the program by the build, and added to an older installation without touching what the
// user edited.
#include "demo_fixture.h"
#include "lib/freshdb.h"
#include "lib/reportfiles.h"
#include "core/registry.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files of the source tree the program reads from the reports folder.
QStringList sourceFiles()
{
    QStringList names = QDir(testsupport::sourceDir() + QStringLiteral("/data/reports")).entryList({"*.INI"}, QDir::Files);
    names << QStringLiteral("FAX.INI");
    names.sort();
    return names;
}

QString sourceFile(const QString &name)
{
    return testsupport::sourceDir() + (name == QLatin1String("FAX.INI") ? QStringLiteral("/data/") : QStringLiteral("/data/reports/"))
           + name;
}

TEST(ReportFiles, EveryInstallationCarriesEveryDefinitionAsShipped)
{
    QStringList built = demo::reportFileNames();
    built.sort();
    ASSERT_EQ(built, sourceFiles());
    testsupport::TempDir fresh;
    demo::writeFreshInstallation(fresh.path(), QDateTime(QDate(2025, 1, 2), QTime(8, 0)));
    for (const QString &folder : {demotest::installation(), fresh.path()})
        for (const QString &name : built) {
            const QString path = QDir(folder).filePath(name);
            ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
            EXPECT_EQ(bytes(path), bytes(sourceFile(name))) << path.toStdString();
        }
}

TEST(ReportFiles, AnOlderInstallationGetsWhatItLacksAndKeepsWhatItHas)
{
    testsupport::TempDir older;
    demo::writeReportFiles(older.path(), false);
    // The user edited one definition, renamed another in small letters, and two are missing.
    const QByteArray edited = "[Ime]\r\nimeizpisa=Moj izpis\r\n";
    QFile::remove(older.file("POR_FK.INI"));
    QFile::remove(older.file("FAX.INI"));
    QFile::rename(older.file("POR_plan.INI"), older.file("por_plan.ini"));
    older.write("POR_odprte.INI", edited);

    // As ./run does it on every start, when the program is at hand; otherwise through the library.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/zev-demo");
    QStringList added;
    if (QFileInfo(program).isExecutable()) {
        QProcess p;
        p.start(program, {QStringLiteral("--update"), older.path()});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QString said = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(said.contains("POR_FK.INI") && said.contains("FAX.INI")) << said.toStdString();
    } else {
        added = demo::writeReportFiles(older.path(), true);
        added.sort();
        EXPECT_EQ(added, QStringList({"FAX.INI", "POR_FK.INI"}));
    }
    EXPECT_EQ(older.read("POR_odprte.INI"), edited);
    EXPECT_EQ(bytes(older.file("POR_FK.INI")), bytes(sourceFile("POR_FK.INI")));
    EXPECT_TRUE(QFileInfo::exists(older.file("FAX.INI")));
    EXPECT_FALSE(QFileInfo::exists(older.file("POR_plan.INI"))); // its own name, in small letters, counts
    // A second run has nothing left to add.
    EXPECT_TRUE(demo::writeReportFiles(older.path(), true).isEmpty());
}

// Every "Izpisi" that lands inside the installation is filled, in the folder the program reads:
// the folder of the program, one named from it, a drive path and a path from the root (both
// mapped onto the program folder), and paths relative to the firm's working folder, also when
// the demo writer is started from another folder.
TEST(ReportFiles, TheReportsFoldersTheFirmsNameAreTheOnesTheProgramReads)
{
    testsupport::TempDir home;
    QDir(home.path()).mkpath("DELO");
    home.write("ZEV.ini", "[PROGRAM]\r\nIZBRANO=1\r\n[POTI]\r\nIzpisi=\r\n[FIRMA1]\r\nIzpisi=REP\\\r\n"
                          "[FIRMA2]\r\nIzpisi=..\\PORO\\\r\n[FIRMA3]\r\nIzpisi=D:\\IZPISI\\\r\n"
                          "[FIRMA4]\r\nizpisi=REP\\\r\n[FIRMA5]\r\nIzpisi=RELATIVNO/\r\n"
                          "[FIRMA6]\r\nIzpisi=V_DELU/\r\ndelovni imenik=DELO\\\r\n"
                          "[FIRMA7]\r\nIzpisi=/drugje/izpisi/\r\n[FIRMA8]\r\nIzpisi=.\\TOCKA\\\r\n"
                          "[FIRMA9]\r\nIzpisi=RE\\\r\n[FIRMA10]\r\nIzpisi=\\KOREN\\\r\n");
    const QString root = QDir(home.path()).absolutePath();
    ASSERT_NE(QDir::currentPath(), root);
    EXPECT_EQ(demo::reportFolders(home.path()),
              QStringList({root, root + "/REP", root + "/PORO", root + "/IZPISI", root + "/RELATIVNO", root + "/DELO/V_DELU",
                           root + "/TOCKA", root + "/RE", root + "/KOREN"}));
    // The program's own reading of the same values, with the installation as its folder.
    testsupport::EnvGuard zevHome("ZEV_HOME", root);
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(root);
    EXPECT_EQ(QDir::cleanPath(core::resolveFolder("REP\\")), root + "/REP");
    EXPECT_EQ(QDir::cleanPath(core::resolveFolder("..\\PORO\\")), root + "/PORO");
    EXPECT_EQ(QDir::cleanPath(core::resolveFolder("D:\\IZPISI\\")), root + "/IZPISI");
    EXPECT_EQ(QDir(core::resolveFolder("RELATIVNO/")).absolutePath(), root + "/RELATIVNO");
    EXPECT_EQ(QDir::cleanPath(core::resolveFolder(".\\TOCKA\\")), root + "/TOCKA");
    EXPECT_EQ(QDir::cleanPath(core::resolveFolder("RE\\")), root + "/RE");
    EXPECT_EQ(QDir::cleanPath(core::resolveFolder("\\KOREN\\")), root + "/KOREN");
    QDir::setCurrent(cwd);
    for (const QString &folder : demo::reportFolders(home.path()))
        EXPECT_FALSE(demo::writeReportFiles(folder, true).isEmpty()) << folder.toStdString();
    for (const char *folder : {"REP", "PORO", "IZPISI", "RELATIVNO", "DELO/V_DELU", "TOCKA", "RE", "KOREN"})
        EXPECT_TRUE(QFileInfo::exists(home.file(QString::fromLatin1(folder) + "/POR_FK.INI"))) << folder;
}

// ./run passes the settings file the program opens; its name may be in any letter case.
TEST(ReportFiles, TheReportsFoldersOfASettingsFileOfItsOwnName)
{
    testsupport::TempDir home;
    home.write("moja.INI", "[PROGRAM]\r\nIZBRANO=1\r\n[FIRMA1]\r\nIzpisi=D:\\REP\\\r\n");
    const QString root = QDir(home.path()).absolutePath();
    EXPECT_EQ(demo::reportFolders(home.path(), "MOJA.ini"), QStringList({root, root + "/REP"}));
    EXPECT_EQ(demo::reportFolders(home.path()), QStringList({root}));
}

} // namespace

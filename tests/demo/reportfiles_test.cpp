// The report definitions and fax set-ups every installation carries: written by the demo writer,
// beside the program by the build, and added to an older installation without touching what the
// user edited.
#include "demo_fixture.h"
#include "lib/freshdb.h"
#include "lib/reportfiles.h"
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

TEST(ReportFiles, TheReportsFoldersTheFirmsNameInsideTheInstallation)
{
    testsupport::TempDir home;
    home.write("ZEV.ini", "[PROGRAM]\r\nIZBRANO=1\r\n[POTI]\r\nIzpisi=\r\n[FIRMA1]\r\nIzpisi=REP\\\r\n"
                          "[FIRMA2]\r\nIzpisi=..\\PORO\\\r\n[FIRMA3]\r\nIzpisi=D:\\IZPISI\\\r\n"
                          "[FIRMA4]\r\nizpisi=REP\\\r\n");
    const QString root = QDir(home.path()).absolutePath();
    EXPECT_EQ(demo::reportFolders(home.path()), QStringList({root, root + "/REP", root + "/PORO"}));
    for (const QString &folder : demo::reportFolders(home.path()))
        EXPECT_FALSE(demo::writeReportFiles(folder, true).isEmpty()) << folder.toStdString();
    EXPECT_TRUE(QFileInfo::exists(home.file("REP/POR_FK.INI")));
    EXPECT_TRUE(QFileInfo::exists(home.file("PORO/POR_FK.INI")));
}

} // namespace

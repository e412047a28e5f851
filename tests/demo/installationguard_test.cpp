// `./run` and the demo writer on a folder that already holds an installation: the settings file
// is found as the program finds it (any letter case, the name given on the command line), and
// nothing that is there is replaced; only report definitions the installation lacks are added.
#include "demo_fixture.h"
#include "lib/reportfiles.h"
#include "support/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using Snapshot = QMap<QString, QByteArray>;

Snapshot snapshot(const QString &folder)
{
    Snapshot files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        files.insert(QDir(folder).relativeFilePath(path), f.readAll());
    }
    return files;
}

void copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(path, target)) << path.toStdString();
    }
}

QString demoProgram()
{
    return testsupport::buildDir() + QStringLiteral("/bin/zev-demo");
}

struct Outcome {
    int exitCode = -1;
    QString output;
};

// The decision of ./run itself: the script sourced, its step run with the arguments the program
// would get.
Outcome runDecision(const QString &home, const QStringList &programArgs)
{
    QProcess p;
    // Sourced, the script defines its steps and runs none of them (no build, no start).
    QStringList args{QStringLiteral("-c"),
                     QStringLiteral("set -euo pipefail; source \"$ZEV_RUN\"; "
                                    "prepare_installation \"$ZEV_DEMO\" \"$ZEV_HOME\" \"$(settings_name \"$@\")\""),
                     QStringLiteral("zev-run-decision")};
    args << programArgs;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEV_HOME"), home);
    env.insert(QStringLiteral("ZEV_DEMO"), demoProgram());
    env.insert(QStringLiteral("ZEV_RUN"), testsupport::sourceDir() + QStringLiteral("/run"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), args);
    p.waitForFinished(300000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// Every file that was there is there with the same bytes; what is new is only the definitions
// that were missing.
void expectKept(const Snapshot &before, const QString &folder, const QStringList &added)
{
    const Snapshot after = snapshot(folder);
    for (auto it = before.begin(); it != before.end(); ++it) {
        ASSERT_TRUE(after.contains(it.key())) << "removed: " << it.key().toStdString();
        EXPECT_TRUE(after.value(it.key()) == it.value()) << "changed: " << it.key().toStdString();
    }
    QStringList fresh;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key()))
            fresh << it.key();
    fresh.sort();
    EXPECT_EQ(fresh, added);
}

TEST(InstallationGuard, RunKeepsEveryInstallationItFinds)
{
    ASSERT_TRUE(QFileInfo(demoProgram()).isExecutable()) << demoProgram().toStdString();
    struct Case {
        const char *what;
        const char *settingsAs; // the name the settings file has, or nullptr when it is removed
        QStringList args;       // the program's command line
        bool databasesInAFolder = false; // the databases moved into a folder of their own
    };
    const Case cases[] = {
        {"a copied Windows installation, settings file in capitals", "ZEV.INI", {}},
        {"a settings file of its own name given on the command line", "MOJA.ini", {QStringLiteral("MOJA.ini")}},
        {"the same in other letters than on the command line", "moja.INI", {QStringLiteral("MOJA.ini")}},
        {"databases without a settings file", nullptr, {}},
        {"a settings file of its own name, ./run typed without it, the databases in a folder", "MOJA.ini", {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const QString home = dir.path();
        copyFolder(demotest::installation(), home);
        if (c.settingsAs)
            ASSERT_TRUE(QFile::rename(QDir(home).filePath("ZEV.ini"), QDir(home).filePath(c.settingsAs)));
        else
            ASSERT_TRUE(QFile::remove(QDir(home).filePath("ZEV.ini")));
        if (c.databasesInAFolder) {
            QDir(home).mkpath("BAZE");
            for (const QString &db : QDir(home).entryList({"*.MDB"}, QDir::Files))
                ASSERT_TRUE(QFile::rename(QDir(home).filePath(db), QDir(home).filePath("BAZE/" + db)));
        }
        // A definition the installation lacks, and one the user edited.
        ASSERT_TRUE(QFile::remove(QDir(home).filePath("POR_FK.INI")));
        dir.write("POR_odprte.INI", "[Ime]\r\nimeizpisa=Moj izpis\r\n");
        const Snapshot before = snapshot(home);

        const Outcome o = runDecision(home, c.args);
        EXPECT_EQ(o.exitCode, 0) << o.output.toStdString();
        EXPECT_FALSE(o.output.contains(QStringLiteral("Ustvarjam demo podjetje"))) << o.output.toStdString();
        expectKept(before, home, {QStringLiteral("POR_FK.INI")});
    }
}

// A folder with nothing but the user's own files (an edited definition, a letterhead, a voice
// message, a logo) is no installation, yet none of them is replaced: only the definitions it
// lacks are added.
TEST(InstallationGuard, RunKeepsTheUsersOwnFiles)
{
    testsupport::TempDir dir;
    dir.write("POR_odprte.INI", "[Ime]\r\nimeizpisa=Moj izpis\r\n");
    dir.write("firmac.rtf", "{\\rtf1 Moja glava}");
    dir.write("SPOROCILA/OUT.GSM", "moj glas");
    dir.write("logo.png", "moj logotip");
    const Snapshot before = snapshot(dir.path());
    const Outcome o = runDecision(dir.path(), {});
    EXPECT_EQ(o.exitCode, 0) << o.output.toStdString();
    EXPECT_FALSE(o.output.contains(QStringLiteral("Ustvarjam demo podjetje"))) << o.output.toStdString();
    QStringList missing = demo::reportFileNames();
    missing.removeAll(QStringLiteral("POR_odprte.INI"));
    missing.sort();
    expectKept(before, dir.path(), missing);
}

TEST(InstallationGuard, RunWritesTheDemoFirmIntoAFolderWithoutOne)
{
    testsupport::TempDir dir;
    // Files of something else are no installation.
    dir.write("beleske.txt", "x");
    const Outcome o = runDecision(dir.path(), {});
    EXPECT_EQ(o.exitCode, 0) << o.output.toStdString();
    EXPECT_TRUE(o.output.contains(QStringLiteral("Ustvarjam demo podjetje"))) << o.output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.file("ZEV.ini")));
    EXPECT_TRUE(QFileInfo::exists(dir.file("GK.MDB")));
    EXPECT_EQ(dir.read("beleske.txt"), QByteArray("x"));
}

TEST(InstallationGuard, TheDemoWriterRefusesAnInstallationUnlessToldToReplaceIt)
{
    ASSERT_TRUE(QFileInfo(demoProgram()).isExecutable()) << demoProgram().toStdString();
    const struct {
        const char *what;
        const char *file;
        QStringList extra;
    } cases[] = {
        {"settings file in capitals", "ZEV.INI", {}},
        {"settings file named with --settings", "Moja.ini", {QStringLiteral("--settings"), QStringLiteral("MOJA.ini")}},
        {"one database", "gk.mdb", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        dir.write(c.file, "[PROGRAM]\r\nIZBRANO=1\r\n");
        const Snapshot before = snapshot(dir.path());
        QProcess p;
        p.start(demoProgram(), QStringList{dir.path(), QStringLiteral("--postings"), QStringLiteral("100")} + c.extra);
        ASSERT_TRUE(p.waitForFinished(300000));
        EXPECT_NE(p.exitCode(), 0);
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("--replace")));
        expectKept(before, dir.path(), {});
    }
    testsupport::TempDir dir;
    dir.write("ZEV.INI", "[PROGRAM]\r\nIZBRANO=1\r\n");
    QProcess p;
    p.start(demoProgram(), {dir.path(), QStringLiteral("--postings"), QStringLiteral("100"), QStringLiteral("--no-archive"),
                            QStringLiteral("--replace")});
    ASSERT_TRUE(p.waitForFinished(300000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.file("GK.MDB")));
}

} // namespace

// The demo writer, run by a user whose umask lets the group write (a firm's folder shared by its
// users' accounts): every database it makes is as writable as the folder's files are meant to be.
TEST(InstallationGuard, TheDemoWritersDatabasesTakeTheFoldersSharedMode)
{
    ASSERT_TRUE(QFileInfo(demoProgram()).isExecutable()) << demoProgram().toStdString();
    testsupport::TempDir dir;
    QProcess p;
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("umask 002; exec \"$0\" \"$1\" --postings 100 --no-archive"),
                                     demoProgram(), dir.path()});
    ASSERT_TRUE(p.waitForFinished(300000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Every database in the folder and below it, as the folder lists them.
    QDirIterator it(dir.path(), {QStringLiteral("*.mdb"), QStringLiteral("*.upg")}, QDir::Files, QDirIterator::Subdirectories);
    int databases = 0;
    while (it.hasNext()) {
        const QFileInfo db(it.next());
        ++databases;
        EXPECT_EQ(int(db.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::WriteOther)),
                  int(QFile::ReadGroup | QFile::WriteGroup))
            << db.filePath().toStdString();
    }
    EXPECT_GE(databases, 5);
}

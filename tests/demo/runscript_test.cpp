// ./run as a user types it, from a folder of their own: the real script in a copy of the source
// folder whose package step, compiler and program are stand-ins (the program only notes how it
// was started), with the real demo writer. What it prints, what it leaves in the program folder
// and whether the program starts, on the folders users have.
#include "support/smalldisk.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

QString demoProgram()
{
    return testsupport::buildDir() + QStringLiteral("/bin/zev-demo");
}

void writeScript(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A copy of the source folder as far as ./run needs it: the script itself, a package step that
// finds everything installed, a build folder with the real demo writer and a program that writes
// down its folder and arguments, and a compiler that has nothing to do.
class RunScript {
public:
    RunScript()
    {
        QFile::copy(testsupport::sourceDir() + QStringLiteral("/run"), clone.file(QStringLiteral("run")));
        QDir().mkpath(clone.file(QStringLiteral("scripts")));
        QFile::copy(testsupport::sourceDir() + QStringLiteral("/scripts/configure"), clone.file(QStringLiteral("scripts/configure")));
        QFile::setPermissions(clone.file(QStringLiteral("scripts/configure")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(clone.file(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeScript(clone.file(QStringLiteral("scripts/install-deps")), "#!/bin/sh\nexit 0\n");
        writeScript(tools.file(QStringLiteral("cmake")), "#!/bin/sh\nexit 0\n");
        QDir().mkpath(clone.file(QStringLiteral("build/bin")));
        QFile::link(demoProgram(), clone.file(QStringLiteral("build/bin/zev-demo")));
        writeScript(clone.file(QStringLiteral("build/bin/zev")),
                    "#!/bin/sh\nprintf '%s\\n%s\\n' \"$ZEV_HOME\" \"$*\" > \"$ZEV_STARTED\"\n");
    }

    struct Outcome {
        int exitCode = -1;
        QString output;
        bool started = false;
        QString programHome; // ZEV_HOME the program got
        QString programArgs;
    };

    // ./run with the arguments, started in `cwd` with ZEV_HOME set to `home` as typed.
    Outcome run(const QString &cwd, const QString &home, const QStringList &args)
    {
        QFile::remove(started.file(QStringLiteral("zev")));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZEV_HOME"), home);
        env.insert(QStringLiteral("ZEV_STARTED"), started.file(QStringLiteral("zev")));
        env.insert(QStringLiteral("PATH"), tools.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(cwd);
        p.start(QStringLiteral("bash"), QStringList{clone.file(QStringLiteral("run"))} + args);
        p.waitForFinished(300000);
        Outcome o{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
        const QStringList lines = QString::fromUtf8(started.read(QStringLiteral("zev"))).split(QLatin1Char('\n'));
        o.started = lines.size() >= 2;
        if (o.started) {
            o.programHome = lines[0];
            o.programArgs = lines[1];
        }
        return o;
    }

    testsupport::TempDir clone, tools, started;
};

const char kSettings[] = "[PROGRAM]\r\nIZBRANO=1\r\n[FIRMA1]\r\nfirma=MOJE PODJETJE\r\n";

TEST(RunScript, StartsTheProgramOnTheFoldersUsersHave)
{
    ASSERT_TRUE(QFileInfo(demoProgram()).isExecutable()) << demoProgram().toStdString();
    RunScript script;

    {
        SCOPED_TRACE("the settings file a link to the shared one");
        testsupport::TempDir home, shared;
        const QString target = shared.write(QStringLiteral("ZEV.ini"), kSettings);
        ASSERT_TRUE(QFile::link(target, home.file(QStringLiteral("ZEV.ini"))));
        const auto o = script.run(home.path(), home.path(), {});
        EXPECT_EQ(o.exitCode, 0) << o.output.toStdString();
        EXPECT_TRUE(o.started) << o.output.toStdString();
        EXPECT_FALSE(o.output.contains(QStringLiteral("Ustvarjam demo podjetje"))) << o.output.toStdString();
        // Its stage line does not call the user's installation the demo firm.
        EXPECT_FALSE(o.output.contains(QStringLiteral("Demo podjetje"))) << o.output.toStdString();
        EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("ZEV.ini"))).isSymLink());
        EXPECT_EQ(shared.read(QStringLiteral("ZEV.ini")), QByteArray(kSettings));
        EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("GK.MDB"))));
    }
    {
        // One demo firm written serves both (writing it takes a while).
        SCOPED_TRACE("a new folder given relative to where ./run is typed, a settings file of its own name");
        testsupport::TempDir cwd;
        const auto o = script.run(cwd.path(), QStringLiteral("mojzev"), {QStringLiteral("MOJA.ini")});
        EXPECT_EQ(o.exitCode, 0) << o.output.toStdString();
        EXPECT_TRUE(o.output.contains(QStringLiteral("Ustvarjam demo podjetje"))) << o.output.toStdString();
        ASSERT_TRUE(o.started) << o.output.toStdString();
        const QString home = QDir(cwd.path()).absoluteFilePath(QStringLiteral("mojzev"));
        EXPECT_EQ(o.programHome, home);
        EXPECT_FALSE(QFileInfo::exists(script.clone.file(QStringLiteral("mojzev"))));
        // The program opens the settings file it is given.
        EXPECT_EQ(o.programArgs, QStringLiteral("MOJA.ini"));
        EXPECT_TRUE(QFileInfo(home + QStringLiteral("/MOJA.ini")).isFile());
        EXPECT_TRUE(QFileInfo(home + QStringLiteral("/GK.MDB")).isFile());
    }
}

// A shared installation the user may only read: the definitions it lacks cannot be added, which
// is said, and the program starts on it all the same.
TEST(RunScript, StartsOnAnInstallationTheUserMayOnlyRead)
{
    testsupport::SmallDisk disk(1024);
    if (!disk.mounted())
        GTEST_SKIP() << "a read-only folder needs a disk of its own (root)";
    QFile f(disk.file(QStringLiteral("ZEV.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kSettings);
    f.close();
    ASSERT_TRUE(disk.makeReadOnly());
    RunScript script;
    const auto o = script.run(disk.path(), disk.path(), {});
    EXPECT_EQ(o.exitCode, 0) << o.output.toStdString();
    EXPECT_TRUE(o.started) << o.output.toStdString();
    EXPECT_TRUE(o.output.contains(QStringLiteral("Opozorilo"))) << o.output.toStdString();
}

} // namespace

// The first start in a folder that the accounts of a firm share (its group given to new files by
// the set-group-ID bit), under the usual umask 022: every database it installs may be written by
// the folder's group, not only by the account that happened to start the program first.
#include "shell/prvic.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

void makeTemplateDatabase(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(h, "CREATE TABLE origin (what VARCHAR(20));", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
    ::chmod(QFile::encodeName(path).constData(), 0644); // as the installation's templates come
}

} // namespace

TEST(PrvicInASharedFolder, EveryInstalledDatabaseIsWritableForTheFoldersGroup)
{
    const mode_t saved = ::umask(022);
    testsupport::TempDir dir;
    testsupport::EnvGuard home("ZEV_HOME", dir.path());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 02775), 0);
    dir.write(QStringLiteral("GK.ini"), "[GK]\r\nverzija=5\r\n");
    for (const char *name : {"PARTNER.MDB", "TOLSIF.MDB", "ZEV.MDB", "GK.MDB"})
        makeTemplateDatabase(dir.file(QStringLiteral("GKMDB/") + QLatin1String(name)));
    ui::TestPrompter prompts;
    prompts.allowUnusedAnswers();
    shell::Prvic();
    int installed = 0;
    for (const QFileInfo &f : QDir(dir.path()).entryInfoList({QStringLiteral("*.MDB")}, QDir::Files)) {
        SCOPED_TRACE(f.fileName().toStdString());
        ++installed;
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(f.absoluteFilePath()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode_t(0664));
    }
    EXPECT_GE(installed, 3);
    ::umask(saved);
}

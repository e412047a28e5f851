// A firm's folder shared by the group of its users' accounts (setgid, rw-rw-r-- databases): a
// database that one account compacts, upgrades or puts back from its backup stays writable for
// the others. Each account is a real child process.
#include "core/compaction.h"
#include "core/globals.h"
#include "platform/db/connection.h"
#include "platform/db/fixture.h"
#include "platform/vb/error.h"
#include "shell/frmupg.h"
#include "shell/modal.h"
#include "shell/prvic.h"
#include "support/otherprogram.h"
#include "support/ownconnections.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using dbtest::runPlainSql;
using dbtest::shortJetConnectionString;

namespace {

const QString kChild = QStringLiteral("SharedFolderAccount.DISABLED_Acts");

// A user of another account in the folder of its task: "compact" runs the maintenance's
// compaction, "upgrade" the upgrade window's run, "restore" puts the backup back at the start,
// "write" saves a row; each says "done:" and what the user was told.
TEST(SharedFolderAccount, DISABLED_Acts)
{
    const QString folder = qEnvironmentVariable("ZEV_TEST_DIR");
    const QString act = qEnvironmentVariable("ZEV_TEST_ACT");
    ASSERT_FALSE(folder.isEmpty());
    const QString own = QDir(folder).filePath(QStringLiteral("ZEV.MDB"));
    ui::TestPrompter prompts;
    prompts.allowUnusedAnswers();
    QString told;
    if (act == QLatin1String("compact")) {
        prompts.answer(ui::vbOK);
        core::reindex(shortJetConnectionString(own));
    } else if (act == QLatin1String("upgrade")) {
        prompts.answer(ui::vbOK);
        QDir::setCurrent(folder);
        shell::FRMupg::setRenamePause(0);
        core::resetGlobals();
        testsupport::openOwnConnections(own, false);
        shell::setModalRunner([](QDialog &d) {
            d.findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
            return d.result();
        });
        shell::showFRMupg(QStringLiteral("ZEV.upg"));
        core::closeOwnConnections();
    } else if (act == QLatin1String("install")) {
        // The first start of the program in the folder, by a user whose umask lets the group
        // write, as the folder of a firm shared by its users' accounts is set up.
        ::umask(002);
        qputenv("ZEV_HOME", QFile::encodeName(folder));
        shell::Prvic();
    } else if (act == QLatin1String("write-each")) {
        // Writes into every database of the folder.
        for (const QFileInfo &db : QDir(folder).entryInfoList({QStringLiteral("*.MDB")}, QDir::Files)) {
            try {
                auto cn = db::Connection::create();
                cn->Open(shortJetConnectionString(db.absoluteFilePath()));
                cn->Execute(QStringLiteral("CREATE TABLE drugi (k INTEGER)"));
                cn->Close();
            } catch (const vb::Error &e) {
                told += db.fileName() + QStringLiteral(": ") + e.description() + QLatin1Char(' ');
            }
        }
    } else if (act == QLatin1String("restore")) {
        prompts.answerYes();
        prompts.answer(ui::vbOK);
        core::offerOwnDatabaseRestore(shortJetConnectionString(own));
    } else {
        try {
            auto cn = db::Connection::create();
            cn->Open(shortJetConnectionString(own));
            cn->Execute(QStringLiteral("INSERT INTO obol (STRM) VALUES ('prvi')"));
            cn->Close();
        } catch (const vb::Error &e) {
            told = e.description();
        }
    }
    // The question of the restore is no news.
    for (const auto &call : prompts.calls())
        if (call.button != ui::vbYes)
            told += call.text;
    std::printf("done:%s\n", told.toUtf8().constData());
    std::fflush(stdout);
}

// Runs the child under `account` and gives what it was told ("" when nothing).
QString actAs(uid_t account, const QString &folder, const char *act)
{
    auto p = testsupport::startChildTestAs(account, kChild,
                                           {{QStringLiteral("ZEV_TEST_DIR"), folder}, {QStringLiteral("ZEV_TEST_ACT"), QString::fromLatin1(act)}});
    QByteArray out;
    testsupport::waitForWord(*p, "done:", out, 60000);
    if (!p->waitForFinished(60000))
        p->kill();
    out += p->readAll();
    const int at = out.indexOf("done:");
    if (at < 0)
        return QStringLiteral("(nothing: ") + QString::fromUtf8(out) + QLatin1Char(')');
    return QString::fromUtf8(out.mid(at + 5, out.indexOf('\n', at) - at - 5));
}

// Group and permission bits of a file as "gid:mode" (octal).
std::string groupAndMode(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return "(missing)";
    return QStringLiteral("%1:%2").arg(st.st_gid).arg(st.st_mode & 07777, 0, 8).toStdString();
}

void share(const QString &path, uid_t owner, mode_t mode)
{
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, testsupport::kSharedGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

} // namespace

TEST(SharedFolder, WhatAnAccountPutsInPlaceOfTheDatabaseStaysWritableForTheOthers)
{
    if (!testsupport::accountsAvailable())
        GTEST_SKIP() << "a second system account needs a test run as root (setuid in the child)";
    const std::string sharedReadWrite = std::to_string(testsupport::kSharedGroup) + ":664";
    struct Case {
        const char *act;
        const char *backup; // the backup the act leaves or uses
    };
    for (const Case &c : {Case{"compact", nullptr}, Case{"upgrade", "ZEV.OLD"}, Case{"restore", "ZEV.OLD"}}) {
        SCOPED_TRACE(c.act);
        testsupport::TempDir dir;
        const QString own = dir.file(QStringLiteral("ZEV.MDB"));
        share(dir.path(), 0, 02775);
        const QString made = QString::fromLatin1(c.act) == QLatin1String("restore") ? dir.file(QStringLiteral("ZEV.OLD")) : own;
        runPlainSql(made, "CREATE TABLE obol (STRM VARCHAR(15)); INSERT INTO obol VALUES ('100');");
        share(made, testsupport::kFirstAccount, 0664);
        if (QString::fromLatin1(c.act) == QLatin1String("upgrade")) {
            runPlainSql(dir.file(QStringLiteral("ZEV.upg")), "CREATE TABLE obol (STRM VARCHAR(15), OPOMBA VARCHAR(50));");
            share(dir.file(QStringLiteral("ZEV.upg")), 0, 0664);
        }

        EXPECT_EQ(actAs(testsupport::kSecondAccount, dir.path(), c.act).toStdString(), "");
        // Made by the second account, with the first one's permissions and the folder's group.
        EXPECT_EQ(groupAndMode(own), sharedReadWrite);
        if (c.backup) {
            EXPECT_EQ(groupAndMode(dir.file(QString::fromLatin1(c.backup))), sharedReadWrite);
        }
        EXPECT_EQ(actAs(testsupport::kFirstAccount, dir.path(), "write").toStdString(), "");
        EXPECT_EQ(dbtest::queryText(own, "SELECT group_concat(STRM, ',') FROM obol"), "100,prvi");
    }
}

// The first start installs the firm's databases from the installation's templates (read-only for
// all but their owner, as an installation unpacks them): every database it puts in the shared
// folder is writable by the group, so that another account may use the firm.
TEST(SharedFolder, TheDatabasesTheFirstStartInstallsAreWritableForTheOtherAccounts)
{
    if (!testsupport::accountsAvailable())
        GTEST_SKIP() << "a second system account needs a test run as root (setuid in the child)";
    const std::string sharedReadWrite = std::to_string(testsupport::kSharedGroup) + ":664";
    testsupport::TempDir dir;
    share(dir.path(), 0, 02775);
    dir.write(QStringLiteral("GK.ini"), "[GK]\r\n");
    dir.write(QStringLiteral("OBOL.ini"), "[OBOL]\r\nOBOL1=Druga razdelitev\r\nIZBRANI=0\r\n");
    const QString templates = dir.file(QStringLiteral("GKMDB"));
    ASSERT_TRUE(QDir().mkpath(templates));
    share(templates, 0, 02755);
    for (const char *name : {"GK.MDB", "PARTNER.MDB", "TOLSIF.MDB", "ZEV.MDB"}) {
        const QString t = QDir(templates).filePath(QString::fromLatin1(name));
        runPlainSql(t, "CREATE TABLE origin (what VARCHAR(20));");
        ASSERT_EQ(::chmod(QFile::encodeName(t).constData(), 0644), 0);
    }

    EXPECT_EQ(actAs(testsupport::kFirstAccount, dir.path(), "install").toStdString(), "");
    // Every database now in the folder, as the folder lists them.
    const QFileInfoList installed = QDir(dir.path()).entryInfoList({QStringLiteral("*.MDB")}, QDir::Files, QDir::Name);
    QStringList names;
    for (const QFileInfo &db : installed) {
        names << db.fileName();
        EXPECT_EQ(groupAndMode(db.absoluteFilePath()), sharedReadWrite) << db.fileName().toStdString();
    }
    EXPECT_EQ(names.join(QLatin1Char(' ')).toStdString(), "GK.MDB PARTNER.MDB TOLSIF.MDB ZEV.MDB ZEV1.MDB");
    EXPECT_EQ(actAs(testsupport::kSecondAccount, dir.path(), "write-each").toStdString(), "");
}

// One installation folder used by several system accounts, and other programs holding the
// database: each process is a real child (under another account where it matters).
#include "fixture.h"

#include "platform/db/catalog.h"
#include "platform/db/dberror.h"
#include "platform/db/sqlitebackend.h"
#include "platform/vb/error.h"
#include "support/otherprogram.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kChild = QStringLiteral("OtherAccount.DISABLED_Acts");

// A child of another account: "hold" opens the database, says "ready", and after a line on
// its input writes a row and says how that went; "exclusive" tries to hold the file for
// replacing it and says what it got.
TEST(OtherAccount, DISABLED_Acts)
{
    const QString path = qEnvironmentVariable("ZEV_TEST_DB");
    const QString act = qEnvironmentVariable("ZEV_TEST_ACT");
    ASSERT_FALSE(path.isEmpty());
    if (act == QLatin1String("hold")) {
        auto cn = dbtest::openJet(path);
        std::printf("ready\n");
        std::fflush(stdout);
        char line[16];
        (void)std::fgets(line, sizeof line, stdin);
        long number = 0;
        try {
            cn->Execute(QStringLiteral("INSERT INTO t VALUES (2)"));
        } catch (const vb::Error &e) {
            number = e.number();
        }
        std::printf("wrote:%ld\n", number);
        cn->Close();
    } else {
        try {
            db::ExclusiveFileUse use(path);
            std::printf("use:0\n");
        } catch (const vb::Error &e) {
            std::printf("use:%ld:%s\n", e.number(), e.description().toUtf8().constData());
        }
    }
    std::fflush(stdout);
}

// The line "<word>:..." of a child's output, without the word.
QString said(const QByteArray &out, const char *word)
{
    const QByteArray w = QByteArray(word) + ':';
    const int at = out.indexOf(w);
    if (at < 0)
        return QStringLiteral("(nothing: ") + QString::fromUtf8(out) + QLatin1Char(')');
    const int end = out.indexOf('\n', at);
    return QString::fromUtf8(out.mid(at + w.size(), end < 0 ? -1 : end - at - w.size()));
}

// What the second account gets when it asks to replace the database.
QString exclusiveUseUnderSecondAccount(const QString &path)
{
    auto p = testsupport::startChildTestAs(testsupport::kSecondAccount, kChild,
                                           {{QStringLiteral("ZEV_TEST_DB"), path}, {QStringLiteral("ZEV_TEST_ACT"), QStringLiteral("exclusive")}});
    QByteArray out;
    testsupport::waitForWord(*p, "use:", out);
    if (!p->waitForFinished(30000))
        p->kill();
    out += p->readAll();
    return said(out, "use");
}

// The first account with the database open, until finish().
struct FirstAccountHolds {
    explicit FirstAccountHolds(const QString &path)
        : p(testsupport::startChildTestAs(testsupport::kFirstAccount, kChild,
                                          {{QStringLiteral("ZEV_TEST_DB"), path}, {QStringLiteral("ZEV_TEST_ACT"), QStringLiteral("hold")}}))
    {
        ready = testsupport::waitForWord(*p, "ready", out);
    }
    QString finish()
    {
        p->write("go\n");
        p->closeWriteChannel();
        testsupport::waitForWord(*p, "wrote:", out);
        if (!p->waitForFinished(30000))
            p->kill();
        out += p->readAll();
        return said(out, "wrote");
    }
    ~FirstAccountHolds()
    {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    std::unique_ptr<QProcess> p;
    QByteArray out;
    bool ready = false;
};

// A folder and a database that both accounts may write.
QString sharedDatabase(dbtest::Fixture &f)
{
    const QString path = f.create(QStringLiteral("ZEV.MDB"), QStringLiteral("CREATE TABLE t (k INTEGER); INSERT INTO t VALUES (1);"));
    ::chmod(QFile::encodeName(f.dir.path()).constData(), 0777);
    ::chmod(QFile::encodeName(path).constData(), 0666);
    return path;
}

#define SKIP_WITHOUT_ACCOUNTS()                                                                           \
    if (!testsupport::accountsAvailable())                                                               \
    GTEST_SKIP() << "a second system account needs a test run as root (setuid in the child)"

TEST(SeveralAccounts, ADatabaseOpenUnderOneAccountIsNeverReplacedUnderAnother)
{
    SKIP_WITHOUT_ACCOUNTS();
    dbtest::Fixture f;
    const QString path = sharedDatabase(f);
    {
        FirstAccountHolds first(path);
        ASSERT_TRUE(first.ready) << first.out.toStdString();
        // The lock file is as writable as the database, whatever the first user's umask.
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(f.path(QStringLiteral("ZEV.LDB"))).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666u);
        EXPECT_EQ(st.st_uid, testsupport::kFirstAccount);
        EXPECT_TRUE(exclusiveUseUnderSecondAccount(path).startsWith(QStringLiteral("3356:Izbrana baza je v uporabi!")));
        // The first account goes on writing in the database it has open.
        EXPECT_EQ(first.finish(), QStringLiteral("0"));
    }
    EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("ZEV.LDB"))));
    EXPECT_EQ(exclusiveUseUnderSecondAccount(path), QStringLiteral("0"));
}

// A lock file left by an account with a umask that keeps others from writing it (an older
// version of the program made it so): it is looked at through a read-only descriptor.
TEST(SeveralAccounts, ALockFileTheOtherAccountCannotWriteRefusesTheReplacing)
{
    SKIP_WITHOUT_ACCOUNTS();
    dbtest::Fixture f;
    const QString path = sharedDatabase(f);
    const QString ldb = f.path(QStringLiteral("ZEV.LDB"));
    ASSERT_TRUE(QFile(ldb).open(QIODevice::WriteOnly));
    ASSERT_EQ(::chown(QFile::encodeName(ldb).constData(), testsupport::kFirstAccount, testsupport::kFirstAccount), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(ldb).constData(), 0644), 0);
    {
        FirstAccountHolds first(path);
        ASSERT_TRUE(first.ready) << first.out.toStdString();
        EXPECT_TRUE(exclusiveUseUnderSecondAccount(path).startsWith(QStringLiteral("3356:")));
        EXPECT_EQ(first.finish(), QStringLiteral("0"));
    }
    // The first account, its last user, removed it; a copy left by a killed process is not
    // taken for a free database either.
    ASSERT_TRUE(QFile(ldb).open(QIODevice::WriteOnly));
    ASSERT_EQ(::chown(QFile::encodeName(ldb).constData(), testsupport::kFirstAccount, testsupport::kFirstAccount), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(ldb).constData(), 0644), 0);
    const QString got = exclusiveUseUnderSecondAccount(path);
    EXPECT_TRUE(got.startsWith(QStringLiteral("3050:"))) << got.toStdString();
    EXPECT_TRUE(got.contains(QStringLiteral("ZEV.LDB"))) << got.toStdString();
}

TEST(SeveralAccounts, AReadOnlyFolderIsSaidToBeReadOnly)
{
    SKIP_WITHOUT_ACCOUNTS();
    dbtest::Fixture f;
    const QString path = sharedDatabase(f);
    ::chmod(QFile::encodeName(f.dir.path()).constData(), 0555);
    const QString got = exclusiveUseUnderSecondAccount(path);
    ::chmod(QFile::encodeName(f.dir.path()).constData(), 0755);
    EXPECT_TRUE(got.startsWith(QStringLiteral("3027:"))) << got.toStdString();
    EXPECT_TRUE(got.contains(QStringLiteral("samo za branje"))) << got.toStdString();
}

// Another program holds the database while it commits (nobody may read meanwhile): a table
// opened directly, and the list of tables, report the lock, not a missing table or none.
TEST(OtherProgramHolding, ATableIsLockedNotMissing)
{
    dbtest::Fixture f;
    const QString path = f.create(QStringLiteral("S.MDB"), QStringLiteral("CREATE TABLE partskup (k INTEGER); INSERT INTO partskup VALUES (1);"));
    auto cn = f.open(QStringLiteral("S.MDB"));
    cn->setCommandTimeout(1);
    EXPECT_EQ(dbtest::openQuery(cn, QStringLiteral("SELECT count(*) AS n FROM partskup"))->Fields(0).Value().toString(), "1");
    testsupport::OtherWriter other(path, QStringLiteral("exclusive"));
    ASSERT_TRUE(other.holding()) << other.output().toStdString();
    const std::vector<std::function<void()>> reads{
        [&] { dbtest::tableDirect(cn, QStringLiteral("partskup"), QString()); },
        [&] { db::Catalog(cn).tableNames(); },
    };
    for (size_t i = 0; i < reads.size(); ++i) {
        SCOPED_TRACE(i);
        try {
            reads[i]();
            ADD_FAILURE() << "read while another program holds the database";
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.number(), db::dberr::Locked) << e.description().toStdString();
        }
    }
    other.release();
    EXPECT_NO_THROW(dbtest::tableDirect(cn, QStringLiteral("partskup"), QString()));
}

} // namespace

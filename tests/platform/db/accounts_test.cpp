// One installation folder used by several system accounts, and other programs holding the
// database: each process is a real child (under another account where it matters).
#include "fixture.h"

#include "platform/db/catalog.h"
#include "platform/db/dberror.h"
#include "platform/db/sqlitebackend.h"
#include "platform/vb/error.h"
#include "support/otherprogram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kChild = QStringLiteral("OtherAccount.DISABLED_Acts");

// A child of another account: "hold" opens the database, says "ready", and after a line on
// its input writes a row and says how that went; "exclusive" tries to hold the file for
// replacing it and says what it got; "crash" writes a row inside a transaction, says
// "written" and waits to be killed; "read" counts the rows and says what it got.
TEST(OtherAccount, DISABLED_Acts)
{
    const QString path = qEnvironmentVariable("ZEV_TEST_DB");
    const QString act = qEnvironmentVariable("ZEV_TEST_ACT");
    ASSERT_FALSE(path.isEmpty());
    if (act.startsWith(QLatin1String("crash"))) {
        auto cn = dbtest::openJet(path);
        cn->BeginTrans();
        cn->Execute(QStringLiteral("INSERT INTO t VALUES (3)"));
        if (act == QLatin1String("crash-spilled")) {
            // More than the page cache holds: changed pages go to the file before the commit.
            ASSERT_EQ(sqlite3_exec(cn->sqliteHandle(), "PRAGMA cache_size = 2; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                   "SELECT i + 1 FROM n WHERE i < 5000) INSERT INTO t SELECT i FROM n;", nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
        std::printf("written\n");
        std::fflush(stdout);
        char line[16];
        (void)std::fgets(line, sizeof line, stdin);
        std::abort();
    } else if (act == QLatin1String("write")) {
        try {
            auto cn = dbtest::openJet(path);
            cn->Execute(QStringLiteral("INSERT INTO t VALUES (4)"));
            std::printf("wrote:0\n");
        } catch (const vb::Error &e) {
            std::printf("wrote:%ld:%s\n", e.number(), e.description().toUtf8().constData());
        }
    } else if (act == QLatin1String("read")) {
        try {
            auto cn = dbtest::openJet(path);
            std::printf("read:%s\n", dbtest::openQuery(cn, QStringLiteral("SELECT count(*) AS n FROM t"))
                                         ->Fields(0).Value().toString().toUtf8().constData());
        } catch (const vb::Error &e) {
            std::printf("read:%ld:%s\n", e.number(), e.description().toUtf8().constData());
        }
    } else if (act == QLatin1String("hold")) {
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

// One account's program ended in the middle of a write (killed, a power cut): the journal it
// left must be played back by whoever opens the database next. In a folder whose group is kept
// by the setgid bit, the journal is in the group and another account puts the database right;
// without it another account cannot, and it is told which file stands in the way.
TEST(SeveralAccounts, AJournalLeftByAnotherAccountIsPlayedBackOrNamed)
{
    SKIP_WITHOUT_ACCOUNTS();
    struct Case {
        bool setgid;
        const char *crash; // "crash": killed before anything reached the file; "crash-spilled": after
        const char *read;  // what the second account then gets, reading and writing
        const char *write;
    };
    const Case cases[] = {
        {true, "crash", "1", "0"},
        {true, "crash-spilled", "1", "0"},
        // Nothing to play back: the journal is replaced by the second account's own.
        {false, "crash", "1", "0"},
        {false, "crash-spilled", "3024:Datoteke podatkovne baze ni mogoče odpreti: ob bazi ",
         "3024:Datoteke podatkovne baze ni mogoče odpreti: ob bazi "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.setgid ? "folder with the setgid bit, " : "folder without it, ") + c.crash);
        dbtest::Fixture f;
        const QString path = f.create(QStringLiteral("ZEV.MDB"), QStringLiteral("CREATE TABLE t (k INTEGER); INSERT INTO t VALUES (1);"));
        const QByteArray folder = QFile::encodeName(f.dir.path());
        ASSERT_EQ(::chown(folder.constData(), 0, testsupport::kSharedGroup), 0);
        ASSERT_EQ(::chmod(folder.constData(), c.setgid ? 02775 : 0775), 0);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), testsupport::kFirstAccount, testsupport::kSharedGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0664), 0);
        auto act = [&](uid_t account, const char *what) {
            auto p = testsupport::startChildTestAs(account, kChild,
                                                   {{QStringLiteral("ZEV_TEST_DB"), path}, {QStringLiteral("ZEV_TEST_ACT"), QString::fromLatin1(what)}});
            QByteArray out;
            if (QByteArray(what).startsWith("crash")) {
                testsupport::waitForWord(*p, "written", out);
                p->kill();
            }
            p->waitForFinished(30000);
            return out + p->readAll();
        };
        ASSERT_TRUE(act(testsupport::kFirstAccount, c.crash).contains("written"));
        const QString journal = QDir::toNativeSeparators(path + QStringLiteral("-journal"));
        for (const auto &[what, expected] : {std::pair{"read", c.read}, std::pair{"write", c.write}}) {
            const QString got = said(act(testsupport::kSecondAccount, what), what[0] == 'r' ? "read" : "wrote");
            EXPECT_TRUE(got.startsWith(QString::fromUtf8(expected))) << what << ": " << got.toStdString();
            if (got.contains(QLatin1Char(':'))) {
                // The journal and the account that left it are named.
                EXPECT_TRUE(got.contains(journal + QStringLiteral(" uporabnika ")) && got.contains(QStringLiteral("ne sme pisati")))
                    << got.toStdString();
            }
        }
        if (!c.setgid && QByteArray(c.crash) == "crash-spilled") {
            // The account that left the journal puts the database right; then the others write.
            EXPECT_EQ(said(act(testsupport::kFirstAccount, "read"), "read"), QStringLiteral("1"));
            EXPECT_EQ(said(act(testsupport::kFirstAccount, "write"), "wrote"), QStringLiteral("0"));
            EXPECT_EQ(said(act(testsupport::kSecondAccount, "write"), "wrote"), QStringLiteral("0"));
        }
    }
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

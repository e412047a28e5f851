// Several connections (threads of this test, or other processes) on one database file: a
// writing transaction waits for another writer instead of failing at once.
#include "fixture.h"

#include "platform/db/dberror.h"
#include "platform/db/sqlitebackend.h"
#include "platform/vb/error.h"
#include "support/childprocess.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <thread>

namespace {

TEST(SharedDatabase, AWriteTransactionThatReadsFirstWaitsForAnotherWriter)
{
    dbtest::Fixture f;
    f.create("S.MDB", "CREATE TABLE t (k INTEGER PRIMARY KEY, v VARCHAR(10)); INSERT INTO t VALUES (1,'a');");
    auto first = f.open("S.MDB");
    auto second = f.open("S.MDB");
    std::promise<void> written;
    std::thread other([&] {
        first->BeginTrans();
        first->Execute(QStringLiteral("UPDATE t SET v='b' WHERE k=1"));
        written.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        first->CommitTrans();
    });
    written.get_future().wait();
    // Reads, then writes, while the other connection holds its write: the transaction waits at
    // its start and then goes through.
    try {
        second->BeginTrans();
        const auto rs = dbtest::openQuery(second, QStringLiteral("SELECT COUNT(*) AS n FROM t"));
        EXPECT_EQ(rs->Fields(0).Value().toString(), "1");
        second->Execute(QStringLiteral("INSERT INTO t (k, v) VALUES (2, 'c')"));
        second->CommitTrans();
    } catch (const vb::Error &e) {
        ADD_FAILURE() << e.number() << " " << e.description().toStdString();
    }
    other.join();
    EXPECT_EQ(dbtest::queryText(f.dir.file("S.MDB"), "SELECT group_concat(v, ',') FROM (SELECT v FROM t ORDER BY k)"), "b,c");

    // A SELECT INTO begun outside a transaction is one unit that waits the same way.
    std::promise<void> again;
    std::thread third([&] {
        first->BeginTrans();
        first->Execute(QStringLiteral("UPDATE t SET v='d' WHERE k=1"));
        again.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        first->CommitTrans();
    });
    again.get_future().wait();
    EXPECT_NO_THROW(second->Execute(QStringLiteral("SELECT * INTO kopija FROM t")));
    third.join();
    EXPECT_EQ(dbtest::queryText(f.dir.file("S.MDB"), "SELECT COUNT(*) FROM kopija"), "2");
}

TEST(SharedDatabase, AWriterHeldPastTheLockWaitIsReportedAsLocked)
{
    dbtest::Fixture f;
    f.create("S.MDB", "CREATE TABLE t (k INTEGER PRIMARY KEY, v VARCHAR(10)); INSERT INTO t VALUES (1,'a');");
    auto first = f.open("S.MDB");
    auto second = f.open("S.MDB");
    second->setCommandTimeout(1);
    first->BeginTrans();
    first->Execute(QStringLiteral("UPDATE t SET v='b' WHERE k=1"));
    try {
        second->BeginTrans();
        ADD_FAILURE() << "the transaction began while another connection writes";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), db::dberr::Locked);
    }
    first->RollbackTrans();
    // Once the other writer is done, the same connection begins and writes.
    second->BeginTrans();
    second->Execute(QStringLiteral("UPDATE t SET v='c' WHERE k=1"));
    second->CommitTrans();
    EXPECT_EQ(dbtest::queryText(f.dir.file("S.MDB"), "SELECT v FROM t"), "c");
}

TEST(SharedDatabase, ATransactionLocksItsOwnDatabaseAndNotTheOnesAttachedToIt)
{
    dbtest::Fixture f;
    f.create("ZEV.MDB", "CREATE TABLE t (k INTEGER);");
    f.create("GK.MDB", "CREATE TABLE g (k INTEGER);");
    auto own = f.open("ZEV.MDB");
    own->AttachDatabase(QStringLiteral("GK"), f.path("GK.MDB"));
    own->BeginTrans();
    // The ledger stays open to its other writers for the whole transaction.
    auto ledger = f.open("GK.MDB");
    ledger->setCommandTimeout(1);
    EXPECT_NO_THROW(ledger->Execute(QStringLiteral("INSERT INTO g VALUES (1)")));
    // Another user of the same database, with the ledger attached as well, waits at its start.
    auto second = f.open("ZEV.MDB");
    second->AttachDatabase(QStringLiteral("GK"), f.path("GK.MDB"));
    second->setCommandTimeout(1);
    try {
        second->BeginTrans();
        ADD_FAILURE() << "two transactions hold one database";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), db::dberr::Locked);
    }
    own->Execute(QStringLiteral("INSERT INTO t SELECT k FROM GK.g"));
    own->CommitTrans();
    second->BeginTrans();
    second->Execute(QStringLiteral("INSERT INTO t VALUES (2)"));
    second->CommitTrans();
    EXPECT_EQ(dbtest::queryText(f.path("ZEV.MDB"), "SELECT group_concat(k, ',') FROM t"), "1,2");
}

// Another process: opens the database named in its task and reports the error number it got
// ("0" when it opened).
TEST(SharedDatabaseOtherUser, DISABLED_Opens)
{
    const QString path = qEnvironmentVariable("ZEV_TEST_OPEN_DB");
    ASSERT_FALSE(path.isEmpty());
    long number = 0;
    try {
        auto cn = dbtest::openJet(path);
        cn->Close();
    } catch (const vb::Error &e) {
        number = e.number();
    }
    std::printf("opened:%ld\n", number);
}

// Runs the child test `test` on the file `path` (in the variable `variable`) and gives the number
// it printed after `word`; -1 when it printed none.
long childAnswer(const char *test, const char *variable, const QString &path, const QByteArray &word)
{
    auto p = testsupport::startChildTest(QString::fromLatin1(test), {{QString::fromLatin1(variable), path}});
    if (!p->waitForFinished(60000))
        return -1;
    const QByteArray out = p->readAll();
    const int at = out.indexOf(word);
    return at < 0 ? -1 : out.mid(at + word.size(), out.indexOf('\n', at) - at - word.size()).toLong();
}

long openInAnotherProcess(const QString &path)
{
    return childAnswer("SharedDatabaseOtherUser.DISABLED_Opens", "ZEV_TEST_OPEN_DB", path, "opened:");
}

TEST(SharedDatabase, AFileHeldForReplacingIsOpenedByNoOtherUserAndRefusedWhileOthersHaveItOpen)
{
    dbtest::Fixture f;
    const QString path = f.create("ZEV.MDB", "CREATE TABLE t (k INTEGER);");
    {
        db::ExclusiveFileUse use(path);
        EXPECT_EQ(openInAnotherProcess(path), db::dberr::InUseExclusive);
        // This process itself may open it (an upgrade works on it).
        auto own = f.open("ZEV.MDB");
        own->Close();
    }
    EXPECT_EQ(openInAnotherProcess(path), 0);
    // The lock file goes with the last user.
    EXPECT_FALSE(QFileInfo::exists(f.dir.file("ZEV.LDB")));
    {
        auto cn = f.open("ZEV.MDB");
        EXPECT_TRUE(QFileInfo::exists(f.dir.file("ZEV.LDB")));
        // A connection of this process: refused at once.
        try {
            db::ExclusiveFileUse use(path);
            ADD_FAILURE() << "held while a connection is open";
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.number(), db::dberr::InUseExclusive);
            EXPECT_EQ(e.description(), "Izbrana baza je v uporabi!");
        }
    }
    EXPECT_NO_THROW(db::ExclusiveFileUse{path});
}

// Another program: tries once to take the database named in its task for itself (as a program
// that commits takes it) and says what SQLite answered ("took:0" when it got it).
TEST(SharedDatabaseOtherProgram, DISABLED_TakesTheFile)
{
    const QByteArray path = qgetenv("ZEV_TEST_TAKE_DB");
    ASSERT_FALSE(path.isEmpty());
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const int rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    std::printf("took:%d\n", rc);
    std::fflush(stdout);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

long takenByAnotherProcess(const QString &path)
{
    return childAnswer("SharedDatabaseOtherProgram.DISABLED_TakesTheFile", "ZEV_TEST_TAKE_DB", path, "took:");
}

// The locks SQLite holds for a connection belong to the process: whatever else of the process
// opens and closes the same file (a report's own connection, an attachment) must leave them,
// or another program writes inside the transaction.
TEST(SharedDatabase, ATransactionKeepsOtherProgramsOutWhateverElseTheProcessOpens)
{
    struct Case {
        const char *what;
        const char *holderFile; // the holder's own database; it writes into GK.MDB
        std::function<void(dbtest::Fixture &)> meanwhile;
    };
    const std::vector<Case> cases{
        {"a second connection to the file", "GK.MDB", [](dbtest::Fixture &f) { f.open("GK.MDB")->Close(); }},
        {"the file attached to another connection", "GK.MDB",
         [](dbtest::Fixture &f) {
             auto other = f.open("ZEV.MDB");
             other->AttachDatabase(QStringLiteral("GK"), f.path("GK.MDB"));
             other->Close();
         }},
        {"the file to be attached when another connection is used", "GK.MDB",
         [](dbtest::Fixture &f) {
             auto other = f.open("ZEV.MDB");
             other->AttachDatabaseWhenUsed(QStringLiteral("GK"), f.path("GK.MDB"));
             other->Close();
         }},
        {"a connection to the file that the writer has attached", "ZEV.MDB", [](dbtest::Fixture &f) { f.open("GK.MDB")->Close(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dbtest::Fixture f;
        f.create("ZEV.MDB", "CREATE TABLE t (k INTEGER);");
        const QString ledger = f.create("GK.MDB", "CREATE TABLE g (k INTEGER);");
        auto writer = f.open(QString::fromLatin1(c.holderFile));
        const bool attached = QString::fromLatin1(c.holderFile) != QLatin1String("GK.MDB");
        if (attached)
            writer->AttachDatabase(QStringLiteral("GK"), ledger);
        writer->BeginTrans();
        writer->Execute(attached ? QStringLiteral("INSERT INTO GK.g VALUES (1)") : QStringLiteral("INSERT INTO g VALUES (1)"));
        ASSERT_EQ(takenByAnotherProcess(ledger), SQLITE_BUSY);
        c.meanwhile(f);
        EXPECT_EQ(takenByAnotherProcess(ledger), SQLITE_BUSY);
        writer->CommitTrans();
        EXPECT_EQ(dbtest::queryText(ledger, "SELECT count(*) FROM g"), "1");
        writer->Close();
    }
}

TEST(SharedDatabase, AConnectionWhoseFileWasReplacedSaysSo)
{
    dbtest::Fixture f;
    const QString path = f.create("ZEV.MDB", "CREATE TABLE t (k INTEGER); INSERT INTO t VALUES (1);");
    auto cn = f.open("ZEV.MDB");
    ASSERT_TRUE(QFile::copy(path, f.dir.file("NOVA.MDB")));
    ASSERT_EQ(std::rename(QFile::encodeName(f.dir.file("NOVA.MDB")).constData(), QFile::encodeName(path).constData()), 0);
    try {
        cn->Execute(QStringLiteral("INSERT INTO t VALUES (2)"));
        ADD_FAILURE() << "written into a replaced file";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.number(), db::dberr::DatabaseMoved);
        EXPECT_TRUE(e.description().contains("znova zaženite")) << e.description().toStdString();
        EXPECT_FALSE(e.description().contains("samo za branje"));
    }
}

// The database files this process has open, as the system lists its open descriptors: every
// descriptor on a file of `folder` that begins as a SQLite database.
QStringList databasesOpenInProcess(const QString &folder)
{
    QStringList files;
    const QString root = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    const QFileInfoList fds = QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &fd : fds) {
        const QString target = fd.symLinkTarget();
        if (!target.startsWith(root) || files.contains(target))
            continue;
        QFile file(target);
        if (file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3\0", 16))
            files << target;
    }
    return files;
}

// The files SQLite has open for a connection: its main database and every attached one.
QStringList databasesOfConnection(const std::shared_ptr<db::Connection> &cn)
{
    QStringList files;
    sqlite3 *h = cn->sqliteHandle();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, "SELECT name FROM pragma_database_list", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        const char *file = sqlite3_db_filename(h, reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        if (file && *file)
            files << QString::fromUtf8(file);
    }
    sqlite3_finalize(st);
    return files;
}

// Every file SQLite has open for the program counts as used by the process (the registry that
// compaction and upgrades ask), whichever way it came to be open: opened, attached, attached on
// first use, the source of a linked table, named by a statement inside a transaction. The
// family is taken from the process's own open files, not from a list the program keeps.
TEST(SharedDatabase, EveryFileSqliteHasOpenIsUsedByTheProcess)
{
    dbtest::Fixture f;
    f.create("ZEV.MDB", "CREATE TABLE t (k INTEGER); INSERT INTO t VALUES (7);"
                        "CREATE TABLE _links(name VARCHAR(64) PRIMARY KEY COLLATE NOCASE, source_file LONGTEXT NOT NULL,"
                        " source_table VARCHAR(64) NOT NULL);"
                        "INSERT INTO _links VALUES ('PARTNER', 'PARTNER.MDB', 'PARTNER');");
    for (const char *name : {"GK.MDB", "TOLSIF.MDB", "ARH.MDB", "ZEV1.MDB"})
        f.create(QString::fromLatin1(name), "CREATE TABLE g (k INTEGER); INSERT INTO g VALUES (1);");
    f.create("PARTNER.MDB", "CREATE TABLE PARTNER (SIFRA INTEGER); INSERT INTO PARTNER VALUES (10001);");
    auto own = f.open("ZEV.MDB");
    own->AttachDatabase(QStringLiteral("GK"), f.path("GK.MDB"));
    own->AttachDatabaseWhenUsed(QStringLiteral("tolsif"), f.path("TOLSIF.MDB"));
    EXPECT_EQ(dbtest::openQuery(own, QStringLiteral("SELECT count(*) AS n FROM PARTNER"))->Fields(0).Value().toLong(), 1);
    EXPECT_EQ(dbtest::openQuery(own, QStringLiteral("SELECT count(*) AS n FROM tolsif.g"))->Fields(0).Value().toLong(), 1);
    own->BeginTrans();
    own->Execute(QStringLiteral("INSERT INTO g IN '%1' SELECT k FROM t").arg(f.path("ARH.MDB")));
    own->Execute(QStringLiteral("INSERT INTO g IN '%1' SELECT k FROM t").arg(f.path("ZEV1.MDB")));
    auto other = f.open("GK.MDB");
    other->AttachDatabase(QStringLiteral("drugi"), f.path("PARTNER.MDB"));

    const QStringList open = databasesOpenInProcess(f.dir.path()) + databasesOfConnection(own) + databasesOfConnection(other);
    // Everything the test made is open: the scan sees the files the program opened.
    for (const char *name : {"ZEV.MDB", "GK.MDB", "TOLSIF.MDB", "PARTNER.MDB"})
        EXPECT_TRUE(open.contains(QFileInfo(f.path(QString::fromLatin1(name))).canonicalFilePath())) << name;
    for (const QString &file : open)
        EXPECT_TRUE(db::isDatabaseFileInUse(file)) << file.toStdString();

    own->RollbackTrans();
    own->Close();
    other->Close();
    // Closed, they are used by nobody, and their lock files are gone.
    for (const char *name : {"ZEV.MDB", "GK.MDB", "TOLSIF.MDB", "PARTNER.MDB", "ARH.MDB", "ZEV1.MDB"}) {
        EXPECT_FALSE(db::isDatabaseFileInUse(f.path(QString::fromLatin1(name)))) << name;
        const QString lock = f.path(QString::fromLatin1(name).replace(QLatin1String(".MDB"), QLatin1String(".LDB")));
        EXPECT_FALSE(QFileInfo::exists(lock)) << name;
    }
}

// A file attached to a connection is used until it is detached, and by nobody afterwards.
TEST(SharedDatabase, AnAttachedFileIsUsedUntilItIsDetached)
{
    dbtest::Fixture f;
    f.create("ZEV.MDB", "CREATE TABLE t (k INTEGER);");
    const QString ledger = f.create("GK.MDB", "CREATE TABLE g (k INTEGER);");
    auto own = f.open("ZEV.MDB");
    own->AttachDatabase(QStringLiteral("GK"), ledger);
    EXPECT_TRUE(db::isDatabaseFileInUse(ledger));
    EXPECT_TRUE(QFileInfo::exists(f.path("GK.LDB")));
    try {
        db::ExclusiveFileUse use(ledger);
        ADD_FAILURE() << "held for replacing while attached";
    } catch (const vb::Error &e) {
        EXPECT_EQ(e.description(), "Izbrana baza je v uporabi!");
    }
    // Attached again under the same name: still one use.
    own->AttachDatabase(QStringLiteral("GK"), ledger);
    own->backend().detachDatabase(QStringLiteral("GK"));
    EXPECT_FALSE(db::isDatabaseFileInUse(ledger));
    EXPECT_FALSE(QFileInfo::exists(f.path("GK.LDB")));
    EXPECT_NO_THROW(db::ExclusiveFileUse{ledger});
}

} // namespace

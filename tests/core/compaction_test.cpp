// Compaction of a database named by a connection string, and the maintenance command.
#include "core/compaction.h"
#include "core/globals.h"
#include "platform/db/connection.h"
#include "platform/db/fixture.h"
#include "platform/db/recordset.h"
#include "platform/vb/error.h"
#include "support/childprocess.h"
#include "support/testprompter.h"
#include "support/ownconnections.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QCoreApplication>
#include <QProcess>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>

using dbtest::runPlainSql;
using dbtest::shortJetConnectionString;

namespace {

// Counts the rows with SQLite directly, past the database layer under test, so the result shows
// what is really in the file. It gives -1 when the file cannot be opened or the table is not
// there. The table name goes into the text of the statement because SQLite cannot bind a name as a
// parameter.
long long count(const QString &path, const char *table)
{
    sqlite3 *h = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    long long n = -1;
    if (sqlite3_prepare_v2(h, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)).toUtf8().constData(),
                           -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    // The statement has to be finalized before the close: sqlite3_close refuses a handle that
    // still has one. Both calls accept null, so the failure paths pass through here too.
    sqlite3_finalize(st);
    sqlite3_close(h);
    return n;
}

// An own database that holds many deleted rows, so that compaction makes it smaller.
QString bloatedDatabase(const QString &path)
{
    // 3000 rows of 400 characters take about 1.2 MB. Deleting all but the first ten leaves the
    // freed pages in the file until it is compacted. The ten remaining rows are the 10 that the
    // tests count, and 11 is that number plus one row inserted later.
    runPlainSql(path, "CREATE TABLE obol (STRM VARCHAR(15) COLLATE NOCASE, OPIS LONGTEXT);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                      " INSERT INTO obol SELECT 'S' || i, printf('%.400c', 'x') FROM n;"
                      "DELETE FROM obol WHERE rowid > 10;");
    return path;
}

QString bloatedDatabase(const testsupport::TempDir &dir)
{
    return bloatedDatabase(dir.file(QStringLiteral("ZEV.MDB")));
}

// Holds the program's own connections open for one scope. The tests declare it after the temporary
// folder, so it is destroyed first and the database is closed before the folder goes.
struct OwnConnections {
    OwnConnections(const QString &file, bool shared)
    {
        core::resetGlobals();
        testsupport::openOwnConnections(file, shared);
    }
    ~OwnConnections()
    {
        // The connections are closed while the globals still hold them; a reset first would leave
        // closeOwnConnections nothing to work on.
        core::closeOwnConnections();
        core::resetGlobals();
    }
};

} // namespace

TEST(Compaction, TemporaryFileEndsInN)
{
    // Only the last letter changes; the folder and the rest of the name stay, so the temporary
    // file lies next to the database.
    EXPECT_EQ(core::compactionTempFile(QStringLiteral("C:\\FIN\\ZEV.MDB")), QStringLiteral("C:\\FIN\\ZEV.MDN"));
    EXPECT_EQ(core::compactionTempFile(QStringLiteral("ZEVUPG.MDB")), QStringLiteral("ZEVUPG.MDN"));
}

TEST(Compaction, CompactsInPlaceAndKeepsTheRows)
{
    // No answer is queued, as a successful compaction must not show a message.
    ui::TestPrompter prompts;
    testsupport::TempDir dir;
    const QString path = bloatedDatabase(dir);
    const qint64 before = QFileInfo(path).size();
    // A temporary file left over from an interrupted run does not block the compaction.
    dir.write(QStringLiteral("ZEV.MDN"), "left over");

    EXPECT_TRUE(core::reindex(shortJetConnectionString(path)));

    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_LT(QFileInfo(path).size(), before);
    EXPECT_EQ(count(path, "obol"), 10);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("ZEV.MDN"))));
    // A null override cursor means that no wait cursor was left behind; the failing cases below
    // check the same.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Compaction, TheQualifierIsFoundWithoutRegardToCase)
{
    // The qualifier of a connection string is upper-cased; the file is still found.
    ui::TestPrompter prompts;
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("zev2.mdb"));
    runPlainSql(path, "CREATE TABLE plan (KONTO VARCHAR(15)); INSERT INTO plan VALUES ('4100');");
    // The connection string is reduced to an equals sign and the path, so reindex has to take the
    // file from what follows the sign.
    EXPECT_TRUE(core::reindex(QStringLiteral("=") + path));
    EXPECT_EQ(count(path, "plan"), 1);
    EXPECT_TRUE(prompts.calls().empty());
}

TEST(Compaction, ErrorsAreReportedAndTheDatabaseStaysAsItWas)
{
    struct Case {
        const char *name;
        // Prepares the database and returns its path. A connection that must stay open during the
        // compaction is handed out through the second argument, as it would otherwise be closed
        // when the function returns.
        std::function<QString(testsupport::TempDir &, std::shared_ptr<db::Connection> &)> setUp;
        // Start and end are compared separately because the longer messages carry variable text in
        // between. For a database in use both hold the whole sentence.
        QString expectedStart;
        QString expectedEnd;
    };
    const Case cases[] = {
        {"held by an open connection",
         [](testsupport::TempDir &dir, std::shared_ptr<db::Connection> &holder) {
             const QString path = bloatedDatabase(dir);
             holder = db::Connection::create();
             holder->Open(shortJetConnectionString(path));
             return path;
         },
         QStringLiteral("Izbrana baza je v uporabi!"), QStringLiteral("Izbrana baza je v uporabi!")},
        {"held exclusively by another connection",
         [](testsupport::TempDir &dir, std::shared_ptr<db::Connection> &holder) {
             const QString path = bloatedDatabase(dir);
             holder = db::Connection::create();
             // The mode has to be set before Open to take effect; 12 asks for exclusive use.
             holder->setMode(12);
             holder->Open(shortJetConnectionString(path));
             return path;
         },
         QStringLiteral("Izbrana baza je v uporabi!"), QStringLiteral("Izbrana baza je v uporabi!")},
        {"missing file",
         [](testsupport::TempDir &dir, std::shared_ptr<db::Connection> &) { return dir.file(QStringLiteral("NI.MDB")); },
         QStringLiteral("Napaka 3024 Datoteke"), QStringLiteral(" pri stiskanju baze!")},
        {"not a database",
         [](testsupport::TempDir &dir, std::shared_ptr<db::Connection> &) {
             // 4096 letters z lack the header that a SQLite file begins with, so the file exists
             // but cannot be read as a database.
             return dir.write(QStringLiteral("ZEV.MDB"), QByteArray(4096, 'z'));
         },
         QStringLiteral("Napaka 3343 "), QStringLiteral(" pri stiskanju baze!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui::TestPrompter prompts;
        prompts.answer(ui::vbOK);
        testsupport::TempDir dir;
        std::shared_ptr<db::Connection> holder;
        const QString path = c.setUp(dir, holder);
        // The bytes are read before and after the attempt to show that a failure changes nothing.
        // A missing file reads as empty both times. The handle is closed before reindex so that
        // the test does not hold the file itself.
        QFile f(path);
        const QByteArray before = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        f.close();

        EXPECT_FALSE(core::reindex(shortJetConnectionString(path)));

        ASSERT_EQ(prompts.calls().size(), 1u);
        EXPECT_EQ(prompts.last().title, QStringLiteral("Napaka"));
        EXPECT_EQ(prompts.last().style, ui::vbOKOnly);
        EXPECT_TRUE(prompts.last().text.startsWith(c.expectedStart)) << prompts.last().text.toStdString();
        EXPECT_TRUE(prompts.last().text.endsWith(c.expectedEnd)) << prompts.last().text.toStdString();
        // The holder closes before the second reading, so the comparison also covers whatever its
        // closing does to the file.
        if (holder)
            holder->Close();
        QFile g(path);
        const QByteArray after = g.open(QIODevice::ReadOnly) ? g.readAll() : QByteArray();
        EXPECT_EQ(after, before);
        // No failure may leave the temporary file behind, whether it comes before or during the
        // copying.
        EXPECT_FALSE(QFileInfo::exists(core::compactionTempFile(path)));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST(Maintenance, NoLeavesEverythingAsItWas)
{
    ui::TestPrompter prompts;
    testsupport::TempDir dir;
    const QString path = bloatedDatabase(dir);
    const qint64 before = QFileInfo(path).size();
    OwnConnections own(path, false);
    // This copy keeps the connection object alive for the comparison at the end: after a No the
    // global must still hold the same open object, not a reopened one.
    auto cnZev = core::connections().cnZev;
    prompts.answerNo();

    EXPECT_EQ(core::maintainOwnDatabase(), core::Maintenance::Declined);

    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Želiš izvršiti OPTIMIZACIJO podatkovnih baz?"));
    EXPECT_EQ(QFileInfo(path).size(), before);
    EXPECT_TRUE(cnZev->isOpen());
    EXPECT_EQ(core::connections().cnZev, cnZev);
}

TEST(Maintenance, YesCompactsAndReopensBothConnections)
{
    // The own database may be served by one connection in both roles or by two separate ones, and
    // maintenance has to restore whichever arrangement it found.
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "one shared connection" : "two connections");
        ui::TestPrompter prompts;
        testsupport::TempDir dir;
        const QString path = bloatedDatabase(dir);
        const qint64 before = QFileInfo(path).size();
        OwnConnections own(path, shared);
        prompts.answerYes();

        EXPECT_EQ(core::maintainOwnDatabase(), core::Maintenance::Compacted);

        // The only prompt is the question itself; success is not announced.
        EXPECT_EQ(prompts.calls().size(), 1u);
        EXPECT_LT(QFileInfo(path).size(), before);
        const auto &c = core::connections();
        ASSERT_TRUE(c.cnZev && c.cnZevShape);
        EXPECT_TRUE(c.cnZev->isOpen());
        EXPECT_TRUE(c.cnZevShape->isOpen());
        // A shared connection is reopened as the settings load opens it: with data shaping.
        EXPECT_TRUE(c.cnZevShape->isDataShaping());
        // Reopening must neither split a shared connection into two nor merge two into one.
        EXPECT_EQ(c.cnZev == c.cnZevShape, shared);
        // A query through the reopened connection shows that it works on the compacted file and
        // not merely reports itself open.
        EXPECT_EQ(c.cnZev->ExecuteRecordset(QStringLiteral("SELECT count(*) AS n FROM obol"))->Fields(0).Value().toLong(), 10);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST(Maintenance, DatabaseInUseIsReportedAndTheConnectionsReopen)
{
    ui::TestPrompter prompts;
    testsupport::TempDir dir;
    const QString path = bloatedDatabase(dir);
    OwnConnections own(path, false);
    // This third connection is not one of the program's own, so closing those does not free the
    // file and the compaction must fail.
    auto other = db::Connection::create();
    other->Open(shortJetConnectionString(path));
    // Two answers are needed, in this order: Yes to the question, then OK to the message that the
    // database is in use.
    prompts.answerYes();
    prompts.answer(ui::vbOK);

    EXPECT_EQ(core::maintainOwnDatabase(), core::Maintenance::Failed);

    ASSERT_EQ(prompts.calls().size(), 2u);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Izbrana baza je v uporabi!"));
    // The own connections were closed for the attempt and have to be open again after a failure
    // too, or the program would go on without its database.
    EXPECT_TRUE(core::connections().cnZev->isOpen());
    EXPECT_TRUE(core::connections().cnZevShape->isOpen());
    EXPECT_EQ(count(path, "obol"), 10);
}

// ---- another user's process ------------------------------------------------------------------

namespace {

// Another user: has the database open, says "ready", and after a line on its input writes to
// it and reads it back through the same connection.
TEST(CompactionOtherUser, DISABLED_HoldsTheDatabaseOpen)
{
    const QString path = qEnvironmentVariable("ZEV_TEST_HOLD_DB");
    ASSERT_FALSE(path.isEmpty());
    auto cn = db::Connection::create();
    cn->Open(shortJetConnectionString(path));
    // Printed only after Open has succeeded. The flush is needed because output to a pipe is
    // buffered, and the parent waits for this word before it goes on.
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    // Blocks until the parent sends a line, which keeps the database open during the parent's
    // compaction attempt. If the pipe closes without one, the test fails.
    ASSERT_TRUE(std::fgets(line, sizeof line, stdin));
    try {
        cn->Execute(QStringLiteral("INSERT INTO obol (STRM) VALUES ('drugi')"));
        // Ten rows from bloatedDatabase plus the one just inserted.
        EXPECT_EQ(cn->ExecuteRecordset(QStringLiteral("SELECT count(*) AS n FROM obol"))->Fields(0).Value().toLong(), 11);
    } catch (const vb::Error &e) {
        // Turns a database error into a test failure with its text, so the parent sees the reason
        // in the child's output.
        ADD_FAILURE() << e.description().toStdString();
    }
    cn->Close();
}

} // namespace

// Starts another user holding the database `path` open (CompactionOtherUser above) and waits
// until it has it; null (with a failure) when it did not get there.
std::unique_ptr<QProcess> holdInAnotherProcess(const QString &path, QByteArray &out)
{
    auto other = testsupport::startChildTest(QStringLiteral("CompactionOtherUser.DISABLED_HoldsTheDatabaseOpen"),
                                             {{QStringLiteral("ZEV_TEST_HOLD_DB"), path}});
    // The output is collected piece by piece, as the word may arrive split or among other lines.
    // The loop ends when it is there, when the child has stopped or after 30 seconds without
    // output.
    while (!out.contains("ready") && other->state() != QProcess::NotRunning && other->waitForReadyRead(30000))
        out += other->readAll();
    if (!out.contains("ready")) {
        ADD_FAILURE() << out.toStdString();
        // Returning here destroys the QProcess, which kills a child that is still running.
        return nullptr;
    }
    return other;
}

// Lets the other user write and read, and waits until it is done.
void letTheOtherUserWrite(QProcess &other)
{
    // Any line would do, since the child only waits for one. The newline matters because fgets
    // reads up to it.
    other.write("go\n");
    other.closeWriteChannel();
    EXPECT_TRUE(testsupport::childPassed(other));
}

QByteArray contentOf(const QString &path)
{
    // A file that cannot be opened gives the same empty result as an empty one.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Compaction, AnotherUsersOpenDatabaseIsNeverReplaced)
{
    ui::TestPrompter prompts;
    testsupport::TempDir dir;
    const QString path = bloatedDatabase(dir);
    QByteArray out;
    auto other = holdInAnotherProcess(path, out);
    ASSERT_TRUE(other);
    // Read only after the other process has reported ready, so whatever its opening writes is
    // already included and a difference can only come later.
    const QByteArray before = contentOf(path);

    prompts.answer(ui::vbOK);
    EXPECT_FALSE(core::reindex(shortJetConnectionString(path)));
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Izbrana baza je v uporabi!"));
    EXPECT_EQ(contentOf(path), before);

    // The other user goes on writing and reading the same database.
    letTheOtherUserWrite(*other);
    // Counted through a fresh handle on the path. Had the file been replaced, the other user's row
    // would have gone into the old one and this would be 10.
    EXPECT_EQ(count(path, "obol"), 11);

    // Once the other user has left, the compaction goes through.
    EXPECT_TRUE(core::reindex(shortJetConnectionString(path)));
    // Still the one message from the refused attempt: the second compaction asked and reported
    // nothing.
    EXPECT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(count(path, "obol"), 11);
}

// One database reached by two paths (a linked folder, a linked file) is one database to its
// users: whichever path the other user took and whichever the compaction takes, it is in use.
TEST(Compaction, ADatabaseReachedThroughALinkIsInUseWhicheverPathEachUserTook)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a3")));
    const QString real = dir.file(QStringLiteral("a3/ZEV1.MDB"));
    // QFile::link takes the existing target first and the name of the new link second, so a3l
    // leads to a3 and ZEVL.MDB to the real file.
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("a3")), dir.file(QStringLiteral("a3l"))));
    ASSERT_TRUE(QFile::link(real, dir.file(QStringLiteral("ZEVL.MDB"))));
    const QString throughFolder = dir.file(QStringLiteral("a3l/ZEV1.MDB"));
    const QString throughFile = dir.file(QStringLiteral("ZEVL.MDB"));
    struct Case {
        const char *what;
        QString held, compacted;
    };
    const Case cases[] = {
        {"held through the linked folder, compacted through the real one", throughFolder, real},
        {"held through the real folder, compacted through the linked one", real, throughFolder},
        {"held through a linked file, compacted through the real one", throughFile, real},
        {"held through the real file, compacted through a linked one", real, throughFile},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every round starts from a new file, since the last one has the other user's row and its
        // table already exists. The links store a path, so they lead to the new file as well.
        QFile::remove(real);
        bloatedDatabase(real);
        QByteArray out;
        auto other = holdInAnotherProcess(c.held, out);
        ASSERT_TRUE(other);
        // Compared through the real path in every case, because that is where the data lies
        // whichever name was used.
        const QByteArray before = contentOf(real);
        ui::TestPrompter prompts;
        prompts.answer(ui::vbOK);
        EXPECT_FALSE(core::reindex(shortJetConnectionString(c.compacted)));
        ASSERT_EQ(prompts.calls().size(), 1u);
        EXPECT_EQ(prompts.last().text, QStringLiteral("Izbrana baza je v uporabi!"));
        EXPECT_EQ(contentOf(real), before);
        // The other user's row goes into the database that stays.
        letTheOtherUserWrite(*other);
        EXPECT_EQ(count(real, "obol"), 11);
    }
    // Nobody left a lock file behind, under either name.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("a3/ZEV1.LDB"))));
    // A lock named after the link would carry the link's name, so both possible names are looked
    // for.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("ZEVL.LDB"))));
}

// A database that a connection uses only as an attached one (attached by name, or the source of
// a linked table) is in use as an opened one is: another user's compaction is refused while a
// transaction writes into it, and the transaction's rows are in the file afterwards.
TEST(Compaction, ADatabaseAttachedInsideATransactionIsNotReplacedUnderIt)
{
    struct Case {
        const char *what;
        bool throughLink;
    };
    for (const Case &c : {Case{"attached by name", false}, Case{"the source of a linked table", true}}) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const QString variant = bloatedDatabase(dir.file(QStringLiteral("ZEV1.MDB")));
        const QString own = dir.file(QStringLiteral("ZEV.MDB"));
        // The row in _links makes obol1 in this database stand for the table obol in ZEV1.MDB,
        // named without a folder; both files lie in the same one.
        runPlainSql(own, "CREATE TABLE t (k INTEGER);"
                         "CREATE TABLE _links(name VARCHAR(64) PRIMARY KEY COLLATE NOCASE, source_file LONGTEXT NOT NULL,"
                         " source_table VARCHAR(64) NOT NULL);"
                         "INSERT INTO _links VALUES ('obol1', 'ZEV1.MDB', 'obol');");
        auto cn = db::Connection::create();
        cn->Open(shortJetConnectionString(own));
        // In the linked case nothing is attached by hand: using obol1 has to be enough for
        // ZEV1.MDB to count as in use.
        if (!c.throughLink)
            cn->AttachDatabase(QStringLiteral("ZEV1"), variant);
        cn->BeginTrans();
        // This row stays uncommitted while the other process tries to compact the file.
        cn->Execute(c.throughLink ? QStringLiteral("INSERT INTO obol1 (STRM) VALUES ('prvi')")
                                  : QStringLiteral("INSERT INTO ZEV1.obol (STRM) VALUES ('prvi')"));

        // Another user's compaction (the child of compaction_readonly_test.cpp).
        auto other = testsupport::startChildTest(QStringLiteral("CompactionOtherAccount.DISABLED_Compacts"),
                                                 {{QStringLiteral("ZEV_TEST_DB"), variant}});
        // The child has to finish before the commit below, otherwise its attempt would not fall
        // inside the transaction.
        ASSERT_TRUE(other->waitForFinished(60000));
        const QByteArray out = other->readAll();
        // The 0 says that reindex returned false, and the closing newline that nothing follows the
        // message.
        EXPECT_TRUE(out.contains("told:0:Izbrana baza je v uporabi!\n")) << out.toStdString();

        cn->CommitTrans();
        cn->Close();
        // Ten rows plus the committed one. If the file had been replaced during the transaction,
        // the new row would be missing here.
        EXPECT_EQ(count(variant, "obol"), 11);
    }
}

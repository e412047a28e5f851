// Compaction of a database named by a connection string, and the maintenance command.
#include "core/compaction.h"
#include "core/globals.h"
#include "platform/db/connection.h"
#include "platform/db/fixture.h"
#include "platform/db/recordset.h"
#include "platform/vb/error.h"
#include "support/testprompter.h"
#include "support/ownconnections.h"
#include "support/testsupport.h"

#include <QApplication>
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
    sqlite3_finalize(st);
    sqlite3_close(h);
    return n;
}

// An own database that holds many deleted rows, so that compaction makes it smaller.
QString bloatedDatabase(const testsupport::TempDir &dir)
{
    const QString path = dir.file(QStringLiteral("ZEV.MDB"));
    runPlainSql(path, "CREATE TABLE obol (STRM VARCHAR(15) COLLATE NOCASE, OPIS LONGTEXT);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                      " INSERT INTO obol SELECT 'S' || i, printf('%.400c', 'x') FROM n;"
                      "DELETE FROM obol WHERE rowid > 10;");
    return path;
}

struct OwnConnections {
    OwnConnections(const QString &file, bool shared)
    {
        core::resetGlobals();
        testsupport::openOwnConnections(file, shared);
    }
    ~OwnConnections()
    {
        core::closeOwnConnections();
        core::resetGlobals();
    }
};

} // namespace

TEST(Compaction, TemporaryFileEndsInN)
{
    EXPECT_EQ(core::compactionTempFile(QStringLiteral("C:\\FIN\\ZEV.MDB")), QStringLiteral("C:\\FIN\\ZEV.MDN"));
    EXPECT_EQ(core::compactionTempFile(QStringLiteral("ZEVUPG.MDB")), QStringLiteral("ZEVUPG.MDN"));
}

TEST(Compaction, CompactsInPlaceAndKeepsTheRows)
{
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
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Compaction, TheQualifierIsFoundWithoutRegardToCase)
{
    // The qualifier of a connection string is upper-cased; the file is still found.
    ui::TestPrompter prompts;
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("zev2.mdb"));
    runPlainSql(path, "CREATE TABLE plan (KONTO VARCHAR(15)); INSERT INTO plan VALUES ('4100');");
    EXPECT_TRUE(core::reindex(QStringLiteral("=") + path));
    EXPECT_EQ(count(path, "plan"), 1);
    EXPECT_TRUE(prompts.calls().empty());
}

TEST(Compaction, ErrorsAreReportedAndTheDatabaseStaysAsItWas)
{
    struct Case {
        const char *name;
        std::function<QString(testsupport::TempDir &, std::shared_ptr<db::Connection> &)> setUp;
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
        QFile f(path);
        const QByteArray before = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        f.close();

        EXPECT_FALSE(core::reindex(shortJetConnectionString(path)));

        ASSERT_EQ(prompts.calls().size(), 1u);
        EXPECT_EQ(prompts.last().title, QStringLiteral("Napaka"));
        EXPECT_EQ(prompts.last().style, ui::vbOKOnly);
        EXPECT_TRUE(prompts.last().text.startsWith(c.expectedStart)) << prompts.last().text.toStdString();
        EXPECT_TRUE(prompts.last().text.endsWith(c.expectedEnd)) << prompts.last().text.toStdString();
        if (holder)
            holder->Close();
        QFile g(path);
        const QByteArray after = g.open(QIODevice::ReadOnly) ? g.readAll() : QByteArray();
        EXPECT_EQ(after, before);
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
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "one shared connection" : "two connections");
        ui::TestPrompter prompts;
        testsupport::TempDir dir;
        const QString path = bloatedDatabase(dir);
        const qint64 before = QFileInfo(path).size();
        OwnConnections own(path, shared);
        prompts.answerYes();

        EXPECT_EQ(core::maintainOwnDatabase(), core::Maintenance::Compacted);

        EXPECT_EQ(prompts.calls().size(), 1u);
        EXPECT_LT(QFileInfo(path).size(), before);
        const auto &c = core::connections();
        ASSERT_TRUE(c.cnZev && c.cnZevShape);
        EXPECT_TRUE(c.cnZev->isOpen());
        EXPECT_TRUE(c.cnZevShape->isOpen());
        // A shared connection is reopened as the settings load opens it: with data shaping.
        EXPECT_TRUE(c.cnZevShape->isDataShaping());
        EXPECT_EQ(c.cnZev == c.cnZevShape, shared);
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
    auto other = db::Connection::create();
    other->Open(shortJetConnectionString(path));
    prompts.answerYes();
    prompts.answer(ui::vbOK);

    EXPECT_EQ(core::maintainOwnDatabase(), core::Maintenance::Failed);

    ASSERT_EQ(prompts.calls().size(), 2u);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Izbrana baza je v uporabi!"));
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
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    ASSERT_TRUE(std::fgets(line, sizeof line, stdin));
    try {
        cn->Execute(QStringLiteral("INSERT INTO obol (STRM) VALUES ('drugi')"));
        EXPECT_EQ(cn->ExecuteRecordset(QStringLiteral("SELECT count(*) AS n FROM obol"))->Fields(0).Value().toLong(), 11);
    } catch (const vb::Error &e) {
        ADD_FAILURE() << e.description().toStdString();
    }
    cn->Close();
}

} // namespace

TEST(Compaction, AnotherUsersOpenDatabaseIsNeverReplaced)
{
    ui::TestPrompter prompts;
    testsupport::TempDir dir;
    const QString path = bloatedDatabase(dir);
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEV_TEST_HOLD_DB"), path);
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CompactionOtherUser.DISABLED_HoldsTheDatabaseOpen"), QStringLiteral("--gtest_also_run_disabled_tests")});
    QByteArray out;
    while (!out.contains("ready") && other.state() != QProcess::NotRunning && other.waitForReadyRead(30000))
        out += other.readAllStandardOutput();
    ASSERT_TRUE(out.contains("ready")) << out.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    prompts.answer(ui::vbOK);
    EXPECT_FALSE(core::reindex(shortJetConnectionString(path)));
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Izbrana baza je v uporabi!"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();

    // The other user goes on writing and reading the same database.
    other.write("go\n");
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(60000));
    out += other.readAll();
    EXPECT_EQ(other.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    EXPECT_EQ(count(path, "obol"), 11);

    // Once the other user has left, the compaction goes through.
    EXPECT_TRUE(core::reindex(shortJetConnectionString(path)));
    EXPECT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(count(path, "obol"), 11);
}

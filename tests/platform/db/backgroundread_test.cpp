// A query read on a connection and a thread of its own, beside the caller's own reading.
#include "fixture.h"

#include "platform/db/ado.h"
#include "platform/db/backgroundread.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class BackgroundReadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture.create("B.MDB", "CREATE TABLE t (k INTEGER PRIMARY KEY, v VARCHAR(10) COLLATE NOCASE);"
                                "INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c');");
    }
    dbtest::Fixture fixture;
};

// The same database, with the databases attached to the caller's connection.
TEST_F(BackgroundReadTest, ReadsOnAConnectionOfItsOwnBesideTheCaller)
{
    fixture.create("A.MDB", "CREATE TABLE u (k INTEGER PRIMARY KEY, w VARCHAR(10)); INSERT INTO u VALUES (3, 'z');");
    auto cn = fixture.open("B.MDB");
    cn->AttachDatabaseWhenUsed(QStringLiteral("drugi"), fixture.path("A.MDB"));
    std::shared_ptr<db::Connection> used;
    QStringList read;
    auto r = db::BackgroundRead::start(*cn, [&](const std::shared_ptr<db::Connection> &own) {
        used = own;
        auto rs = dbtest::openQuery(own, QStringLiteral("SELECT t.v & x.w AS vw FROM t LEFT JOIN drugi.u AS x ON t.k = x.k "
                                                        "WHERE t.k >= 2 ORDER BY t.k"));
        for (; !rs->EOF(); rs->MoveNext())
            read << rs->Fields(0).Value().toString();
    });
    ASSERT_TRUE(r);
    // The caller goes on reading on its own connection meanwhile.
    EXPECT_EQ(dbtest::openQuery(cn, QStringLiteral("SELECT COUNT(*) FROM t"))->Fields(0).Value().toString(), "3");
    ASSERT_TRUE(r->finish());
    EXPECT_EQ(read, (QStringList{"b", "cz"}));
    ASSERT_TRUE(used);
    EXPECT_NE(used, cn);
    EXPECT_EQ(used->databaseFile(), cn->databaseFile());
}

TEST_F(BackgroundReadTest, AFailedOrImpossibleReadingLeavesTheQueryToTheCaller)
{
    {
        auto cn = fixture.open("B.MDB");
        auto r = db::BackgroundRead::start(*cn, [](const std::shared_ptr<db::Connection> &own) {
            dbtest::openQuery(own, QStringLiteral("SELECT nothing FROM nowhere"));
        });
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->finish());
    }

    // Within a transaction the caller's rows not yet committed would be missing: nothing starts.
    {
        auto cn = fixture.open("B.MDB");
        cn->BeginTrans();
        cn->Execute(QStringLiteral("INSERT INTO t (k, v) VALUES (4, 'd')"));
        EXPECT_FALSE(db::BackgroundRead::start(*cn, [](const std::shared_ptr<db::Connection> &) {}));
        cn->RollbackTrans();
        EXPECT_TRUE(db::BackgroundRead::start(*cn, [](const std::shared_ptr<db::Connection> &) {}));
    }
    // A connection held exclusively cannot be opened again: nothing starts.
    auto exclusive = db::Connection::create();
    exclusive->setMode(db::adModeShareExclusive);
    exclusive->Open(dbtest::jetConnectionString(fixture.dir.file("B.MDB")));
    EXPECT_FALSE(db::BackgroundRead::start(*exclusive, [](const std::shared_ptr<db::Connection> &) {}));
    EXPECT_FALSE(db::BackgroundRead::start(*db::Connection::create(), [](const std::shared_ptr<db::Connection> &) {}));
}

// A reading no longer wanted is stopped, not waited for to its end: here a statement that would
// never end on its own.
TEST_F(BackgroundReadTest, DroppingItStopsAStatementStillRunning)
{
    auto cn = fixture.open("B.MDB");
    cn->setCommandTimeout(0); // no time limit of its own: only the stop ends it
    std::atomic<bool> running{false};
    int rc = SQLITE_OK;
    auto r = db::BackgroundRead::start(*cn, [&](const std::shared_ptr<db::Connection> &own) {
        running = true;
        rc = sqlite3_exec(own->sqliteHandle(),
                          "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT MAX(x) FROM c",
                          nullptr, nullptr, nullptr);
    });
    ASSERT_TRUE(r);
    while (!running)
        std::this_thread::yield();
    // Dropped at once, before or after its statement has begun.
    r.reset();
    EXPECT_EQ(rc, SQLITE_INTERRUPT);
}

} // namespace

// A transaction whose commit is refused (another connection still reads the file) stays open
// until it is rolled back; after the rollback the connection writes to the file again.
#include "fixture.h"

#include "platform/vb/error.h"

#include <sqlite3.h>

namespace {

TEST(TransactionEnd, ARefusedCommitIsRolledBackAndLaterWritesReachTheFile)
{
    dbtest::Fixture f;
    const QString file = f.create("Z.MDB", "CREATE TABLE t (k INTEGER);");
    auto cn = f.open("Z.MDB");
    cn->setCommandTimeout(1);
    cn->BeginTrans();
    cn->Execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    // Another reader of the file: the commit cannot take the file for writing.
    sqlite3 *reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM t;", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_THROW(cn->CommitTrans(), vb::Error);
    cn->RollbackTrans();
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);

    cn->BeginTrans();
    cn->Execute(QStringLiteral("INSERT INTO t VALUES (2)"));
    cn->CommitTrans();
    cn->Execute(QStringLiteral("INSERT INTO t VALUES (3)"));
    // What was committed is in the file for every other connection; the refused row is not.
    EXPECT_EQ(dbtest::queryText(file, "SELECT group_concat(k) FROM (SELECT k FROM t ORDER BY k)"), "2,3");
    cn->Close();
}

} // namespace

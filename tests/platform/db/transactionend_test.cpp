// A transaction whose commit is refused (another connection still reads the file) stays open
// until it is rolled back; after the rollback the connection writes to the file again. A task
// that holds a transaction while the user works keeps what the user starts out of it.
#include "fixture.h"

#include "platform/db/dberror.h"
#include "platform/vb/doevents.h"
#include "platform/vb/error.h"

#include <functional>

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

namespace {

// A handler the user starts while a task waits for the user's keys and clicks (DoEvents).
struct UserHandler {
    UserHandler() { ++vb::doEventsDepth; }
    ~UserHandler() { --vb::doEventsDepth; }
};

} // namespace

// A task holds the connection's transaction and lets the user work (a build of the statement
// showing its progress). What the user then starts on the same connection would be written into
// the task's transaction and go with its rollback: every kind of write is refused by words as a
// database held by another task, reads go on, and once the task is done the same write is
// stored. A transaction the user's handler holds itself, or none, writes as before.
TEST(TransactionEnd, WhatTheUserStartsWhileATaskHoldsTheTransactionIsNotWrittenIntoIt)
{
    dbtest::Fixture f;
    const QString file = f.create("ZEV.MDB", "CREATE TABLE t (k INTEGER, s TEXT(10)); INSERT INTO t VALUES (1, 'a');");
    auto cn = f.open("ZEV.MDB");
    auto table = [&] {
        auto rs = std::make_shared<db::Recordset>();
        rs->setCursorLocation(db::adUseClient);
        rs->Open(QStringLiteral("SELECT * FROM t ORDER BY k"), cn, db::adOpenStatic, db::adLockOptimistic);
        return rs;
    };
    const struct {
        const char *name;
        std::function<void()> write;
    } writes[] = {
        {"insert", [&] { cn->Execute(QStringLiteral("INSERT INTO t VALUES (9, 'x')")); }},
        {"update", [&] { cn->Execute(QStringLiteral("UPDATE t SET s = 'x'")); }},
        {"delete", [&] { cn->Execute(QStringLiteral("DELETE FROM t")); }},
        {"select into", [&] { cn->Execute(QStringLiteral("SELECT * INTO t2 FROM t")); }},
        {"recordset add", [&] {
             auto rs = table();
             rs->AddNew(QStringList{"k", "s"}, {vb::Variant(9), vb::Variant(QStringLiteral("x"))});
         }},
        {"recordset change", [&] {
             auto rs = table();
             rs->Fields("s").setValue(vb::Variant(QStringLiteral("x")));
             rs->Update();
         }},
        {"recordset delete", [&] { table()->Delete(); }},
        {"transaction", [&] { cn->BeginTrans(); }},
        {"commit", [&] { cn->CommitTrans(); }},
        {"rollback", [&] { cn->RollbackTrans(); }},
    };
    const QString refusal = QStringLiteral("Podatkovno bazo ZEV.MDB ravnokar spreminja drugo opravilo programa "
                                           "(npr. gradnja obola). Poskusite znova, ko bo končano.");
    cn->BeginTrans();
    cn->Execute(QStringLiteral("INSERT INTO t VALUES (2, 'task')"));
    for (const auto &w : writes) {
        SCOPED_TRACE(w.name);
        UserHandler handler;
        try {
            w.write();
            ADD_FAILURE() << "written into the task's transaction";
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.number(), db::dberr::Locked);
            EXPECT_EQ(e.description(), refusal);
        }
        // Reads go on.
        EXPECT_EQ(table()->RecordCount(), 2);
    }
    cn->Execute(QStringLiteral("INSERT INTO t VALUES (3, 'task')"));
    cn->RollbackTrans(); // the task stops: what it wrote goes
    EXPECT_EQ(dbtest::queryText(file, "SELECT group_concat(k) FROM (SELECT k FROM t ORDER BY k)"), "1");
    {
        UserHandler handler;
        // No transaction held: the user's save is written.
        cn->Execute(QStringLiteral("INSERT INTO t VALUES (4, 'user')"));
        // The user's own transaction.
        cn->BeginTrans();
        auto rs = table();
        rs->AddNew(QStringList{"k", "s"}, {vb::Variant(5), vb::Variant(QStringLiteral("user"))});
        cn->CommitTrans();
    }
    EXPECT_EQ(dbtest::queryText(file, "SELECT group_concat(k) FROM (SELECT k FROM t ORDER BY k)"), "1,4,5");
    cn->Close();
}

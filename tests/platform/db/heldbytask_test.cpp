// A task holds a database's transaction and lets the user work (a statement build showing its
// progress, a plan import, an allocation run). What the user starts meanwhile reaches the
// connection layer: closing the connection, writing through another connection of the program on
// the same file (by any of its paths) or relinking a table is refused in words naming the task,
// and the task's transaction stays whole, so that the task's commit stores its work once.
#include "fixture.h"

#include "platform/db/dberror.h"
#include "platform/vb/doevents.h"
#include "platform/vb/error.h"

#include <QFile>

#include <functional>

#include <sqlite3.h>
#include <unistd.h>

namespace {

// A handler the user starts while a task waits for the user's keys and clicks (DoEvents).
struct TaskWaitHandler {
    TaskWaitHandler() { ++vb::doEventsDepth; }
    ~TaskWaitHandler() { --vb::doEventsDepth; }
};

const char *kHeldTaskTable = "CREATE TABLE t (k INTEGER, s TEXT(10)); INSERT INTO t VALUES (1, 'a');";

} // namespace

TEST(HeldByTask, AConnectionATaskHoldsIsNotClosedUnderIt)
{
    dbtest::Fixture f;
    const QString file = f.create("ZEV.MDB", kHeldTaskTable);
    auto cn = f.open("ZEV.MDB");
    cn->BeginTrans(); // the task
    cn->Execute(QStringLiteral("INSERT INTO t VALUES (2, 'b')"));
    {
        const TaskWaitHandler user; // Datoteka > Vzdrževanje clicked meanwhile
        try {
            cn->Close();
            ADD_FAILURE() << "closed under the task";
        } catch (const db::HeldByAnotherTask &e) {
            EXPECT_EQ(e.number(), db::dberr::Locked);
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("Povezave s podatkovno bazo ZEV.MDB ni mogoče zapreti. "
                                                                  "Podatkovno bazo ZEV.MDB ravnokar spreminja drugo opravilo")))
                << e.description().toStdString();
        }
        EXPECT_TRUE(cn->isOpen());
        EXPECT_THROW(cn->Relink(QStringLiteral("x"), file), db::HeldByAnotherTask);
    }
    // The task goes on in its transaction and stores its work once.
    cn->Execute(QStringLiteral("INSERT INTO t VALUES (3, 'c')"));
    cn->CommitTrans();
    EXPECT_EQ(dbtest::queryText(file, "SELECT group_concat(k) FROM (SELECT k FROM t ORDER BY k)"), "1,2,3");
    // With no task, and by the task itself, the connection closes as before (a transaction of its
    // own is rolled back).
    cn->BeginTrans();
    cn->Execute(QStringLiteral("INSERT INTO t VALUES (4, 'd')"));
    cn->Close();
    EXPECT_FALSE(cn->isOpen());
    EXPECT_EQ(dbtest::queryText(file, "SELECT count(*) FROM t"), "3");
}

// The same file reached through another connection of the program (the own database's data
// shaping connection), by its own path, a symbolic link or a hard link: the write is refused at
// once in the task's words, not after the lock wait as a database another user holds.
TEST(HeldByTask, AWriteThroughAnotherConnectionOnTheSameFileIsRefusedAtOnceInTheTasksWords)
{
    dbtest::Fixture f;
    const QString file = f.create("ZEV.MDB", kHeldTaskTable);
    ASSERT_EQ(::symlink(QFile::encodeName(file).constData(), QFile::encodeName(f.path("SYM.MDB")).constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(f.path("HARD.MDB")).constData()), 0);
    auto holder = f.open("ZEV.MDB");
    holder->BeginTrans();
    holder->Execute(QStringLiteral("INSERT INTO t VALUES (2, 'b')"));
    for (const char *path : {"ZEV.MDB", "SYM.MDB", "HARD.MDB"}) {
        SCOPED_TRACE(path);
        auto other = f.open(path);
        other->setCommandTimeout(1);
        const struct {
            const char *name;
            std::function<void()> write;
        } writes[] = {
            {"statement", [&] { other->Execute(QStringLiteral("UPDATE t SET s = 'x'")); }},
            {"transaction", [&] { other->BeginTrans(); }},
            {"recordset", [&] {
                 auto rs = std::make_shared<db::Recordset>();
                 rs->setCursorLocation(db::adUseClient);
                 rs->Open(QStringLiteral("SELECT * FROM t"), other, db::adOpenStatic, db::adLockOptimistic);
                 rs->AddNew(QStringList{"k", "s"}, {vb::Variant(9), vb::Variant(QStringLiteral("x"))});
             }},
        };
        const TaskWaitHandler user;
        for (const auto &w : writes) {
            SCOPED_TRACE(w.name);
            try {
                w.write();
                ADD_FAILURE() << "written";
            } catch (const vb::Error &e) {
                EXPECT_NE(dynamic_cast<const db::HeldByAnotherTask *>(&e), nullptr) << e.description().toStdString();
                EXPECT_FALSE(e.description().contains(QStringLiteral("drug uporabnik"))) << e.description().toStdString();
            }
        }
        // Reading goes on.
        EXPECT_EQ(other->ExecuteRecordset(QStringLiteral("SELECT count(*) FROM t"))->Fields(0).Value().toLong(), 1);
        other->Close();
    }
    holder->CommitTrans();
    EXPECT_EQ(dbtest::queryText(file, "SELECT group_concat(s) FROM (SELECT s FROM t ORDER BY k)"), "a,b");
    // After the task the other connection writes.
    auto other = f.open("HARD.MDB");
    {
        const TaskWaitHandler user;
        other->Execute(QStringLiteral("UPDATE t SET s = 'x'"));
    }
    EXPECT_EQ(dbtest::queryText(file, "SELECT group_concat(s) FROM t"), "x,x");
}

// A run whose commit is refused (another program still reads the own database) rolls back; the
// runs after it are stored in the file.
#include "allocation/factorrun.h"
#include "allocfixture.h"
#include "core/globals.h"
#include "platform/db/connection.h"
#include "platform/ui/settle.h"

#include <optional>

#include <sqlite3.h>

using alloctest::Firm;
using alloctest::StubHost;

TEST(RunTransactionEnds, ACommitRefusedByAReaderIsRolledBackAndTheNextRunIsStored)
{
    Firm f;
    f.centre(QStringLiteral("9100"), "1");
    f.centre(QStringLiteral("1010"), "0");
    f.month(QStringLiteral("9100"), QStringLiteral("201"), "S", "2", 1200);
    f.month(QStringLiteral("1010"), QStringLiteral("401"), "S", "P", 300);
    f.month(QStringLiteral("1010"), QStringLiteral("101"), "P", "1", 800);
    core::connections().cnZev->setCommandTimeout(1);
    const QStringList before = f.snapshot();
    StubHost host;
    {
        sqlite3 *reader = nullptr;
        ASSERT_EQ(sqlite3_open_v2(f.file("ZEV.MDB").toUtf8().constData(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM obol;", nullptr, nullptr, nullptr), SQLITE_OK);
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        allocation::delitevVGPRun(host, {QStringLiteral("1"), QStringLiteral("1"), true});
        sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(reader);
        ASSERT_EQ(p.texts().size(), 1);
        EXPECT_TRUE(p.texts()[0].startsWith(QStringLiteral("Delitve ni bilo mogoče izvesti"))) << p.texts()[0].toStdString();
    }
    EXPECT_EQ(f.snapshot(), before);
    // The next run is in the file for every other connection.
    ui::TestPrompter p;
    allocation::delitevVGPRun(host, {QStringLiteral("1"), QStringLiteral("1"), true});
    EXPECT_TRUE(p.texts().isEmpty()) << p.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(f.obol(QStringLiteral("VS='601'")),
              QStringList{QStringLiteral("31.03.2011|9100|601|1200.00|REŽIJSKI PRIHODKI|R|NULL|NULL")});
}

// Another task of the program holds the own database's transaction (a statement build lets the
// user work while it runs): a run started meanwhile says so and leaves that transaction alone,
// whether it is started from the user's wait inside that task (as the user starts it) or beside it.
TEST(RunTransactionEnds, ARunWhileAnotherTaskHoldsTheTransactionIsRefusedInWords)
{
    for (const bool fromTheUsersWait : {true, false}) {
        SCOPED_TRACE(fromTheUsersWait ? "started from the user's wait" : "started beside it");
        Firm f;
        f.centre(QStringLiteral("9100"), "1");
        f.month(QStringLiteral("9100"), QStringLiteral("201"), "S", "2", 1200);
        const QStringList before = f.snapshot();
        auto cn = core::connections().cnZev;
        cn->BeginTrans();
        StubHost host;
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        {
            std::optional<ui::UserYield> yielding;
            if (fromTheUsersWait)
                yielding.emplace();
            allocation::delitevVGPRun(host, {QStringLiteral("1"), QStringLiteral("1"), true});
        }
        EXPECT_EQ(p.texts(), QStringList{QStringLiteral("Podatkovno bazo ZEV.MDB ravnokar spreminja drugo opravilo programa "
                                                        "(npr. gradnja obola). Poskusite znova, ko bo končano.\r"
                                                        "Delitev ni bila izvedena: nič ni bilo spremenjeno.")});
        EXPECT_NO_THROW(cn->RollbackTrans());
        EXPECT_EQ(f.snapshot(), before);
        EXPECT_TRUE(host.calls.isEmpty());
    }
}

// An allocation spreads the company's overheads over every cost centre and tells their totals:
// a user limited to some cost centres runs none, whatever their level; the statement stays as
// it was and no total is told.
#include "allocation/register.h"
#include "obol/builtmonth.h"
#include "obol/obolfixture.h"

#include "core/globals.h"
#include "obol/zevobol.h"
#include "platform/db/recordset.h"
#include "support/demofirm.h"
#include "support/testsupport.h"
#include "support/testprompter.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// The same level "01" user builds March and then starts the run, with only the cost-centre
// condition set in between, so the refusal can come from nothing but that condition.
TEST(AllocationLimitedUser, AUserWithACostCentreConditionRunsNoAllocation)
{
    testsupport::TempDir own;
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
    // The copy has to exist before the firm is opened on it; the build below then writes to the
    // copy and not to the shared demo database.
    QFile::copy(QDir(testsupport::sharedDemoFirm()).filePath("ZEV.MDB"), own.file("ZEV.MDB"));
    testsupport::openDemoFirm(testsupport::sharedDemoFirm(), own.file("ZEV.MDB"),
                              [](core::Settings &) { core::user().userLevel = QStringLiteral("01"); });
    allocation::registerWindows();
    // Fingerprint of March as "rows/sum": an allocation that added rows or shifted the total would
    // alter the text.
    auto month = [] {
        auto rs = std::make_shared<db::Recordset>();
        rs->setCursorLocation(db::adUseClient);
        rs->Open(QStringLiteral("SELECT count(*) AS n, SUM(ZNESEK) AS z FROM OBOL_KUMULATIVNI WHERE MESEC='202503'"),
                 core::connections().cnZev, db::adOpenStatic, db::adLockReadOnly);
        return rs->Fields(QStringLiteral("n")).Value().toString() + "/" + rs->Fields(QStringLiteral("z")).Value().toString();
    };
    {
        obol::ZevObol w;
        oboltest::buildMonth(w, QStringLiteral("01.03.2025"), QStringLiteral("31.03.2025"));
        ASSERT_TRUE(w.state().obolOdprt);
        const QString before = month();
        // Set only after the build and the first fingerprint, so the month is built without the
        // condition.
        core::user().costCondition = QStringLiteral("nalog like '4%'");
        // Drops what the build asked, so the count below covers the run alone.
        prompter.clear();
        prompter.answer(ui::vbOK);
        w.mnuDELITEV->trigger();
        // Exactly one box; the assertion also stops the test before calls()[0] could index an
        // empty list.
        ASSERT_EQ(prompter.calls().size(), 1u);
        EXPECT_TRUE(prompter.calls()[0].text.contains(QString::fromUtf8("omejitvijo stroškovnih mest")))
            << prompter.calls()[0].text.toStdString();
        EXPECT_FALSE(prompter.calls()[0].text.contains(QStringLiteral("Razdeljeno")));
        EXPECT_EQ(month(), before);
        w.close();
    }
    // The user is global state that outlives the window, so the condition is emptied for whatever
    // runs next.
    core::user().costCondition.clear();
    testsupport::closeDemoFirm();
}

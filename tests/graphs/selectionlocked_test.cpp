// The graphs' selection of cost centres confirmed while another program holds the database
// longer than the lock wait: the user is asked "Poskusi znova" / "Prekliči", and the ticks stay
// in the window.
#include "graphfixture.h"

#include "graphs/rukizbira.h"
#include "platform/db/connection.h"
#include "support/actingprompter.h"
#include "support/testprompter.h"
#include "support/otherprogram.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using graphs::RUKizbira;

namespace {

using testsupport::ActingPrompter;

TEST(SelectionLocked, ConfirmedTicksAreAskedAgainAndKept)
{
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "Poskusi znova" : "Prekliči");
        graphtest::Ledger ledger;
        ledger.current("INSERT INTO NALOGI VALUES ('1', 'Ena', '1+'), ('2', 'Dva', '1+');");
        core::connections().cnTol->setCommandTimeout(1);
        const auto mark = [&] {
            auto cn = db::Connection::create();
            cn->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + ledger.fx.path(QStringLiteral("GK.MDB")));
            auto rs = cn->ExecuteRecordset(QStringLiteral("SELECT izbran FROM NALOGI WHERE nalog='2'"));
            const QString v = rs->Fields(0).Value().toString();
            cn->Close();
            return v;
        };
        auto t = std::make_unique<RUKizbira>();
        t->setAttribute(Qt::WA_DeleteOnClose, false);
        t->polniSTRM();
        t->show();
        QApplication::processEvents();

        ActingPrompter prompts;
        auto other = std::make_unique<testsupport::OtherWriter>(ledger.fx.path(QStringLiteral("GK.MDB")));
        ASSERT_TRUE(other->holding()) << other->output().toStdString();
        if (retry)
            prompts.onMessage = [&] { other->release(); };
        prompts.answer(retry ? ui::vbRetry : ui::vbCancel);
        t->TreeView1_NodeClick(t->node("D2")); // 2 left out of the graphs
        QTest::mouseClick(t->Potrditev, Qt::LeftButton);
        QApplication::processEvents();

        ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("\n").toStdString();
        EXPECT_EQ(prompts.last().style, ui::vbRetryCancel | ui::vbExclamation);
        EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("zaklenjena"))) << prompts.last().text.toStdString();
        other.reset();
        EXPECT_EQ(mark(), retry ? "1-" : "1+");
        EXPECT_EQ(t->isVisible(), !retry);
        if (!retry) {
            // Kept in the window: confirming again once the other program is done stores it.
            EXPECT_EQ(RUKizbira::pictureOf(t->node("D2")), 2);
            QTest::mouseClick(t->Potrditev, Qt::LeftButton);
            EXPECT_EQ(mark(), "1-");
        }
        t->close();
    }
}

} // namespace

// The plan windows saving while another program holds the own database longer than the lock
// wait: the user is asked "Poskusi znova" / "Prekliči", and what was typed stays in the window.
#include "analytic_fixture.h"

#include "core/tols.h"
#include "planning/printdialog.h"
#include "planning/vplan.h"
#include "planning/vplananalitika.h"
#include "platform/grid/datagrid.h"
#include "support/actingprompter.h"
#include "support/testprompter.h"
#include "support/otherprogram.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using testsupport::ActingPrompter;

void settle()
{
    for (int i = 0; i < 8; ++i)
        QApplication::processEvents();
}

QString storedName(plantest::AnalyticFirm &firm)
{
    return core::NzString(firm.scalar(QStringLiteral("select naziv from stroskovniplan where projekt='80001'")));
}

// Both plan windows share the header, its "Shrani" and the list of plans.
template <class Window>
void headerSavedWhileLocked(const QString &title)
{
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "Poskusi znova" : "Prekliči");
        plantest::AnalyticFirm firm;
        core::user().userLevel = QStringLiteral("01");
        auto w = std::make_unique<Window>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::setActiveWindow(w.get());
        settle();
        for (const auto &cn : {core::connections().cnZevShape, core::connections().cnZev})
            cn->setCommandTimeout(1);

        ActingPrompter prompts;
        auto other = std::make_unique<testsupport::OtherWriter>(firm.file(QStringLiteral("ZEV.MDB")));
        ASSERT_TRUE(other->holding()) << other->output().toStdString();
        if (retry)
            prompts.onMessage = [&] { other->release(); };
        prompts.answer(retry ? ui::vbRetry : ui::vbCancel);

        auto *naziv = w->template findChild<QLineEdit *>(QStringLiteral("naziv"));
        ASSERT_NE(naziv, nullptr);
        naziv->setFocus();
        naziv->selectAll();
        QTest::keyClicks(naziv, QStringLiteral("Hala"));
        QTest::mouseClick(w->template findChild<QPushButton *>(QStringLiteral("shrani")), Qt::LeftButton);
        settle();

        ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("\n").toStdString();
        EXPECT_EQ(prompts.last().style, ui::vbRetryCancel | ui::vbExclamation);
        EXPECT_EQ(prompts.last().title.toStdString(), title.toStdString());
        EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("zaklenjena"))) << prompts.last().text.toStdString();
        other.reset();
        EXPECT_EQ(storedName(firm) == QStringLiteral("Hala"), retry);
        if (!retry) {
            // Kept in the window: once the other program is done, "Shrani" stores it.
            EXPECT_EQ(naziv->text(), QStringLiteral("Hala"));
            QTest::mouseClick(w->template findChild<QPushButton *>(QStringLiteral("shrani")), Qt::LeftButton);
            settle();
            EXPECT_EQ(storedName(firm), QStringLiteral("Hala"));
            EXPECT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("\n").toStdString();
        }
        w->close();
        w.reset();
        for (auto kind : {planning::PlanReport::Summary, planning::PlanReport::Analytic})
            if (auto *d = planning::PlanPrintDialog::current(kind))
                d->close();
        settle();
        core::user().userLevel.clear();
    }
}

TEST(PlanLocked, TheCostPlansHeaderIsAskedAgainAndKept)
{
    headerSavedWhileLocked<planning::vplan>(QStringLiteral("STROŠKOVNI PLAN"));
}

TEST(PlanLocked, TheAnalyticPlansHeaderIsAskedAgainAndKept)
{
    headerSavedWhileLocked<planning::vplananalitika>(QStringLiteral("STROŠKOVNI PLAN - ANALITIČNI"));
}

// A line of the analytic plan typed in its grid and left by Enter on the last column or by Down
// to the next line.
TEST(PlanLocked, AnAnalyticLineIsAskedAgainAndKept)
{
    for (const Qt::Key leave : {Qt::Key_Return, Qt::Key_Down}) {
        for (const bool retry : {true, false}) {
            SCOPED_TRACE(std::string(leave == Qt::Key_Return ? "Enter" : "Down") + (retry ? " Poskusi znova" : " Prekliči"));
            plantest::AnalyticFirm firm;
            auto w = std::make_unique<planning::vplananalitika>();
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->show();
            QApplication::setActiveWindow(w.get());
            settle();
            for (const auto &cn : {core::connections().cnZevShape, core::connections().cnZev})
                cn->setCommandTimeout(1);
            const auto stored = [&] {
                return vb::CLng(firm.scalar(QStringLiteral("select count(*) from porabamateriala where nalog='80001' and kolicina=7")));
            };

            auto *g = w->grid(1);
            g->setFocus();
            g->setCol(6);
            settle();
            QTest::keyClick(QApplication::focusWidget(), '7');
            settle();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // the value follows
            settle();
            ASSERT_EQ(g->Col(), 7);

            ActingPrompter prompts;
            auto other = std::make_unique<testsupport::OtherWriter>(firm.file(QStringLiteral("ZEV.MDB")));
            ASSERT_TRUE(other->holding()) << other->output().toStdString();
            if (retry)
                prompts.onMessage = [&] { other->release(); };
            prompts.answer(retry ? ui::vbRetry : ui::vbCancel);
            QTest::keyClick(QApplication::focusWidget(), leave);
            settle();

            ASSERT_GE(prompts.calls().size(), 1u);
            EXPECT_EQ(prompts.calls().front().style, ui::vbRetryCancel | ui::vbExclamation)
                << prompts.texts().join("\n").toStdString();
            EXPECT_TRUE(prompts.calls().front().text.contains(QStringLiteral("zaklenjena")))
                << prompts.texts().join("\n").toStdString();
            EXPECT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("\n").toStdString();
            other.reset();
            EXPECT_EQ(stored(), retry ? 1 : 0);
            if (!retry) {
                // Kept in the grid: once the other program is done, the line is written.
                EXPECT_EQ(vb::CLng(g->Recordset()->Fields(QStringLiteral("kolicina")).Value()), 7);
                g->Recordset()->Update();
                EXPECT_EQ(stored(), 1);
            }
            w->close();
            w.reset();
            settle();
        }
    }
}

} // namespace

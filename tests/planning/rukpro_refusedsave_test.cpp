// PROJEKTI: a plan amount typed with keys and left with Tab while the code-list database refuses
// the write. The refusal's box is a window of its own that takes the focus as a message box
// does; the reason is told once, nothing is stored, and the amount typed stays in its box.
#include "planning/rukpro.h"

#include "core/globals.h"
#include "core/tols.h"
#include "demofirm.h"
#include "platform/db/connection.h"
#include "platform/db/fixture.h"
#include "platform/grid/datagrid.h"
#include "platform/vb/datetime.h"
#include "support/testprompter.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using planning::RUKpro;

namespace {

// Each message shows a window that takes the focus from the caller's window until it is
// answered, as a modal message box does.
struct FocusTakingPrompter : ui::TestPrompter {
    int msgBox(const QString &text, int style, const QString &title) override
    {
        QWidget *caller = QApplication::activeWindow();
        {
            QDialog box;
            box.setWindowTitle(title);
            box.show();
            QApplication::setActiveWindow(&box);
            box.setFocus();
            QApplication::processEvents();
        }
        if (caller)
            QApplication::setActiveWindow(caller);
        QApplication::processEvents();
        return ui::TestPrompter::msgBox(text, style, title);
    }
};

struct RefusedPlanSave : ::testing::Test {
    void SetUp() override
    {
        vb::setClockForTesting(QDateTime(QDate(2026, 6, 16), QTime(10, 0)));
        auto &tol = *core::connections().cnTol;
        tol.Execute(QStringLiteral("UPDATE nalogi SET pstroski = NULL, pprihodki = NULL WHERE nalog = '80001'"));
        w = new RUKpro;
        w->show();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
        w->rs->MoveFirst();
        w->rs->Find(QStringLiteral("nalog='80001' "));
        ASSERT_FALSE(w->rs->EOF());
    }
    void TearDown() override
    {
        delete w.data();
        vb::setClockForTesting(QDateTime());
    }
    QString stored(const char *column)
    {
        auto r = core::connections().cnTol->ExecuteRecordset(QStringLiteral("SELECT %1 FROM nalogi WHERE nalog='80001'")
                                                                 .arg(QString::fromLatin1(column)));
        return core::NzString(r->Fields(0).Value());
    }

    plantest::DemoFirm firm;
    QPointer<RUKpro> w;
};

TEST_F(RefusedPlanSave, TheReasonIsToldOnceAndTheTypedAmountStays)
{
    for (QLineEdit *box : {w->Fpstroski, w->Fpprihodki}) {
        SCOPED_TRACE(box->objectName().toStdString());
        dbtest::runSql(firm.file(QStringLiteral("TOLSIF.MDB")),
                       "CREATE TRIGGER zavrni BEFORE UPDATE ON nalogi BEGIN SELECT RAISE(ABORT, 'samo za branje'); END;");
        FocusTakingPrompter prompts;
        prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
        // Into the box with a click, the amount typed, and left with Tab.
        QTest::mouseClick(box, Qt::LeftButton);
        box->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(box->hasFocus());
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("4321"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(prompts.calls().size(), 1u) << prompts.texts().join("\n").toStdString();
        ASSERT_FALSE(prompts.calls().empty());
        EXPECT_TRUE(prompts.calls().front().text.contains(QStringLiteral("ni bil shranjen")))
            << prompts.calls().front().text.toStdString();
        EXPECT_EQ(box->text(), QStringLiteral("4321"));
        const char *column = box == w->Fpstroski ? "pstroski" : "pprihodki";
        EXPECT_EQ(stored(column), QString());

        // The database takes writes again: leaving the box once more stores what it holds.
        dbtest::runSql(firm.file(QStringLiteral("TOLSIF.MDB")), "DROP TRIGGER zavrni;");
        prompts.clear();
        box->setFocus();
        QApplication::processEvents();
        QTest::keyClick(box, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join("\n").toStdString();
        EXPECT_EQ(stored(column), QStringLiteral("4321"));
        EXPECT_EQ(box->text(), QStringLiteral("4.321,00"));
    }
}

} // namespace

// The cumulative statement window on a small firm.
#include "obolfixture.h"

#include "obol/zevobol.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "support/testprompter.h"

#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace oboltest;

namespace {

// Makes windows for the tests that own their lifetime through the unique_ptr. Progress goes to a
// RecordingProgress in place of the window's own display.
struct ObolFirm : oboltest::WindowFirm {
    std::unique_ptr<obol::ZevObol> open()
    {
        auto w = std::make_unique<obol::ZevObol>();
        // The unique_ptr already owns the window. If closing it also deleted it, the tests that
        // call close() would free it twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
        return w;
    }
};

} // namespace

TEST(ZevObolWindow, LoadProposesTheLastBuiltMonthOrTheCurrentOne)
{
    ObolFirm f;
    {
        // With no row in OBOL_KUMULATIVNI the window falls back to the current month, here May
        // 2012. The inner block destroys this window before the March row is inserted, so the
        // second one loads afresh.
        auto w = f.open();
        EXPECT_EQ(w->windowTitle(), "OBOL - KUMULATIVNI");
        EXPECT_EQ(w->datumod->Text(), "01.05.2012");
        EXPECT_EQ(w->datumdo->Text(), "31.05.2012");
        EXPECT_TRUE(w->prviPrikaz);
        EXPECT_FALSE(w->state().obolOdprt);
    }
    f.sql("ZEV.MDB", "INSERT INTO OBOL_KUMULATIVNI (MESEC, SPO, SKONTO, STRM, ZNESEK) VALUES ('201203','P','101','1100',5)");
    auto w = f.open();
    EXPECT_EQ(w->datumod->Text(), "01.03.2012");
    EXPECT_EQ(w->datumdo->Text(), "31.03.2012");
    EXPECT_EQ(w->zadnjiDo, "31.03.2012");
}

TEST(ZevObolWindow, BuildButtonAndMenusFollowTheUserLevelAndTheVariant)
{
    // One case may build, one may not, and one adds the KOMUNALA variant, which swaps one group of
    // menu entries for another and brings in Frame3.
    const struct {
        const char *level, *variant;
        bool kreiraj, komunala;
    } cases[] = {{"01", "", true, false}, {"02", "", false, false}, {"00", "KOMUNALA", true, true}};
    for (const auto &c : cases) {
        ObolFirm f;
        // User level and variant must be set before open(), because the state is checked straight
        // after loading, without an activation.
        core::user().userLevel = QString::fromLatin1(c.level);
        core::settings().delitevVariant = QString::fromLatin1(c.variant);
        auto w = f.open();
        EXPECT_EQ(w->kreiraj->isEnabled(), c.kreiraj) << c.level;
        EXPECT_EQ(w->mnukumdelitevs->isVisible(), c.komunala);
        EXPECT_EQ(w->mnuDELITEV->isVisible(), !c.komunala);
        EXPECT_EQ(w->delitevVGPsfaktorji->isVisible(), !c.komunala);
        EXPECT_FALSE(w->mnukumdelitev->isVisible());
        EXPECT_FALSE(w->relitevsektorja->isVisible());
        // open() does not show the window, so isVisible() would be false for the frame in either
        // case. isVisibleTo() asks whether it would appear once its window does.
        EXPECT_EQ(w->Frame3->isVisibleTo(w.get()), c.komunala);
    }
}

TEST(ZevObolWindow, FirstActivationOpensTheStatementAtEnomestno)
{
    ObolFirm f;
    // Two postings on cost centres with different first characters: at Enomestno 1100 falls into
    // column "1" and 2001 into column "2", with SKUPAJ after them. The 30 must then appear in row
    // 101 under "1".
    f.posting("2012-05-05", "7600", "1100", 0, 30);
    f.posting("2012-05-06", "4000", "2001", 7, 0);
    auto w = f.open();
    w->Form_Activate();
    EXPECT_TRUE(w->Option3->isChecked());
    EXPECT_TRUE(w->state().obolOdprt);
    // The table stands but the month is not built yet: an empty statement.
    EXPECT_EQ(w->Gridpod->Cols(), 3);
    w->kreiraj->click();
    EXPECT_TRUE(w->kreiraj->isEnabled());
    auto *g = w->Gridpod;
    ASSERT_GE(g->Cols(), 5);
    EXPECT_EQ(g->TextMatrix(0, 2), "1");
    EXPECT_EQ(g->TextMatrix(0, 3), "2");
    EXPECT_EQ(g->TextMatrix(0, 4), "SKUPAJ");
    EXPECT_EQ(g->TextMatrix(1, 0), "101");
    EXPECT_EQ(g->TextMatrix(1, 2), "30,00");
    EXPECT_TRUE(w->Gridpod->isEnabled());
    EXPECT_TRUE(w->DATA2->isEnabled());

    // A refill asked for while a fill runs is done once after it, never inside it.
    const int before = w->fillCount();
    // The timer can fire only when polni_tab yields to the event loop, so the lambda runs inside
    // the outer fill. Its two requests merge into one: the outer fill and a single repeat make
    // before + 2, not before + 3.
    QTimer::singleShot(0, w.get(), [&] {
        EXPECT_TRUE(w->filling());
        w->polni_tab();
        w->polni_tab();
    });
    w->polni_tab();
    EXPECT_EQ(w->fillCount(), before + 2);
    EXPECT_FALSE(w->filling());
    EXPECT_EQ(g->TextMatrix(1, 2), "30,00");

    // The analytic level lists the full codes.
    w->Option1->setChecked(true);
    // setChecked() does not emit clicked, so the handler is called by hand.
    w->Option1_Click();
    EXPECT_EQ(g->TextMatrix(0, 2), "1100");
    EXPECT_EQ(g->TextMatrix(0, 3), "2001");

    // Closing during a fill stops it at its next yield; the window closes once the fill has returned.
    w->show();
    // The close request arrives in mid-fill, by the same timer trick. The window is shown
    // beforehand so that the final isVisible() check means something, and processEvents() lets the
    // postponed close take place.
    QTimer::singleShot(0, w.get(), [&] { w->close(); });
    w->polni_tab();
    EXPECT_FALSE(w->filling());
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
}

TEST(ZevObolWindow, DateFieldsCompleteAndLeavingAnUnchangedPeriodDoesNothing)
{
    ObolFirm f;
    auto w = f.open();
    // Day and month are enough: validating fills the blank year with 2012 and writes the whole
    // date back into the field.
    w->datumod->setMaskedText("15.03.    ");
    EXPECT_TRUE(w->datumod->validateNow());
    EXPECT_EQ(w->datumod->Text(), "15.03.2012");
    w->datumod->setMaskedText("  .  .    ");
    EXPECT_FALSE(w->datumod->validateNow()); // a period field must hold a date
    w->datumodP->setMaskedText("  .  .    ");
    EXPECT_TRUE(w->datumodP->validateNow()); // a comparison field may stay empty
    w->datumodP->setMaskedText("31.02.2012");
    {
        // This prompter lives just for the impossible date, so its list holds that one message.
        // The size is asserted first because front() needs an entry.
        ui::TestPrompter prompts;
        prompts.answer(ui::vbOK);
        EXPECT_FALSE(w->datumodP->validateNow());
        ASSERT_EQ(prompts.texts().size(), 1);
        EXPECT_TRUE(prompts.texts().front().contains(w->datumodP->fieldName())) << prompts.texts().front().toStdString();
        EXPECT_TRUE(prompts.texts().front().contains("31.02.2012"));
    }

    // The checks above left the field blank. Putting zadnjiOd back makes the period equal to the
    // last one, so leaving the end date has nothing to do.
    w->datumod->setMaskedText(w->zadnjiOd);
    const int fills = w->fillCount();
    w->datumdo_LostFocus();
    EXPECT_FALSE(w->state().obolOdprt); // nothing opened
    EXPECT_EQ(w->fillCount(), fills);
}

TEST(ZevObolWindow, ComparisonWithoutItsDatesOnlyMovesTheFocus)
{
    ObolFirm f;
    auto w = f.open();
    // The focus can move only within a window that is shown.
    w->show();
    // The tick stays although the comparison dates are blank, but no statement is opened and no
    // fill is counted.
    w->Check3->click();
    EXPECT_TRUE(w->Check3->isChecked());
    EXPECT_FALSE(w->state().obolOdprt);
    EXPECT_EQ(w->fillCount(), 0);
    w->close();
}

TEST(ZevObolWindow, ActivityBoxesKeepOneTickedAndSetTheCondition)
{
    ObolFirm f;
    core::settings().delitevVariant = "KOMUNALA";
    auto w = f.open();
    w->Chaktivni->setChecked(false);
    w->Option3->setChecked(true);
    // Both boxes start ticked, so this click leaves Chktrg as the one still ticked. The condition
    // looks at the third character of the code: 1120 has '2' there and passes, 1110 does not.
    w->Chkjavne->click(); // unticked: trade activities only
    EXPECT_EQ(w->dejavnostFilter(), "mid(nalog,3,1)='2'");
    w->Chktrg->click(); // unticking the other ticks "Javne službe" again
    EXPECT_TRUE(w->Chkjavne->isChecked());
    EXPECT_FALSE(w->Chktrg->isChecked());
    EXPECT_EQ(w->dejavnostFilter(), "mid(nalog,3,1)='1' ");
    // At Enomestno the list from the code list ignores the activity.
    EXPECT_EQ(w->state().Rsnalogi->RecordCount(), 1);
}

TEST(ZevObolWindow, AUserWhoMayNotBuildIsToldTheCumulativeStatementIsNotBuiltAndWhoMay)
{
    // The message is due in one combination: the level may not build and no month has been built.
    // A level that may build, or an existing month, keeps it away.
    const struct {
        const char *level;
        bool built, told;
    } cases[] = {{"02", false, true}, {"03", false, true}, {"01", false, false}, {"02", true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.level) + (c.built ? " built" : " not built"));
        ObolFirm f;
        QStringList texts;
        // Set before open(), so that messages from loading are collected as well as those from the
        // activation. The check below looks for the whole text among them, whatever else was
        // reported.
        f.prompter.setProblemHandler([&](const ui::ScriptedPrompter::Call &call) { texts << call.text; });
        core::user().userLevel = QString::fromLatin1(c.level);
        if (c.built)
            f.sql("ZEV.MDB", "INSERT INTO OBOL_KUMULATIVNI (MESEC, SPO, SKONTO, STRM, ZNESEK) VALUES ('201203','P','101','1100',5)");
        auto w = f.open();
        w->Form_Activate();
        const QString told = QStringLiteral("KUMULATIVNI OBOL ŠE NI KREIRAN!\nKreira ga lahko le uporabnik s stopnjo 00 ali 01.");
        EXPECT_EQ(texts.contains(told), c.told) << texts.join(QLatin1Char('|')).toStdString();
    }
    // The user is shared by the whole process and the last case leaves level 02, so later tests
    // get a level that may build again.
    core::user().userLevel = QStringLiteral("01");
}

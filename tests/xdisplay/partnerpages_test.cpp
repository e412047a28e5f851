// The partner editor's pages on a real display, a demo partner opened from the list with F5 and
// typed into with real keys and clicks; the database is read on a connection of its own after
// every step. A page left with typing on it stores it (a telephone being typed) or asks (the
// contract); every way the editor is let go other than its cancel stores what was typed or asks.
#include "xdisplay/demoprogram.h"
#include "xdisplay/gridtyping.h"
#include "xdisplay/realinput.h"

#include "core/globals.h"
#include "core/tols.h"
#include "partners/frmvstranke.h"
#include "partners/sifstranke.h"
#include "platform/db/recordset.h"
#include "platform/grid/closeguard.h"
#include "platform/grid/datagrid.h"
#include "shell/akazalo.h"
#include "shell/windowregistry.h"
#include "support/demofirm.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

namespace {

const QString kCode = QStringLiteral("10001");
const QString kContractQuestion = QStringLiteral("Pogodbeni podatki so spremenjeni. Jih shranim?");
const QString kPartnerQuestion = QStringLiteral("Podatki partnerja so spremenjeni. Jih shranim?");

class PartnerPagesOnRealDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString src = testsupport::sharedDemoFirm();
        ASSERT_TRUE(QFile::copy(QDir(src).filePath(QStringLiteral("PARTNER.MDB")), file()));
        core::resetGlobals();
        core::connections().cnPart = testsupport::openDemoFile(dir.path(), "PARTNER.MDB", false);
        list = std::make_unique<partners::sifStranke>();
        list->setAttribute(Qt::WA_DeleteOnClose, false);
        // The partner on the list's current row, opened with F5.
        list->rs->MoveFirst();
        list->rs->Find(QStringLiteral("Idepa = '") + kCode + QStringLiteral("'"));
        ASSERT_FALSE(list->rs->EOF());
        ASSERT_TRUE(xdisplay::activate(list.get()));
        list->Tabela->setFocus();
        xdisplay::keys("F5");
        ASSERT_TRUE(xdisplay::waitUntil([&] { return list->Vazur && list->editor()->isVisible(); }));
        ed = list->editor();
        ASSERT_TRUE(xdisplay::activate(ed));
    }
    void TearDown() override
    {
        if (ed)
            ed->unload();
        list.reset();
        xdisplay::drain();
        core::resetGlobals();
    }
    QString file() const { return dir.file(QStringLiteral("PARTNER.MDB")); }
    QString value(const QString &sql) const { return xdisplay::firstValue(file(), sql); }
    void page(int index)
    {
        QTabBar *bar = ed->SSTab1->tabBar();
        xdisplay::click(bar, bar->tabRect(index).center());
    }
    void typeInto(QLineEdit *box, const QString &text)
    {
        xdisplay::click(box);
        ASSERT_TRUE(xdisplay::waitUntil([box] { return box->hasFocus(); }));
        xdisplay::keys("ctrl+a");
        xdisplay::type(text);
    }
    // A telephone typed into the new line of the page "Telefoni", its cell left open.
    void typePhone(const QString &number)
    {
        page(4);
        ASSERT_TRUE(xdisplay::waitUntil([&] { return ed->SSTab1->currentIndex() == 4 && ed->Tabela->isEnabled(); }));
        xdisplay::typeIntoCell(ed->Tabela, ed->Tabela->recordRows(), "telefon", number);
    }

    testsupport::TempDir dir;
    std::unique_ptr<partners::sifStranke> list;
    QPointer<partners::frmVStranke> ed;
};

} // namespace

TEST_F(PartnerPagesOnRealDisplay, ATelephoneTypedIsStoredWhenThePageIsLeftAndShownOnReturn)
{
    const QString phones = QStringLiteral("SELECT count(*) FROM telefoni WHERE idepa = '10001' AND telefon = '041 555 444'");
    ASSERT_EQ(value(phones), QStringLiteral("0"));
    typePhone(QStringLiteral("041 555 444"));
    if (HasFatalFailure())
        return;
    page(0);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return ed->SSTab1->currentIndex() == 0; }));
    EXPECT_EQ(value(phones), QStringLiteral("1"));
    page(4);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return ed->SSTab1->currentIndex() == 4; }));
    QStringList shown;
    for (int r = 0; r < ed->Tabela->recordRows(); ++r)
        shown << ed->Tabela->model()->index(r, 0).data().toString();
    EXPECT_TRUE(shown.contains(QStringLiteral("041 555 444"))) << shown.join(QLatin1Char('|')).toStdString();
}

TEST_F(PartnerPagesOnRealDisplay, TheContractTypedIsStoredOnTheQuestionWhenThePageIsLeftOrTheTypingStays)
{
    const QString stored = QStringLiteral("SELECT Narocilo FROM POGODBE WHERE idepa = '10001'");
    const QString before = value(stored);
    ASSERT_NE(before, QStringLiteral("N-TEST-77"));
    page(1);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return ed->SSTab1->currentIndex() == 1; }));
    typeInto(ed->Pnarocilo, QStringLiteral("N-TEST-77"));

    // Prekliči: the page stays with the typing, nothing is stored.
    {
        xdisplay::ModalAnswer cancel("Escape", {});
        page(2);
        ASSERT_TRUE(cancel.waitAnswered());
        EXPECT_EQ(cancel.text, kContractQuestion);
    }
    EXPECT_EQ(ed->SSTab1->currentIndex(), 1);
    EXPECT_EQ(ed->Pnarocilo->text(), QStringLiteral("N-TEST-77"));
    EXPECT_EQ(value(stored), before);

    // Da: stored, and the page shows it again when it is opened anew.
    {
        xdisplay::ModalAnswer yes("Return", {});
        page(2);
        ASSERT_TRUE(yes.waitAnswered());
        EXPECT_EQ(yes.text, kContractQuestion);
    }
    ASSERT_TRUE(xdisplay::waitUntil([&] { return ed->SSTab1->currentIndex() == 2; }));
    EXPECT_EQ(value(stored), QStringLiteral("N-TEST-77"));
    page(1);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return ed->SSTab1->currentIndex() == 1; }));
    EXPECT_EQ(ed->Pnarocilo->text(), QStringLiteral("N-TEST-77"));
}

// The ways the editor is let go other than its cancel.
enum class LetGo { AltF4, ProgramLetsGo };

class PartnerEditorLetGo : public PartnerPagesOnRealDisplay, public ::testing::WithParamInterface<std::tuple<LetGo, bool>> {
protected:
    void letGo()
    {
        if (std::get<0>(GetParam()) == LetGo::AltF4) {
            ASSERT_TRUE(xdisplay::activate(ed));
            xdisplay::keys("alt+F4");
        } else {
            // As the program's end and the firm and variant switches let go of every window.
            grid::letGo(ed);
        }
    }
};

TEST_P(PartnerEditorLetGo, TypedPartnerAndContractFieldsAreStoredOnTheQuestionOrTheEditorStays)
{
    const bool store = std::get<1>(GetParam());
    const QString name = QStringLiteral("SELECT naziv FROM PARTNER WHERE Idepa = '10001'");
    const QString order = QStringLiteral("SELECT Narocilo FROM POGODBE WHERE idepa = '10001'");
    const QString nameBefore = value(name), orderBefore = value(order);
    typeInto(ed->Naziv, QStringLiteral("PISANO OB ZAPIRANJU"));
    page(1);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return ed->SSTab1->currentIndex() == 1; }));
    typeInto(ed->Pnarocilo, QStringLiteral("N-ZAPRI-1"));
    {
        xdisplay::ModalAnswer answer(store ? "Return" : "Escape", {});
        letGo();
        ASSERT_TRUE(answer.waitAnswered());
        EXPECT_EQ(answer.text, kPartnerQuestion);
    }
    xdisplay::drain();
    if (store) {
        EXPECT_TRUE(xdisplay::waitUntil([&] { return !ed || !ed->isVisible(); }));
        EXPECT_EQ(value(name), QStringLiteral("PISANO OB ZAPIRANJU"));
        EXPECT_EQ(value(order), QStringLiteral("N-ZAPRI-1"));
    } else {
        ASSERT_TRUE(ed && ed->isVisible());
        EXPECT_EQ(ed->Naziv->text(), QStringLiteral("PISANO OB ZAPIRANJU"));
        EXPECT_EQ(ed->Pnarocilo->text(), QStringLiteral("N-ZAPRI-1"));
        EXPECT_EQ(value(name), nameBefore);
        EXPECT_EQ(value(order), orderBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, PartnerEditorLetGo,
                         ::testing::Combine(::testing::Values(LetGo::AltF4, LetGo::ProgramLetsGo), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<LetGo, bool>> &i) {
                             return std::string(std::get<0>(i.param) == LetGo::AltF4 ? "AltF4" : "ProgramLetsGo")
                                    + (std::get<1>(i.param) ? "_Da" : "_Preklici");
                         });

// Cancelled, the editor drops what was typed without a question, as before.
TEST_F(PartnerPagesOnRealDisplay, PrekliciDropsTheTypingWithoutAQuestion)
{
    const QString name = QStringLiteral("SELECT naziv FROM PARTNER WHERE Idepa = '10001'");
    const QString before = value(name);
    typeInto(ed->Naziv, QStringLiteral("NE SHRANI"));
    xdisplay::click(ed->Preklici);
    EXPECT_TRUE(xdisplay::waitUntil([&] { return !ed || !ed->isVisible(); }));
    EXPECT_EQ(value(name), before);
}

// The program's end and the firm switch on the demo installation, with a partner's name typed in
// the editor the list opened with F5: the editor is asked before the list that holds its row, and
// the name is stored on the question's "Da".
enum class ProgramEvent { Konec, FirmSwitch };

class PartnerEditorInTheProgram : public ::testing::TestWithParam<ProgramEvent> {};

TEST_P(PartnerEditorInTheProgram, TheEditorIsAskedBeforeTheListAndTheTypedNameIsStored)
{
    xdisplay::DemoProgram p;
    ASSERT_TRUE(p.loaded);
    auto *list = qobject_cast<partners::sifStranke *>(shell::WindowRegistry::instance().show(QStringLiteral("sifStranke")));
    ASSERT_TRUE(list);
    list->rs->MoveFirst();
    const QString code = core::NzString(list->rs->Fields(QStringLiteral("Idepa")).Value());
    ASSERT_TRUE(xdisplay::activate(list));
    list->Tabela->setFocus();
    xdisplay::keys("F5");
    ASSERT_TRUE(xdisplay::waitUntil([&] { return list->Vazur && list->editor()->isVisible(); }));
    QPointer<partners::frmVStranke> ed = list->editor();
    ASSERT_TRUE(xdisplay::activate(ed));
    xdisplay::click(ed->Naziv);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return ed->Naziv->hasFocus(); }));
    xdisplay::keys("ctrl+a");
    xdisplay::type(QStringLiteral("PISANO PRED KONCEM"));
    ASSERT_EQ(ed->Naziv->text(), QStringLiteral("PISANO PRED KONCEM"));
    const QString stored = QStringLiteral("SELECT count(*) FROM PARTNER WHERE Idepa = '") + code + QStringLiteral("' AND naziv = 'PISANO PRED KONCEM'");

    {
        xdisplay::ModalAnswer yes("Return", {});
        if (GetParam() == ProgramEvent::Konec)
            p.main->action(QStringLiteral("konec"))->trigger();
        else
            p.main->mnufirma[2]->trigger();
        ASSERT_TRUE(yes.waitAnswered());
        EXPECT_EQ(yes.text, kPartnerQuestion);
    }
    xdisplay::drain();
    // The editor asked, stored and closed; then the list let go and the event went on.
    EXPECT_TRUE(xdisplay::waitUntil([&] { return !ed || !ed->isVisible(); }));
    EXPECT_EQ(xdisplay::firstValue(p.file("PARTNER.MDB"), stored), QStringLiteral("1"));
    if (GetParam() == ProgramEvent::Konec)
        EXPECT_TRUE(xdisplay::waitUntil([&] { return p.exits == 1; }));
    else
        EXPECT_EQ(p.ownDatabase(), QStringLiteral("ZEVARH.MDB"));
}

INSTANTIATE_TEST_SUITE_P(Events, PartnerEditorInTheProgram, ::testing::Values(ProgramEvent::Konec, ProgramEvent::FirmSwitch),
                         [](const ::testing::TestParamInfo<ProgramEvent> &i) {
                             return std::string(i.param == ProgramEvent::Konec ? "Konec" : "FirmSwitch");
                         });

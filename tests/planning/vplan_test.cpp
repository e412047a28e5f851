// The cost plan window by its object names, with the scripted prompter: the list and its
// counter, choosing a project (a hidden plan, a new plan, an unknown code, an empty box), the
// amount boxes and their figures, the guard against leaving a change unsaved, cancelling,
// saving, deleting by level and the hand-over to the print dialog.
#include "planning/vplan.h"

#include "codelists/dropdowncombo.h"
#include "core/export.h"
#include "core/globals.h"
#include "core/tols.h"
#include "codelists/codelistwindow.h"
#include "codelists/register.h"
#include "demofirm.h"
#include "shell/windowregistry.h"
#include "dialogs/frmtisk.h"
#include "dialogs/gridr.h"
#include "planning/planheader.h"
#include "planning/printdialog.h"
#include "platform/db/connection.h"
#include "platform/grid/boundfield.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "platform/rtf/rtf.h"
#include "support/testprompter.h"
#include "support/testsupport.h"
#include "support/xlsxcontent.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextDocument>

#include <algorithm>

#include <gtest/gtest.h>

using planning::vplan;

namespace {

class VplanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The demo's plans: 80001 and 80002 active, 12001 laid aside.
        core::connections().cnTol->Execute(QStringLiteral("UPDATE nalogi SET pprihodki = 1234.5 WHERE nalog = '11001'"));
        core::user().userLevel = QStringLiteral("01");
        prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
        w = new vplan;
        w->show();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        delete w.data();
        if (auto *d = planning::PlanPrintDialog::current(planning::PlanReport::Summary))
            d->close();
        QApplication::processEvents();
        core::user().userLevel.clear();
    }
    template <class T = QWidget>
    T *child(const char *name)
    {
        auto *c = w->findChild<T *>(QString::fromUtf8(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    QLineEdit *box(const char *name) { return child<QLineEdit>(name); }
    QString stored(const QString &sql)
    {
        auto r = core::connections().cnZev->ExecuteRecordset(sql);
        if (r->EOF())
            return QStringLiteral("<none>");
        QStringList values;
        for (int i = 0; i < r->Fields().Count(); ++i)
            values << core::NzString(r->Fields(i).Value());
        return values.join(QLatin1Char('|'));
    }
    // Types a project code and leaves the box for the plan's name.
    void chooseProject(const QString &code)
    {
        auto *p = child<codelists::DropDownCombo>("projekt");
        p->setFocus();
        QApplication::processEvents();
        p->setEditText(QString());
        QTest::keyClicks(p, code);
        box("naziv")->setFocus();
        QApplication::processEvents();
    }
    void typeInto(QLineEdit *b, const QString &text)
    {
        b->setFocus();
        QApplication::processEvents();
        b->selectAll();
        QTest::keyClicks(b, text);
    }
    QString project() { return child<codelists::DropDownCombo>("projekt")->currentText(); }

    plantest::DemoFirm firm;
    ui::TestPrompter prompts;
    QPointer<vplan> w;
};

} // namespace

TEST_F(VplanTest, LoadsTheActivePlansAndTheOptionsSwitchTheList)
{
    EXPECT_EQ(w->windowTitle(), "STROŠKOVNI PLAN");
    EXPECT_TRUE(child<QRadioButton>("Option1(0)")->isChecked());
    EXPECT_EQ(w->rs->RecordCount(), 2);
    EXPECT_EQ(child<grid::DataControl>("Adoc1")->Caption(), "1/2");
    EXPECT_EQ(project(), "80001");
    EXPECT_EQ(box("naziv")->text(), "Jeklena hala Vojnik");
    EXPECT_TRUE(child<QCheckBox>("aktiven")->isChecked());
    EXPECT_FALSE(box("prihodki")->text().isEmpty());
    EXPECT_FALSE(box("vrednostpogodbe")->text().isEmpty());
    EXPECT_EQ(w->Tabela->model()->index(0, 2).data().toString(), "D");

    child<QRadioButton>("Option1(2)")->click();
    EXPECT_EQ(w->rs->RecordCount(), 3);
    EXPECT_EQ(project(), "12001");
    EXPECT_FALSE(child<QCheckBox>("aktiven")->isChecked());
    w->rs->MoveLast();
    EXPECT_EQ(child<grid::DataControl>("Adoc1")->Caption(), "3/3");
    EXPECT_EQ(project(), "80002");
    EXPECT_TRUE(child<QCheckBox>("aktiven")->isChecked());
    child<QRadioButton>("Option1(1)")->click();
    EXPECT_EQ(w->rs->RecordCount(), 1);
    EXPECT_EQ(w->rs->Fields("projekt").Value().toString(), "12001");
}

// A user limited to some cost centres lists, picks and opens only the plans of theirs: another's
// project typed into the box is refused by name and no plan is offered for it.
TEST_F(VplanTest, AUserLimitedToSomeCostCentresHasOnlyThePlansOfTheirs)
{
    delete w.data();
    core::user().costCondition = QStringLiteral("nalog like '8%' and nalog<>'80002'");
    w = new vplan;
    w->show();
    QApplication::processEvents();
    child<QRadioButton>("Option1(2)")->click();
    EXPECT_EQ(w->rs->RecordCount(), 1);
    EXPECT_EQ(project(), "80001");

    prompts.answer(ui::vbOK);
    chooseProject("80002");
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_TRUE(prompts.last().text.contains("80002")) << prompts.last().text.toStdString();
    EXPECT_NE(prompts.last().text, "Nov plan?");
    EXPECT_EQ(stored("SELECT count(*) FROM stroskovniplan"), "3");

    // The picker offers the user's open projects alone.
    const auto q = planning::projectPickerQuery(QString());
    auto rs = core::connections().cnTol->ExecuteRecordset(q.sql);
    QStringList codes;
    for (; !rs->EOF(); rs->MoveNext())
        codes << core::NzString(rs->Fields("nalog").Value());
    EXPECT_EQ(codes, QStringList({"80001"}));
}

TEST_F(VplanTest, APlanHiddenByTheFilterIsShownAndNotOfferedAsNew)
{
    chooseProject("12001");
    EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join('|').toStdString();
    EXPECT_TRUE(child<QRadioButton>("Option1(2)")->isChecked());
    EXPECT_EQ(w->rs->Fields("projekt").Value().toString(), "12001");
    EXPECT_EQ(box("naziv")->text(), "Montaža hal - ponudba");
    EXPECT_EQ(stored("SELECT count(*) FROM stroskovniplan WHERE projekt = '12001'"), "1");
}

TEST_F(VplanTest, ANewPlanTakesTheCostCentresNameAndContractValue)
{
    prompts.answerYes();
    chooseProject("11001");
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().text, "Nov plan?");
    const QString opis = stored("SELECT opis FROM tolsif.nalogi WHERE nalog = '11001'");
    EXPECT_EQ(prompts.last().title, opis);
    EXPECT_TRUE(child<QRadioButton>("Option1(2)")->isChecked());
    EXPECT_TRUE(w->rs->Sort().isEmpty());
    EXPECT_EQ(w->rs->Fields("projekt").Value().toString(), "11001");
    EXPECT_EQ(stored("SELECT aktiven, naziv, prihodki FROM stroskovniplan WHERE projekt = '11001'"),
              "True|" + opis + "|1234,5");
    EXPECT_EQ(box("prihodki")->text(), "1.234,50");

    // No: the last plan's project comes back into the box, nothing is written.
    prompts.clear();
    prompts.answerNo();
    chooseProject("11002");
    EXPECT_EQ(prompts.last().text, "Nov plan?");
    EXPECT_EQ(project(), w->rs->Fields("projekt").Value().toString());
    EXPECT_EQ(stored("SELECT count(*) FROM stroskovniplan WHERE projekt = '11002'"), "0");
}

TEST_F(VplanTest, AnUnknownCodeKeepsTheFocusAndAnEmptyBoxBringsTheCodeBack)
{
    prompts.answer(ui::vbOK);
    chooseProject("99999");
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().text, "Strm/nalog ne obstaja v šifrantu!");
    EXPECT_EQ(prompts.last().title, "Napaka");
    QApplication::processEvents();
    EXPECT_TRUE(child<codelists::DropDownCombo>("projekt")->hasFocus());

    prompts.clear();
    chooseProject("");
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_EQ(project(), "80001");
    EXPECT_EQ(stored("SELECT count(*) FROM stroskovniplan"), "3");
}

TEST_F(VplanTest, AmountBoxesTakeDigitsAndRefreshTheirColumnsFigures)
{
    typeInto(box("delo"), "12.5x");
    EXPECT_EQ(box("delo")->text(), "12,5");
    const QString plannedBefore = box("skupajstroski")->text();
    const QString recomputedBefore = box("fskupajstroski")->text();
    box("material1")->setFocus(); // leaving delo refreshes the planned figures only
    QApplication::processEvents();
    EXPECT_EQ(box("delo")->text(), "12,50");
    EXPECT_NE(box("skupajstroski")->text(), plannedBefore);
    EXPECT_EQ(box("fskupajstroski")->text(), recomputedBefore);

    // "&Preračunaj" with factor 1: every recomputed item is its item, the figures follow.
    typeInto(box("faktor"), "1");
    QTest::mouseClick(child<QPushButton>("preracunaj"), Qt::LeftButton);
    EXPECT_EQ(box("fdelo")->text(), "12,50");
    EXPECT_EQ(box("fskupajstroski")->text(), box("skupajstroski")->text());
    EXPECT_EQ(box("fdobicekizguba")->text(), box("dobicekizguba")->text());

    // Saved: written to the table, nothing pending.
    QTest::mouseClick(child<QPushButton>("shrani"), Qt::LeftButton);
    EXPECT_EQ(stored("SELECT delo, fdelo, faktor FROM stroskovniplan WHERE projekt = '80001'"),
              "12,5|12,5|1");
    EXPECT_TRUE(prompts.calls().empty());
}

// Letters pasted past the key filter, a text that is no number and an amount too large for its
// column: named, the focus kept in the box with the text as typed, nothing stored or cut; "Shrani"
// refuses it again and saves nothing; "Opusti" still cancels.
TEST_F(VplanTest, AnAmountThatIsNoNumberOrDoesNotFitIsRefusedByName)
{
    const QString planned = stored("SELECT delo, fdelo FROM stroskovniplan WHERE projekt = '80001'");
    struct Case {
        const char *box;
        const char *text;
        bool pasted;
        const char *message;
    } cases[] = {
        {"delo", "12a", true, "Polje \"Delo\" mora vsebovati število!"},
        {"delo", "1,2,3", false, "Polje \"Delo\" mora vsebovati število!"},
        {"delo", "9999999999999999", false, "Število v polju \"Delo\" je preveliko!"},
        {"fdelo", "abc", true, "Polje \"Delo (preračunani)\" mora vsebovati število!"},
        {"faktor", "x1", true, "Polje \"Faktor\" mora vsebovati število!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QLineEdit *b = box(c.box);
        prompts.clear();
        if (c.pasted) {
            QGuiApplication::clipboard()->setText(QString::fromUtf8(c.text));
            b->setFocus();
            QApplication::processEvents();
            b->selectAll();
            // Ctrl+V as the window system sends it (its text the control character 22).
            QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
            QApplication::sendEvent(b, &press);
        } else {
            typeInto(b, QString::fromUtf8(c.text));
        }
        box("naziv")->setFocus();
        QApplication::processEvents();
        const QStringList refusal{QString::fromUtf8(c.message)};
        EXPECT_EQ(prompts.texts(), refusal);
        EXPECT_EQ(prompts.last().title, "NAPAKA!");
        EXPECT_EQ(QApplication::focusWidget(), b);
        EXPECT_EQ(b->text(), QString::fromUtf8(c.text));

        prompts.clear();
        QTest::mouseClick(child<QPushButton>("shrani"), Qt::LeftButton);
        EXPECT_EQ(prompts.texts(), QStringList() << refusal << refusal); // left for the button, then saving
        EXPECT_EQ(QApplication::focusWidget(), b);
        EXPECT_EQ(stored("SELECT delo, fdelo FROM stroskovniplan WHERE projekt = '80001'"), planned);

        prompts.clear();
        QTest::mouseClick(child<QPushButton>("opusti"), Qt::LeftButton);
        EXPECT_TRUE(prompts.calls().empty());
        EXPECT_NE(b->text(), QString::fromUtf8(c.text));
        EXPECT_FALSE(w->fields->pendingChange());
    }
    // A valid amount is taken.
    prompts.clear();
    typeInto(box("delo"), "12,5");
    box("naziv")->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_EQ(box("delo")->text(), "12,50");
}

TEST_F(VplanTest, AChangeMustBeSavedOrCancelledBeforeTheListOrClosing)
{
    const QString delo = box("delo")->text();
    typeInto(box("delo"), "777");
    prompts.answer(ui::vbOK);
    w->Tabela->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().text, "Trenuten zapis še ni shranjen! \rIzberi najprej gumb SHRANI ali OPUSTI");
    EXPECT_EQ(prompts.last().title, "Opozorilo!");
    EXPECT_EQ(prompts.last().style, ui::vbOKOnly | ui::vbInformation);
    EXPECT_TRUE(child<QPushButton>("opusti")->hasFocus());

    prompts.answer(ui::vbOK);
    QTest::mouseClick(child<QPushButton>("zapri"), Qt::LeftButton);
    EXPECT_EQ(prompts.calls().size(), 2u);
    EXPECT_TRUE(w);
    EXPECT_TRUE(w->isVisible());

    QTest::mouseClick(child<QPushButton>("opusti"), Qt::LeftButton);
    EXPECT_EQ(box("delo")->text(), delo);
    EXPECT_FALSE(w->fields->pendingChange());
    EXPECT_EQ(prompts.calls().size(), 2u);
    QTest::mouseClick(child<QPushButton>("zapri"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(w);
}

// A change left unsaved and another plan clicked in the list: the warning, and the list stays on
// the plan being edited with the change still pending (neither stored nor lost).
TEST_F(VplanTest, ClickingAnotherPlanWithAnUnsavedChangeStaysOnThePlan)
{
    const QString delo = stored("SELECT delo FROM stroskovniplan WHERE projekt = '80001'");
    typeInto(box("delo"), "77777");
    prompts.answer(ui::vbOK);
    const QRect second = w->Tabela->visualRect(w->Tabela->model()->index(1, 1));
    QTest::mouseClick(w->Tabela->viewport(), Qt::LeftButton, {}, second.center());
    QApplication::processEvents();
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().title, "Opozorilo!");
    EXPECT_EQ(w->rs->Fields("projekt").Value().toString(), "80001");
    EXPECT_EQ(w->Tabela->currentIndex().row(), 0);
    EXPECT_EQ(project(), "80001");
    EXPECT_EQ(box("delo")->text(), "77.777,00");
    EXPECT_TRUE(w->fields->pendingChange());
    EXPECT_EQ(stored("SELECT delo FROM stroskovniplan WHERE projekt = '80001'"), delo);
    EXPECT_TRUE(child<QPushButton>("opusti")->hasFocus());
}

// Enter goes on to the next box, as Tab does, from an amount box and from the name; an amount box
// takes digits only and a point as the decimal comma.
TEST_F(VplanTest, EnterGoesOnFromTheAmountAndNameBoxes)
{
    const struct {
        const char *box, *typed, *shown, *next;
    } cases[] = {
        {"delo", "1x2.5", "12,50", "fdelo"},
        {"faktor", "a1.05", "1,05", nullptr},
        {"naziv", "Hala 2.", "Hala 2.", "vrednostpogodbe"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        QLineEdit *b = box(c.box);
        typeInto(b, QString::fromLatin1(c.typed));
        QTest::keyClick(b, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(b->text(), QString::fromLatin1(c.shown));
        EXPECT_FALSE(b->hasFocus());
        if (c.next) {
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.next));
        }
    }
}

// A project typed into the box and left by Enter or Tab is checked like one left by a click:
// the list goes to its plan (and an unknown code keeps the focus in the box).
TEST_F(VplanTest, TheProjectBoxIsCheckedWhenLeftByEnterOrTab)
{
    auto *p = child<codelists::DropDownCombo>("projekt");
    for (const Qt::Key leave : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(leave == Qt::Key_Tab ? "Tab" : "Enter");
        w->rs->MoveFirst();
        p->setFocus();
        QApplication::processEvents();
        p->lineEdit()->selectAll();
        QTest::keyClicks(p, "80002");
        QTest::keyClick(p, leave);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join('|').toStdString();
        EXPECT_EQ(w->rs->Fields("projekt").Value().toString(), "80002");
        EXPECT_NE(QApplication::focusWidget(), child<QPushButton>("Command4"));

        prompts.answer(ui::vbOK);
        p->setFocus();
        QApplication::processEvents();
        p->lineEdit()->selectAll();
        QTest::keyClicks(p, "99999");
        QTest::keyClick(p, leave);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(prompts.texts(), QStringList{"Strm/nalog ne obstaja v šifrantu!"});
        EXPECT_TRUE(p->hasFocus());
        prompts.clear();
        p->setEditText("80001");
    }
}

TEST_F(VplanTest, SavingWithoutAProjectIsRefused)
{
    typeInto(box("naziv"), "Brez projekta");
    auto *p = child<codelists::DropDownCombo>("projekt");
    p->setEditText(QStringLiteral(" "));
    prompts.answer(ui::vbOK);
    w->shrani_Click();
    EXPECT_EQ(prompts.last().text, "Vnesi projekt!");
    EXPECT_EQ(prompts.last().title, "NAPAKA PRI DODAJANJU ZAPISA");
    EXPECT_EQ(stored("SELECT naziv FROM stroskovniplan WHERE projekt = '80001'"), "Jeklena hala Vojnik");
}

TEST_F(VplanTest, DeletingNeedsLevelTwoAndAnOk)
{
    child<QRadioButton>("Option1(2)")->click(); // the focus goes to the list
    auto &bar = *child<grid::Toolbar>("Gumbi");
    auto remove = [&] { bar.click(*bar.buttonByDescription("Brisanje")); };
    core::user().userLevel = QStringLiteral("03");
    remove();
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_EQ(stored("SELECT count(*) FROM stroskovniplan"), "3");

    core::user().userLevel = QStringLiteral("02");
    prompts.answer(ui::vbCancel);
    remove();
    EXPECT_EQ(prompts.last().text, "Res želiš izbrisati plan projekta?");
    EXPECT_EQ(prompts.last().title, "Pozor!");
    EXPECT_EQ(stored("SELECT count(*) FROM stroskovniplan"), "3");

    prompts.answer(ui::vbOK);
    remove();
    EXPECT_EQ(stored("SELECT count(*) FROM stroskovniplan WHERE projekt = '12001'"), "0");
    EXPECT_EQ(w->rs->RecordCount(), 2);
    EXPECT_EQ(project(), "80001");

    // Down to the only plan, then none: the list is empty, the project box too.
    prompts.answer(ui::vbOK);
    remove();
    EXPECT_EQ(project(), "80002");
    prompts.answer(ui::vbOK);
    remove();
    EXPECT_EQ(stored("SELECT count(*) FROM stroskovniplan"), "0");
    EXPECT_TRUE(project().isEmpty());
    EXPECT_EQ(prompts.calls().size(), 4u) << prompts.texts().join('|').toStdString();
}

TEST_F(VplanTest, PrintingHandsTheProjectToThePrintDialog)
{
    QTest::mouseClick(child<QPushButton>("izpisi"), Qt::LeftButton);
    auto *d = planning::PlanPrintDialog::current(planning::PlanReport::Summary);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->nalog[0]->combo->currentText(), "80001");
    EXPECT_EQ(d->nalog[1]->combo->currentText(), "80001");
}

TEST_F(VplanTest, Screenshot)
{
    child<QRadioButton>("Option1(2)")->click();
    typeInto(box("faktor"), "1,05");
    QTest::mouseClick(child<QPushButton>("preracunaj"), Qt::LeftButton);
    const QString dir = testsupport::buildDir() + QStringLiteral("/planning-screens");
    QDir().mkpath(dir);
    EXPECT_TRUE(w->grab().save(dir + QStringLiteral("/vplan.png")));
}

TEST_F(VplanTest, KeysOfTheWindowAndTheProjectBox)
{
    auto *p = child<codelists::DropDownCombo>("projekt");
    // Insert anywhere empties the project box and puts the focus there.
    box("naziv")->setFocus();
    QApplication::processEvents();
    QTest::keyClick(box("naziv"), Qt::Key_Insert);
    EXPECT_TRUE(project().isEmpty());
    EXPECT_TRUE(p->hasFocus()) << QApplication::focusWidget()->objectName().toStdString() << project().toStdString();
    // Small letters come out as capitals.
    QTest::keyClicks(QApplication::focusWidget(), "ab");
    EXPECT_EQ(project(), "AB");
    // Down opens the picker over the open cost centres containing the text: none has AB.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    auto &picker = dialogs::GridR::instance();
    EXPECT_EQ(w->rsNalogi->RecordCount(), 0);
    picker.Unload();
    // "8" and the drop-down: the open cost centres (the projects) from the first code not below 8.
    p->setEditText("8");
    p->showPopup();
    EXPECT_EQ(w->rsNalogi->RecordCount(), 2); // 21002 is closed, the others have no status
    EXPECT_EQ(core::NzString(w->rsNalogi->Fields("nalog").Value()), "80001");
    picker.Unload();
}

TEST_F(VplanTest, TheListIsPrintedInLandscapeUnderItsFilter)
{
    auto &bar = *child<grid::Toolbar>("Gumbi");
    bar.click(*bar.buttonByDescription("Tiskanje"));
    ASSERT_TRUE(dialogs::frmTISK::isLoaded());
    auto *t = dialogs::frmTISK::instance();
    EXPECT_EQ(t->naslov().trimmed(), "STROŠKOVNI PLAN   aktiven = #true#");
    EXPECT_TRUE(t->Lezece->isChecked());
    t->close();
    QApplication::processEvents();
}

// A limited user's list printout says whose cost centres it holds under the list's title.
TEST_F(VplanTest, ALimitedUsersListPrintoutSaysWhoseCentresItHolds)
{
    delete w.data();
    core::user().userName = QStringLiteral("VODJA");
    core::user().costCondition = QStringLiteral("nalog like '8%' and nalog<>'80002'");
    w = new vplan;
    w->show();
    QApplication::processEvents();
    auto &bar = *child<grid::Toolbar>("Gumbi");
    bar.click(*bar.buttonByDescription("Tiskanje"));
    ASSERT_TRUE(dialogs::frmTISK::isLoaded());
    auto *t = dialogs::frmTISK::instance();
    EXPECT_EQ(t->naslov().trimmed(), "STROŠKOVNI PLAN   aktiven = #true#\r\nStroškovna mesta uporabnika VODJA");
    // Printed to PDF and read back: the title's two lines above the user's plan.
    ASSERT_TRUE(print::setCurrentPrinter(print::pdfPrinterName()));
    testsupport::TempDir out;
    print::Printer().setOutputFileName(out.file("seznam.pdf"));
    t->Commandtisk_Click();
    const QString text = testsupport::pdfText(out.file("seznam.pdf"));
    EXPECT_TRUE(text.contains("Stroškovna mesta uporabnika VODJA")) << text.toStdString();
    EXPECT_TRUE(text.contains("80001")) << text.toStdString();
    EXPECT_FALSE(text.contains("80002")) << text.toStdString();
    if (dialogs::frmTISK::isLoaded())
        t->close();
    QApplication::processEvents();
    core::user().costCondition.clear();
}

// The list's Excel and Word exports read back: a limited user's say whose cost centres they
// hold (a row of its own under the captions, a line under the title) above the user's plans
// only, each row as the director's export has it; the director's say nothing of cost centres.
TEST_F(VplanTest, ALimitedUsersListExportsSayWhoseCentresTheyHold)
{
    testsupport::TempDir out;
    core::setExportFolder(out.path());
    QStringList opened;
    office::setFileOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    const QString line = QString::fromUtf8("Stroškovna mesta uporabnika VODJA");
    struct Exported {
        QList<QStringList> rows; // the workbook's
        QStringList lines;       // the document's
    };
    const auto exportAs = [&](const char *user, const char *condition) {
        delete w.data();
        core::user().userName = QString::fromLatin1(user);
        core::user().costCondition = QString::fromLatin1(condition);
        w = new vplan;
        w->show();
        QApplication::processEvents();
        opened.clear();
        auto &bar = *child<grid::Toolbar>("Gumbi");
        bar.click(*bar.buttonByDescription("Excel"));
        bar.click(*bar.buttonByDescription("Word"));
        Exported e;
        EXPECT_EQ(opened.size(), 2);
        if (opened.size() == 2) {
            const auto sheet = testsupport::readXlsx(opened[0]);
            EXPECT_TRUE(sheet.valid);
            e.rows = testsupport::sheetRows(sheet);
            QTextDocument doc;
            EXPECT_TRUE(rtf::readFile(opened[1], doc).ok);
            e.lines = doc.toPlainText().split(QLatin1Char('\n'));
        }
        core::user().costCondition.clear();
        return e;
    };
    const Exported director = exportAs("DIREKTOR", "");
    const Exported limited = exportAs("VODJA", "nalog like '8%' and nalog<>'80002'");
    office::setFileOpener({});
    core::setExportFolder(QString());

    const auto holds = [](const QStringList &row, const char *code) { return row.contains(QString::fromLatin1(code)); };
    ASSERT_GE(director.rows.size(), 3);
    ASSERT_GE(limited.rows.size(), 3);
    // The director's: both active plans, no word of cost centres.
    for (const QStringList &row : director.rows)
        EXPECT_FALSE(row.join('|').contains(QString::fromUtf8("Stroškovna mesta"))) << row.join('|').toStdString();
    EXPECT_FALSE(director.lines.join('\n').contains(QString::fromUtf8("Stroškovna mesta")));
    // The limited user's: the captions, the line alone in its row, then the director's rows
    // without 80002.
    EXPECT_EQ(limited.rows[0], director.rows[0]);
    QStringList lineRow = limited.rows[1];
    lineRow.removeAll(QString());
    EXPECT_EQ(lineRow, QStringList{line});
    QList<QStringList> own;
    for (qsizetype i = 1; i < director.rows.size(); ++i)
        if (!holds(director.rows[i], "80002"))
            own << director.rows[i];
    EXPECT_TRUE(std::any_of(own.cbegin(), own.cend(), [&](const QStringList &r) { return holds(r, "80001"); }));
    EXPECT_EQ(limited.rows.mid(2), own);
    // The document: the line under the title, the director's lines but 80002's after it.
    ASSERT_GE(limited.lines.size(), 3);
    EXPECT_EQ(limited.lines[2], line);
    QStringList ownLines;
    for (const QString &l : director.lines)
        if (!l.contains(QStringLiteral("80002")))
            ownLines << l;
    QStringList without = limited.lines;
    without.removeAt(2);
    EXPECT_EQ(without, ownLines);
    EXPECT_TRUE(without.join('\n').contains(QStringLiteral("80001")));
}

TEST_F(VplanTest, TheCostCentreEditorOpensOnTheProject)
{
    codelists::registerWindows();
    w->rs->MoveLast(); // 80002
    QTest::mouseClick(child<QPushButton>("Command4"), Qt::LeftButton);
    auto *list = qobject_cast<codelists::CodeListWindow *>(shell::WindowRegistry::instance().openWindow("sifNAL"));
    ASSERT_TRUE(list);
    EXPECT_EQ(core::NzString(list->Adoc1->Recordset()->Fields("nalog").Value()), "80002");
    list->close();
    QApplication::processEvents();
}

// The figures (direct, indirect and total costs, profit) always belong to the amounts on
// screen: after "Ne" to "Nov plan?" (the list goes to the last plan) and after "Opusti" (the
// stored amounts come back).
TEST_F(VplanTest, TheFiguresBelongToTheAmountsShown)
{
    const char *figureBoxes[] = {"direktnistroski", "indirektnistroski", "skupajstroski", "dobicekizguba",
                                 "fdirektnistroski", "findirektnistroski", "fskupajstroski", "fdobicekizguba"};
    auto figuresShown = [&] {
        QStringList shown;
        for (const char *name : figureBoxes)
            shown << box(name)->text();
        return shown.join(QLatin1Char('|')).toStdString();
    };
    // What a plain move to each plan shows.
    w->rs->MoveLast();
    QApplication::processEvents();
    const std::string last = figuresShown();
    const QString lastProject = w->rs->Fields("projekt").Value().toString();
    w->rs->MoveFirst();
    QApplication::processEvents();
    const std::string first = figuresShown();
    ASSERT_NE(first, last);

    prompts.answerNo();
    chooseProject("11002");
    ASSERT_EQ(prompts.last().text, "Nov plan?");
    EXPECT_EQ(project(), lastProject);
    EXPECT_EQ(figuresShown(), last);

    w->rs->MoveFirst();
    w->Tabela->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(figuresShown(), first);
    typeInto(box("delo"), "184012,5");
    box("material1")->setFocus();
    QApplication::processEvents();
    ASSERT_NE(figuresShown(), first);
    QTest::mouseClick(child<QPushButton>("opusti"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(figuresShown(), first);
}

/*
 * Tests the prompters behind the program's message, input and file dialogs, and the error box
 * built on them. The scripted prompter takes queued answers without opening a window, while the Qt
 * prompter opens real modal dialogs that whenModal() operates from a timer. Code asks through the
 * process-wide ui::prompter(), which guards swap and restore in nested order. The Qt tests call
 * whenModal() before the prompt, since the prompt blocks until its dialog closes.
 */
#include "platform/ui/errorbox.h"
#include "platform/ui/qtprompter.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using ui::ScriptedPrompter;

TEST(ScriptedPrompter, AnswersInOrderAndRecordsEveryCall)
{
    ScriptedPrompter p;
    p.answer(ui::vbNo);
    p.answerYes();
    p.answerInput("2024");
    p.cancelInput();
    EXPECT_EQ(p.msgBox("Shranim?", ui::vbYesNoCancel | ui::vbQuestion, "Vnos"), ui::vbNo);
    EXPECT_TRUE(p.askYesNo("Brisanje?", "Opozorilo"));
    EXPECT_EQ(p.inputBox("Leto:", "Vnos", "2023"), "2024");
    // A cancelled input box gives an empty text, so the caller cannot tell it from an empty entry.
    EXPECT_EQ(p.inputBox("Leto:"), "");

    ASSERT_EQ(p.calls().size(), 4u);
    const auto &c0 = p.calls()[0];
    EXPECT_EQ(c0.kind, ScriptedPrompter::Kind::MsgBox);
    EXPECT_EQ(c0.title, "Vnos");
    EXPECT_EQ(c0.text, "Shranim?");
    EXPECT_EQ(c0.style, ui::vbYesNoCancel | ui::vbQuestion);
    EXPECT_EQ(p.calls()[1].kind, ScriptedPrompter::Kind::YesNo);
    EXPECT_EQ(p.calls()[1].button, ui::vbYes);
    EXPECT_EQ(p.calls()[2].defaultText, "2023");
    EXPECT_EQ(p.texts(), (QStringList{"Shranim?", "Brisanje?", "Leto:", "Leto:"}));
    EXPECT_EQ(p.unansweredCount(), 0);
    EXPECT_EQ(p.pendingAnswers(), 0);
}

TEST(ScriptedPrompter, MissingOrUnfitAnswersAreReportedAndGetTheDefault)
{
    ScriptedPrompter p;
    std::vector<QString> problems;
    // Collecting the problems here lets the test count them next to the calls that caused them.
    p.setProblemHandler([&](const ScriptedPrompter::Call &c) { problems.push_back(c.problem); });

    struct Case {
        int style;
        int expected;
    } cases[] = {
        {ui::vbOKOnly, ui::vbOK},
        {ui::vbOKCancel, ui::vbOK},
        {ui::vbYesNo | ui::vbDefaultButton2, ui::vbNo},
        {ui::vbYesNoCancel | ui::vbDefaultButton3, ui::vbCancel},
        {ui::vbAbortRetryIgnore | ui::vbDefaultButton2, ui::vbRetry},
        {ui::vbRetryCancel | ui::vbDefaultButton3, ui::vbRetry}, // no third button: the first
    };
    // With nothing queued, the button that the style marks as default is returned: vbYesNo with
    // vbDefaultButton2 gives No.
    for (const auto &c : cases)
        EXPECT_EQ(p.msgBox("x", c.style), c.expected) << c.style;
    EXPECT_FALSE(p.askYesNo("Brisanje?"));
    EXPECT_EQ(p.inputBox("Leto:"), "");
    // Six message boxes, one yes/no question and one input box make 8.
    EXPECT_EQ(p.unansweredCount(), 8);
    EXPECT_EQ(problems.size(), 8u);

    p.answerInput("text for a box");
    // The queued text does not fit a message box, so the box gets its default and reports the
    // ninth problem. The text is not used up and goes to the input box that follows.
    EXPECT_EQ(p.msgBox("x"), ui::vbOK);
    EXPECT_TRUE(p.last().unanswered);
    EXPECT_EQ(p.inputBox("then the input box"), "text for a box");

    p.answer(ui::vbYes); // not a button of an OK box: given, but reported
    EXPECT_EQ(p.msgBox("x", ui::vbOKOnly), ui::vbYes);
    EXPECT_FALSE(p.last().unanswered);
    EXPECT_FALSE(p.last().problem.isEmpty());
    // The unfit button is the tenth problem, although that call counts as answered.
    EXPECT_EQ(problems.size(), 10u);
}

TEST(Prompter, GuardsInstallAndRestoreTheProcessPrompter)
{
    // Only the address is kept, to check at the end that the same object is back.
    ui::Prompter *before = &ui::prompter();
    {
        ScriptedPrompter outer;
        ui::PrompterGuard g1(outer);
        EXPECT_EQ(&ui::prompter(), &outer);
        {
            // A TestPrompter installs itself when made and steps down at the end of its scope,
            // whereas the plain ScriptedPrompter above needs a guard.
            ui::TestPrompter inner;
            EXPECT_EQ(&ui::prompter(), &inner);
            inner.answerYes();
            EXPECT_TRUE(ui::prompter().askYesNo("?"));
        }
        EXPECT_EQ(&ui::prompter(), &outer);
    }
    EXPECT_EQ(&ui::prompter(), before);
    // On the offscreen platform the default prompter never blocks, and a prompt nobody
    // scripted fails the test.
    EXPECT_NE(dynamic_cast<ScriptedPrompter *>(&ui::prompter()), nullptr);
    // The unscripted box returns its default, Yes, so the inner comparison holds and the
    // prompter's own report is the single failure that the macro expects.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(ui::prompter().msgBox("x", ui::vbYesNo), ui::vbYes),
                            "Unexpected prompt");
}

TEST(Prompter, TestPrompterFailsOnUnusedAnswers)
{
    // Unused answers are reported when the prompter is destroyed, so its whole life has to lie
    // inside the macro.
    EXPECT_NONFATAL_FAILURE(
        {
            ui::TestPrompter p;
            p.answerYes();
        },
        "never used");
}

TEST(ErrorBox, TextHasTheLabelAndNumberThenSourceAndDescription)
{
    // The label stands directly before the number, with no space, and a lone carriage return
    // separates the lines. An empty label leaves just the number.
    EXPECT_EQ(ui::errorBoxText("ODPRIBAZE", 3705, "ADODB.Connection", "Napaka pri odpiranju"),
              QStringLiteral("\u0160tevilka napake: ODPRIBAZE3705\rADODB.Connection\rNapaka pri odpiranju"));
    EXPECT_EQ(ui::errorBoxText("", 6, "ZEV", "Overflow"),
              QStringLiteral("\u0160tevilka napake: 6\rZEV\rOverflow"));

    ui::TestPrompter p;
    p.answer(ui::vbOK);
    p.answer(ui::vbOK);
    ui::showErrorBox("LOGIN", vb::Error(94, "ZEV", "Invalid use of Null"));
    // Without a label the text starts with the bare number, as in the empty-label case above.
    ui::showErrorBox(vb::Error(13, "ZEV", "Type mismatch"));
    ASSERT_EQ(p.calls().size(), 2u);
    EXPECT_EQ(p.calls()[0].title, "Napaka");
    EXPECT_EQ(p.calls()[0].style, ui::vbOKOnly);
    EXPECT_EQ(p.calls()[0].text, QStringLiteral("\u0160tevilka napake: LOGIN94\rZEV\rInvalid use of Null"));
    EXPECT_EQ(p.calls()[1].text, QStringLiteral("\u0160tevilka napake: 13\rZEV\rType mismatch"));

    // A write the session's user may not make is refused in the database's own words.
    p.answer(ui::vbOK);
    ui::showErrorBox(vb::Error(3033, "db.Connection", "Uporabnik X ne sme spremeniti zapisa tabele NALOGI."));
    ASSERT_EQ(p.calls().size(), 3u);
    // For this error the title changes from Napaka to Opozorilo, and the text leaves out number
    // and source.
    EXPECT_EQ(p.calls()[2].title, "Opozorilo");
    EXPECT_EQ(p.calls()[2].text, QStringLiteral("Uporabnik X ne sme spremeniti zapisa tabele NALOGI."));

    // So is a typed value the program refuses, naming the field.
    p.answer(ui::vbOK);
    ui::showErrorBox(vb::Error(380, "RUKGRAFI", "V polju \"Obdobje do\" ni pravilen datum: \"31.03.202\"."));
    ASSERT_EQ(p.calls().size(), 4u);
    EXPECT_EQ(p.calls()[3].title, "Opozorilo");
    EXPECT_EQ(p.calls()[3].text, QStringLiteral("V polju \"Obdobje do\" ni pravilen datum: \"31.03.202\"."));
}

// Runs `act` on the first modal dialog that opens (polling, so exec() can start first).
void whenModal(std::function<void(QWidget *)> act)
{
    // The counter is shared because the polls run from timers after whenModal() has returned.
    auto tries = std::make_shared<int>(0);
    // The pending timer holds the poll; the poll holds itself only weakly, so it goes when it ends.
    auto poll = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> self = poll;
    *poll = [act, tries, self] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            // This runs inside the dialog's own event loop, so the action has to close the dialog;
            // otherwise the prompt that opened it does not return.
            act(w);
            return;
        }
        // With 10 ms between tries, the search gives up after about five seconds.
        if (++*tries > 500) {
            ADD_FAILURE() << "no modal dialog opened";
            return;
        }
        if (auto again = self.lock())
            QTimer::singleShot(10, [again] { (*again)(); });
    };
    QTimer::singleShot(0, [poll] { (*poll)(); });
}

QStringList buttonTexts(QMessageBox *box)
{
    QStringList out;
    for (QAbstractButton *b : box->buttons())
        out << b->text();
    // Sorted, so that the expected lists do not depend on the order in which the box holds its
    // buttons.
    out.sort();
    return out;
}

TEST(QtPrompter, MessageBoxHasSlovenianButtonsAndReturnsTheOneClicked)
{
    ui::QtPrompter p;
    QStringList texts;
    QString defaultText, shownText, title;
    QMessageBox::Icon icon{};
    // The locals are captured by reference, which works because msgBox() below returns only after
    // the dialog has closed, while they still exist.
    whenModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        texts = buttonTexts(box);
        defaultText = box->defaultButton()->text();
        shownText = box->text();
        title = box->windowTitle();
        icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            if (b->text() == QStringLiteral("Prekli\u010Di"))
                b->click();
    });
    // vbDefaultButton2 picks the second button, Ne. Both the \r\n pair and the lone \r arrive in
    // the box as a single \n.
    EXPECT_EQ(p.msgBox("prva\r\ndruga\rtretja", ui::vbYesNoCancel | ui::vbExclamation | ui::vbDefaultButton2, "Naslov"),
              ui::vbCancel);
    EXPECT_EQ(texts, (QStringList{"Da", "Ne", QStringLiteral("Prekli\u010Di")}));
    EXPECT_EQ(defaultText, "Ne");
    EXPECT_EQ(shownText, "prva\ndruga\ntretja");
    EXPECT_EQ(title, "Naslov");
    EXPECT_EQ(icon, QMessageBox::Warning);

    whenModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        texts = buttonTexts(box);
        title = box->windowTitle();
        box->defaultButton()->click();
    });
    EXPECT_EQ(p.msgBox("Ok?", ui::vbOKOnly), ui::vbOK);
    EXPECT_EQ(texts, QStringList{"V redu"});
    EXPECT_FALSE(title.isEmpty()); // the program's title stands in for an empty one

    whenModal([](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        for (QAbstractButton *b : box->buttons())
            if (b->text() == "Da")
                b->click();
    });
    EXPECT_TRUE(p.askYesNo("Res?"));
}

TEST(QtPrompter, InputBoxReturnsTheTextOrEmptyOnCancel)
{
    ui::QtPrompter p;
    QString shownDefault;
    whenModal([&](QWidget *w) {
        auto *dlg = qobject_cast<QInputDialog *>(w);
        ASSERT_NE(dlg, nullptr);
        // The offered text is read before it is overwritten, to show that the default reached the
        // dialog.
        shownDefault = dlg->textValue();
        dlg->setTextValue("novo");
        dlg->accept();
    });
    EXPECT_EQ(p.inputBox("Vpi\u0161i:", "Vnos", "staro"), "novo");
    EXPECT_EQ(shownDefault, "staro");

    // Rejecting gives an empty text, not the default that stood in the field.
    whenModal([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    EXPECT_EQ(p.inputBox("Vpi\u0161i:", "Vnos", "staro"), "");
}

// A name typed without the suffix while a file of that name with the suffix is there: the save
// dialog puts the suffix on first and asks before that file is replaced; the name comes back whole.
TEST(QtPrompter, ASaveDialogAsksAboutTheFileItsSuffixNames)
{
    testsupport::TempDir dir;
    dir.write(QStringLiteral("izpis.pdf"), QByteArray("staro"));
    ui::QtPrompter p;
    ui::FileDialogOptions o;
    o.title = QStringLiteral("Shrani izpis v PDF");
    o.filter = QStringLiteral("Dokument PDF (*.pdf)|*.pdf");
    o.initialDir = dir.path();
    o.fileName = QStringLiteral("nov.pdf");
    o.defaultSuffix = QStringLiteral("pdf");
    QString asked;
    whenModal([&](QWidget *w) {
        auto *d = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(d, nullptr);
        // The typed name has no suffix, so the clash with izpis.pdf appears only once the dialog
        // has added it.
        d->selectFile(QStringLiteral("izpis"));
        // Armed before accept(), which blocks in the question. The timer fires only when the
        // question's event loop runs, and by then the question is the active modal dialog.
        whenModal([&](QWidget *q) {
            auto *box = qobject_cast<QMessageBox *>(q);
            ASSERT_NE(box, nullptr) << "the file would be replaced without a question";
            asked = box->text();
            box->button(QMessageBox::Yes)->click();
        });
        // QFileDialog::accept() is protected, so it is reached through the public virtual method
        // of QDialog.
        static_cast<QDialog *>(d)->accept(); // as the dialog's save button does
    });
    EXPECT_EQ(p.saveFileName(o), dir.file(QStringLiteral("izpis.pdf")));
    EXPECT_TRUE(asked.contains(QStringLiteral("izpis.pdf"))) << asked.toStdString();
}

// A short message under a long title: the dialog is wide enough for the title bar to show the
// whole title (it was as wide as its text and its one button: "NA... OSU").
TEST(QtPrompter, DialogsAreAsWideAsTheirTitle)
{
    const QString title = QStringLiteral("NAPAKA PRI VNOSU");
    ui::QtPrompter p;
    struct Case {
        const char *what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"msgBox", [&] { p.msgBox("x", ui::vbOKOnly | ui::vbCritical, title); }},
        {"inputBox", [&] { p.inputBox("x", title); }},
        {"choosePrinter", [&] { p.choosePrinter({"A"}, "A", title); }},
    };
    for (const Case &c : cases) {
        // Reset for each case, so a width measured in an earlier dialog cannot satisfy the check.
        int width = 0;
        whenModal([&](QWidget *w) {
            // Lets pending show and layout events finish before the width is read.
            QApplication::processEvents();
            width = w->width();
            w->grab().save(testsupport::shotFile(QStringLiteral("ui/") + QLatin1String(c.what)));
            static_cast<QDialog *>(w)->reject();
        });
        c.run();
        EXPECT_GE(width, ui::titleBarWidth(title)) << c.what;
        // Checks the yardstick itself: it has to leave more than 100 pixels beside the title's
        // text, or the comparison above would prove little.
        EXPECT_GT(ui::titleBarWidth(title), QFontMetrics(QApplication::font()).horizontalAdvance(title) + 100);
    }
}

} // namespace

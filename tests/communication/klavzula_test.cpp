// The rich-text editor: colours into the saved RTF, the command bar's dispatch, the font box's
// length, cancelled and failing file dialogs, and "mixed" selections.
#include "communication/klavzula.h"

#include "platform/ui/pasteguard.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QFile>
#include <QLabel>
#include <QTextCursor>
#include <QToolButton>

namespace {

using communication::Klavzula;

// Each test gets a fresh editor holding "ena dva tri", so the positions given to select() are
// fixed: "ena" is 0 to 3, "dva" 4 to 7, "tri" 8 to 11, and 0 to 11 takes the whole text.
struct Editor : ::testing::Test {
    ui::TestPrompter prompts;
    testsupport::TempDir dir;
    Klavzula k{Klavzula::Host::Letters};
    void SetUp() override
    {
        // The families come from this lambda and not from the machine, and they have to be in
        // place before the boxes are filled.
        communication::setFontSources([] { return QStringList{"Sans", "Serif", "Mono"}; }, {});
        k.Polnifonte();
        k.startValues();
        k.Label2->setText("Dopis.rtf");
        k.RACTXT->setPlainText("ena dva tri");
    }
    // The sources are set through a free function and not on k, so they would outlast the test;
    // empty ones are put back for the next.
    void TearDown() override { communication::setFontSources({}, {}); }
    // Changing the copy that textCursor() returns does not move the editor's own cursor, so the
    // copy has to be set back.
    void select(int from, int to)
    {
        QTextCursor c = k.RACTXT->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        k.RACTXT->setTextCursor(c);
    }
};

TEST_F(Editor, BoxesAndStartValues)
{
    ASSERT_EQ(k.Barve->count(), 4);
    EXPECT_EQ(k.Barve->itemText(1), "Modro");
    ASSERT_EQ(k.CmbFontsize->count(), 33);
    EXPECT_EQ(k.CmbFontsize->itemText(0), "8");
    EXPECT_EQ(k.CmbFontsize->itemText(32), "72");
    EXPECT_EQ(k.CmbFontsize->currentText(), "10");
    // "Arial CE" is none of the three families offered, so the start value stands in the box
    // without being in the list.
    EXPECT_EQ(k.cmbFontName->currentText(), "Arial CE");
    EXPECT_FALSE(k.button("Krepko")->isChecked());
}

TEST_F(Editor, BlueGoesIntoTheSavedRtf)
{
    select(0, 3);
    k.Barve->setCurrentIndex(1);
    k.Barve_Click();
    const QString file = dir.file("modro.rtf");
    prompts.answerFile(file);
    k.Gumb_RTFshrani();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    EXPECT_TRUE(rtf.contains("\\red0\\green0\\blue255")) << rtf.constData();
    EXPECT_EQ(k.Label2->text(), file);
    // Three colours in one selection leave the colour box as it is.
    select(4, 7);
    k.Barve->setCurrentIndex(2);
    k.Barve_Click();
    // The selection now spans the blue "ena", the second colour on "dva" and the untouched rest.
    // The box is moved to 3 without Barve_Click(), so a change made by RACTXT_SelChange() would
    // show.
    select(0, 11);
    k.Barve->setCurrentIndex(3);
    k.RACTXT_SelChange();
    EXPECT_EQ(k.Barve->currentIndex(), 3);
    EXPECT_FALSE(k.RACTXT->selectionFormat().color.has_value());
    // Positions 0 to 2 lie wholly inside the blue word, so the box returns to entry 1.
    select(0, 2);
    k.RACTXT_SelChange();
    EXPECT_EQ(k.Barve->currentIndex(), 1);
}

TEST_F(Editor, DispatchByDescription)
{
    // The case of the letters counts ("krepko" does nothing), and the whole word is not compared:
    // "Podxyz" underlines just as "Podčrtano" does, while "Po" is too short.
    struct Case {
        const char *description;
        bool bold, underline;
    } cases[] = {{"Krepko", true, false}, {"krepko", false, false}, {"Podxyz", false, true}, {"Podčrtano", false, true},
                 {"Po", false, false}};
    for (const Case &c : cases) {
        k.RACTXT->setPlainText("besedilo");
        select(0, 8);
        // The plain format is written to the selected text, so that bold or underline left by one
        // case cannot pass for the result of the next.
        k.RACTXT->textCursor().setCharFormat(QTextCharFormat());
        k.KLavtlb_ButtonClick(QString::fromUtf8(c.description), true);
        const auto f = k.RACTXT->selectionFormat();
        EXPECT_EQ(*f.bold, c.bold) << c.description;
        EXPECT_EQ(*f.underline, c.underline) << c.description;
    }
}

TEST(FontBox, CountOfThePrinterOrTheDisplay)
{
    QStringList display;
    for (int i = 0; i < 200; ++i)
        display << QStringLiteral("F%1").arg(i);
    // A printer count of 30 gives 31 entries and one of 100 stops at 61. Without a printer count
    // the 200 display families also stop at 61, and 30 families give no more than 30.
    struct Case {
        int families, printer, expected;
    } cases[] = {{200, 0, 61}, {200, 30, 31}, {200, 100, 61}, {30, 0, 30}, {0, 0, 0}};
    for (const Case &c : cases) {
        const QStringList fam = display.mid(0, c.families);
        // Both lambdas capture by value, because the stored sources outlive this pass of the loop.
        communication::setFontSources([fam] { return fam; }, [c] { return c.printer; });
        EXPECT_EQ(communication::fontBoxEntries().size(), c.expected) << c.families << "/" << c.printer;
    }
    communication::setFontSources({}, {});
}

TEST_F(Editor, CancelledDialogsDoNothingAndAnUnwritableFileIsReported)
{
    const QString proposed = dir.file("Dopis.rtf");
    prompts.cancelFile();
    k.Gumb_RTFshrani();
    EXPECT_FALSE(QFile::exists(proposed));
    EXPECT_EQ(k.Label2->text(), "Dopis.rtf");
    ASSERT_EQ(prompts.calls().back().kind, ui::ScriptedPrompter::Kind::SaveFile);

    prompts.cancelFile();
    k.Gumb_RTFcitaj();
    EXPECT_EQ(k.RACTXT->toPlainText(), "ena dva tri");
    EXPECT_EQ(k.Label2->text(), "Dopis.rtf");

    // The folders "ni/mape" do not exist, so the file cannot be opened for writing; the second
    // answer is for the error message that follows the file dialog.
    prompts.answerFile(dir.file("ni/mape/Dopis.rtf"));
    prompts.answer(ui::vbOK);
    k.Gumb_RTFshrani();
    EXPECT_EQ(prompts.calls().back().title, "Napaka");
    EXPECT_EQ(k.Label2->text(), "Dopis.rtf");

    // Opening a file: the letter body becomes that file, even when it is not RTF.
    const QString other = dir.write("drugi.rtf", "{\\rtf1\\ansi Drugi dopis.\\par}");
    prompts.answerFile(other);
    k.Gumb_RTFcitaj();
    EXPECT_EQ(k.RACTXT->toPlainText().trimmed(), "Drugi dopis.");
    EXPECT_FALSE(k.RACTXT->userModified()) << "loading is no edit";
    const QString bad = dir.write("slab.rtf", "to ni rtf");
    prompts.answerFile(bad);
    k.Gumb_RTFcitaj();
    // Text that is not RTF leaves the body of the earlier file standing, yet Label2 moves on to
    // the new path.
    EXPECT_EQ(k.RACTXT->toPlainText().trimmed(), "Drugi dopis.");
    EXPECT_EQ(k.Label2->text(), bad);
}

} // namespace

// The editor's own paste command into a text box of its window (a line edit, an editable combo
// box's editor): a text longer than the box takes is refused by the box's name, nothing of it
// pasted; one that fits goes in place of the selection.
TEST(EditorPaste, ALongTextIsRefusedByTheBoxsNameAndAShortOneInserted)
{
    ui::TestPrompter prompts;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    Klavzula k{Klavzula::Host::Agreements};
    auto *line = new QLineEdit(&window);
    auto *combo = new QComboBox(&window);
    combo->setEditable(true);
    layout->addWidget(line);
    layout->addWidget(combo);
    for (QLineEdit *e : {line, combo->lineEdit()}) {
        // The limit is 8 in both boxes, and the caption set here is the name that the refusal has
        // to quote.
        e->setMaxLength(8);
        ui::setFieldCaption(e, e == line ? QStringLiteral("Opis") : QStringLiteral("Ur"));
    }
    window.show();
    QApplication::setActiveWindow(&window);
    const struct {
        QWidget *box;
        QLineEdit *editor;
        const char *pasted, *result, *message;
    } cases[] = {
        {line, line, "123456789", "abc", "Polje \"Opis\" sprejme največ 8 znakov!"},
        {line, line, "12345", "abc12345", ""},
        {combo, combo->lineEdit(), "123456789", "abc", "Polje \"Ur\" sprejme največ 8 znakov!"},
        {combo, combo->lineEdit(), "12345", "abc12345", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pasted);
        c.editor->setText(QStringLiteral("abc"));
        // EditPaste() is given no target, so the box must have the focus, and the pending events
        // must have run, before it is called.
        c.box->setFocus();
        QApplication::processEvents();
        // With the cursor after "abc" and nothing selected, five pasted characters fill the box to
        // exactly 8; nine are too many.
        c.editor->setCursorPosition(3);
        prompts.clear();
        // An answer is queued just for the cases that expect a message; the others must get by
        // without one.
        if (*c.message)
            prompts.answer(ui::vbOK);
        QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        k.EditPaste();
        EXPECT_EQ(c.editor->text(), QString::fromLatin1(c.result));
        EXPECT_EQ(prompts.texts(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    }
}

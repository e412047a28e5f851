// The letters window: its templates, the hand-over to the report printer, printing one letter
// and every letter from the current partner on, and the navigator.
#include "commfixture.h"

#include "communication/dopisi.h"
#include "communication/letters.h"
#include "communication/klavzula.h"
#include "platform/db/sqlliteral.h"
#include "report/sqlsource.h"
#include "support/hostilevalues.h"

#include <QComboBox>
#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

using commtest::CommFixture;
using communication::RichTextBox;

TEST(LetterTemplates, KeptInCharacterCodeOrderAtMost21)
{
    testsupport::TempDir d;
    for (const char *n : {"POR_DOPIS2.INI", "POR_DOPIS10.INI", "POR_DOPIS1.INI", "por_dopisx.ini", "POR_SIFPART.INI",
                          "POR_DOPIS3.TXT"})
        d.write(n, "[Ime]\r\nimeizpisa=x\r\n");
    EXPECT_EQ(communication::letterTemplates(d.path()),
              QStringList({"POR_DOPIS1.INI", "POR_DOPIS10.INI", "POR_DOPIS2.INI", "por_dopisx.ini"}));

    testsupport::TempDir many;
    for (int i = 22; i >= 1; --i)
        many.write(QStringLiteral("POR_DOPIS%1.INI").arg(QChar('A' + i - 1)), "");
    const QStringList kept = communication::letterTemplates(many.path());
    ASSERT_EQ(kept.size(), 21);
    EXPECT_EQ(kept.first(), "POR_DOPISA.INI");
    EXPECT_EQ(kept.last(), "POR_DOPISU.INI"); // V, the greatest, is left out

    // Insertion into a full list: a greater name is dropped, a smaller one pushes out the greatest.
    QStringList k{"B", "C"};
    communication::insertSorted(k, "D", 2);
    EXPECT_EQ(k, QStringList({"B", "C"}));
    communication::insertSorted(k, "A", 2);
    EXPECT_EQ(k, QStringList({"A", "B"}));
}

TEST(LetterHandover, NameParamsAndFax)
{
    const auto h = communication::letterHandover("POR_DOPIS2.INI", vb::Variant(QStringLiteral("10'1")), vb::Variant::null(),
                                                 "  /tmp/a b/Dopis.rtf ");
    EXPECT_EQ(h.reportName, "POR_DOPIS2");
    ASSERT_EQ(h.params.size(), 3u);
    EXPECT_TRUE(h.params[0].isEmpty());
    // The partner's code and the file name are values of the data.
    EXPECT_EQ(report::paramValue(h.params[1]).toString(), "10'1");
    EXPECT_EQ(report::paramValue(h.params[2]).toString(), "/tmp/a b/Dopis.rtf");
    EXPECT_EQ(h.fax, "");
    EXPECT_EQ(communication::letterHandover("ABCD", vb::Variant(), vb::Variant(QStringLiteral("01 2")), "x").reportName, "ABCD");
    EXPECT_EQ(communication::inFolder("/a/b", "Dopis.rtf"), "/a/b/Dopis.rtf");
    EXPECT_EQ(communication::inFolder("/a/b/", "Dopis.rtf"), "/a/b/Dopis.rtf");
}

struct Letters : CommFixture {
    communication::DOPISI *open()
    {
        auto *w = new communication::DOPISI;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        windows.emplace_back(w);
        return w;
    }
    std::vector<std::unique_ptr<communication::DOPISI>> windows;
    void TearDown() override
    {
        windows.clear();
        CommFixture::TearDown();
    }
};

TEST_F(Letters, OpensOnTheListsPartnerWithTemplatesAndBody)
{
    reports.write("POR_DOPIS10.INI", "[Ime]\r\nimeizpisa=Deseti\r\n");
    reports.write("POR_DOPIS2.INI", "[Ime]\r\nimeizpisa=Drugi\r\n");
    partnertest::goTo(*list, "P03");
    auto *w = open();
    ASSERT_EQ(w->Combotip->count(), 3);
    EXPECT_EQ(w->Combotip->itemText(0), "Dopis partnerju");
    EXPECT_EQ(w->Combotip->itemText(1), "Deseti");
    EXPECT_EQ(w->Combotip->itemText(2), "Drugi");
    EXPECT_EQ(w->Combotip->currentIndex(), 0);
    EXPECT_TRUE(w->izpis->isEnabled());
    EXPECT_EQ(w->Label1[0]->text(), "Partner 03");
    EXPECT_EQ(w->Label1[3]->text(), "Celje");
    EXPECT_EQ(w->Adodc1->caption->text(), "Zapis: 3 / 10");
    EXPECT_EQ(w->Label2->text(), "Dopis.rtf");
    EXPECT_TRUE(w->klavzula->RACTXT->toPlainText().contains("Spoštovani")) << "the body from the working folder";
    EXPECT_FALSE(w->klavzula->RACTXT->userModified());

    // The caption and the address follow every move of the list's cursor, from any window.
    list->rs->MoveNext();
    EXPECT_EQ(w->Adodc1->caption->text(), "Zapis: 4 / 10");
    EXPECT_EQ(w->Label1[1]->text(), "Ulica 04");
    w->Adodc1->last->click();
    EXPECT_EQ(list->rs->Fields("Idepa").Value().toString(), "P10");
    EXPECT_EQ(w->Adodc1->caption->text(), "Zapis: 10 / 10");
}

// The partner's labels show its data as text: a name with "<b>" is shown as typed.
TEST_F(Letters, ThePartnersLabelsShowItsDataAsPlainText)
{
    core::connections().cnPart->Execute("UPDATE PARTNER SET naziv='<b>Krepko</b> & <i>co</i>' WHERE Idepa='P04'");
    list = partnertest::openList();
    partnertest::goTo(*list, "P04");
    auto *w = open();
    EXPECT_EQ(w->Label1[0]->text(), "<b>Krepko</b> & <i>co</i>");
    EXPECT_EQ(w->Label1[0]->textFormat(), Qt::PlainText);
}

TEST_F(Letters, NoTemplateNoHandOver)
{
    QFile::remove(reports.file("POR_DOPIS1.INI"));
    auto *w = open();
    EXPECT_EQ(w->Combotip->count(), 0);
    EXPECT_EQ(w->Combotip->currentText(), "<izpis še ni definiran>");
    EXPECT_FALSE(w->izpis->isEnabled());
    w->Image2_Click();
    w->VSE_Click();
    EXPECT_EQ(printers.documents, 0);
    EXPECT_FALSE(report::frmOTISK::instance()->isLoaded());
}

TEST_F(Letters, HandOverOfTheCurrentPartner)
{
    partnertest::goTo(*list, "P02");
    auto *w = open();
    w->izpis->click();
    const report::Handover &h = report::handover();
    EXPECT_TRUE(report::frmOTISK::instance()->isLoaded());
    EXPECT_EQ(h.ImeIzpisa, "POR_DOPIS1");
    ASSERT_EQ(h.reportParams.size(), 3u);
    EXPECT_TRUE(h.reportParams[0].isEmpty());
    EXPECT_EQ(report::paramValue(h.reportParams[1]).toString(), "P02");
    EXPECT_EQ(report::paramValue(h.reportParams[2]).toString(), "Dopis.rtf");
    EXPECT_EQ(h.Mfax, "") << "no fax";
    // The list moves on: the next hand-over, once the first letter is closed, takes that partner
    // and its fax.
    report::frmOTISK::instance()->close();
    partnertest::goTo(*list, "P03");
    w->izpis_Click();
    EXPECT_EQ(report::paramValue(report::handover().reportParams[1]).toString(), "P03");
    EXPECT_EQ(report::handover().Mfax, "03 111 22 33");
    // A text typed into the template box chooses no template.
    w->Combotip->setEditText("nekaj");
    report::resetHandover();
    w->izpis_Click();
    EXPECT_TRUE(report::handover().ImeIzpisa.isEmpty());
}

TEST_F(Letters, PrintAllFromTheCurrentPartner)
{
    partnertest::goTo(*list, "P05");
    auto *w = open();
    w->VSE->click();
    EXPECT_EQ(printers.documents, 6);
    EXPECT_EQ(list->rs->Fields("Idepa").Value().toString(), "P10");
    EXPECT_EQ(w->Adodc1->caption->text(), "Zapis: 10 / 10");
    EXPECT_FALSE(report::frmOTISK::instance()->isLoaded()) << "printing closes the report printer";

    // One letter: the current partner only.
    partnertest::goTo(*list, "P01");
    w->Image2_Click();
    EXPECT_EQ(printers.documents, 7);
    EXPECT_EQ(list->rs->Fields("Idepa").Value().toString(), "P01");
}

TEST_F(Letters, PrintAllOnThePdfPrinterWritesOneFile)
{
    print::setCurrentPrinter(print::pdfPrinterName());
    partnertest::goTo(*list, "P07");
    auto *w = open();
    const QString file = reports.file("dopisi.pdf");
    prompts.answerFile(file);
    w->VSE->click();
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(prompts.calls()[0].kind, ui::ScriptedPrompter::Kind::SaveFile);
    EXPECT_EQ(prompts.calls()[0].title, "Shrani izpis v PDF");
    const QStringList pages = commtest::pdfText(file).split(QChar('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 4) << "P07 to P10, a letter a page";
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Partner %1").arg(7 + i, 2, 10, QChar('0')))) << pages[i].toStdString();
    EXPECT_EQ(list->rs->Fields("Idepa").Value().toString(), "P10");
    EXPECT_FALSE(print::Printer().joining());
}

// The run's file question cancelled: no file, no word, and the printer no longer joins.
TEST_F(Letters, PrintAllOnThePdfPrinterWithTheFileQuestionCancelledEndsQuietly)
{
    print::setCurrentPrinter(print::pdfPrinterName());
    partnertest::goTo(*list, "P09");
    auto *w = open();
    prompts.cancelFile();
    w->VSE->click();
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(prompts.calls()[0].kind, ui::ScriptedPrompter::Kind::SaveFile);
    EXPECT_TRUE(print::Printer().device().writtenFileName().isEmpty());
    EXPECT_FALSE(print::Printer().joining());
    EXPECT_FALSE(print::Printer().documentOpen());
}

TEST_F(Letters, PrintAllStopsAtAFailingLetter)
{
    // A template whose data cannot be read: the first letter fails with one message and the run
    // ends there.
    reports.write("POR_DOPIS0.INI", "[Ime]\r\nimeizpisa=Pokvarjen\r\n[NASTAVITVE]\r\nFORMAT=P\r\n[RS]\r\nRSNUM=1\r\n"
                                    "SQL11=SELECT nic FROM NITABELE WHERE x=#P1#\r\nCN1=CNPART\r\n[TELO]\r\nNRS=0\r\n");
    partnertest::goTo(*list, "P08");
    auto *w = open();
    ASSERT_EQ(w->Combotip->itemText(0), "Pokvarjen");
    prompts.allowUnusedAnswers();
    prompts.answer(ui::vbOK);
    prompts.answer(ui::vbOK);
    w->VSE_Click();
    EXPECT_EQ(printers.documents, 0);
    EXPECT_EQ(list->rs->Fields("Idepa").Value().toString(), "P08");
    // The failure once, then how far the run came.
    ASSERT_LE(prompts.calls().size(), 2u) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(prompts.calls().back().text, "Izpis vseh dopisov je bil končan predčasno: izpisanih je 0 od 3 dopisov.");
}

TEST_F(Letters, PrintAllWritesTheLettersOfThePartnersFixedAtItsStartWhateverTheUserMoves)
{
    // While the report printer prints the second letter, the user clicks "last" in the window's
    // navigator: the run still writes every letter from its first partner on, each once.
    partnertest::goTo(*list, "P05");
    auto *w = open();
    bool clicked = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (clicked || printers.documents < 1 || !report::frmOTISK::instance()->isLoaded())
            return;
        clicked = true;
        w->Adodc1->last->click();
    });
    user.start(0);
    w->VSE->click();
    user.stop();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(printers.documents, 6);
    EXPECT_EQ(list->rs->Fields("Idepa").Value().toString(), "P10");
    EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join('\n').toStdString();
}

// A partner's code goes into the letter's query as a value, whatever it holds: each letter is
// addressed to its own partner, and none fails.
TEST_F(Letters, EveryPartnerWhateverItsCodeGetsItsOwnLetter)
{
    const QStringList &codes = testsupport::hostileTexts();
    // Written as the program writes them (its collation orders the codes' index).
    for (int k = 0; k < codes.size(); ++k)
        core::connections().cnPart->Execute(QStringLiteral("INSERT INTO PARTNER (Idepa, naziv) VALUES (%1, 'Tuji partner %2')")
                                                .arg(db::sqlQuoted(codes[k]))
                                                .arg(k, 2, 10, QChar('0')));
    list = partnertest::openList();
    print::setCurrentPrinter(print::pdfPrinterName());
    auto *w = open();
    prompts.allowUnusedAnswers();
    for (int k = 0; k < codes.size(); ++k) {
        SCOPED_TRACE(testsupport::shown(codes[k]));
        for (list->rs->MoveFirst(); !list->rs->EOF(); list->rs->MoveNext())
            if (list->rs->Fields("Idepa").Value().toString() == codes[k])
                break;
        ASSERT_FALSE(list->rs->EOF());
        const QString file = reports.file(QStringLiteral("dopis%1.pdf").arg(k));
        prompts.answerFile(file);
        w->Image2_Click();
        const QString text = commtest::pdfText(file);
        EXPECT_TRUE(text.contains(QStringLiteral("Tuji partner %1").arg(k, 2, 10, QChar('0')))) << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("Tuji partner")), 1) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Partner 01"))) << text.toStdString();
        for (const auto &c : prompts.calls())
            EXPECT_NE(c.kind, ui::ScriptedPrompter::Kind::MsgBox) << c.text.toStdString();
    }
}

TEST_F(Letters, PreviewLeavesThePreviewOpen)
{
    partnertest::goTo(*list, "P01");
    auto *w = open();
    w->Image3_Click();
    EXPECT_FALSE(report::frmOTISK::instance()->isLoaded());
    EXPECT_FALSE(report::handover().unloadAfterPreview);
    EXPECT_GE(report::handover().previewPages.size(), 2u) << "a page was recorded";
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->objectName() == "Zaslon" && t->isVisible())
            t->close();
}

// An edit of the letter's body is never printed as something else nor dropped without a word:
// printing and closing ask whether to save it; saved, the letter prints from the file, not saved,
// it prints as the screen shows it and the file keeps the stored text.
TEST_F(Letters, AnEditedBodyIsAskedForBeforePrintingAndClosing)
{
    print::setCurrentPrinter(print::pdfPrinterName());
    partnertest::goTo(*list, "P02");
    auto *w = open();
    RichTextBox *body = w->klavzula->RACTXT;
    const auto type = [&](const char *text) {
        body->setFocus();
        body->moveCursor(QTextCursor::End);
        QTest::keyClicks(body, QString::fromLatin1(text));
    };
    const auto stored = [&] {
        QFile f(firm.dir.file("Dopis.rtf"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    };
    const QString question = QStringLiteral("Shranim spremembe dopisa?");

    type(" Popravek");
    ASSERT_TRUE(body->userModified());
    prompts.answer(ui::vbYes);
    prompts.answerFile(reports.file("shranjen.pdf"));
    w->Image2->click();
    ASSERT_GE(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.calls()[0].text, question);
    EXPECT_TRUE(commtest::pdfText(reports.file("shranjen.pdf")).contains("Popravek"));
    EXPECT_TRUE(stored().contains("Popravek"));
    EXPECT_FALSE(body->userModified());

    // Not saved: printed as shown, the file as it was.
    prompts.clear();
    type(" Osnutek");
    prompts.answer(ui::vbNo);
    prompts.answerFile(reports.file("osnutek.pdf"));
    w->Image2->click();
    ASSERT_FALSE(prompts.calls().empty());
    EXPECT_EQ(prompts.calls()[0].text, question);
    EXPECT_TRUE(commtest::pdfText(reports.file("osnutek.pdf")).contains("Osnutek"));
    EXPECT_FALSE(stored().contains("Osnutek"));
    // Cancelled: nothing printed.
    type(" Tretji");
    prompts.clear();
    prompts.answer(ui::vbCancel);
    w->Image2->click();
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(prompts.calls()[0].text, question);

    // Closing: cancelled, the window stays with the edit; not saved, it closes and the file keeps
    // the stored text.
    prompts.clear();
    prompts.answer(ui::vbCancel);
    w->konec->click();
    EXPECT_TRUE(w->isVisible());
    ASSERT_FALSE(prompts.calls().empty());
    EXPECT_EQ(prompts.calls()[0].text, question);
    prompts.answer(ui::vbNo);
    w->konec->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(stored().contains("Tretji"));
    // An unchanged body closes without a question.
    prompts.clear();
    auto *again = open();
    again->konec->click();
    EXPECT_FALSE(again->isVisible());
    EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join('\n').toStdString();
}

// A line added at the end of the letter is written in the letter's font, not the editor's default.
TEST_F(Letters, ANewLastLineTakesTheLettersFont)
{
    auto *w = open();
    RichTextBox *body = w->klavzula->RACTXT;
    body->setFocus();
    body->moveCursor(QTextCursor::End);
    QTest::keyClick(body, Qt::Key_Return);
    QCoreApplication::processEvents(); // the events between two keys of a person
    QTest::keyClicks(body, "Nova vrstica");
    const QTextBlock last = body->document()->lastBlock();
    ASSERT_EQ(last.text(), "Nova vrstica");
    const QTextCharFormat f = last.begin().fragment().charFormat();
    const QTextCharFormat letter = body->document()->firstBlock().begin().fragment().charFormat();
    EXPECT_EQ(body->document()->firstBlock().text(), QString::fromUtf8("Spoštovani, besedilo."));
    EXPECT_EQ(f.font().pointSizeF(), letter.font().pointSizeF());
    EXPECT_EQ(f.font().family(), letter.font().family());
    EXPECT_EQ(letter.font().pointSizeF(), 10.0);
    prompts.answer(ui::vbNo);
    w->konec->click();
}

} // namespace

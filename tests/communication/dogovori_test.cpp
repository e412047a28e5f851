// The agreements window: the started agreement of a partner without any, saving and cancelling,
// the text bound to the current agreement, and the hand-over of one agreement.
#include "commfixture.h"

#include "communication/agreements.h"
#include "communication/dogovori.h"
#include "platform/grid/datagrid.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QImage>
#include <QTextCursor>

namespace {

using commtest::CommFixture;

// An RTF text whose "š" is written as the Windows-1250 escape \'9a. Tests look for "šest palet" in
// what the editor or the PDF shows, and for the raw \'9aest in what the database holds.
const char *kStored = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss Arial CE;}}"
                      "\\f0\\fs20 Dobava do konca meseca, \\'9aest palet.\\par}";

// The texts are compared to the character, so spacing counts too, such as the two blanks before
// "order by". A code of 1'2 must come out as '1''2', otherwise its quote would end the SQL literal
// early.
TEST(AgreementTexts, QueryAndConditionWithQuotesDoubled)
{
    EXPECT_EQ(communication::agreementsQuery("123"), "Select * from dogovori where idepa='123'  order by datum");
    EXPECT_EQ(communication::agreementsQuery("1'2"), "Select * from dogovori where idepa='1''2'  order by datum");
    EXPECT_EQ(communication::agreementCondition("123", vb::Variant(57)), "& DOGOVORI.IDEPA='123' AND DOGOVORI.KLJUC=57");
    // The key goes in unquoted, and a key held as a double prints without decimals: 3.0 becomes 3.
    EXPECT_EQ(communication::agreementCondition("O'K", vb::Variant(3.0)), "& DOGOVORI.IDEPA='O''K' AND DOGOVORI.KLJUC=3");
}

// Seeds two agreements of P03 whose key order is the reverse of their date order: 58 is dated
// February and has no text, 57 is dated March and holds kStored. In the window, which sorts by
// date, the first row is therefore 58 and the last 57. Row counts in the tests start from these
// two.
struct Agreements : CommFixture {
    void SetUp() override
    {
        CommFixture::SetUp();
        // kStored has an apostrophe in its \'9a escape, so it is doubled before it goes into the
        // quoted SQL literal.
        firm.sql("PARTNER.MDB", QStringLiteral("INSERT INTO DOGOVORI (KLJUC, idepa, datum, opis, ur, Text) VALUES "
                                               "(57,'P03','2012-03-01 10:00:00','Dobava',2,'%1'),"
                                               "(58,'P03','2012-02-01 09:30:00','Cene',1,NULL);")
                                    .arg(QString::fromLatin1(kStored).replace("'", "''")));
    }
    // The list is moved to the partner before the window is built, because the window takes its
    // partner from the list's current row. Delete-on-close is switched off since the returned
    // unique_ptr owns the window: the tests close it and still hold the pointer, which would
    // otherwise delete it a second time.
    std::unique_ptr<communication::Dogovori> open(const char *code)
    {
        partnertest::goTo(*list, code);
        auto w = std::make_unique<communication::Dogovori>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // One string per row, in key order, so a newly stored agreement comes last. IFNULL is needed
    // because joining a NULL with || would make the whole string NULL.
    QStringList rows(const char *what = "SELECT KLJUC || '|' || idepa || '|' || IFNULL(opis,'<null>') FROM DOGOVORI ORDER BY KLJUC") const
    {
        return firm.column("PARTNER.MDB", what);
    }
};

TEST_F(Agreements, ListOfThePartnerInDateOrderAndNothingWrittenByBrowsing)
{
    auto w = open("P03");
    EXPECT_EQ(w->TabelaCaption->text(), "P03  Partner 03");
    ASSERT_EQ(w->rs->RecordCount(), 2);
    EXPECT_EQ(w->rs->Fields("opis").Value().toString(), "Cene") << "the earlier date first";
    EXPECT_EQ(w->Tabela->Columns(0).Caption(), "Datum");
    EXPECT_EQ(w->Tabela->Columns(2).DataField(), "ur");
    w->rs->MoveNext();
    EXPECT_TRUE(w->klavzula->RACTXT->toPlainText().contains("šest palet"));
    // Loading a row's text into the editor must not count as an edit by the user.
    EXPECT_FALSE(w->klavzula->RACTXT->userModified());
    w->rs->MovePrevious();
    w->rs->MoveNext();
    const QStringList before = rows("SELECT IFNULL(Text,'<null>') FROM DOGOVORI ORDER BY KLJUC");
    w->OK_Click();
    w->close();
    EXPECT_EQ(rows("SELECT IFNULL(Text,'<null>') FROM DOGOVORI ORDER BY KLJUC"), before) << "no text rewritten";
    EXPECT_EQ(rows().size(), 2);
}

TEST_F(Agreements, PartnerWithoutAgreementsStartsOneClosedStoresIt)
{
    // P05 has no seeded agreement, so opening the window already puts the recordset in add mode,
    // with no click on "Novi".
    auto w = open("P05");
    ASSERT_EQ(w->rs->EditMode(), db::adEditAdd) << "a started agreement";
    w->close();
    const QStringList r = rows();
    ASSERT_EQ(r.size(), 3);
    EXPECT_TRUE(r.last().endsWith("|P05|<null>")) << r.last().toStdString();
    // The date is filled in although nothing was typed, while opis stays NULL.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM DOGOVORI WHERE idepa='P05' AND datum IS NOT NULL"), QStringList{"1"});
}

TEST_F(Agreements, CancelDropsTheStartedAgreement)
{
    // Without the cancel, closing would store the started row, as the test before this one shows;
    // here the count stays at the two seeded rows.
    auto w = open("P05");
    w->Preklici->click();
    w->close();
    EXPECT_EQ(rows().size(), 2);
}

TEST_F(Agreements, EditedTextIsStoredByUpdate)
{
    auto w = open("P03");
    // The last row by date is key 57, the one with a stored text to append to.
    w->rs->MoveLast();
    QTextCursor c = w->klavzula->RACTXT->textCursor();
    c.movePosition(QTextCursor::End);
    w->klavzula->RACTXT->setTextCursor(c);
    w->klavzula->RACTXT->setFocus();
    // Sent as key events, so the box takes them as typing and sets userModified, unlike text
    // loaded from a row.
    QTest::keyClicks(w->klavzula->RACTXT, " Dodano.");
    EXPECT_TRUE(w->klavzula->RACTXT->userModified());
    w->OK->click();
    const QStringList t = rows("SELECT Text FROM DOGOVORI WHERE KLJUC=57");
    ASSERT_EQ(t.size(), 1);
    EXPECT_TRUE(t[0].contains("Dodano.")) << t[0].toStdString();
    EXPECT_TRUE(t[0].contains("\\'9aest")) << "Windows-1250 letters kept";
    // A new agreement after that, then cancel: nothing more stored.
    w->Novi->click();
    EXPECT_EQ(w->rs->EditMode(), db::adEditAdd);
    w->Preklici_Click();
    w->close();
    EXPECT_EQ(rows().size(), 2);
}

// Whether the box draws any text: dark pixels on its page.
bool drawsText(QWidget *viewport)
{
    // grab() renders the widget itself into an image, so the check looks at what is painted and
    // not at the document's text. Gray runs from 0 to 255, and a single pixel below 96 is enough.
    const QImage img = viewport->grab().toImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 96)
                return true;
    return false;
}

// A new agreement typed and stored with "Posodobi", then "Prekliči": the stored text stays drawn
// in the editor, and a word typed after that joins the text the user sees.
TEST_F(Agreements, CancelAfterUpdateDrawsTheStoredText)
{
    auto w = open("P03");
    communication::RichTextBox *box = w->klavzula->RACTXT;
    QTest::mouseClick(w->Novi, Qt::LeftButton);
    QTest::mouseClick(box->viewport(), Qt::LeftButton);
    QTest::keyClicks(box, "Beseda ena.");
    QTest::mouseClick(w->OK, Qt::LeftButton);
    QTest::mouseClick(w->Preklici, Qt::LeftButton);
    EXPECT_EQ(box->toPlainText(), "Beseda ena.");
    EXPECT_TRUE(drawsText(box->viewport())) << "the stored text is on screen";

    // The click puts the text cursor where the mouse hit, so it is moved to the end before typing
    // goes on.
    QTest::mouseClick(box->viewport(), Qt::LeftButton);
    QTextCursor c = box->textCursor();
    c.movePosition(QTextCursor::End);
    box->setTextCursor(c);
    QTest::keyClicks(box, " Dve.");
    QTest::mouseClick(w->OK, Qt::LeftButton);
    // The seeded keys are 57 and 58, so a greater key is the agreement added here. Exactly one
    // such row shows that the second "Posodobi" updated it and did not insert another.
    const QStringList t = rows("SELECT Text FROM DOGOVORI WHERE idepa='P03' AND KLJUC > 58");
    ASSERT_EQ(t.size(), 1);
    EXPECT_TRUE(t[0].contains("Beseda ena. Dve.")) << t[0].toStdString();
}

// A partner's name is data: the caption over the list shows it as typed, markup and all.
TEST_F(Agreements, APartnersNameHoldingMarkupIsShownAsTyped)
{
    firm.sql("PARTNER.MDB", "UPDATE PARTNER SET naziv='<b>Krepko</b> & <i>sin</i>' WHERE Idepa='P03'");
    // The list has already read its rows, so it must query again to see the new name.
    list->rs->Requery();
    auto w = open("P03");
    const QString shown = QStringLiteral("P03  <b>Krepko</b> & <i>sin</i>");
    EXPECT_EQ(w->TabelaCaption->text(), shown);
    EXPECT_EQ(w->TabelaCaption->textFormat(), Qt::PlainText);
    // Drawn whole: as wide as its characters, tags included.
    EXPECT_GE(w->TabelaCaption->sizeHint().width(), w->TabelaCaption->fontMetrics().horizontalAdvance(shown));
}

TEST_F(Agreements, OpenedFileIsStoredAndSaveWritesEvenWhenCancelled)
{
    // The window opens on the earliest agreement, key 58, whose text is NULL until the file's
    // content is stored there.
    auto w = open("P03");
    const QString file = reports.write("pogodba.rtf", "{\\rtf1\\ansi Nova vsebina dogovora.\\par}");
    // The answer is queued before the call that asks for the file.
    prompts.answerFile(file);
    w->klavzula->Gumb_RTFcitaj();
    w->OK_Click();
    EXPECT_TRUE(rows("SELECT Text FROM DOGOVORI WHERE KLJUC=58")[0].contains("Nova vsebina dogovora.")) << "the first row";

    // "Shrani" writes the changed row first, also when its dialog is cancelled.
    w->Novi_Click();
    prompts.cancelFile();
    w->klavzula->Gumb_RTFshrani();
    EXPECT_EQ(rows().size(), 3);
}

TEST_F(Agreements, PrintHandOverOfOneAgreement)
{
    auto w = open("P03");
    w->rs->MoveLast();
    // The list moves on to another partner; the fax stays this window's partner's.
    partnertest::goTo(*list, "P01");
    w->mnutisk->trigger();
    const report::Handover &h = report::handover();
    EXPECT_EQ(h.ImeIzpisa, "DOK_DOG");
    ASSERT_EQ(h.reportParams.size(), 3u);
    EXPECT_TRUE(h.reportParams[0].isEmpty());
    EXPECT_TRUE(h.reportParams[1].isEmpty());
    EXPECT_EQ(h.reportParams[2].toString(), "& DOGOVORI.IDEPA='P03' AND DOGOVORI.KLJUC=57");
    EXPECT_EQ(h.Mfax, "03 111 22 33");
    EXPECT_TRUE(report::frmOTISK::instance()->isLoaded());
    report::frmOTISK::instance()->close();

    // A started agreement is written first, so that it has its key.
    w->Novi_Click();
    // The new row gets its key when it is stored, so the condition handed over must name the
    // greatest key in the table.
    w->mnutisk_Click();
    const QStringList keys = rows("SELECT MAX(KLJUC) FROM DOGOVORI");
    EXPECT_EQ(report::handover().reportParams[2].toString(), "& DOGOVORI.IDEPA='P03' AND DOGOVORI.KLJUC=" + keys[0]);
    EXPECT_EQ(rows().size(), 3);
}

TEST_F(Agreements, PrintedToPdf)
{
    auto w = open("P03");
    w->rs->MoveLast();
    w->mnutisk_Click();
    auto *p = report::frmOTISK::instance();
    ASSERT_TRUE(p->isLoaded());
    p->Comboprt->setCurrentIndex(p->Comboprt->findText(print::pdfPrinterName()));
    p->Comboprt_Click();
    ASSERT_FALSE(p->definitionPath.isEmpty()) << p->definitionFiles.join(",").toStdString() << "/" << core::settings().reportsFolder.toStdString() << "/" << report::handover().ImeIzpisa.toStdString() << QDir(reports.path()).entryList().join(",").toStdString();
    const QString out = testsupport::buildDir() + "/communication-screens";
    QDir().mkpath(out);
    const QString pdf = out + "/dok_dog.pdf";
    // A PDF left by an earlier run is removed, so the text read below can only come from this one.
    QFile::remove(pdf);
    prompts.answerFile(pdf);
    p->Commandtisk_Click();
    EXPECT_EQ(int(p->lastResult), int(report::RunResult::Done)) << prompts.texts().join('\n').toStdString() << p->lastPdf.toStdString();
    const QString text = commtest::pdfText(pdf);
    EXPECT_TRUE(text.contains("DOGOVOR")) << text.toStdString();
    EXPECT_TRUE(text.contains("Partner 03"));
    // The seeded 2012-03-01 10:00:00 is printed day first and without seconds.
    EXPECT_TRUE(text.contains("Datum in ura: 01.03.2012 10:00"));
    EXPECT_TRUE(text.contains("Opis: Dobava"));
    EXPECT_TRUE(text.contains("šest palet"));
    // Renders page one as a PNG at 50 dpi, to be looked at by a person. The exit code is ignored,
    // so the test does not depend on pdftoppm being installed.
    QProcess::execute("pdftoppm", {"-png", "-r", "50", "-f", "1", "-l", "1", pdf, out + "/dok_dog"});
    w->resize(w->size());
    w->grab().save(out + "/dogovori.png");
}

} // namespace

// A letter with a company header, a framed block and a block of three pages, run whole to the
// PDF printer and to the preview: read back with pdftotext, the preview's pages printed from
// their records and compared, the pages kept as pictures.
#include "lib/model.h"
#include "report/document.h"
#include "report/pages.h"
#include "report/printersurface.h"
#include "report/replay.h"
#include "report/zaslon.h"
#include "reportfixture.h"

#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "platform/rtf/rtf.h"
#include "platform/ui/scriptedprompter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

using reporttest::ReportTest;

namespace {

// Blocks for up to 60 seconds and hands back standard output alone. A tool that cannot be started
// gives an empty string, which the callers notice through their page or text checks rather than
// through an error code.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The lone "-" sends the text to standard output, where pdftotext closes each page with a form
// feed. The piece after the last feed is empty and is dropped; a page without a single character
// would drop out of the count as well.
QStringList pdfPages(const QString &pdf)
{
    return run("pdftotext", {"-layout", pdf, "-"}).split(QChar('\f'), Qt::SkipEmptyParts);
}

// The words of a page, in order.
QString words(const QString &page)
{
    // Runs of blanks and line ends shrink to one space, so two PDFs compare equal even when
    // -layout pads their columns differently.
    return page.simplified();
}

QString rtfOf(const QStringList &paragraphs, double points, bool boldFirst = false)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    for (int i = 0; i < paragraphs.size(); ++i) {
        // A new document already holds one block, so a block is inserted from the second paragraph
        // on; inserting before the first would put an empty line on top.
        if (i > 0)
            c.insertBlock();
        QTextCharFormat f;
        f.setFontFamilies({QStringLiteral("Arial")});
        f.setFontPointSize(points);
        f.setFontWeight(boldFirst && i == 0 ? QFont::Bold : QFont::Normal);
        c.insertText(paragraphs[i], f);
    }
    return QString::fromLatin1(rtf::write(doc));
}

// The body prints PAR(1), the text with the two extra numbers, as the frame, and then PAR(0) as
// the flowing block. SetUp passes the block first and the frame second, so the indexes run against
// the printing order.
const char *kLetter = "[Ime]\n"
                      "imeizpisa=Pismo\n"
                      "[NASTAVITVE]\n"
                      "FORMAT=P\n"
                      "ZG_ROB=10\n"
                      "LEVI_ROB=10\n"
                      "NVAR=1\n"
                      "[RS]\n"
                      "RSNUM=0\n"
                      "[GLAVA]\n"
                      "NI=1\n"
                      "I1=FIRMAC.RTF,0,0\n"
                      "NT=3\n"
                      "T1=Stran #STRAN#\n"
                      "T1P=AD,5,180\n"
                      "T2=Zadeva: ponudba\n"
                      "T2P=AL,25,1\n"
                      "T3=\n"
                      "T3P=\n"
                      "[TELO]\n"
                      "NRS=0\n"
                      "NT=2\n"
                      "T1V=PAR(1),RTF,80,120\n"
                      "T2V=PAR(0),RTF\n"
                      "[KONEC_STRANI]\n"
                      "NT=1\n"
                      "T1=Konec pisma\n";

class RichTextPdfTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        report::handover().ImeIzpisa = QStringLiteral("POR_PISMO");
        define(QString::fromLatin1(kLetter), QStringLiteral("POR_PISMO.INI"));
        QStringList block, frame;
        // The number is padded to three digits, so 7 becomes "007". The amount of text matters:
        // 150 paragraphs at 10 points under the frame must give exactly three pages, so a change
        // of count, size or margins moves the page checks.
        for (int i = 1; i <= 150; ++i)
            block << QStringLiteral("Odstavek %1: besedilo pisma, ki teče čez več strani.").arg(i, 3, 10, QLatin1Char('0'));
        // Thirty lines are more than the frame has room for, which lets the test look for "Okvir
        // 01" inside it and for the loss of "Okvir 30".
        for (int i = 1; i <= 30; ++i)
            frame << QStringLiteral("Okvir %1").arg(i, 2, 10, QLatin1Char('0'));
        params({rtfOf(block, 10), rtfOf(frame, 10)});
        // The company header in the working folder, found without regard to letter case.
        dir.write("firmac.rtf", rtfOf({"KOVINA LIPA d.o.o.", "Mariborska cesta 7, 3000 Celje"}, 12, true).toLatin1());
        // The current folder belongs to the whole process, so the old one is kept before the
        // switch and put back in TearDown, ahead of the base class's own cleaning up.
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        st.richText.reset();
        st.raw.reset();
    }
    void TearDown() override
    {
        QDir::setCurrent(previous);
        ReportTest::TearDown();
    }

    // Each call makes a separate printer with its own output file, on the paper the PDF printer
    // reports. The file name is set before the printer is handed out, so it is known before
    // anything is printed.
    std::shared_ptr<report::PrinterSurface> pdfPrinter(const QString &file)
    {
        auto printer = std::make_shared<report::PrinterSurface>(std::make_unique<print::PrintSurface>(
            print::openPdfPrinter(), print::pdfPrinterName(), print::pdfPrinterInfo().paper));
        printer->surface().setOutputFileName(file);
        return printer;
    }

    QString previous;
    ui::ScriptedPrompter prompter;
};

// The same state runs the letter twice, first to a PDF and then to the preview. The preview's
// records are then printed to a second PDF, and its words must equal those of the first, page by
// page.
TEST_F(RichTextPdfTest, LetterOnPaperAndInThePreview)
{
    // On paper (the PDF printer).
    const QString pdf = dir.file("pismo.pdf");
    auto printer = pdfPrinter(pdf);
    st.outputTarget = printer;
    st.printer = printer;
    report::DocumentRun paper(st);
    ASSERT_EQ(report::runReport(paper, prompter), report::RunResult::Done) << prompter.texts().join('\n');
    const QStringList pages = pdfPages(pdf);
    // A fatal check, because the code below indexes pages 0 to 2 directly.
    ASSERT_EQ(pages.size(), 3) << pages.join("\n=====\n");
    // The rich text's "Arial" printed in Liberation Sans, never in a machine's alias for it.
    {
        QProcess fontsOf;
        fontsOf.start(QStringLiteral("pdffonts"), {pdf});
        fontsOf.waitForFinished(30000);
        const QString fonts = QString::fromUtf8(fontsOf.readAllStandardOutput());
        EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans"))) << fonts.toStdString();
        EXPECT_FALSE(fonts.contains(QStringLiteral("Nimbus")) || fonts.contains(QStringLiteral("DejaVu")))
            << fonts.toStdString();
    }

    const QString all = pages.join('\f');
    // Starting at -1 lets the first paragraph stand at any position. A count of one catches a
    // paragraph lost or printed twice at a page break, and the rising position catches a swapped
    // order.
    int at = -1;
    for (int i = 1; i <= 150; ++i) {
        const QString p = QStringLiteral("Odstavek %1:").arg(i, 3, 10, QLatin1Char('0'));
        EXPECT_EQ(all.count(p), 1) << p;
        const int here = int(all.indexOf(p));
        EXPECT_GT(here, at) << p << " in order";
        at = here;
    }
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(pages[p].contains("KOVINA LIPA d.o.o.")) << p;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Stran %1").arg(p + 1))) << p;
        EXPECT_EQ(pages[p].contains("Konec pisma"), p == 2) << "the page foot only after the block, page " << p;
    }
    // The frame holds its first lines; the rest is cut off, not carried on.
    EXPECT_TRUE(pages[0].contains("Okvir 01"));
    EXPECT_FALSE(all.contains("Okvir 30"));
    EXPECT_LT(pages[0].indexOf("Okvir"), pages[0].indexOf("Odstavek 001"));

    const QString out = testsupport::buildDir() + "/report-screens";
    QDir().mkpath(out);
    // These pictures are for looking at; nothing is checked on them.
    run("pdftoppm", {"-png", "-r", "60", pdf, out + "/pismo"});

    // In the preview: the same pages, printed from what the preview recorded.
    st.printer = pdfPrinter(dir.file("unused.pdf"));
    auto *z = report::Zaslon::load();
    z->startRun();
    auto canvas = z->canvas();
    st.preview = canvas;
    st.outputTarget = canvas->picture;
    // One empty entry stays at index 0, since the pages are replayed by numbers that start at 1.
    // The records and the page's pending commands are emptied before the run, so nothing from the
    // paper run mixes in.
    report::handover().previewPages.assign(1, {});
    st.pageCommands.clear();
    st.resetForRun();
    report::preparePreviewSurface(st);
    z->show();
    report::DocumentRun screen(st);
    ASSERT_EQ(report::runReport(screen, prompter), report::RunResult::Done) << prompter.texts().join('\n');
    // Stores the page still being recorded when the run ends, so that the replay below finds the
    // last page too.
    report::storePreviewPage(st);
    ASSERT_EQ(canvas->pageCount, 3);
    z->showFirstPage();
    z->Picture1->image().save(out + "/pismo-predogled-1.png");
    // The leading space is part of the entry's text; findText matches exactly by default and would
    // return -1 without it.
    z->Combo1->setCurrentIndex(z->Combo1->findText(" 50%"));
    z->Combo1_Click();
    z->grab().save(out + "/pismo-predogled-50.png");

    const QString replayed = dir.file("predogled.pdf");
    auto again = pdfPrinter(replayed);
    // A new page is asked for before each page but the first, twice for three pages, so no blank
    // page leads or trails. EndDoc comes before the PDF is read back.
    for (int s = 1; s <= canvas->pageCount; ++s) {
        if (s > 1)
            again->NewPage();
        // Rich text is recorded as a block with its range, not as drawn words, so the replay is
        // given a replayer to lay it out again. The factor 1.0 keeps the size.
        report::replayPage(*again, s, 1.0, report::richTextReplayer());
    }
    again->EndDoc();
    const QStringList shown = pdfPages(replayed);
    ASSERT_EQ(shown.size(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(words(shown[p]), words(pages[p])) << "page " << p + 1;
    delete z;
}

// The demo firm's document header, logo and register footer on a page.
TEST_F(RichTextPdfTest, DemoLetterheadLogoAndRegisterFooter)
{
    demo::Firm firm(1);
    firm.naziv = QStringLiteral("KOVINA LIPA d.o.o.");
    firm.naslov = QStringLiteral("Industrijska cesta 12");
    firm.posta = QStringLiteral("3000");
    firm.kraj = QStringLiteral("Celje");
    firm.davcna = QStringLiteral("SI48213576");
    firm.maticna = QStringLiteral("5834217000");
    // SetUp's header carries another street, so finding "Industrijska cesta 12, 3000 Celje" proves
    // that the firm's own text was printed. That line joins naslov, posta and kraj.
    demo::writeCompanyTexts(dir.path(), firm);
    ASSERT_TRUE(QFile::copy(testsupport::sourceDir() + "/data/demo/logo.png", dir.file("logo.png")));
    // Takes the place of the letter under the same definition name; the parameters from SetUp stay
    // but are not used here.
    define("[NASTAVITVE]\nFORMAT=P\nZG_ROB=10\nLEVI_ROB=15\n[RS]\nRSNUM=0\n"
           "[GLAVA]\nNI=2\nI1=FIRMAC.RTF,0,0\nI2=LOGO.PNG,0,140,40,16\n"
           "[TELO]\nNRS=0\nNT=1\nT1=Spoštovani, pošiljamo vam ponudbo.\nT1P=AL,45,0.1\n"
           "[KONEC_STRANI]\nNI=1\nI1=REG.RTF,262,0\n",
           QStringLiteral("POR_PISMO.INI"));
    const QString pdf = dir.file("glava.pdf");
    auto printer = pdfPrinter(pdf);
    st.outputTarget = printer;
    st.printer = printer;
    report::DocumentRun paper(st);
    ASSERT_EQ(report::runReport(paper, prompter), report::RunResult::Done) << prompter.texts().join('\n');
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains("KOVINA LIPA d.o.o."));
    EXPECT_TRUE(pages[0].contains("Industrijska cesta 12, 3000 Celje"));
    EXPECT_TRUE(pages[0].contains("matična številka: 5834217000"));
    EXPECT_TRUE(pages[0].contains("Spoštovani, pošiljamo vam ponudbo."));
    EXPECT_TRUE(pages[0].contains("Okrožnem sodišču v Celju")) << pages[0];
    EXPECT_GT(pages[0].indexOf("Okrožnem"), pages[0].indexOf("Spoštovani")) << "the register at the foot";
    const QString images = run("pdfimages", {"-list", pdf});
    // pdfimages lists stored pixels, not the printed size. The box of 40 by 16 in the definition
    // has the same 2.5 to 1 shape as 240 by 96. A transparency mask would be listed under another
    // type and not be counted.
    EXPECT_EQ(images.count(QRegularExpression("\\bimage\\s+240\\s+96\\b")), 1) << images.toStdString() << "the logo, once";

    const QString out = testsupport::buildDir() + "/report-screens";
    QDir().mkpath(out);
    run("pdftoppm", {"-png", "-r", "60", pdf, out + "/glava"});
}

} // namespace

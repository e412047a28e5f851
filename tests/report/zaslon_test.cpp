// The screen preview driven by its controls over a hand-built page list.
#include "report/zaslon.h"
#include "report/draw.h"
#include "report/printersurface.h"
#include "report/replay.h"
#include "reportfixture.h"
#include "core/longwork.h"
#include "support/captioncheck.h"

#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "platform/ui/scriptedprompter.h"
#include "platform/ui/settle.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

using reporttest::ReportTest;

namespace {

// Only the PDF printer.
class PdfOnly : public print::PrinterSystem {
public:
    // With one entry the printer list does not depend on the machine, so index 0 in openPreview is
    // the PDF printer and Comboprt can be expected to show "Tiskalnik PDF".
    std::vector<print::PrinterInfo> printers() override { return {print::pdfPrinterInfo()}; }
    std::unique_ptr<print::PrintDevice> open(const print::PrinterInfo &) override { return print::openPdfPrinter(); }
};

QVariant point(double x, double y)
{
    return QVariantList{x, y};
}

// Three pages: page 1 begins with the entries that size the picture; each page a title, a box
// and a line.
void buildPages()
{
    // The preview is given no pages directly; it takes them from this shared hand-over, so they
    // must be in place before openPreview runs.
    auto &pages = report::handover().previewPages;
    // One empty element stays at index 0, so page p sits at index p and the vector ends with four
    // elements for three pages.
    pages.assign(1, {});
    for (int p = 1; p <= 3; ++p) {
        report::PreviewPage page;
        if (p == 1) {
            // Mode 1 measures in twips, 15 to a pixel here: 11906 x 16838 twips come to 793.7 x
            // 1122.5, the 794 x 1123 pixels that the tests expect at 100%.
            page.push_back({"ScaleMode", 4, 1});
            page.push_back({"Width", 4, 11906.0});
            page.push_back({"ScaleWidth", 4, 11906.0});
            page.push_back({"Height", 4, 16838.0});
            page.push_back({"ScaleHeight", 4, 16838.0});
        }
        page.push_back({"Fontsize", 4, 28.0});
        page.push_back({"FontBold", 4, true});
        page.push_back({"CurrentX", 4, 1500.0});
        // The spelling differs from "CurrentY" below on purpose of coverage: property names have
        // to match in any case, as the Replay test checks on its own.
        page.push_back({"Currenty", 4, 1500.0});
        // The pen at 1500 twips puts the title at pixel 100, 100, where the tests look for ink.
        page.push_back({"Print", 1, QStringLiteral("Stran %1").arg(p)});
        page.push_back({"DrawWidth", 4, 2});
        // The empty third value keeps "B" in the fourth place, which makes the line a box. Its
        // corner at 1000 twips falls on pixel 66.7, within the 60 to 69 that the first test
        // examines.
        page.push_back({"Line", 1, QVariantList{point(1000, 1000), point(10900, 15800), QVariant(), "B"}});
        page.push_back({"DrawWidth", 4, 1});
        page.push_back({"Line", 1, QVariantList{point(1000, 3000), point(10900, 3000)}});
        page.push_back({"PaintPicture", 4, QVariantList{"/ni/take/slike.png", 2000.0, 4000.0}});
        page.push_back({"FontSize", 4, 12.0});
        page.push_back({"FontBold", 4, false});
        page.push_back({"CurrentX", 4, 1500.0});
        page.push_back({"CurrentY", 4, 5000.0});
        // "Print;" leaves the pen behind its text, so the next Print goes on in the same line and
        // gives "Besedilo strani 1".
        page.push_back({"Print;", 1, QStringLiteral("Besedilo ")});
        page.push_back({"Print", 1, QStringLiteral("strani %1").arg(p)});
        pages.push_back(page);
    }
}

// True as soon as one pixel of the rectangle is darker than mid-grey, so a pale edge of a smoothed
// letter does not count as ink.
bool inked(const QImage &img, QRect r)
{
    // Pixels outside the image may not be read. A rectangle wholly outside becomes empty, the
    // loops do not run and the answer is false.
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                return true;
    return false;
}

class ZaslonTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // The replaced system is kept because the setting is global and TearDown has to put it
        // back.
        previous = print::setPrinterSystem(&pdfOnly);
        buildPages();
        openPreview();
    }
    // The preview of the three pages, shown at its first.
    void openPreview()
    {
        z = new report::Zaslon();
        QStringList names;
        for (const auto &p : print::Printers())
            names << p.deviceName;
        z->setPrinters(names, 0);
        // The page count and label are set first and announced by changed(), after which the
        // scroller is expected to end at 3.
        z->canvas()->pageCount = 3;
        z->canvas()->label = "3";
        z->canvas()->changed();
        z->show();
        z->showFirstPage();
    }
    void TearDown() override
    {
        // The window is deleted through current() and not z, since a test may have closed it and
        // left z pointing at nothing. After a close current() is null and the delete does nothing.
        delete report::Zaslon::current();
        // pdfOnly is a member of the fixture and dies with it, so the global setting must not go
        // on pointing at it.
        print::setPrinterSystem(previous);
        ReportTest::TearDown();
    }
    // The entry must be spelled as in the list, with the leading blank of " 50%", because findText
    // compares the whole text and gives -1 when nothing matches.
    void zoom(const QString &entry)
    {
        z->Combo1->setCurrentIndex(z->Combo1->findText(entry));
        // Qt sends activated only for a choice made by the user, so after setting the index from
        // code the signal is sent by hand.
        Q_EMIT z->Combo1->activated(z->Combo1->currentIndex());
        QApplication::processEvents();
    }
    void screenshot(const QString &name)
    {
        const QString out = testsupport::buildDir() + "/report-screens";
        QDir().mkpath(out);
        z->grab().save(out + "/" + name + ".png");
    }
    // pdftotext ends each page with a form feed, and the empty piece after the last one is
    // dropped. A page without any text is dropped too, so the count is of pages that hold text. If
    // the program cannot start, the list is empty and the callers' size checks fail.
    QStringList pdfPages(const QString &pdf)
    {
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).split(QChar('\f'), Qt::SkipEmptyParts);
    }

    PdfOnly pdfOnly;
    print::PrinterSystem *previous = nullptr;
    report::Zaslon *z = nullptr;
};

TEST_F(ZaslonTest, ShowsPagesAtTheZoomsAndKeepsTheSizesAtOneHundred)
{
    EXPECT_EQ(z->windowTitle(), "Zaslonski pregled");
    EXPECT_EQ(z->Label1->text(), "1");
    EXPECT_EQ(z->Strani->maximum(), 3);
    const QImage full = z->Picture1->image();
    EXPECT_EQ(full.size(), QSize(794, 1123));
    EXPECT_TRUE(inked(full, QRect(100, 100, 200, 40)));   // the title
    EXPECT_TRUE(inked(full, QRect(60, 60, 10, 10)));      // the box's corner at (1000, 1000)
    EXPECT_EQ(z->pageWidth100, 11906);
    EXPECT_FALSE(z->firstShow);
    EXPECT_EQ(z->vsc->itemText(0), "1");
    EXPECT_EQ(z->vsc->itemText(1), "2");
    EXPECT_EQ(z->vsc->itemText(2), "0");
    EXPECT_EQ(z->vsc->itemText(3), "50");
    // Remembered to prove, after the trip through the other zooms, that going back to 100% does
    // not add the entries a second time.
    const int entries = z->vsc->count();
    screenshot("zaslon-100");

    zoom(" 50%");
    EXPECT_TRUE(z->zoomed);
    // Half of 11906 x 16838 twips is 396.9 x 561.3 pixels, so one page is 397 x 561 and two of
    // them are 794 wide.
    EXPECT_EQ(z->Picture1->image().size(), QSize(794, 561)); // two pages side by side
    EXPECT_TRUE(inked(z->Picture1->image(), QRect(390, 0, 10, 561)));  // the separator
    // The second page begins at pixel 397 and its title 50 pixels further in, at about 447, 50.
    EXPECT_TRUE(inked(z->Picture1->image(), QRect(440, 40, 100, 30))); // the second page's title
    screenshot("zaslon-50");

    zoom(" 25%");
    // Four quarter-size places fill two rows. The lower row begins near pixel 281 and the title 25
    // pixels below that, at about 306.
    EXPECT_EQ(z->Picture1->image().size(), QSize(397, 561));
    EXPECT_TRUE(inked(z->Picture1->image(), QRect(20, 300, 80, 20)));  // page 3's title, lower left
    screenshot("zaslon-25");

    // Copying puts the composed picture on the clipboard.
    z->Toolbar1_ButtonClick("kopiraj");
    EXPECT_EQ(QApplication::clipboard()->image().size(), z->Picture1->image().size());

    zoom("100%");
    EXPECT_FALSE(z->zoomed);
    EXPECT_EQ(z->Picture1->image().size(), QSize(794, 1123));
    EXPECT_EQ(z->vsc->count(), entries); // entries are added at the first display only

    // The last page at 50 % is shown alone.
    z->Strani->setValue(3);
    EXPECT_EQ(z->Label1->text(), "3");
    zoom(" 50%");
    // The pair at 50% begins with the page chosen in Strani. Nothing follows page 3 of 3, so the
    // picture is 397 wide and not 794.
    EXPECT_EQ(z->Picture1->image().size(), QSize(397, 561));
}

TEST_F(ZaslonTest, ControlsAreFoundByTheirNames)
{
    // findChild goes by the object name, so each control has to carry the name of its member;
    // renaming one alone breaks the lookup.
    for (const char *name : {"tpict", "Toolbar1", "Strani", "Label1", "Combo1", "Comboprt", "Command2",
                             "Command1", "vsc", "Picture1", "HS", "VS"})
        EXPECT_TRUE(z->findChild<QWidget *>(QString::fromLatin1(name))) << name;
    auto *combo = z->findChild<QComboBox *>("Combo1");
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    EXPECT_EQ(entries, QStringList({"100%", "150%", "200%", " 75%", " 50%", " 25%"}));
    EXPECT_EQ(z->findChild<QPushButton *>("Command2")->text(), "Natisni celoten dokument");
    EXPECT_EQ(z->findChild<QToolButton *>("Command1")->toolTip(), "Natisni tekočo stran");
    // Paging by the scroller shows the page and its number.
    z->findChild<QScrollBar *>("Strani")->setValue(2);
    EXPECT_EQ(z->findChild<QLabel *>("Label1")->text(), "2");
    EXPECT_TRUE(inked(z->Picture1->image(), QRect(100, 100, 200, 40)));
}

// The toolbar shows its texts whole at the design size: the zoom ("100%", not "00%"), the
// printer ("Tiskalnik PDF", not "Tiskalnik F") and the button; no control covers the next.
TEST_F(ZaslonTest, ToolbarTextsFitTheirBoxes)
{
    // Pending layout work must be done before any text or box is measured.
    QApplication::processEvents();
    EXPECT_EQ(testsupport::clippedTexts(z), QStringList());
    EXPECT_EQ(z->Combo1->currentText(), "100%");
    EXPECT_EQ(z->Comboprt->currentText(), "Tiskalnik PDF");
    const QWidget *row[] = {z->vsc, z->Combo1, z->Comboprt, z->Command2, z->Command1};
    // QRect's right() is left + width - 1, so two controls that just touch still pass.
    for (size_t i = 1; i < std::size(row); ++i)
        EXPECT_LE(row[i - 1]->geometry().right(), row[i]->geometry().left()) << row[i]->objectName().toStdString();
    screenshot("toolbar");
}

TEST_F(ZaslonTest, LandscapeAtFiftyStacksThePages)
{
    // Only the flag changes; the pages keep their upright size. That shows that the flag alone
    // decides between stacking and placing side by side, and it must be set before the zoom
    // composes the picture.
    z->Lezece = true;
    zoom(" 50%");
    const QImage img = z->Picture1->image();
    EXPECT_EQ(img.size(), QSize(397, 1123));
    // The seam lies at 8419 twips, so the separator is at 8319 twips, pixel 554.6, inside the rows
    // 551 to 556.
    EXPECT_TRUE(inked(img, QRect(0, 551, 397, 6))); // the separator 100 twips above the seam
}

TEST_F(ZaslonTest, ZoomOfZeroKeepsTheView)
{
    z->Combo1->setEditText("0%");
    // Typed text is not an entry of the list, so the handler is called directly instead of going
    // through zoom().
    z->Combo1_Click();
    EXPECT_EQ(z->Picture1->image().size(), QSize(794, 1123));
}

// A zoom typed past what the box can say is refused by its name, and the page stays in view.
TEST_F(ZaslonTest, ZoomPastTheLargestIsRefusedByName)
{
    // 1E400 is beyond the range of a double, 9E9 is not, and 1E4 is a mere 10000; all three must
    // end in the same message.
    for (const char *typed : {"9E9", "1E400", "1E4"}) {
        SCOPED_TRACE(typed);
        // A new prompter for each text lets the count of calls start from zero. The answer is
        // queued before the click because the message comes up during it.
        ui::ScriptedPrompter prompter;
        ui::PrompterGuard guard(prompter);
        prompter.answer(ui::vbOK);
        z->Combo1->setEditText(QString::fromLatin1(typed));
        z->Combo1_Click();
        ASSERT_EQ(prompter.calls().size(), 1u);
        EXPECT_EQ(prompter.last().text, QString::fromUtf8("Število v polju \"Povečava\" je preveliko!"));
        EXPECT_EQ(z->Picture1->image().size(), QSize(794, 1123));
    }
}

TEST_F(ZaslonTest, ScrollBarsMoveThePicture)
{
    const int top = z->Picture1->y();
    // A scroll bar cuts a value down to its maximum, so 50 has to be within reach for the next
    // checks to mean anything.
    ASSERT_GT(z->VS->maximum(), 50);
    z->vsc->setCurrentIndex(z->vsc->findText("50"));
    EXPECT_EQ(z->VS->value(), 50);
    // One step of the bar is 10 twips. The picture starts right under tpict, and 50 steps lift it
    // by 500 twips, about 33 pixels.
    EXPECT_EQ(z->Picture1->y(), qRound((z->tpict->height() * 15 - 500) / 15.0)); // 500 twips up
    EXPECT_LT(z->Picture1->y(), top);
    z->HS->setValue(30);
    // 30 steps are 300 twips, exactly 20 pixels to the left.
    EXPECT_EQ(z->Picture1->x(), -20);
}

TEST_F(ZaslonTest, PrintsEveryPageOrThePageShownToPdf)
{
    ui::ScriptedPrompter prompter;
    ui::PrompterGuard guard(prompter);
    const QString all = dir.file("vse.pdf");
    // The file name is queued before the click, as the save dialog asks for it while the click is
    // being handled.
    prompter.answerFile(all);
    z->Command2->click();
    const QStringList pages = pdfPages(all);
    // An assertion and not an expectation, because the loop indexes the list.
    ASSERT_EQ(pages.size(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Stran %1").arg(p + 1))) << pages[p];

    z->Strani->setValue(2);
    const QString one = dir.file("stran2.pdf");
    prompter.answerFile(one);
    z->Command1->click();
    const QStringList single = pdfPages(one);
    ASSERT_EQ(single.size(), 1);
    EXPECT_TRUE(single[0].contains("Stran 2"));
    // No dialog came up for which the test had not prepared an answer.
    EXPECT_EQ(prompter.unansweredCount(), 0);
}

// A printout run over a list waits for the report printer while the user previews each sheet: the
// preview opened inside the run's waits is a part of it, and prints its pages without a word.
TEST_F(ZaslonTest, APreviewOpenedInsideTheLongWorkItBelongsToPrintsItsPages)
{
    // SetUp opened its preview before any long work began; it is replaced by one opened while run
    // and waiting are both alive.
    delete report::Zaslon::current();
    const core::LongWork run(QStringLiteral("Izpis obola"));
    const ui::UserYield waiting;
    openPreview();
    ui::ScriptedPrompter prompter;
    ui::PrompterGuard guard(prompter);
    const QString all = dir.file("vse.pdf");
    prompter.answerFile(all);
    z->Command2->click();
    // Any message about work in progress would appear as a second text beside the dialog's
    // proposed name.
    EXPECT_EQ(prompter.texts(), QStringList{"izpis.pdf"}) << "the save dialog only";
    EXPECT_EQ(pdfPages(all).size(), 3);
}

TEST_F(ZaslonTest, ClosingStopsTheRunAndTheCanvasOutlivesTheWindow)
{
    // Taken before the close, since the window can no longer be asked for it afterwards.
    auto canvas = z->canvas();
    st.outputTarget = canvas->picture;
    preview();
    st.preview = canvas;
    // Set again so that the drawing below goes to this canvas whatever preview() has left as the
    // target.
    st.outputTarget = canvas->picture;
    // Cleared first, so that a set flag after the close can only come from closing.
    core::runState().stopRequested = false;
    z->close();
    QApplication::processEvents();
    EXPECT_TRUE(core::runState().stopRequested);
    EXPECT_EQ(report::Zaslon::current(), nullptr);
    // The run goes on drawing until it tests the flag: nothing is freed under it.
    report::draw::setPen(st, 100, 100);
    report::draw::print(st, "naprej", false);
    EXPECT_FALSE(st.pageCommands.empty());
}

TEST(Replay, BoxesZoomAndMissingPicturesAreSkipped)
{
    reporttest::FakeSurface o;
    report::risicrto(o, QVariantList{point(100, 200), point(300, 400), QVariant(), "B"}, 2.0);
    // The zoom multiplies both corners: 100,200 becomes 200,400 and 300,400 becomes 600,800.
    EXPECT_EQ(o.log(), QStringList({"B1 200,400-600,800"}));

    auto picture = std::make_unique<report::PrinterSurface>(print::makePictureSurface(QSizeF(3000, 3000)));
    report::replayEntry(*picture, {"PaintPicture", 4, QVariantList{"/ni/je.png", 0.0, 0.0}});
    report::replayEntry(*picture, {"CurrentY", 4, 700.0});
    // The entry after the missing picture still takes effect, so a failed load does not end the
    // replay.
    EXPECT_EQ(picture->CurrentY(), 700);

    // Names are matched without regard to case, but Print and Print; only as written.
    reporttest::FakeSurface f;
    report::replayEntry(f, {"currenty", 4, 50.0});
    report::replayEntry(f, {"print", 1, QStringLiteral("ne")});
    report::replayEntry(f, {"Print;", 4, QStringLiteral("a")});
    report::replayEntry(f, {"Print", 1, QStringLiteral("b")});
    // "currenty" moved the pen to 50 and the lower-case "print" left no trace. "Print;" wrote at 0
    // and moved the pen to 100, where "Print" then wrote.
    EXPECT_EQ(f.log(), QStringList({"T a @0,50", "T b @100,50"}));
    // Only the closing Print ends the line, taking the pen from 50 down to 250.
    EXPECT_EQ(f.y, 250);
}

} // namespace

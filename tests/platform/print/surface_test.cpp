// The printer object's arithmetic on a recording printer: text and the position after it,
// measures, lines, the scale model, pages and documents.
#include "printfixture.h"

#include "platform/print/printers.h"
#include "support/vberror.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace print;
using printtest::recordingPrinter;
using testsupport::errorOf;

namespace {

// What the device should receive for one line of text. The position leaves out the 360-twip
// margin, which the loop adds when it compares with page coordinates.
struct Placed {
    QString text;
    double x, y; // twips from the printable corner
};

// One Print call with the pen before and after it. The placed list holds only lines that have
// text, since an empty line moves the pen without sending anything to the device.
struct PrintCase {
    const char *name;
    double x, y;       // position before
    QString text;
    LineEnd end;
    bool bold;
    std::vector<Placed> placed;
    double afterX, afterY;
};

} // namespace

// The expected numbers follow from the recording printer's plain metrics: a character is 100 twips
// wide, 120 in bold, and a line is 240 high. So "AB" printed at x 100 leaves the pen at 300, or at
// 240 when bold from 0.
TEST(PrintSurface, PrintPlacesEachLineAndMovesThePen)
{
    // A break inside the text returns to x 0, not to the x where Print began. "A\r\nBCD" from
    // (100, 200) puts BCD at (0, 440), and the closing NewLine moves on to 680.
    const std::vector<PrintCase> cases = {
        {"line ends", 100, 200, "AB", NewLine, false, {{"AB", 100, 200}}, 0, 440},
        {"stays on the line", 100, 200, "AB", StayOnLine, false, {{"AB", 100, 200}}, 300, 200},
        {"trailing blanks move the pen", 100, 200, "AB  ", StayOnLine, false, {{"AB  ", 100, 200}}, 500, 200},
        {"bold is wider", 0, 0, "AB", StayOnLine, true, {{"AB", 0, 0}}, 240, 0},
        {"CR LF goes on at x 0", 100, 200, "A\r\nBCD", NewLine, false,
         {{"A", 100, 200}, {"BCD", 0, 440}}, 0, 680},
        {"LF alone breaks too", 100, 200, "A\nBC", StayOnLine, false,
         {{"A", 100, 200}, {"BC", 0, 440}}, 200, 440},
        {"an empty line only moves down", 50, 0, "", NewLine, false, {}, 0, 240},
        {"an empty line inside", 0, 0, "A\r\n\r\nB", StayOnLine, false,
         {{"A", 0, 0}, {"B", 0, 480}}, 100, 480},
    };
    for (const PrintCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh printer for each case, so no pen position, font or page is carried over from the
        // one before.
        auto p = recordingPrinter();
        p->setFontBold(c.bold);
        p->setCurrentX(c.x);
        p->setCurrentY(c.y);
        p->Print(c.text, c.end);
        EXPECT_DOUBLE_EQ(p->CurrentX(), c.afterX);
        EXPECT_DOUBLE_EQ(p->CurrentY(), c.afterY);
        const auto texts = p.device->open.pages.back().texts();
        // Must stop the test on a mismatch, because the loop below indexes both lists with the
        // same counter.
        ASSERT_EQ(texts.size(), c.placed.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i]->text, c.placed[i].text);
            // The pen counts from the printable corner but the device is given page coordinates,
            // so 360 is added on both axes.
            EXPECT_DOUBLE_EQ(texts[i]->from.x(), 360 + c.placed[i].x);
            EXPECT_DOUBLE_EQ(texts[i]->from.y(), 360 + c.placed[i].y);
            EXPECT_EQ(texts[i]->font.bold, c.bold);
        }
    }
}

TEST(PrintSurface, PrintThenPrintStaysOnOneLine)
{
    auto p = recordingPrinter();
    p->Print("Skupaj: ", StayOnLine);
    p->Print("100");
    const auto texts = p.device->open.pages.back().texts();
    ASSERT_EQ(texts.size(), 2u);
    // "Skupaj: " is 8 characters with its trailing blank, so the second text starts 800 twips in.
    EXPECT_DOUBLE_EQ(texts[1]->from.x(), 360 + 800);
    EXPECT_DOUBLE_EQ(texts[1]->from.y(), texts[0]->from.y());
    // The second Print leaves out the line end and gets a new line: one line height down from 0.
    EXPECT_DOUBLE_EQ(p->CurrentY(), 240);
}

TEST(PrintSurface, TextWidthIsTheWidestLineAndTextHeightCountsLines)
{
    // Width is the longest line, not the sum: "A\r\nABCD\r\nAB" gives 400 for ABCD and 3 x 240 =
    // 720 for the height. Empty text still measures one line high.
    struct Case {
        QString text;
        double width, height;
    } cases[] = {
        {"ABC", 300, 240},
        {"AB  ", 400, 240},
        {"", 0, 240},
        {"A\r\nABCD\r\nAB", 400, 720},
        {"ABCDE\nA", 500, 480},
    };
    auto p = recordingPrinter();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_DOUBLE_EQ(p->TextWidth(c.text), c.width);
        EXPECT_DOUBLE_EQ(p->TextHeight(c.text), c.height);
    }
    // In millimetres the same measure comes in the new unit.
    p->setScaleMode(vbMillimeters);
    // A millimetre is 1440 / 25.4, about 56.69 twips, so one character of 100 twips measures about
    // 1.76.
    EXPECT_NEAR(p->TextWidth("X"), 100 / (1440 / 25.4), 1e-9);
    p->setFontSize(20);
    EXPECT_NEAR(p->TextHeight("X"), 480 / (1440 / 25.4), 1e-9);
}

// A point in the scale lands on the page at 360 plus its distance from the scale's origin times
// the size of one unit. Each table row checks this for one scale, together with the width that
// scale reports.
TEST(PrintSurface, ScaleModesAndTheUsersOwnScale)
{
    auto p = recordingPrinter(); // A4: 11906 x 16838, printable 11186 x 16118 at 360, 360
    EXPECT_EQ(p->ScaleMode(), vbTwips);
    EXPECT_DOUBLE_EQ(p->Width(), 11906);
    EXPECT_DOUBLE_EQ(p->Height(), 16838);
    // The paper less 360 twips on each side: 11906 - 720 = 11186.
    EXPECT_DOUBLE_EQ(p->ScaleWidth(), 11186);
    EXPECT_DOUBLE_EQ(p->ScaleHeight(), 16118);

    struct Case {
        const char *name;
        std::function<void(PrintSurface &)> set;
        double x, y;         // a point in the scale
        // Worked from the unit: a pixel at 600 dpi is 1440 / 600 = 2.4 twips, so 10 of them give
        // 360 + 24 = 384. A character unit is 120 wide but 240 high, so (1, 1) lies at (480, 600).
        double pageX, pageY; // where it lies on the page, twips
        double scaleWidth;
    } cases[] = {
        {"twips", [](PrintSurface &) {}, 100, 200, 460, 560, 11186},
        {"millimetres", [](PrintSurface &s) { s.setScaleMode(vbMillimeters); }, 10, 20,
         360 + 10 * 1440 / 25.4, 360 + 20 * 1440 / 25.4, 11186 / (1440 / 25.4)},
        {"inches", [](PrintSurface &s) { s.setScaleMode(vbInches); }, 1, 2, 1800, 3240, 11186 / 1440.0},
        {"points", [](PrintSurface &s) { s.setScaleMode(vbPoints); }, 1, 1, 380, 380, 11186 / 20.0},
        {"pixels of the printer", [](PrintSurface &s) { s.setScaleMode(vbPixels); }, 10, 10, 384, 384,
         11186 / 2.4},
        {"characters", [](PrintSurface &s) { s.setScaleMode(vbCharacters); }, 1, 1, 480, 600, 11186 / 120.0},
        {"margins by ScaleTop and ScaleLeft",
         [](PrintSurface &s) {
             // A negative origin acts as a margin: with the top edge called -567, y 0 lies 567
             // below the printable corner, at 360 + 567 = 927. The width in units does not change.
             s.setScaleTop(-567);
             s.setScaleLeft(-283);
         },
         0, 0, 643, 927, 11186},
        {"a scale of its own", [](PrintSurface &s) { s.Scale(0, 0, 100, 100); }, 50, 50,
         360 + 11186 / 2.0, 360 + 16118 / 2.0, 100},
        {"ScaleMode back to twips drops the origin",
         [](PrintSurface &s) {
             // The origin set here must be gone after the ScaleMode assignment, which puts (0, 0)
             // back at (360, 360).
             s.setScaleTop(-567);
             s.setScaleMode(vbTwips);
         },
         0, 0, 360, 360, 11186},
        {"landscape turns the page", [](PrintSurface &s) { s.setOrientation(vbPRORLandscape); }, 0, 0,
         360, 360, 16838 - 720},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A printer of its own for each case; p stays in twips for the checks after the loop.
        auto q = recordingPrinter();
        c.set(*q);
        EXPECT_NEAR(q->ScaleWidth(), c.scaleWidth, 1e-9);
        // The pen is set after the scale, so that these numbers are read in the new unit.
        q->setCurrentX(c.x);
        q->setCurrentY(c.y);
        q->Print("X", StayOnLine);
        const auto *t = q.device->open.pages.back().findText("X");
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->from.x(), c.pageX, 1e-9);
        EXPECT_NEAR(t->from.y(), c.pageY, 1e-9);
    }

    // 380 is Visual Basic's "Invalid property value". p is used again below with its width still
    // 11186.
    EXPECT_EQ(errorOf([&] { p->setScaleWidth(0); }), 380);
    EXPECT_EQ(errorOf([&] { p->setOrientation(3); }), 380);
    EXPECT_EQ(errorOf([&] { p->setScaleMode(8); }), 380);

    // Setting a side of the scale makes it the user's own; the page turned keeps it.
    p->setScaleTop(-100);
    EXPECT_EQ(p->ScaleMode(), vbUser);
    EXPECT_DOUBLE_EQ(p->ScaleTop(), -100);
    p->setOrientation(vbPRORLandscape);
    // With a user scale the number of units is fixed and the unit stretches instead. The landscape
    // case in the table, which has no user scale, reports 16838 - 720 here.
    EXPECT_DOUBLE_EQ(p->ScaleWidth(), 11186);
    EXPECT_DOUBLE_EQ(p->Width(), 16838);
}

// The conversion takes both units as arguments, and a character is the one unit here that depends
// on the axis: 120 twips across, 240 down.
TEST(PrintSurface, ScaleXConvertsBetweenUnits)
{
    auto p = recordingPrinter();
    EXPECT_NEAR(p->ScaleX(10, vbMillimeters, vbTwips), 566.929, 1e-3);
    EXPECT_NEAR(p->ScaleY(1440, vbTwips, vbInches), 1, 1e-12);
    EXPECT_NEAR(p->ScaleX(1, vbCharacters, vbTwips), 120, 1e-12);
    EXPECT_NEAR(p->ScaleY(1, vbCharacters, vbTwips), 240, 1e-12);
}

TEST(PrintSurface, LinesAndBoxesLeaveThePenAtTheEnd)
{
    auto p = recordingPrinter();
    p->Line(100, 100, 500, 100);
    EXPECT_DOUBLE_EQ(p->CurrentX(), 500);
    EXPECT_DOUBLE_EQ(p->CurrentY(), 100);
    // LineTo has no start point of its own; it draws from where the previous line left the pen,
    // (500, 100).
    p->LineTo(500, 900);
    // Counts printer pixels and affects only what is drawn afterwards: 5 x 2.4 gives the 12 twips
    // expected of the box, while the first line keeps 2.4.
    p->setDrawWidth(5);
    p->Line(1000, 1000, 2000, 1500, Box);
    p->Line(0, 0, 10, 10, FilledBox, QColor(Qt::red));

    const auto &s = p.steps();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].kind, RecordedStep::Line);
    EXPECT_EQ(s[0].from, QPointF(460, 460));
    EXPECT_EQ(s[0].to, QPointF(860, 460));
    EXPECT_DOUBLE_EQ(s[0].width, 2.4); // one pixel of a 600-dpi printer
    EXPECT_EQ(s[1].from, QPointF(860, 460));
    EXPECT_EQ(s[1].to, QPointF(860, 1260));
    EXPECT_EQ(s[2].kind, RecordedStep::Box);
    // The two corners become an origin and a size: 1000 + 360 on both axes, then 2000 - 1000 by
    // 1500 - 1000.
    EXPECT_EQ(s[2].rect(), QRectF(1360, 1360, 1000, 500));
    EXPECT_DOUBLE_EQ(s[2].width, 12);
    EXPECT_EQ(s[3].kind, RecordedStep::FilledBox);
    EXPECT_EQ(s[3].color, QColor(Qt::red));
    EXPECT_DOUBLE_EQ(p->CurrentX(), 10);
    EXPECT_EQ(errorOf([&] { p->setDrawWidth(0); }), 380);
}

TEST(PrintSurface, OpaqueTextAndFonts)
{
    auto p = recordingPrinter();
    p->Print("prozorno");
    p->setFontTransparent(false);
    p->Print("neprozorno");
    // Undoes setFontTransparent(false) by the other route, so both calls have to act on the same
    // setting. Each text is recorded with the setting in force when it was printed.
    p->SetBkMode(TRANSPARENT);
    p->setFontName("Courier New CE");
    p->setFontSize(12);
    p->setFontItalic(true);
    p->setFontUnderline(true);
    p->Print("spet prozorno");
    const auto texts = p.device->open.pages.back().texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_FALSE(texts[0]->opaque);
    EXPECT_TRUE(texts[1]->opaque);
    EXPECT_FALSE(texts[2]->opaque);
    EXPECT_EQ(texts[2]->font.name, "Courier New CE");
    EXPECT_DOUBLE_EQ(texts[2]->font.size, 12);
    EXPECT_TRUE(texts[2]->font.italic && texts[2]->font.underline);
    EXPECT_EQ(errorOf([&] { p->setFontSize(0); }), 380);
}

TEST(PrintSurface, PicturesAtTheirOwnSizeOrStretched)
{
    auto p = recordingPrinter();
    QImage img(10, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    // Left-out sizes mean the picture's own: 10 x 20 pixels at 15 twips each give 150 x 300.
    p->PaintPicture(img, 100, 200, {}, {}, "logo.bmp");
    p->setScaleMode(vbMillimeters);
    // Position and size are both read in the current scale, so 40 here means millimetres.
    p->PaintPicture(img, 10, 10, 40, 20, "logo.bmp");
    const auto &s = p.steps();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].rect(), QRectF(460, 560, 150, 300));
    EXPECT_NEAR(s[1].rect().width(), 40 * 1440 / 25.4, 1e-9);
    EXPECT_NEAR(s[1].rect().height(), 20 * 1440 / 25.4, 1e-9);
    EXPECT_EQ(s[1].text, "logo.bmp");
    // Given a path instead of an image, a file that does not exist raises 53, "File not found".
    EXPECT_EQ(errorOf([&] { p->PaintPicture(QStringLiteral("/nikjer/ni/slike.bmp"), 0, 0); }), 53);
}

TEST(PrintSurface, PagesAndDocuments)
{
    auto p = recordingPrinter();
    EXPECT_FALSE(p->documentOpen());
    p->setCurrentY(500);
    EXPECT_FALSE(p->documentOpen()); // moving the pen prints nothing
    p->Print("stran 1");
    EXPECT_EQ(p->Page(), 1);
    p->NewPage();
    EXPECT_EQ(p->Page(), 2);
    EXPECT_DOUBLE_EQ(p->CurrentY(), 0);
    // Page 2 has already begun, so the change is looked for on page 3, pages[2] below.
    p->setOrientation(vbPRORLandscape); // for the pages that follow
    p->NewPage();
    p->Print("stran 3");
    p->EndDoc();
    ASSERT_EQ(p.device->ended.size(), 1u);
    const auto &pages = p.device->ended[0].pages;
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].setup.orientation, vbPRORPortrait);
    EXPECT_EQ(pages[2].setup.orientation, vbPRORLandscape);

    // A killed document is gone whole; the next one starts afresh.
    p->Print("zavrženo");
    p->NewPage();
    p->Print("tudi zavrženo");
    p->KillDoc();
    EXPECT_EQ(p.device->killed, 1);
    p->Print("nov dokument");
    p->EndDoc();
    ASSERT_EQ(p.device->ended.size(), 2u);
    // A single page shows that nothing of the killed document's two pages has slipped into this
    // one.
    ASSERT_EQ(p.device->ended[1].pages.size(), 1u);
    EXPECT_TRUE(p.device->ended[1].pages[0].findText("nov dokument"));

    // Ending or killing with nothing printed sends nothing.
    p->EndDoc();
    p->KillDoc();
    EXPECT_EQ(p.device->ended.size(), 2u);
    EXPECT_EQ(p.device->killed, 1);
}

TEST(PrintSurface, EveryCallIsLogged)
{
    auto p = recordingPrinter();
    p->setScaleMode(vbTwips);
    p->setCurrentX(10);
    p->setFontBold(true);
    p->Print("A\"B", StayOnLine);
    p->Line(0, 0, 1, 1, Box);
    p->NewPage();
    p->KillDoc();
    // The log reads as Visual Basic statements: the semicolon stands for StayOnLine, a quote
    // inside a string is doubled, and the gap between the commas is the colour that was not given.
    const QStringList expected = {"ScaleMode = 1", "CurrentX = 10", "FontBold = 1", "Print; \"A\"\"B\"",
                                  "Line (0, 0)-(1, 1), , B", "NewPage", "KillDoc"};
    EXPECT_EQ(p.device->calls, expected);
}

TEST(PrintSurface, PaperCopiesAndBins)
{
    auto p = recordingPrinter();
    p->setPaperSize(vbPRPSEnv10);
    EXPECT_DOUBLE_EQ(p->Width(), 5940);
    EXPECT_DOUBLE_EQ(p->Height(), 13680);
    EXPECT_DOUBLE_EQ(p->ScaleWidth(), 5940 - 720);
    p->setPaperBin(vbPRBNEnvelope);
    EXPECT_EQ(p->PaperBin(), vbPRBNEnvelope);
    EXPECT_EQ(errorOf([&] { p->setPaperSize(4711); }), 380);
    // The size follows the dimensions: 5940 x 15840 matches no known paper and becomes vbPRPSUser,
    // then a width of 12240 completes 8.5 x 11 inches and is recognised as Letter.
    p->setHeight(1440 * 11);
    EXPECT_EQ(p->PaperSize(), vbPRPSUser);
    p->setWidth(12240);
    EXPECT_EQ(p->PaperSize(), vbPRPSLetter);
    p->setCopies(3);
    EXPECT_EQ(p->Copies(), 3);
    EXPECT_EQ(errorOf([&] { p->setCopies(0); }), 380);

    // The PDF printer makes one copy: the caller prints the document again instead.
    PrintSurface pdf(openPdfPrinter(), pdfPrinterName(), PageSetup());
    EXPECT_EQ(errorOf([&] { pdf.setCopies(2); }), 380);
    pdf.setCopies(1);
}

TEST(PictureSurface, HasNoPagesButClearsAndResizes)
{
    // A picture has 15 twips to the pixel, so 3000 x 1500 makes an image of 200 x 100.
    auto pic = makePictureSurface(QSizeF(3000, 1500));
    EXPECT_DOUBLE_EQ(pic->ScaleWidth(), 3000); // no margins
    EXPECT_EQ(imageOf(*pic).size(), QSize(200, 100));
    pic->setCurrentX(1500);
    pic->setCurrentY(750);
    pic->Line(0, 0, 3000, 1500);
    // (100, 50) is the middle of the image, which the diagonal from corner to corner has to cross.
    EXPECT_NE(imageOf(*pic).pixelColor(100, 50), QColor(Qt::white));
    pic->Cls();
    EXPECT_EQ(imageOf(*pic).pixelColor(100, 50), QColor(Qt::white));
    EXPECT_DOUBLE_EQ(pic->CurrentX(), 0);
    // The bitmap grows with the width, 6000 / 15 = 400 pixels, and the scale follows it.
    pic->setWidth(6000);
    EXPECT_EQ(imageOf(*pic).size(), QSize(400, 100));
    EXPECT_DOUBLE_EQ(pic->ScaleWidth(), 6000);
    // 438 is Visual Basic's "Object doesn't support this property or method".
    EXPECT_EQ(errorOf([&] { pic->NewPage(); }), 438);
    EXPECT_EQ(errorOf([&] { pic->EndDoc(); }), 438);
}

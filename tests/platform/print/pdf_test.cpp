// The PDF printer: documents written whole or not at all, the file asked for when none is
// set, and a sample page read back as text and as a picture, beside the same page drawn on
// a retained picture.
#include "pdftools.h"

#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "platform/vb/error.h"
#include "support/smalldisk.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace print;
using printtest::pdfPageImage;
using printtest::pdfPages;
using printtest::pdfText;

namespace {

std::unique_ptr<PrintSurface> pdfPrinter(const QString &file)
{
    auto p = std::make_unique<PrintSurface>(openPdfPrinter(), pdfPrinterName(), pdfPrinterInfo().paper);
    p->setOutputFileName(file);
    return p;
}

QString shotDir()
{
    const QString d = testsupport::buildDir() + QStringLiteral("/screenshots/print");
    QDir().mkpath(d);
    return d;
}

// The page of the visual check: texts, a box, a thick box, a picture and an opaque title
// standing over a line.
void drawSamplePage(PrintSurface &s)
{
    FontSpec f;
    f.name = QStringLiteral("Arial CE");
    f.size = 12;
    s.setFont(f);
    s.setCurrentX(600);
    s.setCurrentY(600);
    s.Print(QStringLiteral("Poskusna stran: čšž ČŠŽ"));
    s.setFontSize(10);
    s.setCurrentX(600);
    s.Print(QStringLiteral("Druga vrstica v pisavi Arial CE 10"));

    s.setDrawWidth(1);
    s.Line(600, 1500, 4600, 3000, Box);
    s.setCurrentX(800);
    s.setCurrentY(1700);
    s.Print(QStringLiteral("Tanek okvir"));

    s.setDrawWidth(30);
    s.Line(5400, 1500, 9400, 3000, Box);
    s.setCurrentX(5600);
    s.setCurrentY(1700);
    s.Print(QStringLiteral("Debel okvir"));

    QImage picture(120, 60, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    QPainter pp(&picture);
    pp.fillRect(0, 0, 60, 60, QColor(255, 200, 0));
    pp.end();
    s.PaintPicture(picture, 600, 3600, 3000, 1500, QStringLiteral("slika"));

    s.setDrawWidth(4);
    s.Line(600, 6000, 9400, 6000);
    s.setFontTransparent(false);
    s.setFontBold(true);
    s.setFontSize(14);
    s.setCurrentX(3000);
    s.setCurrentY(6000 - s.TextHeight("X") / 2);
    s.Print(QStringLiteral(" NASLOV ČEZ ČRTO "));
    s.setFontTransparent(true);
    s.setFontBold(false);
    s.setFontSize(10);
    s.setCurrentX(600);
    s.setCurrentY(7000);
    s.Print(QStringLiteral("Desno poravnano:"), StayOnLine);
    const QString amount = QStringLiteral("1.234.567,89");
    s.setCurrentX(9400 - s.TextWidth(amount));
    s.Print(amount);
}

// The bounding box of the pixels that pass `test`, within `region`.
QRect inkBox(const QImage &img, const QRect &region, const std::function<bool(QColor)> &test)
{
    QRect box;
    const QRect r = region.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (test(img.pixelColor(x, y)))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

bool dark(QColor c) { return c.lightness() < 110; }
bool blue(QColor c) { return c.blue() > 180 && c.red() < 80 && c.green() < 80; }

} // namespace

TEST(PdfPrinter, KilledDocumentsNeverReachTheFile)
{
    testsupport::TempDir dir;
    const QString file = dir.file("izpis.pdf");
    auto p = pdfPrinter(file);
    p->Print("Stran 1 zavrzena");
    p->NewPage();
    p->Print("Stran 2 zavrzena");
    p->KillDoc();
    EXPECT_FALSE(QFile::exists(file)); // nothing of it was written

    p->Print("Stran 3 ostane");
    p->NewPage();
    p->Print("Stran 4 ostane");
    p->EndDoc();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(pdfPages(file), 2);
    const QString text = pdfText(file);
    EXPECT_FALSE(text.contains("zavrzena"));
    EXPECT_TRUE(text.contains("Stran 3 ostane"));
    EXPECT_TRUE(text.contains("Stran 4 ostane"));
}

// A write that fails, of the temporary file or of the file the user named (a full disk), stops
// the print with the disk's reason; the file of the last print stays as it was, and no
// temporary file is left behind.
TEST(PdfPrinter, AFailedWriteStopsThePrintAndKeepsTheOldFile)
{
    for (const bool fullTemporary : {true, false}) {
        SCOPED_TRACE(fullTemporary ? "temporary folder full" : "folder of the file full");
        testsupport::SmallDisk disk(1024);
        if (!disk.mounted())
            GTEST_SKIP() << "a small disk of its own needs a test run as root";
        testsupport::TempDir dir;
        const QString file = fullTemporary ? dir.file("izpis.pdf") : disk.file(QStringLiteral("izpis.pdf"));
        {
            auto p = pdfPrinter(file);
            p->Print("Prejsnji izpis");
            p->EndDoc();
        }
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray old = f.readAll();
        f.close();
        ASSERT_TRUE(old.startsWith("%PDF"));

        testsupport::EnvGuard tmp("TMPDIR", fullTemporary ? disk.path() : dir.file("zacasno"));
        QDir().mkpath(dir.file("zacasno"));
        disk.fill();
        auto p = pdfPrinter(file);
        QString error;
        try {
            for (int page = 1; page <= 3; ++page) {
                p->Print(QStringLiteral("Nova stran %1").arg(page));
                if (page < 3)
                    p->NewPage();
            }
            p->EndDoc();
        } catch (const vb::Error &e) {
            error = e.description();
        }
        EXPECT_TRUE(error.contains(QStringLiteral("na disku ni dovolj prostora"))) << error.toStdString();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old);
        f.close();
        const QStringList left = QDir(disk.path()).entryList(QDir::Files) + QDir(dir.file("zacasno")).entryList(QDir::Files);
        EXPECT_EQ(left, fullTemporary ? QStringList{"polno"} : QStringList({"izpis.pdf", "polno"}));
        disk.free();
    }
}

TEST(PdfPrinter, AsksForTheFileWhenNoneIsSet)
{
    testsupport::TempDir dir;
    ui::TestPrompter prompter;
    PrintSurface p(openPdfPrinter(), pdfPrinterName(), PageSetup());

    prompter.answerFile(dir.file("prvi")); // no extension: .pdf is added
    p.Print("Prvi dokument");
    p.EndDoc();
    EXPECT_EQ(prompter.last().kind, ui::ScriptedPrompter::Kind::SaveFile);
    EXPECT_TRUE(pdfText(dir.file("prvi.pdf")).contains("Prvi dokument"));

    prompter.cancelFile(); // the user keeps nothing
    p.Print("Drugi dokument");
    p.EndDoc();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(prompter.last().file.initialDir, dir.path()); // the last folder is offered again
}

TEST(PdfPrinter, LandscapePagesAndTheirText)
{
    testsupport::TempDir dir;
    const QString file = dir.file("lezece.pdf");
    auto p = pdfPrinter(file);
    p->setOrientation(vbPRORLandscape);
    p->Print("Lezeca stran");
    p->setOrientation(vbPRORPortrait);
    p->NewPage();
    p->Print("Pokoncna stran");
    p->EndDoc();
    const QString info = printtest::runTool("pdfinfo", {"-f", "1", "-l", "2", file});
    EXPECT_TRUE(info.contains(QRegularExpression("Page +1 size: +842 x 595 pts"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page +2 size: +595 x 842 pts"))) << info.toStdString();
}

TEST(PdfPrinter, SamplePageMatchesTheRetainedPicture)
{
    const QString file = shotDir() + QStringLiteral("/sample.pdf");
    QFile::remove(file);
    auto p = pdfPrinter(file);
    drawSamplePage(*p);
    p->EndDoc();

    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Poskusna stran: čšž ČŠŽ")));
    EXPECT_TRUE(text.contains(QStringLiteral("NASLOV ČEZ ČRTO")));
    EXPECT_TRUE(text.contains(QStringLiteral("1.234.567,89")));

    // 48 dpi: 30 twips a pixel, so the picture below can use the same grid.
    const QImage pdfImage = pdfPageImage(file, 1, 48);
    ASSERT_FALSE(pdfImage.isNull());

    auto pic = makePictureSurface(QSizeF(11906, 16838), 30);
    pic->setScaleLeft(-360); // the PDF printer's printable area begins a quarter inch in
    pic->setScaleTop(-360);
    drawSamplePage(*pic);
    const QImage picImage = imageOf(*pic);
    picImage.save(shotDir() + QStringLiteral("/sample-picture.png"));
    // The preview at 100 %: 15 twips a pixel, kept for review.
    auto preview = makePictureSurface(QSizeF(11906, 16838));
    preview->setScaleLeft(-360);
    preview->setScaleTop(-360);
    drawSamplePage(*preview);
    imageOf(*preview).save(shotDir() + QStringLiteral("/sample-preview.png"));
    ASSERT_LE(std::abs(picImage.width() - pdfImage.width()), 1);
    ASSERT_LE(std::abs(picImage.height() - pdfImage.height()), 1);

    // Each element stands at the same place on both, within two pixels (60 twips).
    const struct {
        const char *what;
        QRect region; // pixels at 48 dpi
        bool (*test)(QColor);
    } parts[] = {
        {"title text", QRect(10, 10, 380, 40), dark},
        {"thin box", QRect(10, 55, 150, 60), dark},
        {"thick box", QRect(170, 45, 160, 70), dark},
        {"picture", QRect(0, 110, 400, 80), blue},
        {"line and title", QRect(10, 190, 380, 24), dark},
        {"right-aligned amount", QRect(200, 238, 130, 20), dark},
    };
    for (const auto &part : parts) {
        SCOPED_TRACE(part.what);
        const QRect a = inkBox(pdfImage, part.region, part.test);
        const QRect b = inkBox(picImage, part.region, part.test);
        ASSERT_FALSE(a.isNull());
        ASSERT_FALSE(b.isNull());
        EXPECT_LE(std::abs(a.left() - b.left()), 2);
        EXPECT_LE(std::abs(a.top() - b.top()), 2);
        EXPECT_LE(std::abs(a.right() - b.right()), 2);
        EXPECT_LE(std::abs(a.bottom() - b.bottom()), 2);
    }
}

// Files placed by a section: the company texts and their fax variants, pictures with and
// without a size, plain text files, names from expressions, missing files.
#include "report/draw.h"
#include "report/pictures.h"
#include "reportfixture.h"

#include <QDir>
#include <QImage>

using reporttest::ReportTest;

namespace {

// Gives each test two folders: work, which is made the current one, and reports, the folder of
// report files. The files are written in mixed letter case while the sections name them in
// another, so the lookup has to ignore case.
class PictureTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        previous = QDir::currentPath();
        QDir::setCurrent(work.path());
        // The folder is given with its closing slash.
        core::settings().reportsFolder = reports.path() + "/";
        QImage logo(60, 30, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        ASSERT_TRUE(logo.save(work.file("Logo.png")));
        work.write("firmac.rtf", "{\\rtf1 glava}");
        work.write("REG.RTF", "{\\rtf1 register}");
        vars(1);
    }
    void TearDown() override
    {
        // The current folder is process wide, so it is put back before the temporary folder it
        // points to goes away with the test object.
        QDir::setCurrent(previous);
        ReportTest::TearDown();
    }

    testsupport::TempDir work;
    testsupport::TempDir reports;
    QString previous;
};

TEST_F(PictureTest, CompanyTextsSwapForTheirFaxVariantsOnFaxAndPdfPrinters)
{
    struct Case {
        const char *printer;
        const char *item;
        bool faxFilesThere;
        // The text expected to be printed tells which file was taken, since the two variants
        // differ in content. The last case has a fax printer but no fax file, and falls back to
        // the ordinary text.
        const char *printed;
    } cases[] = {
        {"Fax-1", "FIRMAC.RTF,10,20", true, "{\\rtf1 glava za faks}"},
        {"hp fax", "firmac.rtf,10,20", true, "{\\rtf1 glava za faks}"},
        {"ZEV PDF", "FIRMAC.RTF,10,20", true, "{\\rtf1 glava za faks}"},
        {"ZEV PDF", "REG.RTF,10,20", true, "{\\rtf1 register za faks}"},
        {"Laser", "FIRMAC.RTF,10,20", true, "{\\rtf1 glava}"},
        {"Fax-1", "FIRMAC.RTF,10,20", false, "{\\rtf1 glava}"},
    };
    for (const Case &c : cases) {
        // Files from the turn before would otherwise still be found in the case that needs them
        // missing.
        QFile::remove(work.file("FIRMAFAX.RTF"));
        QFile::remove(work.file("regfax.rtf"));
        if (c.faxFilesThere) {
            work.write("FIRMAFAX.RTF", "{\\rtf1 glava za faks}");
            work.write("regfax.rtf", "{\\rtf1 register za faks}");
        }
        surface->device = QString::fromLatin1(c.printer);
        richText->calls.clear();
        report::slika(st, QString::fromLatin1(c.item));
        ASSERT_EQ(richText->calls.size(), 1u) << c.printer << " " << c.item;
        const auto &call = richText->calls[0];
        EXPECT_EQ(call.rtf, QString::fromLatin1(c.printed)) << c.printer << " " << c.item;
        EXPECT_EQ(call.zkonec, 0);
        EXPECT_EQ(call.y, 567) << "10 mm from the top";
        // The item gives y before x, in millimetres: 10 x 56.7 = 567 and 20 x 56.7 = 1134.
        EXPECT_EQ(call.x, 1134) << "20 mm from the left";
    }
}

TEST_F(PictureTest, ACompanyTextFromTheReportsFolderIsNeverSwapped)
{
    QFile::remove(work.file("firmac.rtf"));
    reports.write("FIRMAC.RTF", "{\\rtf1 glava iz mape izpisov}");
    // The fax variant lies ready in the current folder and the printer is a fax, so only the place
    // where the ordinary text was found can keep it from being swapped.
    work.write("FIRMAFAX.RTF", "{\\rtf1 glava za faks}");
    surface->device = "Fax-1";
    report::slika(st, "FIRMAC.RTF");
    ASSERT_EQ(richText->calls.size(), 1u);
    EXPECT_EQ(richText->calls[0].rtf, "{\\rtf1 glava iz mape izpisov}");
}

TEST_F(PictureTest, PicturesAtTheirPlaceInTheirSizeOrStretched)
{
    preview();
    surface->x = 700;
    surface->y = 900;
    report::slika(st, "LOGO.PNG,5,5,40,20");
    ASSERT_EQ(surface->drawn.size(), 1u);
    const auto &p = surface->drawn[0];
    EXPECT_EQ(p.kind, reporttest::Drawn::Picture);
    EXPECT_TRUE(p.text.endsWith("/Logo.png")) << p.text;
    EXPECT_EQ(QPointF(p.x, p.y), QPointF(284, 284)) << "5 mm is 283.5 twips, rounded to even";
    // For a picture x2 and y2 hold its width and height, not a second corner: 40 mm are 2268 twips
    // and 20 mm are 1134.
    EXPECT_EQ(QSizeF(p.x2, p.y2), QSizeF(2268, 1134));
    EXPECT_EQ(QPointF(surface->x, surface->y), QPointF(284, 284)) << "the pen stays at the corner";
    QStringList names;
    for (const auto &e : st.pageCommands)
        names << e.name;
    // The pen is recorded before the picture so that the preview can repeat both in order. The
    // names are compared with their case, "Currenty" here and "CurrentY" further down.
    EXPECT_EQ(names, QStringList({"Currenty", "CurrentX", "PaintPicture"}));
    EXPECT_EQ(st.pageCommands.back().arg.toList().size(), 5);

    // Without positions: at the pen in its own size; the pen goes back to the picture's top.
    surface->clearLog();
    st.pageCommands.clear();
    surface->x = 700;
    surface->y = 900;
    report::slika(st, "logo.png");
    ASSERT_EQ(surface->drawn.size(), 1u);
    EXPECT_EQ(QPointF(surface->drawn[0].x, surface->drawn[0].y), QPointF(700, 900));
    // A negative width stands for no size given.
    EXPECT_LT(surface->drawn[0].x2, 0) << "its own size";
    EXPECT_EQ(surface->y, 900);
    // No pen position is recorded ahead of the picture when the item gives none; just the return
    // to its top follows it.
    ASSERT_EQ(st.pageCommands.size(), 2u);
    EXPECT_EQ(st.pageCommands[0].name, "PaintPicture");
    EXPECT_EQ(st.pageCommands[1].name, "CurrentY");
}

TEST_F(PictureTest, NamesFromExpressionsTextFilesAndMissingFiles)
{
    // The name is an expression of the report (parameters put in); the file is found in any
    // letter case.
    params({QStringLiteral("logo.png")});
    // The two empty fields leave the position open; PAR(0) turns into logo.png before the file is
    // looked up.
    report::slika(st, "PAR(0),,");
    ASSERT_EQ(surface->drawn.size(), 1u);
    EXPECT_EQ(surface->drawn[0].kind, reporttest::Drawn::Picture);

    // A plain text file is printed as it stands, in Windows-1250.
    surface->clearLog();
    preview();
    // The literal is split because "\x8ab" would be read as a single hex escape. Byte 8A is "Š" in
    // Windows-1250.
    work.write("OPOMBA.TXT", QByteArray("a\r\n\x8a" "b"));
    surface->y = 1000;
    report::slika(st, "opomba.txt,,");
    QStringList texts;
    for (const auto &d : surface->drawn)
        texts << d.text;
    EXPECT_EQ(texts, QStringList({"a", "Šb"}));
    ASSERT_FALSE(st.pageCommands.empty());
    EXPECT_EQ(st.pageCommands.back().name, "Print");
    // The surface gets the text line by line, but the page records it as one Print with its line
    // break inside.
    EXPECT_EQ(st.pageCommands.back().arg.toString(), "a\r\nŠb");

    // A file that is nowhere is passed over: nothing drawn, the pen where it was.
    surface->clearLog();
    st.pageCommands.clear();
    surface->x = 100;
    surface->y = 200;
    report::slika(st, "NI.PNG,50,50");
    report::slika(st, "NI.RTF,50,50");
    EXPECT_TRUE(surface->drawn.empty());
    EXPECT_TRUE(st.pageCommands.empty());
    EXPECT_TRUE(richText->calls.empty());
    // The pen must not have moved to the 50,50 the items ask for, or what follows a missing file
    // would shift.
    EXPECT_EQ(QPointF(surface->x, surface->y), QPointF(100, 200));
}

} // namespace

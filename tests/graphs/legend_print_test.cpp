// The legend and data table, and the chart printing dialog on the PDF printer.
#include "graphs/graftisk.h"
#include "graphs/modruk.h"
#include "graphs/rukgpod.h"

#include "platform/chart/chartcontrol.h"
#include "platform/grid/flexgrid.h"
#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace graphs;

namespace {

// The colour in the middle of a cell's picture.
QRgb swatch(const grid::FlexGrid &g, int row, int col)
{
    // The middle is read so that a border around the swatch does not matter.
    const QImage img = g.cellPicture(row, col).toImage();
    // A missing picture gives 0, the same as black. The mask drops the alpha byte.
    return img.isNull() ? 0 : img.pixel(img.width() / 2, img.height() / 2) & 0xffffff;
}

// Drops the alpha byte of an expected colour, so that it compares equal with what swatch returns.
QRgb rgb(QRgb c) { return c & 0xffffff; }

// Fills the shared legend with predictable rows: row r has the amount r and the second amount -2r.
// Tests change single amounts afterwards, before the window reads them.
void fillLegend(int rows, int columns)
{
    clearLegend();
    LegendTable &L = legend();
    L.legendTitles[1] = "Leto/mesec";
    L.legendTitles[2] = "Stroški";
    L.legendTitles[3] = "Prihodki";
    L.legendColumnCount = columns;
    L.legendRowCount = rows;
    // Rows count from 1 and position 0 stays unused, hence one element more than there are rows.
    L.legendLabels.assign(size_t(rows + 1), QString());
    L.legendAmounts.assign(size_t(rows + 1), vb::Currency{});
    L.legendAmounts2.assign(size_t(rows + 1), vb::Currency{});
    for (int r = 1; r <= rows; ++r) {
        L.legendLabels[size_t(r)] = QStringLiteral("Vrstica %1").arg(r);
        // A raw currency unit is a ten-thousandth, so r * 10000 is the amount r.
        L.legendAmounts[size_t(r)] = vb::Currency::fromRaw(r * 10000);
        L.legendAmounts2[size_t(r)] = vb::Currency::fromRaw(-r * 20000);
    }
}

TEST(LegendTable, EmptyTableHasHeaderAndTotal)
{
    fillLegend(0, 1);
    RukGpod w;
    // Creating the window is enough to count as shown; close() takes that back while the object
    // still exists.
    EXPECT_TRUE(legendShown());
    EXPECT_EQ(w.windowTitle(), "LEGENDA");
    w.FillDataTable();
    const grid::FlexGrid &g = *w.Gridpod;
    // With no rows the grid still has two lines, the header and the total.
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.Cols(), 3);
    EXPECT_EQ(g.TextMatrix(0, 1), "Leto/mesec");
    EXPECT_EQ(g.TextMatrix(1, 1), " SKUPAJ");
    EXPECT_EQ(g.TextMatrix(1, 2), "0,00");
    w.close();
    EXPECT_FALSE(legendShown());
}

TEST(LegendTable, SwatchesAmountsAndTotals)
{
    fillLegend(14, 1);
    // Raw 12345675000 is 1234567.50 and raw -120000 is -12, which tests the thousands separators
    // and the minus sign.
    legend().legendAmounts[3] = vb::Currency::fromRaw(12345675000);
    legend().legendAmounts[4] = vb::Currency::fromRaw(-120000);
    RukGpod w;
    w.FillDataTable();
    const grid::FlexGrid &g = *w.Gridpod;
    EXPECT_EQ(g.Rows(), 16);
    EXPECT_EQ(g.TextMatrix(3, 2), "1.234.567,50");
    EXPECT_EQ(g.TextMatrix(4, 2), "-12,00");
    for (int r = 1; r <= 10; ++r)
        EXPECT_EQ(swatch(g, r, 0), rgb(chart::seriesColour(r))) << r;
    // There are ten colours for rows; every later row here repeats the tenth.
    for (int r = 11; r <= 14; ++r)
        EXPECT_EQ(swatch(g, r, 0), rgb(chart::seriesColour(10))) << r;
    // The total carries its colour in the amount column, not in column 0 like the rows.
    EXPECT_EQ(swatch(g, 15, 2), rgb(chart::seriesColour(1)));
    EXPECT_EQ(g.TextMatrix(15, 1), " SKUPAJ");
    // Rows 1 to 14 add up to 105. Without rows 3 and 4 that is 98, and 98 + 1234567.50 - 12 gives
    // 1234653.50.
    EXPECT_EQ(g.TextMatrix(15, 2), "1.234.653,50");
    EXPECT_GT(g.ColWidth(0), 1);
    EXPECT_GT(g.RowHeight(0), g.RowHeight(1));

    // Two columns: no swatches in the rows, a column 0 of one twip, both totals with their colours.
    fillLegend(3, 2);
    // The same window is filled again from the changed legend, so columns and rows of the earlier,
    // larger table must go.
    w.FillDataTable();
    EXPECT_EQ(g.Cols(), 4);
    EXPECT_EQ(g.ColWidth(0), 1);
    EXPECT_TRUE(g.cellPicture(1, 0).isNull());
    EXPECT_EQ(g.TextMatrix(0, 3), "Prihodki");
    // The columns are totalled apart: 1 + 2 + 3 = 6 and -2 - 4 - 6 = -12.
    EXPECT_EQ(g.TextMatrix(4, 2), "6,00");
    EXPECT_EQ(g.TextMatrix(4, 3), "-12,00");
    EXPECT_EQ(swatch(g, 4, 3), rgb(chart::seriesColour(2)));
    // Back to the fuller one-column table for the picture that is saved.
    fillLegend(14, 1);
    w.FillDataTable();
    EXPECT_TRUE(w.grab().save(testsupport::shotFile(QStringLiteral("graphs/RukGpod"))));
}

// The PDF printer alone, current and default.
class PdfOnly : public print::PrinterSystem {
public:
    std::vector<print::PrinterInfo> printers() override
    {
        print::PrinterInfo p = print::pdfPrinterInfo();
        p.isDefault = true;
        return {p};
    }
    // Whatever printer is asked for, the PDF device is opened, so no test reaches a real printer.
    std::unique_ptr<print::PrintDevice> open(const print::PrinterInfo &) override { return print::openPdfPrinter(); }
};

// Puts the PDF-only system in place of the machine's printers and supplies a plain blue chart
// picture. The printer object is shared between tests, so the settings a test depends on are made
// afresh. The earlier system is put back in TearDown, before the member that replaced it is
// destroyed.
class ChartPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        before = print::setPrinterSystem(&system);
        // One of the tests leaves the printer in landscape.
        print::Printer().setOrientation(print::vbPRORPortrait);
        // At 15 twips a pixel this is the 8775 by 6255 twips that the tests pass as the chart's
        // size.
        picture = QImage(585, 417, QImage::Format_RGB32);
        picture.fill(QColor(40, 90, 200));
    }
    void TearDown() override { print::setPrinterSystem(before); }
    PdfOnly system;
    print::PrinterSystem *before = nullptr;
    QImage picture;
    ui::TestPrompter prompter;
};

TEST_F(ChartPrintTest, OpensWithTheChartsSizeInMillimetres)
{
    GrafTISK d(picture, QSize(8775, 6255));
    EXPECT_EQ(d.windowTitle(), "Izpis na tiskalnik");
    EXPECT_EQ(d.Comboprt->currentText(), print::pdfPrinterName());
    EXPECT_EQ(d.TextTOP->text(), "0");
    // A millimetre is 56.7 twips: 8775 / 56.7 = 154.8 gives 155, and 6255 / 56.7 = 110.3 gives
    // 110.
    EXPECT_EQ(d.TextDX->text(), "155");
    EXPECT_EQ(d.TextDY->text(), "110");
    EXPECT_TRUE(d.Pokoncno->isChecked());
    // The scroll bars hold the measure negated, since a Qt vertical bar has its minimum at the
    // top. The largest width is therefore the minimum.
    EXPECT_EQ(d.VScrollDY->value(), -110);
    EXPECT_EQ(d.VScrollDX->minimum(), -static_cast<int>(std::lround(print::Printer().ScaleWidth() / 56.7)));
    EXPECT_TRUE(d.Commandtisk->isDefault());
}

TEST_F(ChartPrintTest, TopMarginOutsideThePageIsRefused)
{
    GrafTISK d(picture, QSize(8775, 6255));
    d.TextTOP->setText("20");
    EXPECT_TRUE(d.TextTOP_Validate());
    EXPECT_EQ(d.VScrollTOP->value(), -20);
    // 300 is beyond the 297 mm height of the page and -5 lies above it. Either way the box returns
    // to 20, the last value accepted.
    for (const char *bad : {"300", "-5"}) {
        prompter.answer(ui::vbOK);
        d.TextTOP->setText(bad);
        EXPECT_FALSE(d.TextTOP_Validate()) << bad;
        EXPECT_EQ(prompter.last().text, "Vrednost mora biti manjša od dimenzije papirja");
        EXPECT_EQ(prompter.last().title, "Napaka pri vnosu");
        EXPECT_EQ(prompter.last().style, ui::vbExclamation);
        EXPECT_EQ(d.TextTOP->text(), "20");
    }
    // An empty box passes without a message.
    d.TextTOP->clear();
    EXPECT_TRUE(d.TextTOP_Validate());
}

TEST_F(ChartPrintTest, PreviewPlacesThePictureOnThePage)
{
    GrafTISK d(picture, QSize(8775, 6255));
    d.TextTOP->setText("20");
    d.TextDY->setText("100");
    d.TextDX->setText("150");
    // The preview page is 2535 twips high for a sheet of 16838, so 20 mm becomes 20 * 56.7 * 2535
    // / 16838 = 171. The width has a ratio of its own.
    EXPECT_NEAR(d.ImageGRAF->property("twipsTop").toDouble(), 171, 1);
    EXPECT_NEAR(d.ImageGRAF->property("twipsHeight").toDouble(), 854, 1);
    EXPECT_NEAR(d.ImageGRAF->property("twipsWidth").toDouble(), 1554, 1);
    d.TextDY->setText("12,5");
    // The comma ends the number, so 12,5 counts as 12.
    EXPECT_NEAR(d.ImageGRAF->property("twipsHeight").toDouble(), 2535.0 / 16838 * 12 * 56.7, 0.5);

    // Landscape: the measures go back to the chart's, the preview widens.
    d.TextTOP->setText("50");
    // The click changes the shared printer itself, not only the preview.
    d.Lezece->click();
    EXPECT_EQ(print::Printer().Orientation(), print::vbPRORLandscape);
    EXPECT_EQ(d.TextTOP->text(), "0");
    EXPECT_EQ(d.TextDX->text(), "155");
    // 3190 twips at 15 a pixel, in whole numbers, is 212 pixels.
    EXPECT_EQ(d.Picture1->width(), 3190 / 15);
}

// A print that fails (here the printer's file cannot be written) is told with the reason.
TEST_F(ChartPrintTest, AFailedPrintIsToldWithItsReason)
{
    testsupport::TempDir dir;
    // A plain file stands where the path needs a folder, so graf.pdf cannot be created.
    print::Printer().setOutputFileName(dir.write(QStringLiteral("datoteka-ne-mapa"), "x") + QStringLiteral("/graf.pdf"));
    prompter.answer(ui::vbOK);
    {
        GrafTISK d(picture, QSize(8775, 6255));
        d.Commandtisk->click();
    }
    ASSERT_EQ(prompter.calls().size(), 1u);
    const QString text = prompter.last().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("MED TISKOM JE PRIŠLO DO NAPAKE! "))) << text.toStdString();
    // A text longer than the fixed words shows that a reason follows them.
    EXPECT_GT(text.size(), QStringLiteral("MED TISKOM JE PRIŠLO DO NAPAKE! ").size()) << text.toStdString();
    // The printer is shared, so the unusable name must not reach a later test.
    print::Printer().setOutputFileName(QString());
}

TEST_F(ChartPrintTest, PrintsOnePageToThePdfPrinter)
{
    testsupport::TempDir dir;
    const QString pdf = dir.file("graf.pdf");
    // With a name set beforehand, the printer does not ask where to save.
    print::Printer().setOutputFileName(pdf);
    {
        GrafTISK d(picture, QSize(8775, 6255));
        d.TextTOP->setText("20");
        d.Commandtisk->click();
        EXPECT_FALSE(d.isVisible());
    }
    ASSERT_TRUE(QFileInfo::exists(pdf));
    QProcess info;
    // The page is examined with pdfinfo and pdftoppm, which must be on the path.
    info.start("pdfinfo", {pdf});
    info.waitForFinished();
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\n")));
    // pdftoppm adds the extension itself, so .png is cut off here.
    const QString png = testsupport::shotFile(QStringLiteral("graphs/GrafTISK-page")).chopped(4);
    QProcess::execute("pdftoppm", {"-png", "-r", "40", "-singlefile", pdf, png});
    const QImage page(png + ".png");
    ASSERT_FALSE(page.isNull());
    // The picture's blue stands under the top margin, the page above it is white.
    const double mm = page.height() / 297.0;
    // The chart covers 20 to 130 mm from the top, so 60 mm lies inside it and 10 mm in the margin.
    EXPECT_EQ(QColor(page.pixel(int(30 * mm), int(60 * mm))).blue() > 150, true);
    EXPECT_EQ(page.pixel(int(30 * mm), int(10 * mm)) & 0xffffff, 0xffffffu);
}

// The PDF printer's save question cancelled: no file, no word, the dialog closes.
TEST_F(ChartPrintTest, ACancelledSaveOnThePdfPrinterEndsThePrintQuietly)
{
    // An empty name makes the printer ask for a file, and the prompter cancels that question.
    print::Printer().setOutputFileName(QString());
    prompter.cancelFile();
    {
        GrafTISK d(picture, QSize(8775, 6255));
        // The dialog is shown first, so that finding it invisible afterwards means it was closed.
        d.show();
        d.Commandtisk->click();
        EXPECT_FALSE(d.isVisible());
    }
    for (const auto &c : prompter.calls())
        EXPECT_FALSE(c.text.contains("NAPAKE")) << c.text.toStdString();
    // Neither a file name nor an open document may remain, or the next print would start from this
    // one.
    EXPECT_TRUE(print::Printer().device().writtenFileName().isEmpty());
    EXPECT_FALSE(print::Printer().documentOpen());
}

TEST_F(ChartPrintTest, AChartWiderThanThePageIsFittedToThePrintableArea)
{
    // The full-screen chart, 402 mm by 201 mm: its left half blue, its right half red.
    QImage wide(1520, 760, QImage::Format_RGB32);
    wide.fill(QColor(40, 90, 200));
    for (int y = 0; y < wide.height(); ++y)
        for (int x = wide.width() / 2; x < wide.width(); ++x)
            wide.setPixel(x, y, qRgb(220, 30, 30));
    testsupport::TempDir dir;
    const QString pdf = dir.file("sirok.pdf");
    print::Printer().setOutputFileName(pdf);
    {
        GrafTISK d(wide, QSize(22793, 11396));
        const double printableMm = print::Printer().ScaleWidth() / 56.7;
        // Proposed at the largest size that fits, in the chart's proportions.
        EXPECT_LE(d.TextDX->text().toInt(), printableMm);
        // The width is given in whole millimetres, so it may fall short of the printable width by
        // up to one.
        EXPECT_GE(d.TextDX->text().toInt(), printableMm - 1);
        // The chart is twice as wide as high; the tolerance allows for rounding both sides.
        EXPECT_NEAR(d.TextDX->text().toDouble() / d.TextDY->text().toDouble(), 2.0, 0.03);
        // A size given that does not fit is fitted as well.
        d.TextDX->setText("402");
        d.TextDY->setText("201");
        d.Commandtisk->click();
    }
    const QString png = testsupport::shotFile(QStringLiteral("graphs/GrafTISK-wide")).chopped(4);
    QProcess::execute("pdftoppm", {"-png", "-r", "40", "-singlefile", pdf, png});
    const QImage page(png + ".png");
    ASSERT_FALSE(page.isNull());
    const double mm = page.height() / 297.0;
    const auto at = [&](double x, double y) { return QColor(page.pixel(int(x * mm), int(y * mm))); };
    // Both halves on the paper, side by side under the top edge; nothing below the chart.
    EXPECT_GT(at(20, 40).blue(), 150);
    // Red near the right edge shows that the chart was shrunk rather than cut off.
    EXPECT_GT(at(190, 40).red(), 150);
    EXPECT_LT(at(190, 40).blue(), 100);
    // At a ratio of 2 to 1, a chart no wider than the 210 mm page is at most 105 mm high, so 150
    // mm down is bare paper.
    EXPECT_EQ(at(100, 150).rgb() & 0xffffff, 0xffffffu);
}

} // namespace

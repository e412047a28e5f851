// A tabular report printed to the PDF printer and read back.
#include "report/document.h"
#include "report/pages.h"
#include "report/printersurface.h"
#include "report/zaslon.h"
#include "reportfixture.h"
#include "tablerun.h"

#include "platform/print/printers.h"
#include "platform/print/printsurface.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

using reporttest::ReportTest;

namespace {

// Runs a program and returns its standard output read as UTF-8, waiting up to a minute for it to
// finish. A program that cannot be started gives an empty string, which the callers that read text
// back notice as a wrong page count or a missing text.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The definition the tests of this class print. Blanks inside the quotes count: they pad the
// headings to the width of their columns and keep the space after "Skupaj:". [VSOTA] takes its
// amount from VAR(1), the sum of the znesek column. The text holds letters outside ASCII, so it
// has to be read with fromUtf8.
const char *kDefinition = "[NASTAVITVE]\n"
                          "FORMAT=P\n"
                          "[GLAVA]\n"
                          "NT=2\n"
                          "T1=Seznam artiklov\n"
                          "T1P=AL,5,10\n"
                          "T1F=Arial,12,B\n"
                          "T2=Stran #STRAN#\n"
                          "T2P=AD,5,180\n"
                          "T2F=,9,N\n"
                          "[POLJA1]\n"
                          "NP=4\n"
                          "P1='Šifra     '\n"
                          "P2='Naziv artikla                      '\n"
                          "P3='   Količina'\n"
                          "P4='          Znesek'\n"
                          "PF=Arial,9\n"
                          "PX=10\n"
                          "PY=15\n"
                          "REZIPOLJA=DA\n"
                          "[KONEC_STRANI]\n"
                          "NT=1\n"
                          "T1=se nadaljuje\n"
                          "T1P=AD,LF,180\n"
                          "[VSOTA]\n"
                          "NT=1\n"
                          "T1=\"Skupaj: \"\n"
                          "T1P=AL,LF,10\n"
                          "T1V=VAR(1),'#,##0.00'\n";

// Prepares the definition and a recordset in memory with 150 rows, enough to fill three pages. The
// tests differ in where the table goes, in the page range and in how the definition is saved.
class PdfTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        define(QString::fromUtf8(kDefinition));
        vars(2);
        std::vector<std::vector<vb::Variant>> rows;
        // Row 150, for example, is A0150, "Artikel številka 150", 150 and 150 x 1.25 = 187.50.
        // Quarters are exact in binary and in Currency, so the expected sum needs no rounding.
        for (int i = 1; i <= 150; ++i)
            rows.push_back({QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0')),
                            QStringLiteral("Artikel številka %1").arg(i), vb::Variant::lng(i),
                            vb::Variant(vb::Currency::fromDouble(i * 1.25))});
        // The columns are listed in the order of the values in a row, and their types match: two
        // texts, a Long and a Currency.
        st.recordsets[1] = reporttest::memoryRecordset(
            {{"sifra", db::adVarWChar}, {"naziv", db::adVarWChar}, {"kol", db::adInteger}, {"znesek", db::adCurrency}},
            rows);
    }
};

TEST_F(PdfTest, ThreePagesWithHeadersPageNumbersAndSum)
{
    const QString pdf = dir.file("tabela.pdf");
    auto printer = std::make_shared<report::PrinterSurface>(std::make_unique<print::PrintSurface>(
        print::openPdfPrinter(), print::pdfPrinterName(), print::pdfPrinterInfo().paper));
    // The file name has to be set before anything is printed.
    printer->surface().setOutputFileName(pdf);
    st.outputTarget = printer;
    st.printer = printer;
    reporttest::printTable(st, {{"sifra", ""}, {"naziv", ""}, {"kol", " #,##0"}, {"znesek", " #,##0.00"}},
                           "znesek", "VSOTA");
    // The document must be ended before the file is read back.
    printer->EndDoc();
    ASSERT_TRUE(QFile::exists(pdf));

    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    // pdftotext puts a form feed after each page, so the piece after the last one is empty and has
    // to be skipped to get the real page count.
    const QStringList pages = text.split(QChar('\f'), Qt::SkipEmptyParts);
    // This one is fatal because the loop below indexes three pages.
    ASSERT_EQ(pages.size(), 3) << text;
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(pages[p].contains("Seznam artiklov")) << p;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Stran %1").arg(p + 1))) << p;
        EXPECT_TRUE(pages[p].contains(QRegularExpression("Šifra +Naziv artikla +Količina +Znesek"))) << p;
    }
    EXPECT_TRUE(pages[0].contains("se nadaljuje"));
    EXPECT_TRUE(pages[1].contains("se nadaljuje"));
    // The page end is printed by a break, and no break follows the last page; the sum stands there
    // instead.
    EXPECT_FALSE(pages[2].contains("se nadaljuje"));
    EXPECT_TRUE(text.contains(QRegularExpression("A0001 +Artikel številka 1 +1 +1,25")));
    EXPECT_TRUE(text.contains(QRegularExpression("A0150 +Artikel številka 150 +150 +187,50")));
    // 1 + … + 150 is 11325, and 11325 x 1.25 = 14156.25. The pattern is written with a comma for
    // thousands and a point for decimals, but the printed number has them the other way round.
    EXPECT_TRUE(pages[2].contains("Skupaj: 14.156,25")) << pages[2]; // 1.25 x (1 + … + 150)

    // Pages kept as pictures for looking at.
    const QString out = testsupport::buildDir() + "/report-screens";
    QDir().mkpath(out);
    // Writes a PNG for each page at 80 dots per inch; nothing is checked on them.
    run("pdftoppm", {"-png", "-r", "80", pdf, out + "/tabela"});
}

// A definition saved as UTF-8 without a byte order mark (as an editor of this system writes it)
// prints its letters, not the bytes read as Windows-1250.
TEST_F(PdfTest, ADefinitionSavedAsUtf8PrintsItsLetters)
{
    // The added letters tell the two encodings apart: "š" is the bytes C5 A1 in UTF-8, which read
    // as Windows-1250 would print as "Ĺˇ".
    QString t = QString::fromUtf8(kDefinition).replace(QStringLiteral("T1=Seznam artiklov"),
                                                       QStringLiteral("T1=Seznam artiklov – ščž"));
    t.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    st.definitionFile = dir.write(QStringLiteral("POR_U8.INI"), t.toUtf8());
    // Emptied along with the change of file, so that nothing remembered about the definition from
    // SetUp counts for the new one.
    st.checkedDefinition.clear();
    const QString pdf = dir.file("utf8.pdf");
    auto printer = std::make_shared<report::PrinterSurface>(std::make_unique<print::PrintSurface>(
        print::openPdfPrinter(), print::pdfPrinterName(), print::pdfPrinterInfo().paper));
    printer->surface().setOutputFileName(pdf);
    st.outputTarget = printer;
    st.printer = printer;
    reporttest::printTable(st, {{"sifra", ""}, {"naziv", ""}, {"kol", " #,##0"}, {"znesek", " #,##0.00"}},
                           "znesek", "VSOTA");
    printer->EndDoc();
    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(text.contains(QStringLiteral("Seznam artiklov – ščž"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Šifra +Naziv artikla +Količina +Znesek"))));
}

TEST_F(PdfTest, PageRangeKeepsOnlyTheWantedSheets)
{
    const QString pdf = dir.file("obseg.pdf");
    auto printer = std::make_shared<report::PrinterSurface>(std::make_unique<print::PrintSurface>(
        print::openPdfPrinter(), print::pdfPrinterName(), print::pdfPrinterInfo().paper));
    printer->surface().setOutputFileName(pdf);
    st.outputTarget = printer;
    st.printer = printer;
    // The whole table is still run through, since the rows of sheet 2 are known only after those
    // of sheet 1 have been laid out. The sheet kept therefore carries its own number, "Stran 2",
    // and not 1.
    choices->from = "2";
    choices->to = "2";
    reporttest::printTable(st, {{"sifra", ""}, {"naziv", ""}, {"kol", " #,##0"}, {"znesek", " #,##0.00"}},
                           "znesek", "VSOTA");
    printer->EndDoc();
    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    const QStringList pages = text.split(QChar('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 1) << text;
    EXPECT_TRUE(pages[0].contains("Stran 2")) << pages[0];
    EXPECT_FALSE(text.contains("Stran 1")) << text;
}

TEST_F(PdfTest, PreviewShowsTheSamePagesAsThePdf)
{
    // Printed as a report of documents prints: its coordinates counted from the paper's edge.
    const QString pdf = dir.file("papir.pdf");
    auto printer = std::make_shared<report::PrinterSurface>(std::make_unique<print::PrintSurface>(
        print::openPdfPrinter(), print::pdfPrinterName(), print::pdfPrinterInfo().paper));
    printer->surface().setOutputFileName(pdf);
    printer->setPaperOrigin(true);
    // A state of its own keeps the counters and page settings of this run out of the preview run
    // below, while the choices, the helpers and the data are taken from the fixture so that both
    // print the same table.
    report::EngineState paper;
    paper.outputTarget = printer;
    paper.printer = printer;
    paper.choices = st.choices;
    paper.raw = st.raw;
    paper.richText = st.richText;
    paper.excelApp = st.excelApp;
    paper.yield = st.yield;
    paper.definitionFile = st.definitionFile;
    paper.recordsets[1] = st.recordsets[1];
    reporttest::printTable(paper, {{"sifra", ""}, {"naziv", ""}, {"kol", " #,##0"}, {"znesek", " #,##0.00"}},
                           "znesek", "VSOTA");
    printer->EndDoc();
    const int printed = int(run("pdftotext", {"-layout", pdf, "-"}).split(QChar('\f'), Qt::SkipEmptyParts).size());
    // With a single page the comparison would say nothing about breaks.
    ASSERT_GE(printed, 2);

    // The same table on the preview's picture.
    printer = std::make_shared<report::PrinterSurface>(std::make_unique<print::PrintSurface>(
        print::openPdfPrinter(), print::pdfPrinterName(), print::pdfPrinterInfo().paper));
    // The test owns this window and deletes it at the end. The checks in between are EXPECTs,
    // because a failed ASSERT would return from the test before the delete.
    auto *z = report::Zaslon::load();
    z->startRun();
    st.preview = z->canvas();
    st.outputTarget = z->canvas()->picture;
    // In a preview the table is drawn on the canvas's picture, but a printer is still given to the
    // state beside it.
    st.printer = printer;
    st.outputDevice = "ZASLON";
    // Leaves one empty entry at index 0, so that the stored pages are numbered from 1.
    report::handover().previewPages.assign(1, {});
    // The picture set up as the report printer sets it up for a preview.
    report::preparePreviewSurface(st);
    z->show();
    reporttest::printTable(st, {{"sifra", ""}, {"naziv", ""}, {"kol", " #,##0"}, {"znesek", " #,##0.00"}},
                           "znesek", "VSOTA");
    // Breaks store the pages they end; the last page has no break after it and would be missing
    // without this call.
    report::storePreviewPage(st);
    z->showFirstPage();
    EXPECT_EQ(z->canvas()->pageCount, printed);
    // One more than the pages printed, for the empty entry 0.
    EXPECT_EQ(report::handover().previewPages.size(), size_t(printed) + 1);
    EXPECT_EQ(z->Label1->text(), "1");

    const QString out = testsupport::buildDir() + "/report-screens";
    QDir().mkpath(out);
    z->grab().save(out + "/preview-tabela-100.png");
    z->Picture1->image().save(out + "/preview-tabela-page1.png");
    // The leading blank is part of the entry's text, and findText compares exactly by default.
    z->Combo1->setCurrentIndex(z->Combo1->findText(" 50%"));
    z->Combo1_Click();
    z->grab().save(out + "/preview-tabela-50.png");
    delete z;
}

} // namespace

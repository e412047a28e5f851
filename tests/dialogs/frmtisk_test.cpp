// The grid printer: widths, alignment and the page header on a recording printer, the width
// question, page breaks, the logo, the printer and orientation choice, errors.
#include "frmtisk_fixture.h"

#include "platform/fonts/facenames.h"
#include "platform/print/pdftools.h"
#include "support/fontdialog.h"
#include "platform/vb/format.h"

#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

using namespace tisktest;
using print::RecordedPage;
using print::RecordedStep;

namespace {

constexpr double margin = 360; // the recording printers' printable area starts here

// Rows of the table: the text steps below the second rule, by line.
std::vector<std::vector<const RecordedStep *>> tableLines(const RecordedPage &page)
{
    int rules = 0;
    double y = -1;
    std::vector<std::vector<const RecordedStep *>> lines;
    for (const RecordedStep &s : page.steps) {
        if (s.kind == RecordedStep::Line) {
            ++rules;
            continue;
        }
        if (rules < 2 || s.kind != RecordedStep::Text)
            continue;
        if (s.from.y() != y) {
            lines.emplace_back();
            y = s.from.y();
        }
        lines.back().push_back(&s);
    }
    return lines;
}

} // namespace

TEST_F(GridPrinterTest, ColumnsAlignmentAndTheHeader)
{
    auto rs = list(2);
    open(rs)->Commandtisk_Click();
    EXPECT_FALSE(dialogs::frmTISK::isLoaded() && dialogs::frmTISK::instance()->isVisible());
    ASSERT_EQ(printers.delivered.size(), 1u);
    EXPECT_EQ(printers.delivered[0].printer, "Laser A");
    const auto ps = pages();
    ASSERT_EQ(ps.size(), 1u);
    const RecordedPage &page = *ps[0];

    // Widths: Šifra's caption in bold (5 x 120) is wider than "Š1"; the amounts and dates are
    // wider than their captions. The gap is one and a half "H".
    const double gap = 150;
    const double wSifra = 600;
    const double wZnesek = 100 * vb::Format(vb::Variant(vb::Currency::fromRaw(2 * 123456789LL)), "#,##0.00").size();
    const double wDatum = 100 * vb::CStr(vb::Variant(vb::DateSerial(2012, 2, 2))).size();
    const double xZnesek = wSifra + gap, xDatum = xZnesek + wZnesek + gap;
    const double tableWidth = xDatum + wDatum + gap;

    // Captions in bold, each at its column's left edge.
    const auto lines = tableLines(page);
    ASSERT_EQ(lines.size(), 2u);
    const RecordedStep *caption = page.findText(QStringLiteral("Znesek"));
    ASSERT_TRUE(caption);
    EXPECT_TRUE(caption->font.bold);
    EXPECT_DOUBLE_EQ(caption->from.x(), margin + xZnesek);
    EXPECT_TRUE(page.findText(QStringLiteral("Šifra"))->font.bold);

    // Text starts at the column's left edge; amounts and dates end at its right edge.
    for (const auto &line : lines) {
        ASSERT_EQ(line.size(), 3u);
        EXPECT_DOUBLE_EQ(line[0]->from.x(), margin);
        EXPECT_NEAR(line[1]->right(), margin + xZnesek + wZnesek, 1);
        EXPECT_NEAR(line[2]->right(), margin + xDatum + wDatum, 1);
        EXPECT_FALSE(line[0]->font.bold);
    }
    EXPECT_EQ(lines[0][1]->text, "12.345,68");

    // The title in bold two points larger; the date line ends at the table's right edge and
    // the page line starts where it starts.
    const RecordedStep *title = page.findText(QStringLiteral("Šifrant"));
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->font.bold);
    EXPECT_DOUBLE_EQ(title->font.size, 12);
    const RecordedStep *date = page.findText(QStringLiteral("Datum: ") + today());
    const RecordedStep *pageNo = page.findText(QStringLiteral("Stran: 1"));
    ASSERT_TRUE(date && pageNo);
    EXPECT_DOUBLE_EQ(date->right(), margin + tableWidth);
    EXPECT_DOUBLE_EQ(pageNo->from.x(), date->from.x());
    EXPECT_DOUBLE_EQ(pageNo->from.y(), date->from.y() + 240);

    // Two rules across the table, around the captions.
    int rules = 0;
    for (const RecordedStep &s : page.steps) {
        if (s.kind == RecordedStep::Line) {
            ++rules;
            EXPECT_DOUBLE_EQ(s.from.x(), margin);
            EXPECT_DOUBLE_EQ(s.to.x(), margin + tableWidth);
        }
    }
    EXPECT_EQ(rules, 2);
}

TEST_F(GridPrinterTest, PageBreaksRepeatTheHeader)
{
    auto rs = list(150);
    open(rs)->Commandtisk_Click();
    const auto ps = pages();
    ASSERT_EQ(ps.size(), 3u);
    int row = 0;
    for (size_t i = 0; i < ps.size(); ++i) {
        SCOPED_TRACE(i);
        const RecordedPage &page = *ps[i];
        EXPECT_TRUE(page.findText(QStringLiteral("Šifrant")));
        EXPECT_TRUE(page.findText(QStringLiteral("Stran: %1").arg(i + 1)));
        EXPECT_TRUE(page.findText(QStringLiteral("Znesek")));
        const auto lines = tableLines(page);
        for (const auto &line : lines) {
            EXPECT_EQ(line[0]->text, QStringLiteral("Š%1").arg(++row));
            // Every row leaves room for two "H" (200 twips) above the printable height.
            EXPECT_LE(line[0]->from.y() - margin + 200, 16118 + 240);
        }
        if (i + 1 < ps.size()) { // a full page: one more row would not have fitted
            EXPECT_GT(lines.back()[0]->from.y() - margin + 240 + 200, 16118);
        }
    }
    EXPECT_EQ(row, 150);
}

TEST_F(GridPrinterTest, AnEmptyListPrintsItsHeaderAndCaptions)
{
    auto rs = list(0);
    open(rs)->Commandtisk_Click();
    EXPECT_TRUE(prompter.calls().empty());
    const auto ps = pages();
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_TRUE(ps[0]->findText(QStringLiteral("Šifra")));
    EXPECT_TRUE(ps[0]->findText(QStringLiteral("Datum")));
    EXPECT_TRUE(tableLines(*ps[0]).empty());
    // The window unloaded and closed the recordset it was given.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialogs::frmTISK::isLoaded());
    EXPECT_EQ(rs->State(), db::adStateOpen); // the list's own recordset stays open
    EXPECT_FALSE(dialogs::printTargets().printRecordset);
}

TEST_F(GridPrinterTest, TooWideAnsweredNoPrintsTheTableCut)
{
    auto rs = list(2);
    rs->MoveFirst();
    rs->Fields(QStringLiteral("Šifra")).setValue(vb::Variant(QString(105, QLatin1Char('A'))));
    rs->Update();
    prompter.answerNo();
    open(rs)->Commandtisk_Click();
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_EQ(prompter.last().title, QStringLiteral("Širina izpisa"));
    EXPECT_EQ(prompter.last().text,
              QStringLiteral("Z izbrano pisavo ni mogoče izpisati celotne tabele!\rŽelite spremeniti pisavo?"));

    const auto ps = pages();
    ASSERT_EQ(ps.size(), 1u);
    const auto lines = tableLines(*ps[0]);
    ASSERT_EQ(lines.size(), 2u);
    // The long name fits (10500 twips of 11186); the amount and the date after it would
    // cross the printable width and are left out whole.
    ASSERT_EQ(lines[0].size(), 1u);
    EXPECT_EQ(lines[0][0]->text.size(), 105);
    ASSERT_EQ(lines[1].size(), 1u);
    EXPECT_EQ(lines[1][0]->text, QStringLiteral("Š2"));
    // Captions are left out only past the paper's width; the date line and the rules end at
    // the printable width.
    EXPECT_TRUE(ps[0]->findText(QStringLiteral("Znesek")));
    EXPECT_FALSE(ps[0]->findText(QStringLiteral("Datum")));
    EXPECT_DOUBLE_EQ(ps[0]->findText(QStringLiteral("Datum: ") + today())->right(), margin + 11186);
    for (const RecordedStep &s : ps[0]->steps) {
        if (s.kind == RecordedStep::Line) {
            EXPECT_DOUBLE_EQ(s.to.x(), margin + 11186);
        }
    }
}

TEST_F(GridPrinterTest, TooWideAnsweredYesOpensTheFontDialogAndPrintsNothing)
{
    auto rs = list(2);
    rs->MoveFirst();
    rs->Fields(QStringLiteral("Šifra")).setValue(vb::Variant(QString(100, QLatin1Char('A'))));
    rs->Update();
    prompter.answerYes();
    QFont smaller(QStringLiteral("Courier New CE"));
    smaller.setPointSizeF(6);
    smaller.setItalic(true);
    prompter.answerFont(smaller);
    dialogs::frmTISK *w = open(rs);
    w->Commandtisk_Click();
    EXPECT_TRUE(printers.delivered.empty());
    EXPECT_FALSE(print::Printer().documentOpen());
    ASSERT_EQ(prompter.calls().size(), 2u);
    EXPECT_EQ(prompter.calls()[1].kind, ui::ScriptedPrompter::Kind::Font);
    ASSERT_TRUE(dialogs::frmTISK::isLoaded());
    EXPECT_EQ(w->state().font.size, 6);
    EXPECT_TRUE(w->state().font.italic);

    // Printed again in the smaller font, the table fits.
    w->Commandtisk_Click();
    ASSERT_EQ(printers.delivered.size(), 1u);
    const RecordedPage &page = printers.delivered[0].document.pages.at(0);
    EXPECT_EQ(tableLines(page).at(0).size(), 3u);
    EXPECT_DOUBLE_EQ(tableLines(page).at(0).at(0)->font.size, 6);
}

// "Pisava" opens on the font the list prints in (with Qt's Slovenian catalogue loaded), and
// "V redu" unchanged keeps the list in that font.
TEST_F(GridPrinterTest, ThePisavaDialogOpensOnThePrintingFontAndKeepsIt)
{
    if (ui::slovenianQtCatalogue().isEmpty())
        GTEST_SKIP() << "Qt's Slovenian catalogue is not installed";
    dialogs::frmTISK *w = open(list(2));
    const std::optional<QFont> shown = testsupport::confirmFontDialog([&] { w->Command1_Click(); });
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->family(), fonts::family(QStringLiteral("Arial CE")));
    EXPECT_FALSE(shown->bold());
    EXPECT_FALSE(shown->italic());
    EXPECT_DOUBLE_EQ(shown->pointSizeF(), 10);
    w->Commandtisk_Click();
    ASSERT_EQ(printers.delivered.size(), 1u);
    const RecordedPage &page = printers.delivered[0].document.pages.at(0);
    const RecordedStep *cell = tableLines(page).at(0).at(0);
    EXPECT_EQ(fonts::family(cell->font.name), fonts::family(QStringLiteral("Arial CE")));
    EXPECT_FALSE(cell->font.bold);
    EXPECT_FALSE(cell->font.italic);
    EXPECT_DOUBLE_EQ(cell->font.size, 10);
}

TEST_F(GridPrinterTest, TheLogoStandsOnEveryPageAndOutlivesItsFile)
{
    const QString logo = home.write("LOGO.txt", "KOVINA LIPA d.o.o.\r\nCelje, Mariborska 1\r\n");
    auto rs = list(150);
    // A first print that asks about the width and is answered Yes reads the logo already.
    rs->MoveFirst();
    rs->Fields(QStringLiteral("Šifra")).setValue(vb::Variant(QString(100, QLatin1Char('A'))));
    rs->Update();
    prompter.answerYes();
    QFont small(QStringLiteral("Arial CE"));
    small.setPointSizeF(5);
    prompter.answerFont(small);
    dialogs::frmTISK *w = open(rs);
    w->Commandtisk_Click();
    ASSERT_TRUE(printers.delivered.empty());

    QFile::remove(logo); // gone before the second print of the same load: the text stays
    w->Commandtisk_Click();
    const auto ps = pages();
    ASSERT_GE(ps.size(), 2u);
    for (const RecordedPage *page : ps) {
        const RecordedStep *first = page->findText(QStringLiteral("KOVINA LIPA d.o.o."));
        const RecordedStep *second = page->findText(QStringLiteral("Celje, Mariborska 1"));
        ASSERT_TRUE(first && second);
        EXPECT_DOUBLE_EQ(first->from.x(), margin);
        EXPECT_DOUBLE_EQ(first->from.y(), margin);
        EXPECT_GT(second->from.y(), first->from.y());
        // The title stands below the logo's three lines (two and the empty last one).
        EXPECT_GE(page->findText(QStringLiteral("Šifrant"))->from.y(), margin + 3 * 120);
    }
}

TEST_F(GridPrinterTest, PrinterAndOrientationStayWithTheProgram)
{
    auto rs = list(1);
    dialogs::frmTISK *w = open(rs);
    EXPECT_EQ(w->Comboprt->count(), 3);
    EXPECT_EQ(w->Comboprt->currentText(), "Laser A");
    EXPECT_TRUE(w->Pokoncno->isChecked());
    EXPECT_EQ(print::Printer().Orientation(), print::vbPRORPortrait);

    w->Lezece->click();
    EXPECT_EQ(print::Printer().Orientation(), print::vbPRORLandscape);
    w->Comboprt->setCurrentIndex(1);
    Q_EMIT w->Comboprt->activated(1);
    EXPECT_EQ(print::Printer().DeviceName(), "Laser B");
    EXPECT_EQ(print::Printer().Orientation(), print::vbPRORLandscape);
    w->CommandCancel->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialogs::frmTISK::isLoaded());
    EXPECT_EQ(print::Printer().DeviceName(), "Laser B");
    EXPECT_EQ(print::Printer().Orientation(), print::vbPRORLandscape);
    EXPECT_TRUE(printers.delivered.empty());
}

TEST_F(GridPrinterTest, AnErrorIsReportedAndNothingHalfPrintedRemains)
{
    auto rs = list(3);
    dialogs::frmTISK *w = open(rs);
    grid->Columns(2).setDataField(QStringLiteral("NiTakegaStolpca"));
    prompter.answer(ui::vbOK);
    w->Commandtisk_Click();
    ASSERT_EQ(prompter.calls().size(), 1u);
    // The reason goes with the message.
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("MED TISKOM JE PRIŠLO DO NAPAKE! ")));
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("NiTakegaStolpca"))) << prompter.last().text.toStdString();
    EXPECT_EQ(prompter.last().style, ui::vbOKOnly);
    EXPECT_TRUE(printers.delivered.empty());
    EXPECT_FALSE(print::Printer().documentOpen());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialogs::frmTISK::isLoaded());
}

TEST_F(GridPrinterTest, TheHandOverCopiesFilterAndSort)
{
    auto rs = list(5);
    dialogs::frmTISK *w = open(rs, QStringLiteral("Šifrant krajev"));
    EXPECT_EQ(w->naslov(), QStringLiteral("Šifrant krajev")); // no filter, no "   0"
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    rs->setFilter(QStringLiteral("Šifra <> 'Š2'"));
    rs->setSort(QStringLiteral("Šifra DESC"));
    w = dialogs::printList(gridOf(rs), rs, QStringLiteral("Šifrant krajev"), true);
    EXPECT_EQ(w->naslov(), QStringLiteral("Šifrant krajev   Šifra <> 'Š2'"));
    EXPECT_TRUE(w->Lezece->isChecked());
    auto copy = dialogs::printTargets().printRecordset;
    ASSERT_TRUE(copy && copy != rs);
    copy->MoveFirst();
    EXPECT_EQ(copy->Fields(QStringLiteral("Šifra")).Value().toString(), "Š5");
    long n = 0;
    for (; !copy->EOF(); copy->MoveNext())
        ++n;
    EXPECT_EQ(n, 4);

    // A two-line title (as the indicator window hands it) prints as two lines.
    w->setNaslov(QStringLiteral("Kazalniki\r\nleto 2012"));
    w->Commandtisk_Click();
    const auto ps = pages();
    ASSERT_EQ(ps.size(), 1u);
    ASSERT_TRUE(ps[0]->findText(QStringLiteral("Kazalniki")) && ps[0]->findText(QStringLiteral("leto 2012")));
    EXPECT_EQ(ps[0]->setup.orientation, print::vbPRORLandscape);
}

TEST_F(GridPrinterTest, Screenshot)
{
    auto rs = list(1);
    dialogs::frmTISK *w = open(rs);
    EXPECT_TRUE(w->grab().save(testsupport::shotFile(QStringLiteral("dialogs/frmTISK"))));
    EXPECT_TRUE(w->Commandtisk->isDefault());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Izpis na tiskalnik"));
}

TEST_F(GridPrinterTest, OnThePdfPrinter)
{
    auto rs = list(150);
    dialogs::frmTISK *w = open(rs, QStringLiteral("Šifrant zalog"));
    ASSERT_TRUE(print::setCurrentPrinter(print::pdfPrinterName()));
    print::Printer().setMetrics(print::fontMetrics());
    const QString dir = testsupport::buildDir() + QStringLiteral("/screenshots/dialogs");
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/frmTISK.pdf");
    QFile::remove(file);
    print::Printer().setOutputFileName(file);
    w->Commandtisk_Click();

    const int pages = printtest::pdfPages(file);
    EXPECT_GE(pages, 3);
    for (int p = 1; p <= pages; ++p) {
        const QString text = printtest::pdfText(file, p);
        EXPECT_TRUE(text.contains(QStringLiteral("Šifrant zalog"))) << p;
        EXPECT_TRUE(text.contains(QStringLiteral("Stran: %1").arg(p))) << p;
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Šifra +Znesek +Datum")))) << p;
    }
    // Amounts stand right-aligned: their last digits in one column of the text.
    const QStringList lines = printtest::pdfText(file, 1).split(QLatin1Char('\n'));
    int column = -1, seen = 0;
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Š\\d+ +([\\d.]+,\\d\\d) ")).match(line);
        if (!m.hasMatch())
            continue;
        const int end = static_cast<int>(m.capturedEnd(1));
        if (column < 0)
            column = end;
        EXPECT_EQ(end, column) << line.toStdString();
        ++seen;
    }
    EXPECT_GT(seen, 20);
    printtest::pdfPageImage(file, 1, 60);
}

// The save question of the PDF printer cancelled: nothing is written, no word is said, and the
// window closes as after a print.
TEST_F(GridPrinterTest, OnThePdfPrinterACancelledSaveEndsThePrintQuietly)
{
    auto rs = list(3);
    dialogs::frmTISK *w = open(rs);
    ASSERT_TRUE(print::setCurrentPrinter(print::pdfPrinterName()));
    print::Printer().setOutputFileName(QString());
    prompter.cancelFile();
    w->Commandtisk_Click();
    ASSERT_EQ(prompter.calls().size(), 1u); // the save question only
    EXPECT_TRUE(print::Printer().device().writtenFileName().isEmpty());
    EXPECT_FALSE(print::Printer().documentOpen());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialogs::frmTISK::isLoaded());
}

TEST_F(GridPrinterTest, WithoutAPrintServerTheWindowSaysWhy)
{
    // Only the PDF printer, and the printer list's reason.
    class PdfOnly : public RecordingPrinters {
    public:
        std::vector<print::PrinterInfo> printers() override { return {print::pdfPrinterInfo()}; }
        QString note() const override { return QStringLiteral("Strežnik za tiskanje ni dosegljiv."); }
    } pdfOnly;
    print::PrinterSystem *before = print::setPrinterSystem(&pdfOnly);
    auto rs = list(1);
    dialogs::frmTISK *w = open(rs);
    EXPECT_EQ(w->Comboprt->count(), 1);
    EXPECT_EQ(w->Comboprt->currentText(), print::pdfPrinterName());
    EXPECT_FALSE(w->lblTiskalniki->isHidden());
    EXPECT_EQ(w->lblTiskalniki->text(), QStringLiteral("Strežnik za tiskanje ni dosegljiv."));
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    print::setPrinterSystem(before);

    // With printers the line is not shown.
    w = open(list(1));
    EXPECT_TRUE(w->lblTiskalniki->isHidden());
}

TEST_F(GridPrinterTest, YesNoAndFractionsPrintAsTheProgramWritesThem)
{
    std::vector<db::ColumnDef> defs(3);
    defs[0].name = QStringLiteral("Šifra");
    defs[0].type = db::adVarWChar;
    defs[1].name = QStringLiteral("Režija");
    defs[1].type = db::adBoolean;
    defs[2].name = QStringLiteral("Faktor");
    defs[2].type = db::adDouble;
    auto rs = db::Recordset::fromRows(defs, {{vb::Variant(QStringLiteral("A")), vb::Variant(true), vb::Variant(2.2)},
                                             {vb::Variant(QStringLiteral("B")), vb::Variant(false), vb::Variant(0.75)}});
    delete grid;
    grid = new grid::DataGrid;
    grid->ClearFields();
    grid->setRecordset(rs);
    dialogs::printList(grid, rs, QStringLiteral("Stroškovna mesta"))->Commandtisk_Click();
    const auto ps = pages();
    ASSERT_EQ(ps.size(), 1u);
    const auto lines = tableLines(*ps[0]);
    ASSERT_EQ(lines.size(), 2u);
    const struct {
        const char *yesNo;
        const char *factor;
    } expected[] = {{"Da", "2,2"}, {"Ne", "0,75"}};
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(lines[i].size(), 3u);
        EXPECT_EQ(lines[i][1]->text, QString::fromUtf8(expected[i].yesNo));
        EXPECT_EQ(lines[i][2]->text, QString::fromUtf8(expected[i].factor));
    }
}

// The grid printer waits modeless beside its list: when the list closes (or goes away) the
// printer closes with it, and a print that still comes names the closed list and prints nothing.
TEST_F(GridPrinterTest, TheGridPrinterClosesWithItsList)
{
    auto rs = list(3);
    auto *listWindow = new QWidget;
    auto *g = new grid::DataGrid(listWindow);
    g->ClearFields();
    g->setRecordset(rs);
    listWindow->show();
    QPointer<dialogs::frmTISK> w = dialogs::printList(g, rs, QStringLiteral("Plan prihodkov in odhodkov"));
    ASSERT_TRUE(w && w->isVisible());
    listWindow->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull() || !w->isVisible());
    EXPECT_FALSE(dialogs::printTargets().printRecordset);

    prompter.answer(ui::vbOK);
    dialogs::frmTISK::instance()->Commandtisk_Click();
    EXPECT_TRUE(pages().empty());
    ASSERT_FALSE(prompter.calls().empty());
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("»Plan prihodkov in odhodkov«"))) << prompter.last().text.toStdString();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The list window deleted while the printer waits.
    listWindow->show();
    w = dialogs::printList(g, rs, QStringLiteral("Plan"));
    ASSERT_TRUE(w && w->isVisible());
    delete listWindow;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull() || !w->isVisible());
    EXPECT_FALSE(dialogs::printTargets().printRecordset);
}

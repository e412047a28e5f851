// The report printer window driven by its controls: the family of definitions, the printer,
// the orientation, the page range, the PDF written and opened, the margin remembered.
#include "report/frmotisk.h"
#include "report/handover.h"
#include "report/zaslon.h"
#include "reportfixture.h"
#include "pdfwords.h"
#include "salesfixture.h"

#include "core/export.h"
#include "core/inifile.h"
#include "core/longwork.h"
#include "platform/office/opener.h"
#include "platform/print/layoutrecord.h"
#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "platform/ui/prompter.h"
#include "platform/ui/scriptedprompter.h"
#include "platform/text/codepage.h"
#include "shell/progress.h"

#include "support/captioncheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QTimer>

#include <cmath>

using reporttest::ReportTest;

namespace {

int pdfPageCount(const QString &pdf)
{
    QProcess p;
    p.start("pdfinfo", {pdf});
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString &line : out.split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// Closes the preview and lets it go at once, so the next test gets a new one.
void closePreview(QWidget *z)
{
    z->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class FrmOtiskTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        db::registerDataShaping();
        fixture.create("ZEV.MDB", reporttest::salesData(100).sql);
        core::connections().cnZev = fixture.open("ZEV.MDB");
        core::connections().cnZevShape = fixture.open("ZEV.MDB", true);
        for (const char *name : {"POR_PRODAJA.INI", "POR_PRODAJA_KUPCI.INI"})
            ASSERT_TRUE(QFile::copy(testsupport::sourceDir() + "/tests/report/fixtures/" + name,
                                    reports.file(name)));
        // Not of the family, and of another family that begins the same.
        reports.write("POR_PROD.INI", "[Ime]\r\nimeizpisa=Drugo\r\n");
        reports.write("DOK_X.INI", "[Ime]\r\nimeizpisa=Drugo\r\n");
        core::settings().reportsFolder = reports.path() + "/";
        params({QStringLiteral("Prodaja"), vb::Variant::lng(1000), vb::Variant()});
        office::setFileOpener([this](const QString &path) {
            opened << path;
            return true;
        });
        print::refreshPrinters();
        pdfIndex = -1;
        for (int i = 0; i < int(print::Printers().size()); ++i)
            if (print::Printers()[size_t(i)].kind == print::PrinterKind::Pdf)
                pdfIndex = i;
    }
    void TearDown() override
    {
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        office::setFileOpener({});
        ReportTest::TearDown();
    }

    testsupport::TempDir reports;
    dbtest::Fixture fixture;
    ui::ScriptedPrompter prompter;
    ui::PrompterGuard guard{prompter};
    QStringList opened;
    int pdfIndex = -1;

    // Prints the definition `file` on the PDF printer lying or upright, into `pdf` of the test's
    // folder (an empty name: a refusal is expected and answered).
    report::RunResult printTurned(const QString &file, bool lying, const QString &pdf)
    {
        auto *w = report::frmOTISK::instance();
        if (!w->isLoaded())
            w->Show();
        w->Combotip->setCurrentIndex(int(w->definitionFiles.indexOf(file)));
        w->Combotip_Click();
        w->Comboprt->setCurrentIndex(pdfIndex);
        w->Comboprt_Click();
        (lying ? w->Lezece : w->Pokoncno)->click();
        prompter.clear();
        if (pdf.isEmpty())
            prompter.answer(ui::vbOK);
        else
            prompter.answerFile(dir.file(pdf));
        w->Commandtisk->click();
        return w->lastResult;
    }
};

// The print dialog at its design size in the program's font: every text whole.
TEST_F(FrmOtiskTest, TextsFitTheirControls)
{
    report::handover().ImeIzpisa = "POR_PRODAJA";
    auto *w = report::frmOTISK::instance();
    w->Show();
    QApplication::processEvents();
    EXPECT_EQ(testsupport::clippedTexts(w), QStringList());
    const QString out = testsupport::buildDir() + "/report-screens";
    QDir().mkpath(out);
    w->grab().save(out + "/frmotisk-design.png");
}

TEST_F(FrmOtiskTest, ListsTheFamilyAndWritesTheChosenPagesToPdf)
{
    report::handover().ImeIzpisa = "POR_PRODAJA";
    auto *w = report::frmOTISK::instance();
    w->Show();
    EXPECT_EQ(w->windowTitle(), "Izpis na tiskalnik");
    EXPECT_TRUE(w->frameVrsta->isVisible());
    ASSERT_EQ(w->Combotip->count(), 2);
    EXPECT_EQ(w->Combotip->itemText(0), "Prodaja po računih"); // "." sorts before "_"
    EXPECT_EQ(w->Combotip->itemText(1), "Računi posameznega kupca");
    EXPECT_EQ(w->definitionFiles, QStringList({"POR_PRODAJA.INI", "POR_PRODAJA_KUPCI.INI"}));
    EXPECT_TRUE(w->definitionPath.endsWith("POR_PRODAJA.INI"));
    EXPECT_TRUE(w->Pokoncno->isChecked()); // FORMAT=P

    ASSERT_GE(pdfIndex, 0);
    w->Comboprt->setCurrentIndex(pdfIndex);
    w->Comboprt_Click();
    w->Lezece->setChecked(true);
    w->Lezece_Click();
    EXPECT_EQ(print::Printer().Orientation(), 2);
    w->Pokoncno->setChecked(true);
    w->Pokoncno_Click();
    EXPECT_EQ(print::Printer().Orientation(), 1);
    w->Stranod->setText("2");
    w->Strando->setText("x");
    w->checkFields();
    EXPECT_EQ(w->Strando->text(), "1"); // not a number: the first page
    w->Strando->setText("3");

    const QString out = testsupport::buildDir() + "/report-screens";
    QDir().mkpath(out);
    w->grab().save(out + "/frmotisk.png");

    const QString pdf = dir.file("izpis.pdf");
    prompter.answerFile(pdf);
    w->Commandtisk->click();
    EXPECT_EQ(w->lastResult, report::RunResult::Done) << prompter.texts().join('\n');
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(pdfPageCount(pdf), 2);
    EXPECT_EQ(opened, QStringList{pdf});
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->isLoaded());
}

TEST_F(FrmOtiskTest, CancelledSaveDialogPrintsNothingAndKeepsTheWindow)
{
    report::handover().ImeIzpisa = "POR_PRODAJA";
    auto *w = report::frmOTISK::instance();
    w->Show();
    ASSERT_GE(pdfIndex, 0);
    w->Comboprt->setCurrentIndex(pdfIndex);
    w->Comboprt_Click();
    prompter.cancelFile();
    w->Commandtisk_Click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(FrmOtiskTest, PreviewOfTheChosenDefinition)
{
    report::handover().ImeIzpisa = "POR_PRODAJA";
    auto *w = report::frmOTISK::instance();
    w->Show();
    w->Combotip->setCurrentIndex(1);
    w->Combotip_Click();
    EXPECT_TRUE(w->definitionPath.endsWith("POR_PRODAJA_KUPCI.INI"));
    w->Command2_Click();
    EXPECT_EQ(w->lastResult, report::RunResult::Done) << prompter.texts().join('\n');
    EXPECT_EQ(report::handover().previewPages.size(), 4u); // one page per customer
    auto *z = report::Zaslon::current();
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->canvas()->pageCount, 3);
    const QString out = testsupport::buildDir() + "/report-screens";
    QDir().mkpath(out);
    z->grab().save(out + "/frmotisk-preview.png");
    closePreview(z);
}

TEST_F(FrmOtiskTest, TheProgressWindowsStopButtonEndsTheRunWithoutAPdf)
{
    // A plain run shows the page it prints over a running bar; a LOOP run follows its records.
    struct Case {
        int item;
        const char *label;
        bool runningBar;
    } cases[] = {{0, "Stran: 1", true}, {1, "", false}};
    report::handover().ImeIzpisa = "POR_PRODAJA";
    ASSERT_GE(pdfIndex, 0);
    for (const Case &c : cases) {
        auto *w = report::frmOTISK::instance();
        w->Show();
        w->Combotip->setCurrentIndex(c.item);
        w->Combotip_Click();
        w->Comboprt->setCurrentIndex(pdfIndex);
        w->Comboprt_Click();
        const QString pdf = dir.file(QStringLiteral("ustavljeno%1.pdf").arg(c.item));
        prompter.clear();
        prompter.answer(ui::vbOK); // a stopped run asks for no file

        QString caption, label;
        bool runningBar = false, dialogDisabled = false;
        QTimer clicker;
        clicker.setInterval(1);
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            shell::Frmstatus *f = shell::Frmstatus::current();
            if (!f || !f->isVisible())
                return;
            clicker.stop();
            caption = f->windowTitle();
            label = f->Label1->text();
            runningBar = f->ProgressBar1->maximum() == 0;
            dialogDisabled = !w->isEnabled();
            const QString out = testsupport::buildDir() + "/report-screens";
            QDir().mkpath(out);
            f->grab().save(out + QStringLiteral("/frmotisk-progress%1.png").arg(c.item));
            f->Command1->click();
        });
        clicker.start();
        w->Commandtisk->click();
        clicker.stop();

        EXPECT_EQ(caption, "Priprava izpisa") << c.item;
        EXPECT_EQ(label, c.label) << c.item;
        EXPECT_EQ(runningBar, c.runningBar) << c.item;
        EXPECT_TRUE(dialogDisabled) << c.item;
        EXPECT_EQ(w->lastResult, report::RunResult::Stopped) << c.item << prompter.texts().join('\n');
        EXPECT_FALSE(QFile::exists(pdf)) << c.item << ": a stopped run writes no PDF";
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(prompter.last().text, "Izpis je bil prekinjen, zato ni bil natisnjen v celoti.");
        EXPECT_FALSE(w->isLoaded());
        shell::Frmstatus *f = shell::Frmstatus::current();
        EXPECT_TRUE(!f || !f->isVisible());
    }

    // A preview stopped the same way keeps the pages made so far and says it is not whole.
    auto *w = report::frmOTISK::instance();
    w->Show();
    prompter.clear();
    prompter.answer(ui::vbOK);
    QTimer clicker;
    clicker.setInterval(1);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        shell::Frmstatus *f = shell::Frmstatus::current();
        if (f && f->isVisible()) {
            clicker.stop();
            f->Command1->click();
        }
    });
    clicker.start();
    w->Command2->click();
    clicker.stop();
    EXPECT_EQ(w->lastResult, report::RunResult::Stopped);
    EXPECT_EQ(prompter.last().text, "Zaslonski pregled je bil prekinjen, zato ne kaže vseh strani.");
    auto *z = report::Zaslon::current();
    ASSERT_NE(z, nullptr);
    EXPECT_GE(z->canvas()->pageCount, 1);
    EXPECT_EQ(z->canvas()->pageCount, int(report::handover().previewPages.size()) - 1);
    EXPECT_TRUE(w->isLoaded()); // the window stays, as after any preview
    closePreview(z);
}

TEST_F(FrmOtiskTest, CompanyPlaceAndCodePageReachThePreview)
{
    fixture.create("TOLSIF.MDB", "CREATE TABLE maticni (naziv TEXT(40), kraj TEXT(30));"
                                 "INSERT INTO maticni VALUES ('Podjetje d.o.o.', '  Maribor ');");
    core::connections().cnTol = fixture.open("TOLSIF.MDB");
    reports.write("POR_KRAJ.INI", text::encodeCp1250(QStringLiteral(
                                      "[Ime]\r\nimeizpisa=Kraj\r\n[NASTAVITVE]\r\nCP=SCZ\r\n"
                                      "[GLAVA]\r\nNT=1\r\nT1=\"V #KRAJ#, Šiška\"\r\nT1P=AL,10,10\r\n")));
    report::handover().ImeIzpisa = "POR_KRAJ";
    auto *w = report::frmOTISK::instance();
    w->Show();
    w->Command2_Click();
    ASSERT_EQ(w->lastResult, report::RunResult::Done) << prompter.texts().join('\n');
    QStringList printed;
    for (const auto &e : report::handover().previewPages.at(1))
        if (e.name.startsWith("Print"))
            printed << e.arg.toString();
    // The place trimmed from the company record; the letters by the definition's code page.
    EXPECT_TRUE(printed.contains("V Maribor, Siska")) << printed.join('|').toStdString();
    if (auto *z = report::Zaslon::current())
        closePreview(z);
    w->close();

    // Without the company record the placeholder stays as written.
    core::connections().cnTol.reset();
    w->Show();
    w->Command2_Click();
    printed.clear();
    for (const auto &e : report::handover().previewPages.at(1))
        if (e.name.startsWith("Print"))
            printed << e.arg.toString();
    EXPECT_TRUE(printed.contains("V #KRAJ#, Siska")) << printed.join('|').toStdString();
    if (auto *z = report::Zaslon::current())
        closePreview(z);
}

TEST_F(FrmOtiskTest, SpreadsheetAndCsvButtonsExportTheChosenDefinition)
{
    report::handover().ImeIzpisa = "POR_PRODAJA";
    core::setExportFolder(dir.file("izvoz"));
    auto *w = report::frmOTISK::instance();
    w->Show();
    EXPECT_EQ(w->Command5->text(), "--->CSV");
    EXPECT_TRUE(w->XGumb->text().isEmpty()); // a picture button

    // "--->CSV": the file chosen in the save dialog, named after the definition's title.
    const QString csv = dir.file("prodaja.csv");
    prompter.answerFile(csv);
    w->Command5->click();
    ASSERT_FALSE(prompter.calls().empty());
    EXPECT_EQ(prompter.calls()[0].file.fileName, QStringLiteral("Prodaja po računih.CSV"));
    EXPECT_EQ(w->lastExport, csv);
    // Opened for the user as every export is.
    EXPECT_EQ(opened, QStringList{csv});
    const QByteArray bytes = dir.read("prodaja.csv");
    EXPECT_TRUE(bytes.startsWith(text::encodeCp1250(QStringLiteral("Prodaja po računih\r\n")))) << bytes.left(80).toStdString();
    EXPECT_TRUE(bytes.contains(text::encodeCp1250(QStringLiteral("Račun;Artikel;Količina;Vrednost\r\n"))));
    EXPECT_FALSE(w->isLoaded());

    // Cancelled: nothing written, and the window closes all the same.
    w->Show();
    prompter.cancelFile();
    w->Command5->click();
    EXPECT_TRUE(w->lastExport.isEmpty());
    EXPECT_FALSE(w->isLoaded());

    // The spreadsheet button: a workbook written and opened, the window closed.
    w->Show();
    opened.clear();
    w->XGumb->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(dir.file("izvoz")));
    EXPECT_TRUE(opened[0].endsWith(".xlsx"));
    EXPECT_FALSE(w->isLoaded());
    core::setExportFolder(QString());
}

// The file export to CSV lets the user's clicks through once it has written its rows: it is long
// work then (the firm switch refused, the program's end after it), like every run of the report
// printer.
TEST_F(FrmOtiskTest, TheCsvExportIsLongWorkWhileItLetsTheUserWork)
{
    report::handover().ImeIzpisa = "POR_PRODAJA";
    core::setExportFolder(dir.file("izvoz"));
    auto *w = report::frmOTISK::instance();
    QStringList during;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (w->isLoaded() && !w->isEnabled() && during.isEmpty())
            during = core::longWorkRunning();
    });
    user.start();
    w->Show();
    prompter.answerFile(dir.file("prodaja.csv"));
    w->Command5->click();
    user.stop();
    EXPECT_EQ(during, QStringList{QStringLiteral("Priprava izpisa")});
    EXPECT_EQ(core::longWorkRunning(), QStringList());
    core::setExportFolder(QString());
}

TEST_F(FrmOtiskTest, MarginRememberedAndOtherReportsListNothing)
{
    report::handover().ImeIzpisa = "XYZ";
    auto *w = report::frmOTISK::instance();
    w->Show();
    EXPECT_FALSE(w->frameVrsta->isVisible());
    EXPECT_EQ(w->Combotip->count(), 0);
    w->TLrob->setText("abc");
    w->checkFields();
    EXPECT_EQ(w->TLrob->text(), "0");
    w->TLrob->setText("7");
    w->Commandtisk_Click(); // nothing to print: the window closes
    EXPECT_FALSE(w->isLoaded());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(core::ReadIni("Frmotisk", "Tlrob", "ZE_FORME.INI"), "7");
    w->Show();
    EXPECT_EQ(w->TLrob->text(), "7");
}

TEST_F(FrmOtiskTest, AReportWithoutDataSaysSoAndAsksForNoFile)
{
    reports.write("POR_PRODAJA_RAC.INI",
                  "[Ime]\r\nimeizpisa=Seznam računov\r\n[NASTAVITVE]\r\nFORMAT=P\r\n[RS]\r\nRSNUM=1\r\n"
                  "SQL11=SELECT st, znesek FROM racuni WHERE st <= #P1#\r\nCN1=CNZEV\r\n"
                  "[GLAVA]\r\nNT=1\r\nT1=Računi\r\nT1P=AL,5,10\r\n[TELO]\r\nNRS=1\r\n"
                  "[POLJA1]\r\nNP=1\r\nP1=Račun\r\nP1D=RS1.st\r\n[TELO1]\r\nRS=1\r\n");
    report::handover().ImeIzpisa = "POR_PRODAJA";
    // A table report and a report of a document per customer, neither with anything to print.
    struct Case {
        const char *definition;
        const char *condition;
    } cases[] = {{"POR_PRODAJA_RAC.INI", nullptr}, {"POR_PRODAJA_KUPCI.INI", "FROM kupci ORDER BY id"}};
    for (const Case &c : cases) {
        params({QStringLiteral("Prodaja"), vb::Variant::lng(0), vb::Variant()});
        if (c.condition) {
            QFile f(reports.file(c.definition));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QByteArray t = f.readAll();
            f.close();
            t.replace(c.condition, "FROM kupci WHERE id > 9 ORDER BY id");
            reports.write(c.definition, t);
        }
        auto *w = report::frmOTISK::instance();
        w->Show();
        const int item = int(w->definitionFiles.indexOf(c.definition));
        ASSERT_GE(item, 0);
        w->Combotip->setCurrentIndex(item);
        w->Combotip_Click();
        ASSERT_GE(pdfIndex, 0);
        w->Comboprt->setCurrentIndex(pdfIndex);
        w->Comboprt_Click();
        prompter.clear();
        prompter.answer(ui::vbOK);
        w->Commandtisk->click();
        EXPECT_EQ(w->lastResult, report::RunResult::NothingToPrint) << c.definition;
        ASSERT_EQ(prompter.calls().size(), 1u) << c.definition << ": " << prompter.texts().join('\n');
        EXPECT_EQ(prompter.calls()[0].kind, ui::ScriptedPrompter::Kind::MsgBox);
        EXPECT_EQ(prompter.calls()[0].text, "Ni podatkov za izpis.");
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(w->isVisible()) << "the window stays for another choice";

        // The preview says the same and shows no empty page.
        prompter.clear();
        prompter.answer(ui::vbOK);
        w->Command2->click();
        EXPECT_EQ(w->lastResult, report::RunResult::NothingToPrint);
        EXPECT_EQ(prompter.last().text, "Ni podatkov za izpis.");
        auto *z = report::Zaslon::current();
        EXPECT_TRUE(!z || !z->isVisible());
        if (z)
            closePreview(z);
        w->close();
    }
}

TEST_F(FrmOtiskTest, APageRangeThatEndsBeforeItBeginsIsRefused)
{
    report::handover().ImeIzpisa = "POR_PRODAJA";
    auto *w = report::frmOTISK::instance();
    w->Show();
    ASSERT_GE(pdfIndex, 0);
    w->Comboprt->setCurrentIndex(pdfIndex);
    w->Comboprt_Click();
    w->Stranod->setText("5");
    w->Strando->setText("2");
    for (QPushButton *button : {w->Commandtisk, w->Command2}) {
        prompter.clear();
        prompter.answer(ui::vbOK);
        button->click();
        ASSERT_EQ(prompter.calls().size(), 1u) << prompter.texts().join('\n');
        EXPECT_EQ(prompter.calls()[0].text, "Prva stran (5) je za zadnjo (2). Popravite obseg strani.");
        EXPECT_TRUE(w->isVisible());
        auto *z = report::Zaslon::current();
        EXPECT_TRUE(!z || !z->isVisible());
    }
    // Put right, the same pages print.
    w->Stranod->setText("2");
    const QString pdf = dir.file("obseg.pdf");
    prompter.clear();
    prompter.answerFile(pdf);
    w->Commandtisk->click();
    EXPECT_EQ(w->lastResult, report::RunResult::Done);
    EXPECT_EQ(pdfPageCount(pdf), 1);
}

// The text of each page of a PDF (pdftotext splits pages with a form feed).
QStringList pdfPageTexts(const QString &pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split('\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// A table report and a report of one document per customer: a page range past the last page
// prints nothing, writes no file and says how many pages there are; the preview the same.
TEST_F(FrmOtiskTest, APageRangePastTheLastPagePrintsNothingAndSaysSo)
{
    report::handover().ImeIzpisa = "POR_PRODAJA";
    ASSERT_GE(pdfIndex, 0);
    for (int item : {0, 1}) {
        auto *w = report::frmOTISK::instance();
        w->Show();
        w->Combotip->setCurrentIndex(item);
        w->Combotip_Click();
        w->Comboprt->setCurrentIndex(pdfIndex);
        w->Comboprt_Click();
        w->Stranod->setText("1");
        w->Strando->setText("999");
        const QString all = dir.file(QStringLiteral("vse%1.pdf").arg(item));
        prompter.clear();
        prompter.answerFile(all);
        w->Commandtisk->click();
        ASSERT_EQ(w->lastResult, report::RunResult::Done) << item;
        const int pages = pdfPageCount(all);
        ASSERT_GE(pages, 2) << item;

        opened.clear();
        w->Show();
        w->Combotip->setCurrentIndex(item);
        w->Combotip_Click();
        w->Comboprt->setCurrentIndex(pdfIndex);
        w->Comboprt_Click();
        w->Stranod->setText(QString::number(pages + 11));
        w->Strando->setText(QString::number(pages + 16));
        prompter.clear();
        prompter.answer(ui::vbOK); // no file is asked for: only the message
        w->Commandtisk->click();
        EXPECT_EQ(w->lastResult, report::RunResult::PastTheEnd) << item;
        EXPECT_TRUE(opened.isEmpty()) << item;
        ASSERT_EQ(prompter.calls().size(), 1u) << item << ": " << prompter.texts().join('\n');
        EXPECT_EQ(prompter.last().text, QStringLiteral("Izpis ima samo %1 strani.").arg(pages)) << item;
        EXPECT_TRUE(w->isVisible()) << item << ": the window stays for another range";

        prompter.clear();
        prompter.answer(ui::vbOK);
        w->Command2->click();
        EXPECT_EQ(w->lastResult, report::RunResult::PastTheEnd) << item;
        EXPECT_EQ(prompter.last().text, QStringLiteral("Izpis ima samo %1 strani.").arg(pages)) << item;
        auto *z = report::Zaslon::current();
        EXPECT_TRUE(!z || !z->isVisible()) << item;
        if (z)
            closePreview(z);
        w->close();
    }
    EXPECT_EQ(report::pastTheEndMessage(1), "Izpis ima samo 1 stran.");
}

// Collated copies of a page range: every copy holds the range, in the same order, for a table
// report (ranges that end before the last page and at it) and for a report of one document per
// customer.
TEST_F(FrmOtiskTest, CollatedCopiesOfAPageRangePrintEveryCopy)
{
    report::handover().ImeIzpisa = "POR_PRODAJA";
    ASSERT_GE(pdfIndex, 0);
    const auto print = [&](int item, const QString &from, const QString &to, const QString &copies,
                           const QString &name) {
        auto *w = report::frmOTISK::instance();
        w->Show();
        w->Combotip->setCurrentIndex(item);
        w->Combotip_Click();
        w->Comboprt->setCurrentIndex(pdfIndex);
        w->Comboprt_Click();
        w->Stranod->setText(from);
        w->Strando->setText(to);
        w->Kopij->setCurrentText(copies);
        w->Chkcop->setChecked(true);
        const QString pdf = dir.file(name);
        prompter.clear();
        prompter.answerFile(pdf);
        w->Commandtisk->click();
        EXPECT_EQ(w->lastResult, report::RunResult::Done) << name.toStdString();
        return pdfPageTexts(pdf);
    };
    for (int item : {0, 1}) {
        const QStringList one = print(item, "1", "999", "1", QStringLiteral("ena%1.pdf").arg(item));
        ASSERT_GE(one.size(), 3) << item;
        const int pages = int(one.size());
        struct Case {
            QString from, to;
            int first, count;
        } cases[] = {{"2", "2", 2, 1}, {"1", "2", 1, 2}, {"2", QString::number(pages), 2, pages - 1}};
        for (const Case &c : cases) {
            const QStringList two = print(item, c.from, c.to, "2", QStringLiteral("dve%1-%2.pdf").arg(item).arg(c.to));
            ASSERT_EQ(two.size(), 2 * c.count) << item << " " << c.from << "-" << c.to;
            for (int copy = 0; copy < 2; ++copy)
                for (int i = 0; i < c.count; ++i)
                    EXPECT_EQ(two[copy * c.count + i], one[c.first - 1 + i])
                        << item << " copy " << copy + 1 << " page " << c.first + i;
        }
    }
}

// "150%" ticked: the preview has the pages printed directly, shows them enlarged, and a page
// printed from it is the page printed directly (every word within half a millimetre).
TEST_F(FrmOtiskTest, APagePrintedFromTheEnlargedPreviewIsThePagePrintedDirectly)
{
    report::handover().ImeIzpisa = "POR_PRODAJA";
    ASSERT_GE(pdfIndex, 0);
    auto *w = report::frmOTISK::instance();
    w->Show();
    w->Comboprt->setCurrentIndex(pdfIndex);
    w->Comboprt_Click();
    w->Strando->setText("999");
    const QString direct = dir.file("naravnost.pdf");
    prompter.answerFile(direct);
    w->Commandtisk->click();
    ASSERT_EQ(w->lastResult, report::RunResult::Done);
    const auto directPages = reporttest::pdfWords(direct);
    ASSERT_GE(directPages.size(), 2u);

    w->Show();
    w->Comboprt->setCurrentIndex(pdfIndex);
    w->Comboprt_Click();
    w->Strando->setText("999");
    QTest::mouseClick(w->Check1, Qt::LeftButton);
    ASSERT_TRUE(w->Check1->isChecked());
    w->Command2->click();
    ASSERT_EQ(w->lastResult, report::RunResult::Done) << prompter.texts().join('\n');
    auto *z = report::Zaslon::current();
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->canvas()->pageCount, int(directPages.size()));
    EXPECT_EQ(z->Combo1->currentText(), "150%");

    for (int page : {1, int(directPages.size())}) {
        z->Strani->setValue(page);
        ASSERT_EQ(z->Label1->text(), QString::number(page));
        const QString printed = dir.file(QStringLiteral("iz-pregleda%1.pdf").arg(page));
        prompter.answerFile(printed);
        z->Command1->click();
        const auto pages = reporttest::pdfWords(printed);
        ASSERT_EQ(pages.size(), 1u) << page;
        const auto &want = directPages[size_t(page - 1)].words;
        const auto &got = pages[0].words;
        ASSERT_EQ(got.size(), want.size()) << "page " << page;
        const double tolerance = 0.5 * reporttest::kPointsPerMm;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].text, want[i].text) << "page " << page;
            EXPECT_NEAR(got[i].box.left(), want[i].box.left(), tolerance) << want[i].text << " page " << page;
            EXPECT_NEAR(got[i].box.top(), want[i].box.top(), tolerance) << want[i].text << " page " << page;
            EXPECT_NEAR(got[i].box.right(), want[i].box.right(), tolerance) << want[i].text << " page " << page;
            EXPECT_NEAR(got[i].box.bottom(), want[i].box.bottom(), tolerance) << want[i].text << " page " << page;
        }
    }
    closePreview(z);
}

// "Levi rob", of either sign: a margin the layout can take moves every text by itself; one that
// would push a text off the printable area, past its right edge or its left one, is refused with
// a word that says which edge, printing nothing (on the printer and in the preview), and the
// window stays for another margin.
TEST_F(FrmOtiskTest, ALeftMarginMovesTheTextsOrIsRefusedWhenTheyWouldLeaveThePaper)
{
    report::handover().ImeIzpisa = "POR_PRODAJA";
    ASSERT_GE(pdfIndex, 0);
    const auto print = [&](const QString &margin, const QString &name) {
        auto *w = report::frmOTISK::instance();
        if (!w->isLoaded())
            w->Show();
        w->Comboprt->setCurrentIndex(pdfIndex);
        w->Comboprt_Click();
        w->TLrob->setText(margin);
        prompter.clear();
        if (name.isEmpty())
            prompter.answer(ui::vbOK); // refused: no file is asked for
        else
            prompter.answerFile(dir.file(name));
        w->Commandtisk->click();
        return w->lastResult;
    };
    const auto box = [&](const QString &pdf, const QString &word) {
        const auto pages = reporttest::pdfWords(pdf);
        for (const auto &w : pages.at(0).words)
            if (w.text == word)
                return w.box;
        return QRectF();
    };
    ASSERT_EQ(print("0", "rob0.pdf"), report::RunResult::Done);
    const QRectF at0 = box(dir.file("rob0.pdf"), "Stran");
    const QRectF title0 = box(dir.file("rob0.pdf"), "Prodaja");
    ASSERT_FALSE(at0.isNull());
    ASSERT_FALSE(title0.isNull());

    const QString wider = "Levi rob 30 mm je za ta izpis prevelik: besedilo bi seglo čez desni rob papirja. "
                          "Zmanjšajte levi rob.";
    const QString narrower = "Levi rob -15 mm je za ta izpis premajhen: besedilo bi seglo čez levi rob papirja. "
                             "Povečajte levi rob.";
    const struct {
        const char *margin;
        double moved; // mm; NAN: refused
        QString word;
    } cases[] = {{"5", 5, {}}, {"-5", -5, {}}, {"30", NAN, wider}, {"-15", NAN, narrower}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.margin);
        auto *w = report::frmOTISK::instance();
        if (!std::isnan(c.moved)) {
            const QString name = QStringLiteral("rob%1.pdf").arg(c.margin);
            ASSERT_EQ(print(c.margin, name), report::RunResult::Done) << prompter.texts().join('\n');
            EXPECT_NEAR(box(dir.file(name), "Stran").left() - at0.left(), c.moved * reporttest::kPointsPerMm,
                        0.5 * reporttest::kPointsPerMm);
            EXPECT_NEAR(box(dir.file(name), "Prodaja").left() - title0.left(), c.moved * reporttest::kPointsPerMm,
                        0.5 * reporttest::kPointsPerMm);
            continue;
        }
        opened.clear();
        EXPECT_EQ(print(c.margin, QString()), report::RunResult::MarginRefused);
        EXPECT_EQ(prompter.calls().size(), 1u) << prompter.texts().join('\n');
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(prompter.last().text, c.word);
        EXPECT_TRUE(w->isVisible());

        prompter.clear();
        prompter.answer(ui::vbOK);
        w->Command2->click();
        EXPECT_EQ(w->lastResult, report::RunResult::MarginRefused);
        EXPECT_EQ(prompter.last().text, c.word);
        auto *z = report::Zaslon::current();
        EXPECT_TRUE(!z || !z->isVisible());
        if (z)
            closePreview(z);
    }
}

// A definition printed on the other orientation than its own: the places of its texts follow the
// sheet printed, so that a head made for the right edge of a lying sheet stands at the right edge
// of an upright one; a text the turned sheet has no room for (below the foot of a lying sheet) is
// refused with a word naming the orientation to choose, printing nothing.
TEST_F(FrmOtiskTest, ATurnedPageKeepsTheHeadOnTheSheetOrIsRefused)
{
    const QString body = "[RS]\r\nRS(0)=\r\nRSNUM=1\r\nSQL11=SELECT st, znesek FROM racuni WHERE st <= 20\r\nCN1=CNZEV\r\n"
                         "[TELO]\r\nNRS=1\r\n[POLJA1]\r\nNP=2\r\nP1='Račun     '\r\nP2='          Znesek'\r\n"
                         "P1D=RS1.st\r\nP2D=RS1.znesek,' #,##0.00'\r\nPF=Arial,9\r\nPX=10\r\nPY=25\r\n[TELO1]\r\nRS=1\r\n";
    // Laid out for lying paper: the page number and the date at its right edge.
    reports.write("POR_LEGA1.INI", text::encodeCp1250("[Ime]\r\nimeizpisa=Ležeči\r\n[NASTAVITVE]\r\nFORMAT=L\r\n"
                                                      "LEVI_ROB=10\r\nZG_ROB=5\r\n[GLAVA]\r\nNT=3\r\n"
                                                      "T1=Pregled računov\r\nT1P=AL,5,1\r\nT2=Stran #STRAN#\r\n"
                                                      "T2P=AD,5,275\r\nT3=Datum izpisa: 31.12.2025\r\nT3P=AD,10,275\r\n"
                                                      + body));
    // Laid out for upright paper: a signature line far below the height of a lying sheet.
    reports.write("POR_LEGA2.INI", text::encodeCp1250("[Ime]\r\nimeizpisa=Pokončni\r\n[NASTAVITVE]\r\nFORMAT=P\r\n"
                                                      "LEVI_ROB=10\r\nZG_ROB=5\r\n[GLAVA]\r\nNT=2\r\n"
                                                      "T1=Pregled računov\r\nT1P=AL,5,1\r\nT2=Stran #STRAN#\r\n"
                                                      "T2P=AD,5,180\r\n[KONEC1]\r\nNT=1\r\nT1=Podpis: ________\r\n"
                                                      "T1P=AL,260,10\r\n" + body));
    report::handover().ImeIzpisa = "POR_LEGA";
    ASSERT_GE(pdfIndex, 0);
    const auto print = [&](const QString &file, bool lying, const QString &pdf) { return printTurned(file, lying, pdf); };

    for (const bool lying : {true, false}) {
        SCOPED_TRACE(lying ? "ležeče" : "pokončno");
        const QString pdf = lying ? "lega1-L.pdf" : "lega1-P.pdf";
        ASSERT_EQ(print("POR_LEGA1.INI", lying, pdf), report::RunResult::Done) << prompter.texts().join('\n');
        const auto pages = reporttest::pdfWords(dir.file(pdf));
        ASSERT_EQ(pages.size(), 1u);
        const double printable = pages[0].size.width() - 6.35 * reporttest::kPointsPerMm;
        QStringList head;
        for (const auto &w : pages[0].words)
            if (w.box.top() < 20 * reporttest::kPointsPerMm && (w.text == "Stran" || w.text == "1" || w.text.startsWith("31.12."))) {
                head << w.text;
                EXPECT_LE(w.box.right(), printable) << w.text;
                // At the right edge of the sheet printed, as on the sheet it was made for.
                EXPECT_GE(w.box.right(), pages[0].size.width() - 25 * reporttest::kPointsPerMm) << w.text;
            }
        EXPECT_EQ(head.size(), 3) << head.join(' ');
    }

    opened.clear();
    EXPECT_EQ(print("POR_LEGA2.INI", true, QString()), report::RunResult::OrientationRefused);
    EXPECT_EQ(prompter.texts(), QStringList({"Izpis je oblikovan za pokončni list papirja: na ležečem bi besedilo "
                                             "seglo čez spodnji rob papirja. Izberite »Pokončno«."}));
    EXPECT_TRUE(opened.isEmpty());
    auto *w = report::frmOTISK::instance();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(print("POR_LEGA2.INI", false, "lega2-P.pdf"), report::RunResult::Done) << prompter.texts().join('\n');
}

// What else an upright page holds below the foot of a lying sheet, a rich-text block (the firm's
// registration at the foot of a letter) and a picture at its own size or stretched, is refused on
// lying paper as a text there is, printing nothing; printed upright, each is in the layout record
// on its page, and no line of the body is taken for one of the foot.
TEST_F(FrmOtiskTest, ATurnedPageKeepsItsPicturesLinesAndRichTextOrIsRefused)
{
    print::setLayoutRecording(true);
    reports.write("REG.RTF", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs16 Registracija: Okrozno sodisce v "
                             "Ljubljani\\par}");
    QImage logo(60, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    ASSERT_TRUE(logo.save(reports.file("NOGA.PNG")));
    const QString head = "[Ime]\r\nimeizpisa=Pokončni\r\n[NASTAVITVE]\r\nFORMAT=P\r\nLEVI_ROB=10\r\nZG_ROB=5\r\n"
                         "[GLAVA]\r\nNT=1\r\nT1=Dopis\r\nT1P=AL,5,1\r\n";
    const QString body = "[RS]\r\nRS(0)=\r\nRSNUM=1\r\nSQL11=SELECT st FROM racuni WHERE st <= 2\r\nCN1=CNZEV\r\n"
                         "[TELO]\r\nNRS=1\r\n[POLJA1]\r\nNP=1\r\nP1='Račun'\r\nP1D=RS1.st\r\nPF=Arial,9\r\nPX=10\r\n"
                         "PY=25\r\n[TELO1]\r\nRS=1\r\n";
    const struct {
        const char *name, *foot;
        bool picture, rich, line;
    } cases[] = {
        {"POR_NOGA1.INI", "[KONEC_STRANI]\r\nNI=1\r\nI1=REG.RTF,262,0\r\nNT=0\r\n", false, true, false},
        {"POR_NOGA2.INI", "[KONEC_STRANI]\r\nNI=1\r\nI1=NOGA.PNG,262,10\r\nNT=0\r\n", true, false, false},
        {"POR_NOGA3.INI", "[KONEC_STRANI]\r\nNI=1\r\nI1=NOGA.PNG,262,10,40,10\r\nNT=0\r\n", true, false, false},
    };
    for (const auto &c : cases)
        reports.write(c.name, text::encodeCp1250(head + QString::fromLatin1(c.foot) + body));
    report::handover().ImeIzpisa = "POR_NOGA";
    ASSERT_GE(pdfIndex, 0);
    const auto print = [&](const QString &file, bool lying, const QString &pdf) { return printTurned(file, lying, pdf); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        EXPECT_EQ(print(c.name, true, QString()), report::RunResult::OrientationRefused) << prompter.texts().join('\n');
        EXPECT_EQ(prompter.texts(), QStringList({"Izpis je oblikovan za pokončni list papirja: na ležečem bi besedilo "
                                                 "seglo čez spodnji rob papirja. Izberite »Pokončno«."}));
        EXPECT_TRUE(opened.isEmpty());

        const QString pdf = QString::fromLatin1(c.name).replace(".INI", ".pdf");
        ASSERT_EQ(print(c.name, false, pdf), report::RunResult::Done) << prompter.texts().join('\n');
        const print::LaidDocument *laid = print::laidDocument(dir.file(pdf));
        ASSERT_TRUE(laid);
        ASSERT_FALSE(laid->pages.empty());
        const print::LaidPage &page = laid->pages.front();
        const double foot = 262 * 1440 / 25.4; // twips from the top of the paper, less the top margin
        int pictures = 0, rich = 0, lines = 0;
        for (const auto &p : page.pictures) {
            EXPECT_GT(p.rect.top(), foot - 1440) << p.source.toStdString();
            EXPECT_LE(p.rect.bottom(), page.setup.pageSize().height()) << p.source.toStdString();
            (p.richText ? rich : pictures) += 1;
            if (p.richText)
                EXPECT_TRUE(p.source.contains("Registracija")) << p.source.toStdString();
        }
        for (const auto &l : page.lines)
            lines += l.from.y() > foot - 1440 ? 1 : 0;
        EXPECT_EQ(pictures > 0, c.picture);
        EXPECT_EQ(rich > 0, c.rich);
        EXPECT_EQ(lines > 0, c.line);
    }
}

TEST(FontKey, TokensGiveNameSizeAndStylesThatStayOn)
{
    report::FontSpec f;
    report::applyFontKey(f, "1,Times New Roman,12,BI");
    EXPECT_EQ(f.name, "Times New Roman");
    EXPECT_EQ(f.size, 12);
    EXPECT_TRUE(f.bold);
    EXPECT_TRUE(f.italic);
    report::applyFontKey(f, ",9,");
    EXPECT_EQ(f.name, "Times New Roman");
    EXPECT_EQ(f.size, 9);
    EXPECT_TRUE(f.bold); // never switched off
    report::applyFontKey(f, "Arial,10,B");
    EXPECT_EQ(f.name, "10"); // three tokens: the size text becomes the name
    EXPECT_EQ(f.size, 9);
}

} // namespace

// The report printer window driven by its controls: the family of definitions, the printer,
// the orientation, the page range, the PDF written and opened, the margin remembered.
#include "report/frmotisk.h"
#include "report/handover.h"
#include "report/zaslon.h"
#include "reportfixture.h"
#include "salesfixture.h"

#include "core/export.h"
#include "core/inifile.h"
#include "platform/office/opener.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>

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
    w->XGumb->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(dir.file("izvoz")));
    EXPECT_TRUE(opened[0].endsWith(".xlsx"));
    EXPECT_FALSE(w->isLoaded());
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

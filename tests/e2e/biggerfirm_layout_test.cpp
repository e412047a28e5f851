// Every report definition of an installation printed on a bigger firm (a year of about 100,000
// ledger postings, every name as long as its column lets it be), as the print windows hand the
// reports over, on upright and on lying paper: the texts the print surface drew on every page
// checked for texts over each other or run together, outside the printable area, wider than or
// cut to their cells; the PDF read back on the first, a middle and the last page confirms it.
#include "lib/generator.h"
#include "longnames.h"
#include "platform/print/printers.h"
#include "printwalk.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "support/layoutcheck.h"
#include "support/pdfprinter.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The bigger firm, written once for the program.
const QString &biggerFirm()
{
    static testsupport::TempDir dir;
    static const QString folder = [] {
        // A few hundred sales documents.
        const QString path = printwalk::writeFirm(dir.path(), 100000, false, [](demo::Options &o) { o.salesLines = 6000; });
        longnames::lengthenNames(path);
        return path;
    }();
    return folder;
}

// The definitions whose pages hold something below a lying sheet's height.
const QStringList kUprightOnly{QStringLiteral("DOK_DOG"), QStringLiteral("POR_DOPIS1")};

class BiggerFirmLayout : public ::testing::Test, public printwalk::PrintChecks {
protected:
    void SetUp() override
    {
        // The firm loaded from its settings file as the main window loads it.
        printwalk::loadFirm(biggerFirm(), [](const QString &) { return true; });
        prompter.allowUnusedAnswers();
    }
    void TearDown() override
    {
        printwalk::closeFirm();
        print::clearLaidDocuments();
    }

    // Prints every definition the report printer offers for what was handed over under
    // `family` to a PDF, upright and lying, and checks its layout.
    void checkHanded(const QString &family)
    {
        SCOPED_TRACE(family.toStdString());
        auto *w = report::frmOTISK::instance();
        ASSERT_TRUE(w->isLoaded());
        ASSERT_EQ(report::handover().ImeIzpisa, family);
        const auto &h = report::handover();
        const auto rs0 = h.Rs0;
        const bool withoutItems = h.DOKBREZPOSTAVK, noStatus = h.Nedovolistatus;
        const QString fax = h.Mfax;
        const int definitions = w->Combotip->count();
        for (int run = 0; run < 2 * definitions; ++run) {
            const int d = run / 2;
            const bool lying = run % 2 == 1;
            if (!w->isLoaded()) {
                // Printing closes the report printer and drops what the caller handed over.
                auto &again = report::handover();
                again.Rs0 = rs0;
                again.DOKBREZPOSTAVK = withoutItems;
                again.Nedovolistatus = noStatus;
                again.Mfax = fax;
                w->Show();
            }
            w->Combotip->setCurrentIndex(d);
            w->Combotip_Click();
            const QString name = QFileInfo(w->definitionPath).completeBaseName();
            SCOPED_TRACE(name.toStdString());
            w->Comboprt->setCurrentIndex(testsupport::pdfPrinterIndex());
            w->Comboprt_Click();
            (lying ? w->Lezece : w->Pokoncno)->click();
            SCOPED_TRACE(lying ? "Ležeče" : "Pokončno");
            const QString keep = testsupport::buildDir() + QStringLiteral("/layout-pdf-bigger");
            QDir().mkpath(keep);
            const QString pdf = keep + QLatin1Char('/') + name + (lying ? QStringLiteral("-L") : QStringLiteral("-P"))
                                + QStringLiteral(".pdf");
            QFile::remove(pdf);
            // The letters and agreements carry the firm's registration footer (a rich-text block at
            // 262 mm), which a lying sheet (210 mm) cannot hold: printed lying they are refused in
            // words, and nothing is written.
            if (lying && kUprightOnly.contains(name.toUpper())) {
                prompter.answer(ui::vbOK);
                w->Commandtisk->click();
                EXPECT_EQ(w->lastResult, report::RunResult::OrientationRefused);
                EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("pokončni list papirja")))
                    << prompter.last().text.toStdString();
                EXPECT_FALSE(QFile::exists(pdf));
                checked << QFileInfo(w->definitionPath).fileName().toUpper();
                continue;
            }
            prompter.answerFile(pdf);
            w->Commandtisk->click();
            ASSERT_EQ(w->lastResult, report::RunResult::Done) << prompter.texts().join(QLatin1Char('\n')).toStdString();
            const QStringList f = testsupport::sampledPdfLayoutFaults(pdf, name);
            // Every fault kept beside the PDF, for looking at.
            QFile list(pdf.chopped(4) + QStringLiteral(".txt"));
            if (list.open(QIODevice::WriteOnly))
                list.write((f.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
            EXPECT_TRUE(f.isEmpty()) << testsupport::pdfPageCount(pdf) << " pages, " << f.size()
                                     << " faults (all of them in " << list.fileName().toStdString()
                                     << "), the first ones:\n"
                                     << f.mid(0, 12).join(QLatin1Char('\n')).toStdString();
            print::clearLaidDocuments();
            checked << QFileInfo(w->definitionPath).fileName().toUpper();
        }
        if (w->isLoaded())
            w->close();
    }
    void onHanded(const QString &family) override { checkHanded(family); }

    // The walks through the print windows, each walked once in the program: by its own test, or
    // by the last test when a filter left that test out.
    enum class Walk { OpenItems, BalanceSheets, Sales, Partners, Plans, Statements, Count };
    void walk(Walk which)
    {
        walked.insert(int(which));
        const printwalk::Period year{QStringLiteral("01.01.2025"), QStringLiteral("31.12.2025")};
        switch (which) {
        case Walk::OpenItems:
            printwalk::openItemsAndBalanceLists(*this);
            break;
        case Walk::BalanceSheets:
            printwalk::balanceSheetForms(*this);
            break;
        case Walk::Sales:
            printwalk::salesAndStock(*this, {year, year, year, QStringLiteral("31.12.2025"), year});
            break;
        case Walk::Partners:
            printwalk::partnersLettersAndAgreements(*this, biggerFirm());
            break;
        case Walk::Plans:
            printwalk::projectPlans(*this);
            break;
        case Walk::Statements:
            printwalk::statementPrintouts(*this, year);
            break;
        case Walk::Count:
            break;
        }
    }
    void walkTheRest()
    {
        for (int i = 0; i < int(Walk::Count); ++i) {
            if (walked.contains(i))
                continue;
            SCOPED_TRACE(testing::Message() << "walk " << i << ", not run by its own test");
            // Each walk begins on the firm freshly loaded, as in its own test.
            TearDown();
            SetUp();
            walk(Walk(i));
        }
    }

    testsupport::TempDir windir;
    testsupport::EnvGuard home{"ZEV_HOME", biggerFirm()};
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
    static QStringList checked; // the definition files checked so far
    static QSet<int> walked;
};

QStringList BiggerFirmLayout::checked;
QSet<int> BiggerFirmLayout::walked;

} // namespace

TEST_F(BiggerFirmLayout, OpenItemsAndBalanceLists)
{
    walk(Walk::OpenItems);
}

TEST_F(BiggerFirmLayout, BalanceSheetForms)
{
    walk(Walk::BalanceSheets);
}

TEST_F(BiggerFirmLayout, SalesAndStock)
{
    walk(Walk::Sales);
}

TEST_F(BiggerFirmLayout, PartnersLettersAndAgreements)
{
    walk(Walk::Partners);
}

TEST_F(BiggerFirmLayout, ProjectPlans)
{
    walk(Walk::Plans);
}

TEST_F(BiggerFirmLayout, StatementPrintouts)
{
    walk(Walk::Statements);
}

// Runs last (the order of the file): every definition the installation holds was checked. The
// walks whose tests did not run in this program (a filter left them out) are walked here.
TEST_F(BiggerFirmLayout, EveryDefinitionOfTheInstallationWasChecked)
{
    walkTheRest();
    const QStringList files =
        QDir(biggerFirm()).entryList({QStringLiteral("POR_*.INI"), QStringLiteral("DOK_*.INI")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &f : files)
        EXPECT_TRUE(checked.contains(f.toUpper())) << f.toStdString();
}

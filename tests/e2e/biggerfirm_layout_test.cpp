// Every report definition of an installation printed on a bigger firm (a year of about 100,000
// ledger postings), as the print windows hand the reports over: the texts the print surface
// drew on every page checked for texts over each other or run together, outside the printable
// area, wider than or cut to their cells; the PDF read back on the first, a middle and the last
// page confirms it.
#include "communication/agreements.h"
#include "communication/letters.h"
#include "core/globals.h"
#include "core/registry.h"
#include "ledger_reports/izpis_bilobrazcev.h"
#include "ledger_reports/odprte.h"
#include "ledger_reports/requestcommon.h"
#include "ledger_reports/salodprte.h"
#include "lib/generator.h"
#include "obol/obolstate.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "obolprint/fixedreport.h"
#include "obolprint/izpisobol.h"
#include "obolprint/printframe.h"
#include "obolprint/realization.h"
#include "obolprint/register.h"
#include "partners/izpispart.h"
#include "planning/printparams.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/shape.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "platform/vb/datetime.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "sales_reports/fkn.h"
#include "sales_reports/invliste.h"
#include "sales_reports/izdaje.h"
#include "sales_reports/izdart.h"
#include "sales_reports/rekapizd.h"
#include "sales_reports/stockhold.h"
#include "support/layoutcheck.h"
#include "support/pdfprinter.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The bigger firm, written once for the program.
const QString &biggerFirm()
{
    static testsupport::TempDir dir;
    static const QString folder = [] {
        demo::Options o;
        o.folder = dir.path();
        o.postings = 100000;
        o.salesLines = 6000; // a few hundred sales documents
        o.year = 2025;
        o.archive = false;
        o.created = QDateTime(QDate(2025, 1, 2), QTime(8, 0));
        demo::generateInstallation(o);
        return QDir(dir.path()).absolutePath();
    }();
    return folder;
}

class BiggerFirmLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString home = biggerFirm();
        db::registerDataShaping();
        core::resetGlobals();
        report::resetHandover();
        // The firm loaded from its settings file as the main window loads it.
        QDir::setCurrent(home);
        auto &s = core::settings();
        s.reportsFolder = home + QLatin1Char('/');
        s.iniFile = home + QStringLiteral("/ZEV.ini");
        s.obolIniPath = home + QStringLiteral("/OBOL.ini");
        s.obolIzbrani.clear();
        s.obolVspTable = QStringLiteral("OBOLVSP");
        core::user().programCode = QStringLiteral("ZE");
        core::user().userLevel = QStringLiteral("00");
        core::createConnections();
        core::RegistryHost host;
        core::odpribaze(host);
        office::setFileOpener([](const QString &) { return true; });
        print::refreshPrinters();
        prompter.allowUnusedAnswers();
    }
    void TearDown() override
    {
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        office::setFileOpener({});
        report::resetHandover();
        auto &c = core::connections();
        for (const auto &cn : {c.cnPart, c.cnTol, c.cnGax, c.cnGaxShape, c.cnGK, c.cnGKShape, c.cnZev, c.cnZevShape})
            core::closeQuietly(cn);
        core::resetGlobals();
        QDir::setCurrent(QDir::tempPath());
        print::clearLaidDocuments();
    }

    // Prints every definition the report printer offers for what was handed over under
    // `family` to a PDF and checks its layout.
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
        for (int d = 0; d < definitions; ++d) {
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
            const QString keep = testsupport::buildDir() + QStringLiteral("/layout-pdf-bigger");
            QDir().mkpath(keep);
            const QString pdf = keep + QLatin1Char('/') + name + QStringLiteral(".pdf");
            QFile::remove(pdf);
            prompter.answerFile(pdf);
            w->Commandtisk->click();
            ASSERT_EQ(w->lastResult, report::RunResult::Done) << prompter.texts().join(QLatin1Char('\n')).toStdString();
            const QStringList f = testsupport::sampledPdfLayoutFaults(pdf, name);
            EXPECT_TRUE(f.isEmpty()) << testsupport::pdfPageCount(pdf) << " pages, " << f.size()
                                     << " faults, the first ones:\n"
                                     << f.mid(0, 12).join(QLatin1Char('\n')).toStdString();
            print::clearLaidDocuments();
            checked << QFileInfo(w->definitionPath).fileName().toUpper();
        }
        if (w->isLoaded())
            w->close();
    }
    void checkRequest(const ledger_reports::Request &r)
    {
        ledger_reports::handOver(r);
        checkHanded(r.name);
    }
    void checkShown(const QString &family)
    {
        report::frmOTISK::instance()->Show();
        checkHanded(family);
    }

    testsupport::TempDir windir;
    testsupport::EnvGuard home{"ZEV_HOME", biggerFirm()};
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
    static QStringList checked; // the definition files checked so far
};

QStringList BiggerFirmLayout::checked;

} // namespace

TEST_F(BiggerFirmLayout, OpenItemsAndBalanceLists)
{
    for (const bool overdue : {false, true}) {
        ledger_reports::OdprteInput in;
        in.datumdo = QStringLiteral("31.12.2025");
        in.konto = QStringLiteral("1200");
        in.samoZapadle = overdue;
        checkRequest(ledger_reports::buildOdprte(in));
    }
    for (const bool overdue : {false, true})
        for (const char *currency : {"", "USD"}) {
            ledger_reports::SalodprteInput in;
            in.datumdo = QStringLiteral("31.12.2025");
            in.samoZapadle = overdue;
            in.skl = QString::fromLatin1(currency);
            if (!in.skl.isEmpty())
                in.konto = QStringLiteral("1210");
            checkRequest(ledger_reports::buildSalodprte(in));
        }
    for (const bool withBalance : {false, true}) {
        ledger_reports::SalprometaInput in;
        in.datumod = QStringLiteral("01.01.2025");
        in.datumdo = QStringLiteral("31.12.2025");
        in.konto = QStringLiteral("1200");
        in.konto2 = QStringLiteral("2200");
        in.onlyWithBalance = withBalance;
        checkRequest(ledger_reports::buildSalprometa(in));
    }
}

TEST_F(BiggerFirmLayout, BalanceSheetForms)
{
    for (const bool thousands : {false, true}) {
        auto *w = new ledger_reports::Izpis_bilobrazcev;
        w->show();
        w->datumdo->setMaskedText(QStringLiteral("31.12.2025"));
        w->obrazec->combo->setEditText(QStringLiteral("IPI"));
        ASSERT_TRUE(w->obrazec->combo->validateNow());
        (thousands ? w->Option2 : w->Option1)->setChecked(true);
        w->Dodaj->click();
        QCoreApplication::processEvents();
        checkHanded(thousands ? QStringLiteral("POR_biltisoc") : QStringLiteral("POR_bilobrazci"));
    }
}

TEST_F(BiggerFirmLayout, SalesAndStock)
{
    sales_reports::StockHold stock;
    for (const bool aggregated : {false, true}) {
        sales_reports::IzdartInput in;
        in.datumod = QStringLiteral("01.01.2025");
        in.datumdo = QStringLiteral("31.12.2025");
        in.aggregated = aggregated;
        checkRequest(sales_reports::buildIzdart(in));
    }
    {
        sales_reports::IzdajeInput in;
        in.datumod = QStringLiteral("01.01.2025");
        in.datumdo = QStringLiteral("31.12.2025");
        checkRequest(sales_reports::buildIzdaje(in));
    }
    {
        sales_reports::FknInput in;
        in.datumod = QStringLiteral("01.01.2025");
        in.datumdo = QStringLiteral("31.12.2025");
        in.kinds = {QString::fromUtf8("Računi (RAC)"), QStringLiteral("Dobropisi (DBR)")};
        checkRequest(sales_reports::buildFkn(in));
    }
    {
        sales_reports::InvlisteInput in;
        in.dan = QStringLiteral("31.12.2025");
        checkRequest(sales_reports::buildInvliste(in));
    }
    {
        sales_reports::RekapInput in;
        in.datumod = QStringLiteral("01.01.2025");
        in.datumdo = QStringLiteral("31.12.2025");
        checkRequest(sales_reports::buildRekap(in));
    }
}

TEST_F(BiggerFirmLayout, PartnersLettersAndAgreements)
{
    partners::PrintCriteria criteria;
    report::handover().ImeIzpisa = QStringLiteral("POR_SIFPART");
    report::handover().reportParams = partners::partnerListParams(criteria);
    checkShown(QStringLiteral("POR_SIFPART"));

    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(QStringLiteral("SELECT idepa, KLJUC FROM dogovori ORDER BY idepa"), core::connections().cnPart,
             db::adOpenStatic, db::adLockReadOnly);
    ASSERT_FALSE(rs->EOF());
    const QString partner = rs->Fields(QStringLiteral("idepa")).Value().toString();
    const vb::Variant key = rs->Fields(QStringLiteral("KLJUC")).Value();

    QFile body(QDir(biggerFirm()).filePath(QStringLiteral("Dopis.rtf")));
    ASSERT_TRUE(body.open(QIODevice::WriteOnly));
    body.write("{\\rtf1\\ansi {\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Spo\\'9atovani, besedilo dopisa.\\par}");
    body.close();
    const QStringList templates = communication::letterTemplates(core::settings().reportsFolder);
    ASSERT_FALSE(templates.isEmpty());
    const auto letter = communication::letterHandover(templates[0], vb::Variant(partner), vb::Variant(),
                                                      body.fileName());
    report::handover().ImeIzpisa = letter.reportName;
    report::handover().reportParams = letter.params;
    checkShown(letter.reportName);

    report::handover().reportParams.assign(3, vb::Variant());
    report::handover().reportParams[2] = vb::Variant(communication::agreementCondition(partner, key));
    report::handover().ImeIzpisa = QStringLiteral("DOK_DOG");
    checkShown(QStringLiteral("DOK_DOG"));
}

TEST_F(BiggerFirmLayout, ProjectPlans)
{
    for (const auto kind : {planning::PlanReport::Summary, planning::PlanReport::Analytic}) {
        ledger_reports::Request r;
        r.name = planning::planReportInfo(kind).reportName;
        r.params = planning::planReportParams(kind, vb::DateSerial(2025, 12, 31), QStringLiteral("31.12.2025"),
                                              QString(), QString());
        checkRequest(r);
    }
}

TEST_F(BiggerFirmLayout, StatementPrintouts)
{
    {
        auto w = std::make_unique<obol::RukObol>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->setProgressFactory([] { return std::make_unique<obol::BuildProgress>(); });
        w->setSleep([](int) {});
        w->prviPrikaz = false;
        w->datumod->setMaskedText(QStringLiteral("01.01.2025"));
        w->datumdo->setMaskedText(QStringLiteral("31.12.2025"));
        w->Command1_Click();
        w->Option1->setChecked(true);
        w->Option1_Click();
        w->mnurealizacija_Click();
        checkHanded(QStringLiteral("POR_realizacija"));
        w->close();
    }
    obolprint::registerWindows();
    obolprint::PrintFrame::setWaitInterval(5);
    auto w = std::make_unique<obol::ZevObol>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setProgressFactory([] { return std::make_unique<obol::BuildProgress>(); });
    w->resize(1200, 700);
    w->show();
    w->datumod->setMaskedText(QStringLiteral("01.03.2025"));
    w->datumdo->setMaskedText(QStringLiteral("31.03.2025"));
    w->Form_Activate();
    w->kreiraj->click();
    ASSERT_TRUE(w->state().obolOdprt);
    w->Option1->setChecked(true);
    w->Option1_Click();

    w->menutiskaj->trigger();
    auto *sheet = obolprint::IzpisObol::instance(true, nullptr);
    ASSERT_TRUE(sheet->isVisible());
    sheet->Combo1->setEditText(QStringLiteral("3"));
    sheet->Dodaj->click();
    checkHanded(QStringLiteral("POR_OBOL1"));

    w->datumodP->setMaskedText(QStringLiteral("01.02.2025"));
    w->datumdop->setMaskedText(QStringLiteral("28.02.2025"));
    w->Check3->click();
    w->menutiskaj->trigger();
    sheet = obolprint::IzpisObol::instance(true, nullptr);
    sheet->Dodaj->click();
    checkHanded(QStringLiteral("POR_OBOLP"));
    w->Check3->click();

    obolprint::printRealization(*w);
    checkHanded(QStringLiteral("POR_Krealizacija"));

    const auto params = obolprint::fixedReportParams(QStringLiteral("01.03.2025"), QStringLiteral("31.03.2025"),
                                                     QStringLiteral("1"), QStringLiteral("99999"));
    report::handover().ImeIzpisa = QStringLiteral("POR_OBOLPOR");
    report::handover().reportParams = params;
    report::handover().Rs0 = obolprint::kreirajRS(params);
    checkShown(QStringLiteral("POR_OBOLPOR"));
    w->close();
    obolprint::PrintFrame::setWaitInterval(1000);
}

// Runs last (the order of the file): every definition the installation holds was checked.
TEST_F(BiggerFirmLayout, EveryDefinitionOfTheInstallationWasChecked)
{
    if (::testing::GTEST_FLAG(filter) != "*")
        GTEST_SKIP() << "only with the whole program";
    const QStringList files =
        QDir(biggerFirm()).entryList({QStringLiteral("POR_*.INI"), QStringLiteral("DOK_*.INI")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &f : files)
        EXPECT_TRUE(checked.contains(f.toUpper())) << f.toStdString();
}

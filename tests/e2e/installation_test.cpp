// A fresh installation as the demo writer makes it, loaded from its ZEV.ini as the program loads
// it, prints every report the program's print windows hand to the report printer: each report
// name finds its definition in the installation, and the PDF printer writes at least one page.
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
#include "platform/text/codepage.h"
#include "support/testprompter.h"
#include "platform/vb/datetime.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "sales_reports/fkn.h"
#include "sales_reports/invliste.h"
#include "sales_reports/izdaje.h"
#include "sales_reports/izdart.h"
#include "sales_reports/rekapizd.h"
#include "sales_reports/stockhold.h"
#include "support/pdfprinter.h"
#include "support/testsupport.h"
#include "support/xlsxcontent.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The installation, written once for the program: a small firm keeps the run short.
const QString &installation()
{
    static testsupport::TempDir dir;
    static const QString folder = [] {
        demo::Options o;
        o.folder = dir.path();
        o.postings = 600;
        o.year = 2025;
        o.archive = false;
        o.created = QDateTime(QDate(2025, 1, 2), QTime(8, 0));
        demo::generateInstallation(o);
        return QDir(dir.path()).absolutePath();
    }();
    return folder;
}

class InstallationPrints : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString home = installation();
        db::registerDataShaping();
        core::resetGlobals();
        report::resetHandover();
        // What the main window does before it loads the firm: the program folder current, the
        // settings file in it, the OBOL variant from OBOL.ini (the base variant in the demo).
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
        office::setFileOpener([](const QString &path) {
            opened << path;
            return true;
        });
        print::refreshPrinters();
        prompter.allowUnusedAnswers();
        // The word of an export that has nothing to write is an OK-only box the tests read back.
        prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &c) {
            if (c.kind != ui::ScriptedPrompter::Kind::MsgBox || c.title != QStringLiteral("Izvoz"))
                ui::failTestOnPromptProblem(c);
        });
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
    }

    // What the print window handed over, kept across the runs: every button of the report
    // printer closes it, and closing drops the caller's recordset and switches.
    struct Handed {
        std::shared_ptr<db::Recordset> rs0;
        bool withoutItems = false, noStatus = false;
        QString fax;
    };
    static Handed handed()
    {
        const auto &h = report::handover();
        return {h.Rs0, h.DOKBREZPOSTAVK, h.Nedovolistatus, h.Mfax};
    }
    static void reopen(const Handed &again, int definition)
    {
        auto *w = report::frmOTISK::instance();
        if (!w->isLoaded()) {
            auto &h = report::handover();
            h.Rs0 = again.rs0;
            h.DOKBREZPOSTAVK = again.withoutItems;
            h.Nedovolistatus = again.noStatus;
            h.Mfax = again.fax;
            w->Show();
        }
        w->Combotip->setCurrentIndex(definition);
        w->Combotip_Click();
    }

    // Prints every definition the report printer offers for what the print window handed over
    // on the PDF printer and reads the file back; then presses the spreadsheet and the CSV
    // buttons for it and finds their rows in the PDF.
    void printHanded(const QString &family)
    {
        SCOPED_TRACE(family.toStdString());
        auto *w = report::frmOTISK::instance();
        ASSERT_TRUE(w->isLoaded());
        ASSERT_EQ(report::handover().ImeIzpisa, family);
        ASSERT_FALSE(w->definitionPath.isEmpty()) << "no definition of " << family.toStdString();
        EXPECT_EQ(QFileInfo(w->definitionPath).absolutePath(), installation());
        const Handed again = handed();
        const int definitions = w->Combotip->count();
        for (int d = 0; d < definitions; ++d) {
            reopen(again, d);
            const QString name = QFileInfo(w->definitionPath).completeBaseName();
            SCOPED_TRACE(name.toStdString());
            const int pdfIndex = testsupport::pdfPrinterIndex();
            ASSERT_GE(pdfIndex, 0);
            w->Comboprt->setCurrentIndex(pdfIndex);
            w->Comboprt_Click();
            const QString pdf = out.file(name + QStringLiteral(".pdf"));
            prompter.answerFile(pdf);
            w->Commandtisk->click();
            EXPECT_EQ(w->lastResult, report::RunResult::Done) << prompter.texts().join(QLatin1Char('\n')).toStdString();
            EXPECT_GE(pdfPages(pdf), 1);
            const QString pdfText = testsupport::pdfText(pdf);
            EXPECT_FALSE(pdfText.trimmed().isEmpty());
            // The first page kept as a picture for looking at.
            const QString shots = testsupport::buildDir() + QStringLiteral("/e2e-screens");
            QDir().mkpath(shots);
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                           QStringLiteral("1"), pdf, shots + QLatin1Char('/') + name});
            exportsMatch(again, d, pdfText);
        }
        printed << family;
    }

    // The spreadsheet and the CSV file of the chosen definition: written without a message, and
    // every text of their rows stands in the PDF.
    void exportsMatch(const Handed &again, int definition, const QString &pdfText)
    {
        auto *w = report::frmOTISK::instance();
        const QString flat = pdfText.simplified();
        const auto missing = [&](const QStringList &texts) {
            QStringList out;
            // The page number is the one text a document without pages cannot have.
            static const QRegularExpression pageNumber(QStringLiteral("^Stran \\d+$"));
            for (const QString &t : texts) {
                const QString key = t.simplified().left(12).trimmed();
                bool number = false;
                QString(key).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&number);
                if (!key.isEmpty() && !number && !pageNumber.match(key).hasMatch() && !flat.contains(key))
                    out << key;
            }
            return out;
        };

        reopen(again, definition);
        opened.clear();
        const size_t said = prompter.calls().size();
        w->XGumb->click();
        QStringList cells;
        if (opened.isEmpty()) {
            // Nothing to export: said so, and no workbook.
            ASSERT_EQ(prompter.calls().size(), said + 1);
            EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("Izpis nima ničesar"))) << prompter.last().text.toStdString();
        } else {
            EXPECT_EQ(prompter.calls().size(), said) << prompter.texts().join(QLatin1Char('\n')).toStdString();
            ASSERT_EQ(opened.size(), 1);
            for (int sheet = 1;; ++sheet) {
                const testsupport::XlsxSheet s = testsupport::readXlsx(opened[0], sheet);
                if (!s.valid)
                    break;
                for (const auto &c : s.cells)
                    cells << c.value;
            }
            EXPECT_FALSE(cells.isEmpty()) << "an empty workbook";
        }
        const QStringList notInPdf = missing(cells);
        EXPECT_TRUE(notInPdf.isEmpty()) << "spreadsheet texts not in the PDF: " << notInPdf.join(QStringLiteral(" | ")).toStdString();

        reopen(again, definition);
        const QString csv = out.file(QFileInfo(w->definitionPath).completeBaseName() + QStringLiteral(".csv"));
        prompter.answerFile(csv);
        const size_t before = prompter.calls().size();
        w->Command5->click();
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << csv.toStdString();
        QStringList fields;
        for (const QString &line : text::decodeCp1250(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            for (QString field : line.split(QLatin1Char(';')))
                fields << field.remove(QLatin1Char('"'));
        // The save dialog; and a word when the file stayed empty.
        EXPECT_EQ(prompter.calls().size(), before + (fields.isEmpty() ? 2 : 1)) << prompter.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(fields.isEmpty(), cells.isEmpty()) << "the CSV file and the workbook differ in what they hold";
        const QStringList csvNotInPdf = missing(fields);
        EXPECT_TRUE(csvNotInPdf.isEmpty()) << "CSV texts not in the PDF: " << csvNotInPdf.join(QStringLiteral(" | ")).toStdString();
    }

    // A request of a report window, handed over as the window hands it, then printed.
    void printRequest(const ledger_reports::Request &r)
    {
        ledger_reports::handOver(r);
        printHanded(r.name);
    }

    testsupport::TempDir windir;
    testsupport::EnvGuard home{"ZEV_HOME", installation()};
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    testsupport::TempDir out;
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
    static QStringList printed;
    static QStringList opened;
};

QStringList InstallationPrints::printed;
QStringList InstallationPrints::opened;

TEST_F(InstallationPrints, TheFolderOfTheReportsIsTheInstallation)
{
    EXPECT_EQ(QDir(core::settings().reportsFolder).absolutePath(), installation());
    EXPECT_TRUE(QFileInfo::exists(QDir(installation()).filePath(QStringLiteral("FAX.INI"))));
}

TEST_F(InstallationPrints, OpenItemsAndBalanceLists)
{
    for (const bool overdue : {false, true}) {
        ledger_reports::OdprteInput in;
        in.datumdo = QStringLiteral("31.12.2025");
        in.konto = QStringLiteral("1200");
        in.samoZapadle = overdue;
        printRequest(ledger_reports::buildOdprte(in));
    }
    for (const bool overdue : {false, true})
        for (const char *currency : {"", "USD"}) {
            ledger_reports::SalodprteInput in;
            in.datumdo = QStringLiteral("31.12.2025");
            in.samoZapadle = overdue;
            in.skl = QString::fromLatin1(currency);
            if (!in.skl.isEmpty())
                in.konto = QStringLiteral("1210");
            printRequest(ledger_reports::buildSalodprte(in));
        }
    for (const bool withBalance : {false, true}) {
        ledger_reports::SalprometaInput in;
        in.datumod = QStringLiteral("01.01.2025");
        in.datumdo = QStringLiteral("31.12.2025");
        in.konto = QStringLiteral("1200");  // customers
        in.konto2 = QStringLiteral("2200"); // suppliers
        in.onlyWithBalance = withBalance;
        printRequest(ledger_reports::buildSalprometa(in));
    }
}

TEST_F(InstallationPrints, BalanceSheetForms)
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
        printHanded(thousands ? QStringLiteral("POR_biltisoc") : QStringLiteral("POR_bilobrazci"));
    }
}

TEST_F(InstallationPrints, SalesAndStock)
{
    // What a sales window holds of the stock database while it is open.
    sales_reports::StockHold stock;
    for (const bool aggregated : {false, true}) {
        sales_reports::IzdartInput in;
        in.datumod = QStringLiteral("01.04.2025");
        in.datumdo = QStringLiteral("30.04.2025");
        in.aggregated = aggregated;
        printRequest(sales_reports::buildIzdart(in));
    }
    {
        sales_reports::IzdajeInput in;
        in.datumod = QStringLiteral("01.02.2025");
        in.datumdo = QStringLiteral("28.02.2025");
        printRequest(sales_reports::buildIzdaje(in));
    }
    {
        sales_reports::FknInput in;
        in.datumod = QStringLiteral("01.01.2025");
        in.datumdo = QStringLiteral("31.03.2025");
        in.kinds = {QString::fromUtf8("Računi (RAC)"), QStringLiteral("Dobropisi (DBR)")};
        printRequest(sales_reports::buildFkn(in));
    }
    {
        sales_reports::InvlisteInput in;
        in.dan = QStringLiteral("31.01.2025");
        printRequest(sales_reports::buildInvliste(in));
    }
    {
        sales_reports::RekapInput in;
        in.datumod = QStringLiteral("01.03.2025");
        in.datumdo = QStringLiteral("31.03.2025");
        printRequest(sales_reports::buildRekap(in));
    }
}

TEST_F(InstallationPrints, PartnersLettersAndAgreements)
{
    // The partner list, as its print window hands it over.
    partners::PrintCriteria criteria;
    report::handover().ImeIzpisa = QStringLiteral("POR_SIFPART");
    report::handover().reportParams = partners::partnerListParams(criteria);
    report::frmOTISK::instance()->Show();
    printHanded(QStringLiteral("POR_SIFPART"));

    // A letter to the first partner with an agreement, and that agreement.
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(QStringLiteral("SELECT idepa, KLJUC FROM dogovori ORDER BY idepa"), core::connections().cnPart,
             db::adOpenStatic, db::adLockReadOnly);
    ASSERT_FALSE(rs->EOF());
    const QString partner = rs->Fields(QStringLiteral("idepa")).Value().toString();
    const vb::Variant key = rs->Fields(QStringLiteral("KLJUC")).Value();

    QFile body(QDir(installation()).filePath(QStringLiteral("Dopis.rtf")));
    ASSERT_TRUE(body.open(QIODevice::WriteOnly));
    body.write("{\\rtf1\\ansi {\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Spo\\'9atovani, besedilo dopisa.\\par}");
    body.close();
    const QStringList templates = communication::letterTemplates(core::settings().reportsFolder);
    ASSERT_FALSE(templates.isEmpty());
    const auto letter = communication::letterHandover(templates[0], vb::Variant(partner), vb::Variant(),
                                                      body.fileName());
    report::handover().ImeIzpisa = letter.reportName;
    report::handover().reportParams = letter.params;
    report::frmOTISK::instance()->Show();
    printHanded(letter.reportName);
    report::frmOTISK::instance()->close();

    report::handover().reportParams.assign(3, vb::Variant());
    report::handover().reportParams[2] = vb::Variant(communication::agreementCondition(partner, key));
    report::handover().ImeIzpisa = QStringLiteral("DOK_DOG");
    report::frmOTISK::instance()->Show();
    printHanded(QStringLiteral("DOK_DOG"));
}

TEST_F(InstallationPrints, ProjectPlans)
{
    for (const auto kind : {planning::PlanReport::Summary, planning::PlanReport::Analytic}) {
        ledger_reports::Request r;
        r.name = planning::planReportInfo(kind).reportName;
        r.params = planning::planReportParams(kind, vb::DateSerial(2025, 12, 31), QStringLiteral("31.12.2025"),
                                              QString(), QString());
        printRequest(r);
    }
}

TEST_F(InstallationPrints, StatementPrintouts)
{
    // The period window's realization.
    {
        auto w = std::make_unique<obol::RukObol>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->setProgressFactory([] { return std::make_unique<obol::BuildProgress>(); });
        w->setSleep([](int) {});
        w->prviPrikaz = false;
        w->datumod->setMaskedText(QStringLiteral("01.03.2025"));
        w->datumdo->setMaskedText(QStringLiteral("31.03.2025"));
        w->Command1_Click();
        w->Option1->setChecked(true);
        w->Option1_Click();
        w->mnurealizacija_Click();
        printHanded(QStringLiteral("POR_realizacija"));
        w->close();
    }
    // The cumulative window: a statement sheet, the plan comparison sheet, the realization and
    // the fixed-layout report.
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
    printHanded(QStringLiteral("POR_OBOL1"));

    w->datumodP->setMaskedText(QStringLiteral("01.02.2025"));
    w->datumdop->setMaskedText(QStringLiteral("28.02.2025"));
    w->Check3->click();
    w->menutiskaj->trigger();
    sheet = obolprint::IzpisObol::instance(true, nullptr);
    sheet->Dodaj->click();
    printHanded(QStringLiteral("POR_OBOLP"));
    w->Check3->click();

    obolprint::printRealization(*w);
    printHanded(QStringLiteral("POR_Krealizacija"));

    const auto params = obolprint::fixedReportParams(QStringLiteral("01.03.2025"), QStringLiteral("31.03.2025"),
                                                     QStringLiteral("1"), QStringLiteral("99999"));
    report::handover().ImeIzpisa = QStringLiteral("POR_OBOLPOR");
    report::handover().reportParams = params;
    report::handover().Rs0 = obolprint::kreirajRS(params);
    report::frmOTISK::instance()->Show();
    printHanded(QStringLiteral("POR_OBOLPOR"));
    w->close();
    obolprint::PrintFrame::setWaitInterval(1000);
}

// Runs last (the order of the file): every report name the print windows pass was printed.
TEST_F(InstallationPrints, EveryReportOfThePrintWindowsWasPrinted)
{
    const QStringList families = {
        "POR_odprte", "POR_zapadle", "POR_salodprte", "POR_saldevodprte", "POR_salzapadle", "POR_saldevzapadle",
        "POR_salprometa", "POR_salprometa1", "POR_bilobrazci", "POR_biltisoc", "POR_IZDPOST", "POR_IZDART",
        "POR_IZDmat", "POR_FK", "POR_invlista", "POR_IZDREKAP", "POR_SIFPART", "POR_DOPIS1", "DOK_DOG", "POR_plan",
        "POR_aplan", "POR_realizacija", "POR_OBOL1", "POR_OBOLP", "POR_Krealizacija", "POR_OBOLPOR"};
    if (::testing::GTEST_FLAG(filter) != "*")
        GTEST_SKIP() << "only with the whole program";
    for (const QString &f : families)
        EXPECT_TRUE(printed.contains(f)) << f.toStdString();
}

} // namespace

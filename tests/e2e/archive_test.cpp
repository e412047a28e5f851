// Ledger figures of a date before the working year, asked for where the firm keeps the years
// before it in a ledger archive: the plan printouts read them from the archive, as the indicators
// do; the open-items, balance-list and balance-sheet windows, which read the working year's
// ledger, say that the date lies outside it and hand nothing over.
#include "archivefirm.h"
#include "core/globals.h"
#include "ledger_reports/izpis_bilobrazcev.h"
#include "ledger_reports/izpis_odprtih.h"
#include "ledger_reports/izpis_salodprtih.h"
#include "planning/printdialog.h"
#include "printwalk.h"
#include "report/frmotisk.h"
#include "support/reportpdf.h"
#include "support/testprompter.h"

#include "platform/grid/maskeddatebox.h"
#include "platform/vb/datetime.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

class ArchivedYear : public archivefirm::FirmTest {
protected:
    void SetUp() override
    {
        FirmTest::SetUp();
        ASSERT_EQ(core::settings().workingYear, 2025);
        ASSERT_NE(core::connections().cnGKArh, core::connections().cnGKShape) << "no archive of its own";
    }
};

// The project's actual costs and revenues up to a date, as the plans count them, summed from
// the ledger file `file`.
struct Actual {
    QString costs, revenues;
};
Actual actualOf(const QString &file, const QString &project, const QString &isoTo)
{
    const auto r = archivefirm::rows(
        file, QStringLiteral("SELECT printf('%.2f', TOTAL(sitdebet)), printf('%.2f', TOTAL(sitkredit)) FROM PROMET "
                             "WHERE strm = '%1' AND dur <= '%2' AND temeljnica NOT LIKE 'Z4_%' AND temeljnica NOT LIKE "
                             "'Z7_%' AND (konto LIKE '4%' OR konto LIKE '7%') AND konto NOT LIKE '49%' AND konto NOT "
                             "LIKE '700%' AND konto NOT LIKE '720%' AND konto NOT LIKE '730%' AND status IS NOT 'S'")
                  .arg(project, isoTo));
    return {testsupport::money(r.at(0).at(0).toDouble()), testsupport::money(r.at(0).at(1).toDouble())};
}

QString printedAfter(const QString &text, const QString &label)
{
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral("\\s*(-?[\\d.]+,\\d\\d)"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

TEST_F(ArchivedYear, PlansReadTheFiguresOfAnArchivedYearFromTheArchive)
{
    // A project of the plans with costs in the archived year.
    const auto plans = archivefirm::rows("ZEV.MDB", "SELECT projekt FROM stroskovniplan ORDER BY projekt");
    QString project;
    for (const QStringList &p : plans)
        if (actualOf("GKARH.MDB", p[0], "2024-12-31").costs != "0,00") {
            project = p[0];
            break;
        }
    ASSERT_FALSE(project.isEmpty()) << "no planned project has costs in the archive";
    const Actual archived = actualOf("GKARH.MDB", project, "2024-12-31");
    const Actual working = actualOf("GK.MDB", project, "2025-12-31");

    const struct {
        planning::PlanReport kind;
        const char *date;
        Actual want;
    } cases[] = {{planning::PlanReport::Summary, "31.12.2024", archived},
                 {planning::PlanReport::Summary, "31.12.2025", working},
                 {planning::PlanReport::Analytic, "31.12.2024", archived}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date);
        auto *d = planning::PlanPrintDialog::open(c.kind, project);
        d->datumdo->setMaskedText(QString::fromLatin1(c.date));
        d->dodaj_Click();
        QApplication::processEvents();
        const QString name = planning::planReportInfo(c.kind).reportName;
        const QString pdf = out.file(name + QString::fromLatin1(c.date) + QStringLiteral(".pdf"));
        testsupport::printShownReportToPdf(prompter, name + QStringLiteral(".INI"), pdf, name + QString::fromLatin1(c.date),
                                           QStringLiteral("archive"));
        const QString text = testsupport::pdfText(pdf).simplified();
        EXPECT_EQ(printedAfter(text, QStringLiteral("Dejanski stroški do dne:")), c.want.costs) << text.left(600).toStdString();
        if (c.kind == planning::PlanReport::Summary) {
            EXPECT_EQ(printedAfter(text, QStringLiteral("Dejanski prihodki do dne:")), c.want.revenues);
        }
    }
}

TEST_F(ArchivedYear, LedgerReportWindowsSayTheDateLiesOutsideTheirLedger)
{
    const QString word = QStringLiteral("Datum 31.12.2024 je pred delovnim letom 2025. Ta izpis bere glavno knjigo "
                                        "delovnega leta, knjižbe prejšnjih let pa so v arhivu glavne knjige. Vnesite "
                                        "datum v letu 2025 ali kasnejšega.");
    auto *odprte = new ledger_reports::Izpis_odprtih;
    odprte->show();
    odprte->Datumdo->setMaskedText(QStringLiteral("31.12.2024"));
    odprte->konto->combo->setEditText(QStringLiteral("1200"));
    prompter.answer(ui::vbOK);
    odprte->dodaj_Click();
    EXPECT_FALSE(report::frmOTISK::instance()->isLoaded());
    // A window that handed the request over has closed and is gone.
    ASSERT_EQ(prompter.texts(), QStringList{word});
    EXPECT_TRUE(odprte->isVisible());
    odprte->Datumdo->setMaskedText(QStringLiteral("31.12.2025"));
    odprte->dodaj_Click();
    EXPECT_TRUE(report::frmOTISK::instance()->isLoaded());
    report::frmOTISK::instance()->close();
    odprte->close();

    prompter.clear();
    auto *forms = new ledger_reports::Izpis_bilobrazcev;
    forms->show();
    forms->datumdo->setMaskedText(QStringLiteral("31.12.2024"));
    forms->obrazec->combo->setEditText(QStringLiteral("IPI"));
    ASSERT_TRUE(forms->obrazec->combo->validateNow());
    prompter.answer(ui::vbOK);
    forms->Dodaj->click();
    QApplication::processEvents();
    EXPECT_EQ(prompter.texts(), QStringList{word});
    EXPECT_FALSE(report::frmOTISK::instance()->isLoaded());
    forms->close();
}

// Every date box of the open-items and balance-list windows, found in the live widget tree, with a
// date of the archive's year: a date up to which the ledger is read, and an invoice date (which no
// invoice of the working year's ledger bears: the open ones of 2024 are carried in by the opening
// entry under 1 January 2025), are refused in words and nothing is handed over; a due date is
// read from the working year's ledger, where the carried invoices keep theirs, and is printed.
// The same boxes with a date of the working year are all printed; with a date after it, in no
// ledger file, every box the ledger is read by is refused naming the month.
TEST_F(ArchivedYear, EveryDateBoxOfTheLedgerReportsReadsTheWorkingYearOrSaysWhyNot)
{
    const QString ledgerWord = QStringLiteral("Datum 15.06.2024 je pred delovnim letom 2025. Ta izpis bere glavno "
                                              "knjigo delovnega leta, knjižbe prejšnjih let pa so v arhivu glavne "
                                              "knjige. Vnesite datum v letu 2025 ali kasnejšega.");
    const QString invoiceWord = QStringLiteral("Datum računa 15.06.2024 je pred delovnim letom 2025. Odprti računi "
                                               "prejšnjih let so v glavno knjigo delovnega leta preneseni z otvoritvijo "
                                               "z dnem 01.01.2025. Vnesite datum 01.01.2025 ali kasnejšega.");
    const QString lateWord = QStringLiteral("Izpisa ni mogoče narediti za datum 15.06.2026.\nMeseci 06.2026 so za "
                                            "delovnim letom 2025: knjižb teh mesecev nima nobena datoteka glavne "
                                            "knjige, zato njihovih zneskov ni mogoče prikazati. Vnesite datum v letu "
                                            "2025 ali prejšnjega.");
    struct Window {
        const char *name;
        std::function<ledger_reports::RequestWindow *()> open;
        std::map<QString, QString> wordOf; // a box's objectName -> the words for a 2024 date ("" printed)
    };
    auto withAccount = [](auto *w) {
        w->konto->combo->setEditText(QStringLiteral("1200"));
        return w;
    };
    const Window windows[] = {
        {"Izpis_salodprtih", [&] { return withAccount(new ledger_reports::Izpis_salodprtih); },
         {{"Datumdo", ledgerWord}, {"Datumod", invoiceWord}}},
        {"Izpis_salprometa", [] { return new ledger_reports::Izpis_salprometa; },
         {{"datumod", ledgerWord}, {"Datumdo", ledgerWord}, {"DatumodP", ledgerWord}, {"DatumdoP", ledgerWord}}},
        {"Izpis_odprtih", [&] { return withAccount(new ledger_reports::Izpis_odprtih); },
         {{"Datumdo", ledgerWord}, {"Primerjavado", ledgerWord}, {"Mindur", invoiceWord}, {"Maxdur", invoiceWord},
          {"Minval", QString()}}},
        {"Izpis_bilobrazcev",
         [] {
             auto *w = new ledger_reports::Izpis_bilobrazcev;
             w->obrazec->combo->setEditText(QStringLiteral("IPI"));
             w->obrazec->combo->validateNow();
             // The form is read up to a date: one the boxes tried below leave or replace.
             w->datumdo->setMaskedText(QStringLiteral("31.12.2025"));
             return w;
         },
         {{"datumod", ledgerWord}, {"datumdo", ledgerWord}}},
    };
    for (const Window &win : windows) {
        // The boxes as the window holds them.
        QStringList boxes;
        {
            auto *w = win.open();
            for (auto *box : w->findChildren<grid::MaskedDateBox *>())
                boxes << box->objectName();
            w->close();
            delete w;
        }
        ASSERT_FALSE(boxes.isEmpty()) << win.name;
        for (const QString &box : boxes) {
            ASSERT_TRUE(win.wordOf.count(box)) << win.name << " " << box.toStdString();
            for (const char *date : {"15.06.2024", "15.06.2025", "15.06.2026"}) {
                SCOPED_TRACE(std::string(win.name) + " " + box.toStdString() + " " + date);
                const bool archiveYear = QLatin1String(date).endsWith(QLatin1String("2024"));
                const bool afterYear = QLatin1String(date).endsWith(QLatin1String("2026"));
                // A date after the working year is in no ledger file: refused naming its month
                // wherever the ledger is read up to it or invoices are chosen by it.
                const QString word = archiveYear ? win.wordOf.at(box)
                                     : afterYear && !win.wordOf.at(box).isEmpty() ? lateWord
                                                                                  : QString();
                QPointer<ledger_reports::RequestWindow> w = win.open();
                w->show();
                w->findChild<grid::MaskedDateBox *>(box)->setMaskedText(QLatin1String(date));
                prompter.clear();
                if (!word.isEmpty())
                    prompter.answer(ui::vbOK);
                w->Dodaj->click();
                QApplication::processEvents();
                auto *printer = report::frmOTISK::instance();
                if (word.isEmpty()) {
                    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
                    EXPECT_TRUE(printer->isLoaded());
                } else {
                    EXPECT_EQ(prompter.texts(), QStringList{word});
                    EXPECT_FALSE(printer->isLoaded());
                }
                if (printer->isLoaded())
                    printer->close();
                if (w) {
                    w->close();
                    delete w;
                }
            }
        }
    }
}

} // namespace

namespace {

struct TodayIs {
    explicit TodayIs(QDate d) { vb::setClockForTesting(QDateTime(d, QTime(10, 0))); }
    ~TodayIs() { vb::setClockForTesting(QDateTime()); }
};

} // namespace

// On 16.12.2026 the balance lists of the firm of 2025 propose the working year's last day, and the
// balance list printed with it shows the balances at that day under that day, to the cent as the
// ledger's postings sum them.
TEST_F(ArchivedYear, BalanceListsProposeTheWorkingYearsLastDayAndPrintItsBalances)
{
    TodayIs today(QDate(2026, 12, 16));
    {
        auto *odprte = new ledger_reports::Izpis_odprtih;
        EXPECT_EQ(odprte->Datumdo->Text(), QStringLiteral("31.12.2025"));
        delete odprte;
    }
    auto *list = new ledger_reports::Izpis_salodprtih;
    list->show();
    EXPECT_EQ(list->Datumdo->Text(), QStringLiteral("31.12.2025"));
    list->konto->combo->setEditText(QStringLiteral("1200"));
    prompter.clear();
    list->Dodaj->click();
    QApplication::processEvents();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
    ASSERT_TRUE(report::frmOTISK::instance()->isLoaded());
    const QString pdf = out.file(QStringLiteral("saldolista.pdf"));
    testsupport::printShownReportToPdf(prompter, QString(), pdf, QStringLiteral("saldolista"), QStringLiteral("archive"));
    const QString text = testsupport::pdfText(pdf).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Stanje na dan: 31.12.2025"))) << text.left(600).toStdString();
    const auto total = archivefirm::rows(
        "GK.MDB", "SELECT printf('%.2f', TOTAL(sitdebet) - TOTAL(sitkredit)) FROM PROMET WHERE konto LIKE '1200%' "
                  "AND dur <= '2025-12-31 23:59:59' AND status IS NOT 'S'");
    const QString want = testsupport::money(total.at(0).at(0).toDouble());
    EXPECT_TRUE(text.contains(want)) << want.toStdString() << " in " << text.right(800).toStdString();
    if (report::frmOTISK::instance()->isLoaded())
        report::frmOTISK::instance()->close();
}

/*
 * Runs each sales test on its own copy of the stock database, with the connection strings pointed
 * at that copy. A test passes a built request to toPdf, which hands it over, prints the report and
 * returns the PDF's text, to be compared with SQL run on the same copy through gax.
 */
#pragma once
// The demo firm with its stock database behind the sales windows.
#include "core/stockconnection.h"
#include "ledger_reports/ledgerfixture.h"

#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "support/reportpdf.h"

#include <QCoreApplication>
#include <QProcess>

namespace salestest {

class SalesTest : public ledgertest::LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        const auto &demo = ledgertest::DemoInstallation::instance();
        // QFile::copy does not overwrite, so an existing file must go first.
        QFile::remove(dir.file("GAX.MDB"));
        ASSERT_TRUE(QFile::copy(QDir(demo.path()).filePath("GAX.MDB"), dir.file("GAX.MDB")));
        QFile(dir.file("GAX.MDB")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        gax = dir.file("GAX.MDB");
        core::settings().gaxConnStr = ledgertest::jet(gax);
        core::settings().gaxShapeConnStr = ledgertest::shape(gax);
        office::setFileOpener([](const QString &) { return true; });
        print::refreshPrinters();
    }
    void TearDown() override
    {
        office::setFileOpener({});
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        QCoreApplication::processEvents();
        // Holds are counted, so each one left over is released before the connection closes.
        while (core::stockConnectionHolds() > 0)
            core::releaseStockConnection();
        core::closeQuietly(core::connections().cnGax);
        LedgerTest::TearDown();
    }

    // Prints the request's report to PDF and gives back the text of all pages.
    QString toPdf(const ledger_reports::Request &r, const std::function<void(const ledger_reports::Request &)> &hand,
                  const QString &file = {})
    {
        hand(r);
        // "POR_invlista2.INI" gives the name POR_invlista2; without a file the request's name is
        // used.
        const QString name = file.isEmpty() ? r.name : file.section('.', 0, 0);
        const QString pdf = dir.file(name + ".pdf");
        testsupport::printShownReportToPdf(prompter, file, pdf, name, QStringLiteral("sales-reports-pdf"));
        return testsupport::pdfText(pdf);
    }

    QString gax;
};

using testsupport::money;

} // namespace salestest

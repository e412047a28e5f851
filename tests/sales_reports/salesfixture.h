#pragma once
// The demo firm with its stock database behind the sales windows.
#include "core/stockconnection.h"
#include "ledger_reports/ledgerfixture.h"

#include "platform/office/opener.h"
#include "platform/print/printers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QProcess>

namespace salestest {

class SalesTest : public ledgertest::LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        const auto &demo = ledgertest::DemoInstallation::instance();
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
        auto *w = report::frmOTISK::instance();
        EXPECT_TRUE(w->isLoaded());
        if (!file.isEmpty()) {
            const int i = int(w->definitionFiles.indexOf(file));
            EXPECT_GE(i, 0) << file.toStdString();
            w->Combotip->setCurrentIndex(i);
            w->Combotip_Click();
        }
        int pdfIndex = -1;
        for (int i = 0; i < int(print::Printers().size()); ++i)
            if (print::Printers()[size_t(i)].kind == print::PrinterKind::Pdf)
                pdfIndex = i;
        EXPECT_GE(pdfIndex, 0);
        w->Comboprt->setCurrentIndex(pdfIndex);
        w->Comboprt_Click();
        const QString name = file.isEmpty() ? r.name : file.section('.', 0, 0);
        const QString pdf = dir.file(name + ".pdf");
        prompter.answerFile(pdf);
        w->Commandtisk_Click();
        EXPECT_EQ(w->lastResult, report::RunResult::Done) << prompter.texts().join('\n').toStdString();
        EXPECT_TRUE(QFile::exists(pdf)) << pdf.toStdString() << " " << prompter.texts().join('|').toStdString();
        const QString keep = testsupport::buildDir() + "/sales-reports-pdf";
        QDir().mkpath(keep);
        QFile::remove(keep + "/" + name + ".pdf");
        QFile::copy(pdf, keep + "/" + name + ".pdf");
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QString gax;
};

// An amount as the reports print it ("1.234,56").
inline QString money(double v)
{
    QString t = QString::number(std::abs(v), 'f', 2);
    const int dot = int(t.indexOf('.'));
    QString whole = t.left(dot);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, '.');
    return (v < 0 ? "-" : "") + whole + ',' + t.mid(dot + 1);
}

} // namespace salestest

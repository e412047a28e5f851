// Printing from the report printer's preview on a real display: while the whole document is
// printed, the user switches the firm, starts another print (the current page from the same
// preview, a new preview from the report printer's window, or the preview of a report handed to
// the report printer anew meanwhile) and asks for Konec. The firm stays,
// the second print is refused in words, and the program ends after the document is printed and
// saved, with every page of the preview in it.
#include "xdisplay/reportprinterfixture.h"
#include "xdisplay/switchandend.h"

#include "core/longwork.h"
#include "report/frmotisk.h"
#include "report/zaslon.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>

#include <functional>

#include <gtest/gtest.h>

namespace {

// What the user starts meanwhile, given the report printer's window and its preview.
using Meanwhile = std::function<void(report::frmOTISK *, report::Zaslon *)>;

void printWholeDocumentWhileTheUser(const Meanwhile &meanwhile, const QString &refusal)
{
    xdisplay::DemoProgram p;
    ASSERT_TRUE(p.loaded);
    const QString firmTitle = p.main->windowTitle();

    // The plan's summary in the report printer's preview, on the PDF printer.
    QPointer<report::frmOTISK> r = xdisplay::planSummaryInTheReportPrinter(p);
    ASSERT_TRUE(r);
    xdisplay::click(r->Command2);
    ASSERT_TRUE(xdisplay::waitUntil([&] {
        return report::Zaslon::current() && report::Zaslon::current()->isVisible() && r->isEnabled()
               && !QApplication::activeModalWidget();
    }));
    ASSERT_EQ(r->lastResult, report::RunResult::Done);
    QPointer<report::Zaslon> z = report::Zaslon::current();
    const int pages = z->canvas()->pageCount;
    ASSERT_GE(pages, 1);
    ASSERT_TRUE(xdisplay::activate(z));

    // Every save dialog is answered with a file of its own.
    QStringList saved;
    xdisplay::SaveDialogAnswers saveDialogs([&] {
        saved << p.dir.filePath(QStringLiteral("predogled%1.pdf").arg(saved.size() + 1));
        return saved.last();
    });

    // The print runs from the click until its document is saved.
    const auto printing = [&] { return z && (saved.isEmpty() || !QFileInfo::exists(saved.first())); };
    const xdisplay::SwitchAndEnd run = xdisplay::switchFirmAndEndDuring(
        p, [&] { xdisplay::click(z->Command2); }, printing,
        [&] {
            if (z)
                meanwhile(r, z);
        },
        3);
    saveDialogs.stop();
    ASSERT_TRUE(run.ended) << "no end; asked: " << run.asked << ", boxes: " << run.boxes.join(" | ").toStdString()
                           << ", saved: " << saved.join(", ").toStdString()
                           << ", firm: " << p.main->windowTitle().toStdString()
                           << ", running: " << core::longWorkRunning().join(", ").toStdString();
    EXPECT_TRUE(run.asked) << "the print let no events through";
    EXPECT_FALSE(run.busyAtExit) << "the program ended before the document was printed";
    EXPECT_EQ(saved.size(), 1) << "a second print ran inside the first";
    ASSERT_EQ(run.boxes.size(), 3) << run.boxes.join('\n').toStdString();
    EXPECT_TRUE(run.boxes[0].contains(QStringLiteral("ni mogoč, dokler teče opravilo programa"))
                && run.boxes[0].contains(QStringLiteral("»Natisni celoten dokument«")))
        << run.boxes[0].toStdString();
    EXPECT_EQ(run.boxes[1], refusal);
    EXPECT_EQ(run.boxes[2], QStringLiteral("Opravilo »Natisni celoten dokument« še teče. Program se bo končal, ko se "
                                           "opravilo konča."));
    EXPECT_EQ(p.main->windowTitle(), firmTitle);
    if (!saved.isEmpty()) {
        QFile pdf(saved.first());
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        EXPECT_EQ(bytes.count("/Type /Page") - bytes.count("/Type /Pages"), pages);
    }
}

} // namespace

TEST(PreviewPrintOnRealDisplay, TheFirmSwitchAPrintOfThePageAndKonecWaitForThePrintOfTheWholeDocument)
{
    printWholeDocumentWhileTheUser([](report::frmOTISK *, report::Zaslon *z) { z->Command1->click(); },
                                   QStringLiteral("Opravila »Natisni tekočo stran« ni mogoče začeti, dokler teče "
                                                  "opravilo »Natisni celoten dokument«. Počakajte, da se opravilo "
                                                  "konča, in ukaz ponovite."));
}

TEST(PreviewPrintOnRealDisplay, TheFirmSwitchANewPreviewAndKonecWaitForThePrintOfTheWholeDocument)
{
    printWholeDocumentWhileTheUser(
        [](report::frmOTISK *r, report::Zaslon *) {
            if (r)
                r->Command2->click();
        },
        QStringLiteral("Opravila »Priprava izpisa« ni mogoče začeti, dokler teče opravilo »Natisni celoten "
                       "dokument«. Počakajte, da se opravilo konča, in ukaz ponovite."));
}

TEST(PreviewPrintOnRealDisplay, TheFirmSwitchTheNewPreviewOfAReportHandedOverMeanwhileAndKonecWaitForThePrint)
{
    printWholeDocumentWhileTheUser(
        [](report::frmOTISK *r, report::Zaslon *) {
            if (!r)
                return;
            r->CommandCancel->click();
            if (report::frmOTISK *again = xdisplay::handPlanSummary())
                again->Command2->click();
        },
        QStringLiteral("Opravila »Priprava izpisa« ni mogoče začeti, dokler teče opravilo »Natisni celoten "
                       "dokument«. Počakajte, da se opravilo konča, in ukaz ponovite."));
}

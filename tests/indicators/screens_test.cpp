// The indicator windows and the monthly graph on the demo firm, saved as pictures under the
// build folder for review, and the grid printout to PDF read back.
#include "indicators/rukkazalniki.h"
#include "indicators/sifkazalnik.h"

#include "demofirm.h"

#include "dialogs/frmtisk.h"
#include "graphs/io.h"
#include "graphs/modruk.h"
#include "graphs/rukgrafi.h"
#include "platform/chart/chartview.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/print/printers.h"
#include "support/testprompter.h"
#include "platform/vb/datetime.h"
#include "shell/windowregistry.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Takes one indicators window through a session: evaluation for March, the graph over whole years,
// the definitions, then the printout. The steps share that window and its date fields, so each
// sets the dates it needs. Windows opened on the way are fetched from the registry by name. The
// pictures are only checked for being saved, while the PDF is turned back into text and searched.
QString shot(const QString &name) { return testsupport::shotFile(QStringLiteral("indicators/") + name); }

// Offers the PDF printer alone, as the default, so the printout does not depend on the printers of
// the machine.
class PdfOnly : public print::PrinterSystem {
public:
    std::vector<print::PrinterInfo> printers() override
    {
        print::PrinterInfo p = print::pdfPrinterInfo();
        p.isDefault = true;
        return {p};
    }
    std::unique_ptr<print::PrintDevice> open(const print::PrinterInfo &) override { return print::openPdfPrinter(); }
};

// The last "-" sends the text to standard output. If the tool cannot start or takes over 30
// seconds the result is empty, and the checks on the text then fail.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(IndicatorScreens, WindowsGraphAndPrintoutOnTheDemoFirm)
{
    indtest::openDemo();
    // The graph's definition and legend are global and may still hold what an earlier test drew.
    graphs::clearGraphDefinition();
    graphs::clearLegend();
    vb::setClockForTesting(QDateTime(QDate(2025, 4, 1), QTime(9, 0)));
    graphs::registerWindows();
    indicators::registerWindows();
    ui::TestPrompter prompts;
    prompts.allowUnusedAnswers();
    // Messages shown on the way are accepted and dropped; this test does not check them.
    prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});

    auto *w = qobject_cast<indicators::RUKKazalniki *>(shell::WindowRegistry::instance().show(QStringLiteral("RUKKazalniki")));
    ASSERT_TRUE(w);
    w->datumod->setMaskedText(QStringLiteral("01.03.2025"));
    w->datumdo->setMaskedText(QStringLiteral("31.03.2025"));
    w->datumodP->setMaskedText(QStringLiteral("01.03.2024"));
    w->datumdop->setMaskedText(QStringLiteral("31.03.2024"));
    ASSERT_TRUE(w->posodobi_kazalnike());
    // Lets pending layout and painting finish before the picture is taken.
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(shot("RUKKazalniki")));
    w->resize(w->width() + 200, w->height() + 150);
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(shot("RUKKazalniki-wide")));

    // The monthly graph of the first indicator: a line chart of two series.
    w->rs->MoveFirst();
    // Whole years on both sides, so that the graph has a point for each month: January to December
    // gives the 12 checked below.
    w->datumod->setMaskedText(QStringLiteral("01.01.2025"));
    w->datumdo->setMaskedText(QStringLiteral("31.12.2025"));
    w->datumodP->setMaskedText(QStringLiteral("01.01.2024"));
    w->datumdop->setMaskedText(QStringLiteral("31.12.2024"));
    w->Graf();
    QWidget *chart = shell::WindowRegistry::instance().openWindow(QStringLiteral("FRMGRAF"));
    ASSERT_TRUE(chart);
    EXPECT_EQ(graphs::graph().graphNP, 12);
    EXPECT_TRUE(w->Command7->isEnabled());
    chart->resize(1000, 700);
    QApplication::processEvents();
    if (auto *c = chart->findChild<chart::ChartView *>("GRAPH1"))
        c->refresh();
    QApplication::processEvents();
    EXPECT_TRUE(chart->grab().save(shot("FRMGRAF-kazalnik")));
    chart->close();

    // The definitions.
    w->Definicija();
    QWidget *e = shell::WindowRegistry::instance().openWindow(QStringLiteral("sifKAZALNIK"));
    ASSERT_TRUE(e);
    QApplication::processEvents();
    EXPECT_TRUE(e->grab().save(shot("sifKAZALNIK")));
    e->close();
    // processEvents does not deliver deferred deletions, so they are sent explicitly to have
    // closed windows gone before printing.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The grid printout to PDF.
    PdfOnly pdf;
    // The printer system is global and pdf lives on this function's stack, so the previous one
    // must be put back before the test returns. An ASSERT added in between could leave early and
    // skip that.
    print::PrinterSystem *before = print::setPrinterSystem(&pdf);
    // The graph step left the whole year in these fields; the heading is checked for March.
    w->datumod->setMaskedText(QStringLiteral("01.03.2025"));
    w->datumdo->setMaskedText(QStringLiteral("31.03.2025"));
    w->TISKAJ();
    // Swaps the picture's four-character ending for .pdf.
    const QString file = shot("kazalniki").chopped(4) + QStringLiteral(".pdf");
    // A file from an earlier run could otherwise satisfy the checks.
    QFile::remove(file);
    // The answer is queued first because the file name is asked for during the click.
    prompts.answerFile(file);
    dialogs::frmTISK::instance()->Commandtisk_Click();
    QApplication::processEvents();
    print::setPrinterSystem(before);
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("KAZALNIKI POSLOVANJA"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Obdobje od: 01.03.2025 do: 31.03.2025")));
    EXPECT_TRUE(text.contains(QStringLiteral("Začetno stanje")));
    EXPECT_TRUE(text.contains(QStringLiteral("Dodana vrednost")));
    if (dialogs::frmTISK::isLoaded())
        dialogs::frmTISK::instance()->close();
    w->close();
    // The closed windows are deleted before the clock and the globals, shared with other tests,
    // are reset.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    vb::setClockForTesting(QDateTime());
    core::resetGlobals();
}

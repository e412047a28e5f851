// A letter of the demo firm to one of its partners, on the PDF printer and in the preview, and
// the look of the letters window.
#include "commfixture.h"

#include "communication/dopisi.h"
#include "platform/office/opener.h"
#include "support/layoutcheck.h"

#include <QComboBox>
#include <QLabel>

namespace {

TEST(DemoLetter, OnPaperAndInThePreview)
{
    codelisttest::DemoFirm demo;
    ui::TestPrompter prompts;
    const QString previous = QDir::currentPath();
    // The working folder and the reports folder are global to the process. The working folder is
    // kept in previous and restored at the end.
    QDir::setCurrent(demo.dir.path());
    core::settings().reportsFolder = demo.dir.path() + "/";
    // Keeps the finished PDF from being opened in an outside program.
    office::setFileOpener([](const QString &) { return true; });
    print::refreshPrinters();
    const QString out = testsupport::buildDir() + "/communication-screens";
    QDir().mkpath(out);
    {
        auto list = partnertest::openList();
        list->rs->MoveFirst();
        const QString name = list->rs->Fields("naziv").Value().toString();
        auto w = std::make_unique<communication::DOPISI>();
        // The unique_ptr owns the window; deletion on close as well would free it twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::processEvents();
        w->grab().save(out + "/dopisi.png");
        w->Comboprt->setCurrentIndex(w->Comboprt->findText(print::pdfPrinterName()));
        // The handler is called directly after the choice, so that the chosen printer is in force
        // before printing.
        w->Comboprt_Click();
        EXPECT_EQ(print::Printer().ScaleMode(), print::vbMillimeters);
        const QString pdf = out + "/dopis.pdf";
        // A PDF left by an earlier run would hide a print that wrote nothing.
        QFile::remove(pdf);
        // Printing asks for a file name, so the answer has to be queued first.
        prompts.answerFile(pdf);
        w->Image2_Click();
        const QString text = commtest::pdfText(pdf);
        // Nothing over anything else, nothing outside the printable area.
        const QStringList faults = testsupport::layoutFaults(testsupport::readPdfLayout(pdf));
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        EXPECT_TRUE(text.contains(name)) << text.toStdString();
        EXPECT_TRUE(text.contains("Spoštovani,"));
        EXPECT_TRUE(text.contains("ID za DDV")) << "the letterhead";
        EXPECT_TRUE(text.contains("Okrožnem sodišču")) << "the register footer";
        QProcess::execute("pdftoppm", {"-png", "-r", "50", "-f", "1", "-l", "1", pdf, out + "/dopis"});
        // pdftotext ends each page with a form feed, so their number is the page count.
        const int pdfPages = int(text.count(QChar('\f')));

        w->Image3_Click();
        // The page list holds one entry more than there are pages: a two-page letter gives a size
        // of 3.
        EXPECT_EQ(int(report::handover().previewPages.size()) - 1, pdfPages);
        // The preview is a window of its own and has to be closed before the letters window goes.
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->objectName() == "Zaslon" && t->isVisible())
                t->close();
        w.reset();
    }
    if (report::frmOTISK::instance()->isLoaded())
        report::frmOTISK::instance()->close();
    office::setFileOpener({});
    QDir::setCurrent(previous);
}

} // namespace

// Printing to the PDF printer on a real display, with the save dialog cancelled by a real Escape:
// the print ends without a word, and the program goes on (several seconds of events after it,
// several times over), from the grid printer of the lists, the report printer, the envelope and
// the chart's print dialog.
#include "xdisplay/realinput.h"

#include "codelists/sifnal.h"
#include "communication/kuverta.h"
#include "core/globals.h"
#include "dialogs/frmtisk.h"
#include "graphs/graftisk.h"
#include "oboledit/sifplan.h"
#include "partners/sifstranke.h"
#include "planning/printdialog.h"
#include "platform/print/printers.h"
#include "report/frmotisk.h"
#include "platform/grid/maskeddatebox.h"
#include "support/demofirm.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Answers the save dialog with a real Escape and every message box with a real Escape, keeping
// what the boxes said.
class Answers {
public:
    Answers()
    {
        timer_.setInterval(30);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m || !m->isVisible() || QApplication::activeWindow() != m || m == last_)
                return;
            last_ = m;
            if (qobject_cast<QFileDialog *>(m))
                ++saveDialogs;
            else if (auto *box = qobject_cast<QMessageBox *>(m))
                boxes << box->text();
            else
                others << m->windowTitle();
            xdisplay::keys("Escape");
        });
        timer_.start();
    }
    int saveDialogs = 0;
    QStringList boxes, others;

private:
    QTimer timer_;
    QPointer<QWidget> last_;
};

class PrintCancelOnRealDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::writeDemoFirm(dir.path(), 300);
        testsupport::openDemoFirm(dir.path());
        core::settings().reportsFolder = testsupport::sourceDir() + QStringLiteral("/data/reports/");
        // The save dialog keeps its history in the user's settings: here, in the test's folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        pdf = print::pdfPrinterName();
        ASSERT_TRUE(print::setCurrentPrinter(pdf));
    }
    void TearDown() override { testsupport::closeDemoFirm(); }

    // Runs `print` until it has ended (no modal window left, everything it set off handled); the
    // save dialog must have been shown once and no box but the question of a table too wide for
    // the page (answered No).
    void printAndCancel(const std::function<void()> &print)
    {
        Answers answers;
        print();
        ASSERT_TRUE(xdisplay::waitUntil([&] { return answers.saveDialogs > 0; }));
        ASSERT_TRUE(xdisplay::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
        xdisplay::drain();
        EXPECT_EQ(answers.saveDialogs, 1);
        answers.boxes.removeIf([](const QString &t) { return t.startsWith(QStringLiteral("Z izbrano pisavo ni mogoče")); });
        EXPECT_EQ(answers.boxes, QStringList());
        EXPECT_EQ(answers.others, QStringList());
    }

    QTemporaryDir dir;
    QString pdf;
};

// The grid printer of a list: Šifrant › Tiskanje (the bar's button where the list has no menu),
// the PDF printer, Tiskaj.
void gridPrint(codelists::CodeListWindow &list, const QString &pdf)
{
    list.show();
    ASSERT_TRUE(xdisplay::activate(&list));
    if (list.mnutiskaj)
        list.mnutiskaj->trigger();
    else
        list.Tiskaj();
    dialogs::frmTISK *t = dialogs::frmTISK::instance();
    ASSERT_TRUE(xdisplay::activate(t));
    EXPECT_EQ(t->Comboprt->currentText(), pdf); // the current printer
    xdisplay::click(t->Commandtisk);
}

} // namespace

TEST_F(PrintCancelOnRealDisplay, GridPrinterOfThePlanAndOfACodeList)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto plan = std::make_unique<oboledit::sifPLAN>();
        plan->setAttribute(Qt::WA_DeleteOnClose, false);
        printAndCancel([&] { gridPrint(*plan, pdf); });
        EXPECT_FALSE(dialogs::frmTISK::isLoaded());
        plan.reset();
        xdisplay::drain();
    }
    auto centres = std::make_unique<codelists::sifNAL>();
    centres->setAttribute(Qt::WA_DeleteOnClose, false);
    printAndCancel([&] { gridPrint(*centres, pdf); });
    EXPECT_FALSE(dialogs::frmTISK::isLoaded());
}

// The report printer, from the plan print dialog: the window stays for another choice.
TEST_F(PrintCancelOnRealDisplay, ReportPrinterFromThePlanPrintDialog)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        planning::PlanPrintDialog *d = planning::PlanPrintDialog::open(planning::PlanReport::Summary, QString());
        ASSERT_TRUE(xdisplay::activate(d));
        d->datumdo->setText(QStringLiteral("31.12.2025"));
        d->dodaj_Click();
        report::frmOTISK *r = report::frmOTISK::instance();
        ASSERT_TRUE(xdisplay::waitUntil([r] { return r->isVisible(); }));
        ASSERT_TRUE(xdisplay::activate(r));
        r->Comboprt->setCurrentIndex(r->Comboprt->findText(pdf));
        r->Comboprt_Click();
        printAndCancel([&] { xdisplay::click(r->Commandtisk); });
        EXPECT_TRUE(r->lastPdf.isEmpty());
        r->close();
        xdisplay::drain();
    }
}

// The envelope of the list's partner: the window stays, on the same partner.
TEST_F(PrintCancelOnRealDisplay, Envelope)
{
    core::connections().cnPart = testsupport::openDemoFile(dir.path(), "PARTNER.MDB", false);
    auto list = std::make_unique<partners::sifStranke>();
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    list->show();
    ASSERT_TRUE(xdisplay::activate(list.get()));
    auto w = std::make_unique<communication::kuverta>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    ASSERT_TRUE(xdisplay::activate(w.get()));
    w->Comboprt->setCurrentIndex(w->Comboprt->findText(pdf));
    w->Comboprt_Click();
    const int partner = w->RECPOZ->value();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        printAndCancel([&] { xdisplay::click(w->izpis); });
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->RECPOZ->value(), partner);
    }
    w->konec->click();
    w.reset();
    list.reset();
    xdisplay::drain();
    core::closeQuietly(core::connections().cnPart);
}

// The chart's print dialog: it closes as after a print.
TEST_F(PrintCancelOnRealDisplay, ChartPrintDialog)
{
    QImage picture(585, 417, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 200));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QPointer<graphs::GrafTISK> d = new graphs::GrafTISK(picture, QSize(8775, 6255));
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->show();
        ASSERT_TRUE(xdisplay::activate(d));
        printAndCancel([&] { xdisplay::click(d->Commandtisk); });
        EXPECT_TRUE(!d || !d->isVisible());
        delete d.data();
        xdisplay::drain();
    }
}

// A value a box refuses is never used, on a real display with real keys and clicks: the action
// comes by Enter, an access key or a click while the refused value is still in its box (the box
// not left, or left and refused), and the window's boxes' rules are applied before it acts. One
// window of each kind: the chart print dialog (Enter), the envelope window (Alt+V), a sales
// request (a click on "V redu").
#include "xdisplay/demowindows.h"
#include "xdisplay/realinput.h"

#include "app/allwindows.h"
#include "communication/kuverta.h"
#include "core/globals.h"
#include "graphs/graftisk.h"
#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "platform/print/recordingdevice.h"
#include "platform/ui/scriptedprompter.h"
#include "platform/vb/datetime.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "sales_reports/salesrequestwindow.h"
#include "shell/windowregistry.h"
#include "support/demofirm.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every box is answered with OK and its text kept.
class Said : public ui::ScriptedPrompter {
public:
    QStringList texts;
    int msgBox(const QString &text, int, const QString &) override
    {
        texts << text;
        return ui::vbOK;
    }
};

// One printer that records what it is given.
class CountingPrinters : public print::PrinterSystem {
public:
    std::vector<print::PrinterInfo> printers() override
    {
        return {{QStringLiteral("Laser A"), print::PrinterKind::Other, print::pdfPrinterInfo().paper, true}};
    }
    std::unique_ptr<print::PrintDevice> open(const print::PrinterInfo &) override
    {
        return std::make_unique<print::RecordingDevice>();
    }
};

// The documents the printer was given, begun or ended.
int documents()
{
    auto *r = print::Printer().deviceAs<print::RecordingDevice>();
    return r ? int(r->ended.size()) + r->killed + (r->open.pages.empty() ? 0 : 1) : 0;
}

// Replaces the text of the box with `text`, typed with real keys after a real click into it.
void typeInto(QLineEdit *box, const char *text)
{
    xdisplay::click(box);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return box->hasFocus(); }));
    xdisplay::keys("ctrl+a");
    xdisplay::keys("BackSpace");
    xdisplay::type(QString::fromLatin1(text));
    ASSERT_TRUE(xdisplay::waitUntil([&] { return box->text() == QLatin1String(text); })) << box->text().toStdString();
}

} // namespace

class RefusedValuesOnRealDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        xdisplay::openDemoWindows(dir.path());
        previous = print::setPrinterSystem(&printers);
        print::refreshPrinters();
    }
    void TearDown() override
    {
        for (QWidget *w : shell::WindowRegistry::instance().openWindows())
            delete w;
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        // The windows' last events (the window manager's unmaps among them) reach no later test.
        xdisplay::drain();
        report::resetHandover();
        print::setPrinterSystem(previous);
        print::refreshPrinters();
        xdisplay::closeDemoWindows();
    }

    QTemporaryDir dir;
    testsupport::EnvGuard windir{"ZEV_WINDIR", dir.path()};
    testsupport::EnvGuard home{"ZEV_HOME", dir.path()};
    Said said;
    ui::PrompterGuard guard{said};
    CountingPrinters printers;
    print::PrinterSystem *previous = nullptr;
};

// "Zgornji rob" −80 and Enter: the box's rule refuses it, and nothing is printed with it.
TEST_F(RefusedValuesOnRealDisplay, TheChartPrintDialogPrintsNothingByEnterWithARefusedMargin)
{
    QImage picture(585, 417, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 200));
    graphs::GrafTISK d(picture, QSize(8775, 6255));
    ASSERT_TRUE(xdisplay::activate(&d));
    const int printed = documents();
    typeInto(d.TextTOP, "-80");
    xdisplay::keys("Return");
    ASSERT_TRUE(xdisplay::waitUntil([&] { return !said.texts.isEmpty(); }));
    // Whatever the refusal left to be done (posted, or sent back through the server) is done.
    xdisplay::drain();
    EXPECT_EQ(said.texts, QStringList{QStringLiteral("Vrednost mora biti manjša od dimenzije papirja")});
    EXPECT_EQ(documents(), printed) << "printed with a refused margin";
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.TextTOP->hasFocus());
}

// "Levi rob" −100 and Alt+V (print every envelope): refused, no envelope printed.
TEST_F(RefusedValuesOnRealDisplay, TheEnvelopeWindowPrintsNoEnvelopeByItsAccessKeyWithARefusedMargin)
{
    QPointer<QWidget> list = shell::WindowRegistry::instance().show(QStringLiteral("sifStranke"));
    ASSERT_TRUE(list);
    auto *w = dynamic_cast<communication::kuverta *>(shell::WindowRegistry::instance().show(QStringLiteral("kuverta")));
    ASSERT_TRUE(w);
    ASSERT_TRUE(xdisplay::activate(w));
    said.texts.clear();
    const int printed = documents();
    typeInto(w->TextLEFT, "-100");
    xdisplay::keys("alt+v");
    ASSERT_TRUE(xdisplay::waitUntil([&] { return !said.texts.isEmpty(); }));
    // Whatever the refusal left to be done (posted, or sent back through the server) is done.
    xdisplay::drain();
    EXPECT_EQ(said.texts, QStringList{QStringLiteral("Vrednost mora biti manjša od dimenzije papirja")});
    EXPECT_EQ(documents(), printed) << "envelopes printed with a refused margin";
    EXPECT_TRUE(w->TextLEFT->hasFocus());
}

// "Do:" of the document numbers "2O", Tab (refused: the focus stays), then a click on "V redu":
// nothing is handed to the report printer.
TEST_F(RefusedValuesOnRealDisplay, ASalesRequestRunsNothingByAClickWithARefusedDocumentNumber)
{
    for (const char *name : {"Izpis_izdart", "Izpis_rekapIZD", "Izpis_fkn"}) {
        SCOPED_TRACE(name);
        auto *w = dynamic_cast<sales_reports::SalesRequestWindow *>(
            shell::WindowRegistry::instance().show(QString::fromLatin1(name)));
        ASSERT_TRUE(w);
        ASSERT_TRUE(xdisplay::activate(w));
        report::resetHandover();
        said.texts.clear();
        typeInto(w->Stevdo, "2O");
        xdisplay::keys("Tab");
        // The box takes the focus back after the window has handled the Tab.
        EXPECT_TRUE(xdisplay::waitUntil([&] { return w->Stevdo->hasFocus(); }));
        xdisplay::click(w->Dodaj);
        EXPECT_TRUE(xdisplay::waitUntil([&] { return w->Stevdo->hasFocus(); }));
        xdisplay::drain();
        EXPECT_TRUE(report::handover().ImeIzpisa.isEmpty()) << "handed over with a refused number";
        EXPECT_FALSE(report::frmOTISK::instance()->isLoaded() && report::frmOTISK::instance()->isVisible());
        EXPECT_TRUE(w->Stevdo->hasFocus());
        delete w;
        xdisplay::drain();
    }
}

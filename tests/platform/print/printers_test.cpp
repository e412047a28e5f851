// The printer list without a print server: the PDF printer is always there, and the list
// says why it is alone. The current printer and its orientation.
#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "platform/print/recordingdevice.h"
#include "support/testsupport.h"
#include "support/vberror.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace print;

namespace {

// A recording printer that hands each ended document to its printer system.
class Delivering : public RecordingDevice {
public:
    // The list is held by reference, so the printer system that owns it must outlive this device.
    Delivering(std::vector<std::pair<QString, RecordedDocument>> &out, QString name)
        : out_(out), name_(std::move(name))
    {
    }
    void endDocument() override
    {
        // The document is copied with its printer's name while it is still the open one, before
        // the base class ends it.
        out_.emplace_back(name_, open);
        RecordingDevice::endDocument();
    }

private:
    std::vector<std::pair<QString, RecordedDocument>> &out_;
    QString name_;
};

// Printers that record: two laser printers and the PDF printer.
class TwoRecorders : public PrinterSystem {
public:
    std::vector<std::pair<QString, RecordedDocument>> delivered;

    std::vector<PrinterInfo> printers() override
    {
        // The last field marks Laser A as the default, which is why it is current before any test
        // chooses a printer.
        PrinterInfo a{QStringLiteral("Laser A"), PrinterKind::Other, {}, true};
        PrinterInfo b{QStringLiteral("Laser B"), PrinterKind::Other, {}, false};
        // Edges of 200 twips on each side give Laser B a printable width that tells it apart.
        b.paper.margins = QMarginsF(200, 200, 200, 200);
        return {a, b, pdfPrinterInfo()};
    }
    std::unique_ptr<PrintDevice> open(const PrinterInfo &p) override
    {
        // The PDF printer gets its real device, so its documents never show up in delivered.
        if (p.kind == PrinterKind::Pdf)
            return openPdfPrinter();
        return std::make_unique<Delivering>(delivered, p.deviceName);
    }
};

// Puts a printer system in place for one test and restores the previous one. Declare it after the
// system it installs: it is then destroyed first, and the system is no longer current when it goes
// away.
struct SystemGuard {
    explicit SystemGuard(PrinterSystem *s) { before = setPrinterSystem(s); }
    ~SystemGuard() { setPrinterSystem(before); }
    PrinterSystem *before;
};

} // namespace

TEST(Printers, WithoutAServerThePdfPrinterIsOfferedAndTheReasonGiven)
{
    testsupport::TempDir dir;
    // The name points into a fresh temporary folder where nothing listens, so the attempt to reach
    // a server fails whatever the machine has installed.
    testsupport::EnvGuard server("CUPS_SERVER", dir.file("ni-streznika.sock"));
    ServerPrinterSystem system;
    SystemGuard guard(&system);
    QElapsedTimer t;
    t.start();
    refreshPrinters();
    EXPECT_LT(t.elapsed(), 5000);
    ASSERT_EQ(Printers().size(), 1u);
    EXPECT_EQ(Printers()[0].deviceName, pdfPrinterName());
    EXPECT_TRUE(printerListNote().contains(QStringLiteral("ni dosegljiv")));
    EXPECT_TRUE(printerListNote().contains(pdfPrinterName()));
    EXPECT_EQ(Printer().DeviceName(), pdfPrinterName());
    EXPECT_EQ(currentPrinterIndex(), 0);
}

TEST(Printers, ChoosingAnotherPrinterKeepsTheOrientation)
{
    TwoRecorders system;
    SystemGuard guard(&system);
    EXPECT_EQ(Printer().DeviceName(), "Laser A"); // the default one
    Printer().setOrientation(vbPRORLandscape);
    // A scale mode other than twips is set to show that it is not carried over, while the
    // orientation is.
    Printer().setScaleMode(vbMillimeters);
    setCurrentPrinter(1);
    EXPECT_EQ(Printer().DeviceName(), "Laser B");
    EXPECT_EQ(Printer().Orientation(), vbPRORLandscape);
    EXPECT_EQ(Printer().ScaleMode(), vbTwips);
    // A4 on its side is 16838 twips wide; less 200 at the left and 200 at the right, 16438 remain.
    EXPECT_DOUBLE_EQ(Printer().ScaleWidth(), 16838 - 400); // the new printer's own edges
    EXPECT_TRUE(setCurrentPrinter(QStringLiteral("laser a"), false));
    EXPECT_EQ(Printer().Orientation(), vbPRORPortrait); // its own when told so
    // An unknown name is answered with false, while an index outside the list, such as 7 with
    // three printers, raises error 9.
    EXPECT_FALSE(setCurrentPrinter(QStringLiteral("Ni ga")));
    EXPECT_EQ(testsupport::errorOf([] { setCurrentPrinter(7); }), 9);
}

TEST(Printers, APendingDocumentIsEndedWhenThePrinterChanges)
{
    TwoRecorders system;
    SystemGuard guard(&system);
    setCurrentPrinter(0);
    Printer().Print("Na prvem tiskalniku");
    // No EndDoc comes before this call, so the change of printer itself has to end the document
    // and deliver it.
    setCurrentPrinter(1);
    ASSERT_EQ(system.delivered.size(), 1u);
    EXPECT_EQ(system.delivered[0].first, "Laser A");
    EXPECT_TRUE(system.delivered[0].second.pages.at(0).findText("Na prvem tiskalniku"));
    EXPECT_FALSE(Printer().documentOpen());
}

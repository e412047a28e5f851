// The print server's side, against a private scheduler: the printers listed through its API,
// raw jobs arriving byte for byte, and a printed page arriving as a PDF.
#include "pdftools.h"
#include "privatecups.h"

#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "platform/print/rawsink.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace print;
using printtest::PrivateCups;

// Each test gets its own printer system on the shared scheduler, or is skipped when there is none.
// The system is a member of the fixture, so TearDown unsets it before the object is gone.
class PrintServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PrivateCups::start(); }
    static void TearDownTestSuite()
    {
        setPrinterSystem(nullptr);
        PrivateCups::stop();
        setPrinterSystem(nullptr);
    }
    void SetUp() override
    {
        cups = PrivateCups::start();
        if (!cups)
            GTEST_SKIP() << "The private print server could not be started: "
                         << PrivateCups::reason().toStdString();
        setPrinterSystem(&system);
        // Comes after the system is set, so that the list is read from the private server.
        refreshPrinters();
    }
    void TearDown() override { setPrinterSystem(nullptr); }

    PrivateCups *cups = nullptr;
    ServerPrinterSystem system;
};

TEST_F(PrintServer, ListsItsPrintersAndThePdfPrinter)
{
    QStringList names;
    for (const PrinterInfo &p : Printers())
        names << p.deviceName;
    // The exact order matters: the indexes 0 and 2 below rely on it.
    EXPECT_EQ(names, (QStringList{"PDFTEST", "RAWTEST", pdfPrinterName()}));
    EXPECT_TRUE(printerListNote().isEmpty());
    EXPECT_EQ(Printer().DeviceName(), "PDFTEST"); // the server's default
    EXPECT_EQ(Printers()[0].kind, PrinterKind::Server);
    EXPECT_EQ(Printers()[2].kind, PrinterKind::Pdf);
}

TEST_F(PrintServer, RawJobsArriveByteForByte)
{
    cups->clearOutput("RAWTEST");
    ServerRawSink sink;
    // The 14 bytes are the 13 written here and the literal's own closing zero. The append adds a
    // second zero, so 15 bytes are sent, and a zero inside the data must not end the job early.
    QByteArray first("\x1b@Racun \x9a\xe8\x9e\r\n", 14); // ESC @ and Windows-1250 letters
    first.append('\0');
    // The literal is in two parts because "d" is a hex digit and would otherwise be read as part
    // of the escape.
    const QByteArray second("\x1b" "d\x03", 3);
    ASSERT_TRUE(sink.open("RAWTEST", "POS")) << sink.lastError().toStdString();
    // One job in two writes, cut in the middle of a word: the pieces must join without a gap.
    ASSERT_TRUE(sink.write(first.left(5)));
    ASSERT_TRUE(sink.write(first.mid(5)));
    ASSERT_TRUE(sink.close()) << sink.lastError().toStdString();
    // The same sink is opened again after closing. Both jobs land in one output, 15 + 3 = 18 bytes
    // in the order they were sent.
    ASSERT_TRUE(sink.open("RAWTEST", "KODE"));
    ASSERT_TRUE(sink.write(second));
    ASSERT_TRUE(sink.close());
    EXPECT_EQ(cups->waitForOutput("RAWTEST", first.size() + second.size()), first + second);
}

TEST_F(PrintServer, RawJobsRefusedArePlainFailures)
{
    ServerRawSink sink;
    EXPECT_FALSE(sink.open(pdfPrinterName(), "POS"));
    EXPECT_FALSE(sink.lastError().isEmpty());
    EXPECT_FALSE(sink.open("NI_TAKEGA", "POS"));
    EXPECT_FALSE(sink.lastError().isEmpty());
    // Both opens failed, so there is no job to write to or to close.
    EXPECT_FALSE(sink.write("x"));
    EXPECT_FALSE(sink.close());
}

TEST_F(PrintServer, APrintedPageArrivesAsPdf)
{
    cups->clearOutput("PDFTEST");
    ASSERT_TRUE(setCurrentPrinter(QStringLiteral("PDFTEST")));
    PrintSurface &p = Printer();
    p.setFontSize(14);
    p.Print(QStringLiteral("Pozdrav s tiskalnika: čšž"));
    p.NewPage();
    p.Print(QStringLiteral("Druga stran"));
    p.EndDoc();
    // A first part is enough to check the header.
    const QByteArray pdf = cups->waitForOutput("PDFTEST", 1000);
    ASSERT_TRUE(pdf.startsWith("%PDF")) << pdf.left(40).toStdString();
    // The job may still be arriving: wait for its end.
    QByteArray whole = pdf;
    // Each round asks for one byte more than has come so far. The end mark may be followed by a
    // line break, hence the trimming. After 100 rounds the checks below run on whatever has
    // arrived.
    for (int i = 0; i < 100 && !whole.trimmed().endsWith("%%EOF"); ++i)
        whole = cups->waitForOutput("PDFTEST", whole.size() + 1, 200);
    testsupport::TempDir dir;
    const QString file = dir.write("prejeto.pdf", whole);
    EXPECT_EQ(printtest::pdfPages(file), 2);
    const QString text = printtest::pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Pozdrav s tiskalnika: čšž")));
    EXPECT_TRUE(text.contains(QStringLiteral("Druga stran")));
}

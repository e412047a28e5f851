// Raw printer jobs of the text modes: every piece of a receipt printer's line a job of its own,
// control codes that end the page document first, nothing from a preview, codes out of range,
// the PDF printer's file beside the PDF, and the jobs arriving on a real print queue.
#include "report/document.h"
#include "report/printersurface.h"
#include "report/rawjobs.h"
#include "report/sections.h"
#include "reportfixture.h"

#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "platform/print/rawsink.h"
#include "platform/print/privatecups.h"
#include "platform/ui/scriptedprompter.h"

#include <QFile>
#include <QRegularExpression>

using reporttest::ReportTest;

namespace {

class RawJobsTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        before = print::setRawSink(&sink);
        st.raw = std::make_shared<report::RawJobs>(st);
        surface->device = QStringLiteral("BLAGAJNA");
        report::handover().ImeIzpisa = QStringLiteral("POR_RAW");
    }
    void TearDown() override
    {
        print::setRawSink(before);
        ReportTest::TearDown();
    }

    // The jobs as "NAME:bytes" (closed ones only; an open one ends in "…").
    QStringList jobs() const
    {
        QStringList out;
        for (const auto &j : sink.jobs)
            out << j.name + QLatin1Char(':') + QString::fromLatin1(j.bytes) + (j.closed ? QString() : QStringLiteral("…"));
        return out;
    }

    // A receipt of two articles on a text printer.
    void receipt(const QString &nacin)
    {
        define("[NASTAVITVE]\nNACIN=" + nacin +
               "\n[RS]\nRSNUM=0\n[GLAVA]\nNT=1\nT1E=27,64\n"
               "[TELO]\nNRS=1\n[TELO1]\nRS=1\n"
               "[POLJA1]\nNP=3\nP1='Art. '\nP2='Naziv     '\nP3='   Znesek'\n"
               "P1D=RS1.sifra\nP2D=RS1.naziv\nP3D=RS1.znesek,' #,##0.00'\n");
        st.recordsets[1] = reporttest::memoryRecordset(
            {{"sifra", db::adVarWChar}, {"naziv", db::adVarWChar}, {"znesek", db::adCurrency}},
            {{QStringLiteral("A1"), QStringLiteral("Vijak"), vb::Variant(vb::Currency::fromDouble(1.25))},
             {QStringLiteral("A2"), QStringLiteral("Matica"), vb::Variant(vb::Currency::fromDouble(0.5))}});
    }

    print::RecordingRawSink sink;
    print::RawSink *before = nullptr;
    ui::ScriptedPrompter prompter;
};

TEST_F(RawJobsTest, EveryPieceOfAReceiptLineIsAJobOfItsOwn)
{
    receipt("GENERICAPI");
    report::DocumentRun run(st);
    ASSERT_EQ(report::runReport(run, prompter), report::RunResult::Done) << prompter.texts().join('\n');

    const QStringList j = jobs();
    for (const auto &job : sink.jobs) {
        EXPECT_EQ(job.name, "POS");
        EXPECT_EQ(job.printer, "BLAGAJNA");
        EXPECT_TRUE(job.closed);
    }
    // The code of the header, then each row: its three cells (each filled to its width and
    // followed by a blank) and the line end.
    ASSERT_FALSE(j.isEmpty());
    EXPECT_EQ(j.first(), QStringLiteral("POS:\x1b@"));
    const qsizetype row = j.indexOf(QRegularExpression("^POS:A1 +$"));
    ASSERT_GE(row, 0) << j.join(" | ");
    ASSERT_GT(j.size(), row + 7);
    const char *const expected[] = {"^POS:A1 +$", "^POS:Vijak +$", "^POS: +1,25 $", "^POS:\r\n$",
                                    "^POS:A2 +$", "^POS:Matica +$", "^POS: +0,50 $", "^POS:\r\n$"};
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(QRegularExpression(expected[i]).match(j[row + i]).hasMatch()) << i << ": " << j[row + i];
    EXPECT_EQ(j[row].size(), j[row + 4].size()) << "cells fitted to the column";
    // Only the raw jobs reach the printer: the page document is thrown away.
    const QStringList log = surface->log();
    const qsizetype killed = log.lastIndexOf("KillDoc");
    ASSERT_GE(killed, 0);
    for (qsizetype i = killed + 1; i < log.size(); ++i)
        EXPECT_FALSE(log[i].startsWith("T ")) << log[i] << ": drawn after the document was thrown away";
}

TEST_F(RawJobsTest, CodesEndThePageDocumentAndGoAsAJobOfTheirOwn)
{
    // The pass-through escape of GENERICXP is not on this platform: it goes as GENERIC does.
    for (const char *nacin : {"GENERIC", "GENERICXP", ""}) {
        sink.jobs.clear();
        surface->clearLog();
        define(QStringLiteral("[NASTAVITVE]\nNACIN=%1\n[S]\nNT=2\nT1E=27,64;65\nT1=ni natisnjeno\n"
                              "T2=Besedilo\nT2P=AL,10,10\n")
                   .arg(QString::fromLatin1(nacin)));
        st.rawMode = QString::fromLatin1(nacin).startsWith("GENERIC");
        st.rawXp = QString::fromLatin1(nacin) == "GENERICXP";
        st.rawApi = false;
        report::SEKCIJA(st, "S");
        EXPECT_EQ(jobs(), QStringList({QStringLiteral("KODE:\x1b@")})) << nacin << ": the list ends at ';'";
        const QStringList log = surface->log();
        ASSERT_GE(log.size(), 2) << nacin;
        EXPECT_EQ(log[0], "EndDoc") << nacin;
        EXPECT_TRUE(log.last().startsWith("T Besedilo")) << nacin << ": printing goes on";
        // In a text mode the item with codes prints nothing else; in page drawing its text too.
        EXPECT_EQ(log.join('|').contains("ni natisnjeno"), !st.rawMode) << nacin;
    }
}

TEST_F(RawJobsTest, APreviewSendsNothingToThePrinter)
{
    preview();
    st.rawApi = true;
    st.rawMode = true;
    st.raw->RawSpoolWrite("vrstica\r\n", true);
    st.raw->SendRawBytes("\x1b@", true);
    report::poslji_ESC(st, "27,64");
    EXPECT_TRUE(sink.jobs.empty());
}

TEST_F(RawJobsTest, ACodeOutOfRangeEndsTheRunWithItsMessage)
{
    receipt("GENERICAPI");
    define("[NASTAVITVE]\nNACIN=GENERIC\n[RS]\nRSNUM=0\n[GLAVA]\nNT=1\nT1E=300\n[TELO]\nNRS=0\n");
    report::DocumentRun run(st);
    prompter.answer(ui::vbOK);
    EXPECT_EQ(report::runReport(run, prompter), report::RunResult::Failed);
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_TRUE(prompter.calls()[0].text.startsWith("MED TISKOM JE PRIŠLO DO NAPAKE! ")) << prompter.calls()[0].text;
    EXPECT_TRUE(sink.jobs.empty());
}

TEST_F(RawJobsTest, ThePdfPrinterKeepsTheRawBytesInAFileBesideThePdf)
{
    auto printer = std::make_shared<report::PrinterSurface>(std::make_unique<print::PrintSurface>(
        print::openPdfPrinter(), print::pdfPrinterName(), print::pdfPrinterInfo().paper));
    printer->surface().setOutputFileName(dir.file("racun.pdf"));
    st.outputTarget = printer;
    st.printer = printer;
    st.raw = std::make_shared<report::RawJobs>(st);
    define("[S]\nNT=2\nT1=Račun\nT1P=AL,10,10\nT2E=27,64\n");
    report::SEKCIJA(st, "S");
    st.rawApi = true;
    st.raw->RawSpoolWrite("Čaj 1,00\r\n", true);
    printer->EndDoc();

    EXPECT_TRUE(sink.jobs.empty());
    QFile prn(dir.file("racun.prn"));
    ASSERT_TRUE(prn.open(QIODevice::ReadOnly));
    EXPECT_EQ(prn.readAll(), QByteArray("\x1b@\xc8" "aj 1,00\r\n"));
    // The page document was not cut by the code: its one page is in the PDF.
    EXPECT_TRUE(QFile::exists(dir.file("racun.pdf")));
}

// The same jobs through a print queue of a real print server (a private one of the tests).
TEST_F(RawJobsTest, JobsArriveOnAPrintQueueByteForByte)
{
    printtest::PrivateCups *cups = printtest::PrivateCups::start();
    if (!cups)
        GTEST_SKIP() << "The private print server could not be started: "
                     << printtest::PrivateCups::reason().toStdString();
    receipt("GENERICAPI");
    report::DocumentRun recorded(st);
    ASSERT_EQ(report::runReport(recorded, prompter), report::RunResult::Done);
    QByteArray expected;
    for (const auto &j : sink.jobs)
        expected += j.bytes;

    cups->clearOutput("RAWTEST");
    print::setRawSink(nullptr);
    surface->device = QStringLiteral("RAWTEST");
    st.raw = std::make_shared<report::RawJobs>(st);
    report::DocumentRun queued(st);
    ASSERT_EQ(report::runReport(queued, prompter), report::RunResult::Done);
    EXPECT_EQ(cups->waitForOutput("RAWTEST", int(expected.size())), expected);
    printtest::PrivateCups::stop();
}

} // namespace

/*
 * Gives the tests around partners and letters a ready firm: SetUp fills the partner database,
 * swaps the global printer system for a recording one, points the global reports folder at a
 * temporary one and then opens the partner list. The order matters, since the list is opened on
 * the rows just inserted. TearDown undoes this from the windows down to the globals, so that
 * nothing of one test reaches the next.
 */
#pragma once
// Ten partners P01..P10 in a partner database, the partner list over them, a reports folder of
// our own and printers that record what they print.
#include "../partners/partnersfixture.h"

#include "core/globals.h"
#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "platform/print/recordingdevice.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "support/demofirm.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace commtest {

class RecordingPrinters : public print::PrinterSystem {
public:
    int documents = 0;
    std::vector<print::PrinterInfo> printers() override
    {
        // The paper is borrowed from the PDF printer, so both printers offer the same page.
        print::PrinterInfo a{QStringLiteral("Laser A"), print::PrinterKind::Other, print::pdfPrinterInfo().paper, true};
        return {a, print::pdfPrinterInfo()};
    }
    std::unique_ptr<print::PrintDevice> open(const print::PrinterInfo &p) override
    {
        // PDF output goes to the real printer and is not counted in documents; other printers get
        // a recording device.
        if (p.kind == print::PrinterKind::Pdf)
            return print::openPdfPrinter();
        return std::make_unique<Device>(*this);
    }

private:
    class Device : public print::RecordingDevice {
    public:
        // The device keeps a reference to its printer system, which therefore has to outlive it.
        explicit Device(RecordingPrinters &owner) : owner_(owner) {}
        void endDocument() override
        {
            ++owner_.documents;
            RecordingDevice::endDocument();
        }

    private:
        RecordingPrinters &owner_;
    };
};

inline QString pdfText(const QString &pdf)
{
    QProcess p;
    // The last "-" sends the text to standard output; pdftotext has to be installed.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// ASSERT needs a function returning void, and it leaves just this function, not the calling test.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct CommFixture : ::testing::Test {
    codelisttest::Firm firm;
    ui::TestPrompter prompts;
    RecordingPrinters printers;
    print::PrinterSystem *before = nullptr;
    testsupport::TempDir reports;
    std::unique_ptr<partners::sifStranke> list;

    void SetUp() override
    {
        QString rows;
        // Builds one INSERT for all ten: the comma stands before every row but the first, and the
        // number is padded to two digits, giving P01 to P10. P03 alone has a fax.
        for (int i = 1; i <= 10; ++i)
            rows += QStringLiteral("%1('P%2','Partner %2','Ulica %2','3000','Celje',%3,'KUP')")
                        .arg(i > 1 ? QStringLiteral(",") : QString())
                        .arg(i, 2, 10, QLatin1Char('0'))
                        .arg(i == 3 ? QStringLiteral("'03 111 22 33'") : QStringLiteral("NULL"));
        firm.sql("PARTNER.MDB", "INSERT INTO PARTSKUP (skup, opis, zadnji) VALUES ('KUP','Kupci','10000');"
                                "INSERT INTO PARTNER (Idepa, naziv, ulica, posta, kraj, fax, Skupina) VALUES " +
                                    rows + ";");
        before = print::setPrinterSystem(&printers);
        core::settings().reportsFolder = reports.path() + "/";
        for (const char *name : {"POR_DOPIS1.INI", "DOK_DOG.INI"})
            QFile::copy(testsupport::installedReports() + name, reports.file(name));
        writeFile(firm.dir.file("Dopis.rtf"), "{\\rtf1\\ansi {\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Spo\\'9atovani, besedilo.\\par}");
        list = partnertest::openList();
    }
    void TearDown() override
    {
        // The print window may still be loaded from a test and would otherwise stay on into the
        // next one.
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        list.reset();
        // Objects waiting on deleteLater() go now, before the printer system they may use is put
        // back.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        print::setPrinterSystem(before);
        report::resetHandover();
    }
};

} // namespace commtest

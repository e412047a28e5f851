/*
 * Keeps the program's list of printers and its one current Printer, both made at first use and
 * held in a single shared State. A PrinterSystem supplies the list and opens devices: the built-in
 * one asks the print server and adds the PDF printer, and setPrinterSystem can put another in its
 * place. Choosing a printer attaches a new device to the existing surface, so references to
 * Printer() stay good until the printer system is changed.
 */
#include "platform/print/printers.h"

#include "platform/print/cupsclient.h"
#include "platform/print/pdfdevice.h"
#include "platform/print/printsurface.h"
#include "platform/vb/error.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace print {

PrinterSystem::~PrinterSystem() = default;

QString pdfPrinterName()
{
    return QStringLiteral("Tiskalnik PDF");
}

PrinterInfo pdfPrinterInfo()
{
    PrinterInfo p;
    p.deviceName = pdfPrinterName();
    p.kind = PrinterKind::Pdf;
    return p;
}

namespace {

// The PDF printer: a PDF device whose documents go to a file.
class PdfPrinterDevice : public PdfDevice {
public:
    PdfPrinterDevice()
        : PdfDevice([this](const QString &pdf, const PageSetup &, int) { kept_ = output_.deliver(pdf); })
    {
    }
    bool documentKept() const override { return kept_; }
    // The PDF printer makes one copy; more are made by printing the document again.
    int maxCopies() const override { return 1; }
    void setOutputFileName(const QString &path) override { output_.setFileName(path); }
    QString outputFileName() const override { return output_.fileName(); }
    void setProposedFileName(const QString &name, const QString &folder) override { output_.propose(name, folder); }
    QString writtenFileName() const override { return output_.written(); }

private:
    PdfFileOutput output_;
    bool kept_ = true;
};

} // namespace

std::unique_ptr<PrintDevice> openPdfPrinter()
{
    return std::make_unique<PdfPrinterDevice>();
}

// The PDF printer is put last and is the default only when the server gives no printers, so the
// list is not empty even with the server out of reach. The note then tells the user why only PDF
// is offered.
std::vector<PrinterInfo> ServerPrinterSystem::printers()
{
    std::vector<PrinterInfo> list;
    QString error;
    const auto dests = cups::destinations(&error);
    if (!dests) {
        note_ = QStringLiteral("Strežnik za tiskanje ni dosegljiv, zato je na voljo le %1 "
                               "(izpis v datoteko PDF).")
                    .arg(pdfPrinterName());
        qWarning("%s %s", qPrintable(error), qPrintable(note_));
    } else {
        note_.clear();
        for (const cups::Destination &d : *dests) {
            PrinterInfo p;
            p.deviceName = d.name;
            p.kind = PrinterKind::Server;
            p.isDefault = d.isDefault;
            if (d.paper)
                p.paper = *d.paper;
            list.push_back(p);
        }
        if (list.empty())
            note_ = QStringLiteral("Na strežniku za tiskanje ni nameščenega tiskalnika, zato je "
                                   "na voljo le %1 (izpis v datoteko PDF).")
                        .arg(pdfPrinterName());
    }
    PrinterInfo pdf = pdfPrinterInfo();
    pdf.isDefault = list.empty();
    list.push_back(pdf);
    return list;
}

std::unique_ptr<PrintDevice> ServerPrinterSystem::open(const PrinterInfo &printer)
{
    if (printer.kind == PrinterKind::Pdf)
        return openPdfPrinter();
    // The name is copied into the delivery, which runs at each document's end, possibly long after
    // the caller's PrinterInfo is gone.
    const QString name = printer.deviceName;
    auto device = std::make_unique<PdfDevice>([name](const QString &pdf, const PageSetup &page, int) {
        QString error;
        // The error thrown here passes through PdfDevice::endDocument, which removes the temporary
        // PDF and throws it on.
        if (!cups::printFile(name, pdf, QStringLiteral("ZEV"), page, &error))
            throw vb::Error(482, QStringLiteral("Printer"), error);
    });
    return device;
}

namespace {

struct State {
    ServerPrinterSystem own;
    // Not owned; whoever sets it must keep it alive while it is in use. Null means the built-in
    // system.
    PrinterSystem *system = nullptr;
    std::vector<PrinterInfo> list;
    bool loaded = false;
    QString note;
    std::unique_ptr<PrintSurface> printer;
    int current = -1;
};

State &state()
{
    static State s;
    return s;
}

PrinterSystem &systemInUse()
{
    State &s = state();
    return s.system ? *s.system : s.own;
}

void load()
{
    State &s = state();
    // The list is fetched before the note, because ServerPrinterSystem writes its note while
    // listing.
    s.list = systemInUse().printers();
    s.note = systemInUse().note();
    s.loaded = true;
}

int defaultIndex(const std::vector<PrinterInfo> &list)
{
    // The first printer marked default wins, otherwise the first in the list; -1 only for an empty
    // list.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].isDefault)
            return static_cast<int>(i);
    return list.empty() ? -1 : 0;
}

} // namespace

PrinterSystem &printerSystem()
{
    return systemInUse();
}

// Returns the system set before, null for the built-in one, so that a caller can put it back.
PrinterSystem *setPrinterSystem(PrinterSystem *system)
{
    State &s = state();
    PrinterSystem *before = s.system;
    // An open document is thrown away while its own system is still in place. The surface is then
    // dropped, and the next Printer() opens one from the new system.
    if (s.printer && s.printer->documentOpen())
        s.printer->KillDoc();
    s.system = system;
    s.printer.reset();
    s.current = -1;
    s.loaded = false;
    return before;
}

// The reference is to the shared list, which refreshPrinters fills anew, so entries must not be
// held across a refresh.
const std::vector<PrinterInfo> &Printers()
{
    if (!state().loaded)
        load();
    return state().list;
}

void refreshPrinters()
{
    State &s = state();
    // The current printer is found again by name, since its index may differ in the new list.
    const QString current = s.printer ? s.printer->DeviceName() : QString();
    load();
    s.current = -1;
    for (size_t i = 0; i < s.list.size(); ++i)
        if (s.list[i].deviceName == current)
            s.current = static_cast<int>(i);
    // The printer in use is gone, so the default takes its place with the orientation kept. With
    // current at -1 the joined-document test in setCurrentPrinter cannot match, and the new device
    // is attached.
    if (s.printer && s.current < 0)
        setCurrentPrinter(defaultIndex(s.list), true);
}

QString printerListNote()
{
    // Called only to load the list, which brings the note with it.
    Printers();
    return state().note;
}

namespace {

// At the program's end a document still open on the printer is sent, as the printer object
// did; what cannot be sent is dropped. Runs while the application still stands.
void endPendingDocument()
{
    State &s = state();
    if (!s.printer || !s.printer->documentOpen())
        return;
    try {
        s.printer->EndDoc();
    } catch (const vb::Error &e) {
        qWarning("%s", qPrintable(e.description()));
        // EndDoc may have closed the document before it threw, so this is asked again.
        if (s.printer->documentOpen())
            s.printer->KillDoc();
    }
}

} // namespace

PrintSurface &Printer()
{
    State &s = state();
    // The static's initialiser registers the routine once, at the first call. Qt runs it when the
    // application object is destroyed.
    static const bool atExit = (qAddPostRoutine(&endPendingDocument), true);
    (void)atExit;
    if (!s.printer) {
        const auto &list = Printers();
        const int index = defaultIndex(list);
        const PrinterInfo info = index >= 0 ? list[index] : pdfPrinterInfo();
        s.printer = std::make_unique<PrintSurface>(systemInUse().open(info), info.deviceName,
                                                   info.paper);
        s.current = index;
    }
    return *s.printer;
}

int currentPrinterIndex()
{
    // Opens the default printer if none is open yet, so that current has been set.
    Printer();
    return state().current;
}

void setCurrentPrinter(int index, bool keepOrientation)
{
    const auto &list = Printers();
    if (index < 0 || index >= static_cast<int>(list.size()))
        vb::raise(vb::err::SubscriptOutOfRange);
    const PrinterInfo info = list[index];
    // This may itself open the default printer and set current, so it must come before current is
    // compared below.
    PrintSurface &p = Printer();
    State &s = state();
    // The same printer chosen again while a joined document is open keeps that document.
    if (p.joining() && s.current == index)
        return;
    p.attach(systemInUse().open(info), info.deviceName, info.paper, keepOrientation);
    s.current = index;
}

// Names are matched without regard to case and the first match is chosen; false leaves the current
// printer as it was.
bool setCurrentPrinter(const QString &deviceName, bool keepOrientation)
{
    const auto &list = Printers();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].deviceName.compare(deviceName, Qt::CaseInsensitive) == 0) {
            setCurrentPrinter(static_cast<int>(i), keepOrientation);
            return true;
        }
    }
    return false;
}

} // namespace print

#pragma once
// The printers of the program and its current printer (the printer object every printout
// draws on). The list holds the print server's printers in its order and, always, a PDF
// printer that writes a file. Without a print server the PDF printer is the only one, and
// printerListNote() says why in a sentence a user understands.
#include "platform/print/pagesetup.h"
#include "platform/print/printdevice.h"

#include <QString>

#include <memory>
#include <vector>

namespace print {

class PrintSurface;

enum class PrinterKind { Pdf, Server, Other };

struct PrinterInfo {
    QString deviceName;
    PrinterKind kind = PrinterKind::Other;
    PageSetup paper;      // its default paper
    bool isDefault = false;
};

// Where the printers come from and what draws for them. The program uses the print server
// with the PDF printer; tests install their own (printers that record, for instance).
class PrinterSystem {
public:
    virtual ~PrinterSystem();
    virtual std::vector<PrinterInfo> printers() = 0;
    // Why the list is short (no print server), empty when it is not.
    virtual QString note() const { return {}; }
    virtual std::unique_ptr<PrintDevice> open(const PrinterInfo &printer) = 0;
};

// The print server's printers and the PDF printer.
class ServerPrinterSystem : public PrinterSystem {
public:
    std::vector<PrinterInfo> printers() override;
    QString note() const override { return note_; }
    std::unique_ptr<PrintDevice> open(const PrinterInfo &printer) override;

private:
    QString note_;
};

// The name of the PDF printer.
QString pdfPrinterName();
// The PDF printer's description: A4, quarter-inch edges.
PrinterInfo pdfPrinterInfo();
// A device that writes PDF files (the PDF printer's).
std::unique_ptr<PrintDevice> openPdfPrinter();

// The printer system in use; installing one (not owned; nullptr: the program's own) reloads
// the list and makes its default printer the current one. Returns the one before.
PrinterSystem &printerSystem();
PrinterSystem *setPrinterSystem(PrinterSystem *system);

// The printers (read once, then kept until refreshPrinters()).
const std::vector<PrinterInfo> &Printers();
void refreshPrinters();
QString printerListNote();

// The current printer: the printer object every printout draws on.
PrintSurface &Printer();
// The position of the current printer in Printers().
int currentPrinterIndex();
// Makes printer `index` of Printers() the current one (Set Printer = Printers(index)); the
// orientation stays unless told otherwise. An index outside the list is error 9.
void setCurrentPrinter(int index, bool keepOrientation = true);
// The same by device name (any letter case); false when no printer has that name.
bool setCurrentPrinter(const QString &deviceName, bool keepOrientation = true);

} // namespace print

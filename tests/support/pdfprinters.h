#pragma once
// The printers of a test that reads its printouts back: the PDF printer alone, the default. Set
// for as long as the object lives.
#include "platform/print/printers.h"

namespace testsupport {

class PdfOnlyPrinters : public print::PrinterSystem {
public:
    PdfOnlyPrinters() : before_(print::setPrinterSystem(this)) {}
    ~PdfOnlyPrinters() override { print::setPrinterSystem(before_); }
    PdfOnlyPrinters(const PdfOnlyPrinters &) = delete;
    PdfOnlyPrinters &operator=(const PdfOnlyPrinters &) = delete;

    std::vector<print::PrinterInfo> printers() override
    {
        print::PrinterInfo p = print::pdfPrinterInfo();
        p.isDefault = true;
        return {p};
    }
    std::unique_ptr<print::PrintDevice> open(const print::PrinterInfo &) override { return print::openPdfPrinter(); }

private:
    print::PrinterSystem *before_;
};

} // namespace testsupport

#pragma once
// The report printer's PDF printer for the tests that print a report to a file.
// Header only: the test programs that include it link the printing module.
#include "platform/print/printers.h"

namespace testsupport {

// The index of the PDF printer among the printers (-1 when there is none).
inline int pdfPrinterIndex()
{
    int index = -1;
    for (int i = 0; i < int(print::Printers().size()); ++i)
        if (print::Printers()[size_t(i)].kind == print::PrinterKind::Pdf)
            index = i;
    return index;
}

} // namespace testsupport

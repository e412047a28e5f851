// The system's printers from Qt's print support: the program's module libzevprinters.so, and a
// library of its own for the tests (see platform/print/systemprinters.h).
#include "platform/print/systemprinters.h"

#include <QPrinterInfo>

extern "C" void zevSystemPrinters(QStringList *names, QString *defaultName)
{
    if (names) *names = QPrinterInfo::availablePrinterNames();
    if (defaultName) *defaultName = QPrinterInfo::defaultPrinterName();
}

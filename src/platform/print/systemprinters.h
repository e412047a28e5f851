#pragma once
// The system's printers as Qt's print support lists them (the print server's printers and its
// default printer), for the common dialog's printer list. Qt's print support stands under it in a
// module of the program's own beside it (platform/printersqt), which the program loads when the
// list is first asked for (app/ondemand.cpp), so that Qt's print support is not loaded at every
// start; the tests link it directly.
#include <QString>
#include <QStringList>

// The printers' names and the default printer's (empty when there is none).
extern "C" void zevSystemPrinters(QStringList *names, QString *defaultName);

/*
 * Pads captions by measuring them on the printer, since counting characters does not give equal
 * widths in a proportional font.
 */
#include "core/printwidth.h"

#include "platform/print/printers.h"
#include "platform/print/printsurface.h"

namespace core {

QString PadToPrinterWidth(print::PrintSurface &printer, const QString &text, int n)
{
    // An n of zero or less makes the target 0, so the text comes back without added blanks.
    const double target = n > 0 ? printer.TextWidth(QString(n, QLatin1Char('X'))) : 0;
    QString out = text;
    double width = printer.TextWidth(out);
    while (width < target) {
        out += QLatin1Char(' ');
        const double wider = printer.TextWidth(out);
        if (wider <= width) {
            out.chop(1); // a blank of no width would never get there
            break;
        }
        width = wider;
    }
    return out;
}

QString PadToPrinterWidth(const QString &text, int n)
{
    return PadToPrinterWidth(print::Printer(), text, n);
}

} // namespace core

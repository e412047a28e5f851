#pragma once
// Captions of printed reports padded to the printed width of a number of letters "X".
#include <QString>

namespace print {
class PrintSurface;
}

namespace core {

// `text` with blanks added at its end, one at a time, until it prints on `printer`, in its
// current font, at least as wide as `n` letters "X". A text already as wide comes back
// unchanged, never cut. When a blank adds no width (a font without one) no blank is added
// past that point.
QString PadToPrinterWidth(print::PrintSurface &printer, const QString &text, int n);
// The same on the program's current printer.
QString PadToPrinterWidth(const QString &text, int n);

} // namespace core

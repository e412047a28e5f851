#pragma once
// How wide and how high a text prints, in twips, independent of the device it goes to.
// The printer, the PDF file and the preview picture all measure with one of these, so a
// line breaks at the same word everywhere.
#include "platform/print/printfont.h"

#include <QString>

#include <memory>

class QPaintDevice;

namespace print {

class TextMetrics {
public:
    virtual ~TextMetrics();
    // The advance of one line of text (no line breaks), trailing blanks included.
    virtual double advance(const QString &line, const FontSpec &font) = 0;
    // The height of one line: ascent plus descent.
    virtual double lineHeight(const FontSpec &font) = 0;
    // From the top of a line to its base line.
    virtual double ascent(const FontSpec &font) = 0;
};

// The measure of the installed fonts at 1440 dots per inch (one dot = one twip), without
// hinting: the same on screen, in PDF and on paper. One instance serves the process.
std::shared_ptr<TextMetrics> fontMetrics();

// A measure that needs no font: every character is half the font's size wide (0.6 in bold),
// a line is 1.2 times the size high, the base line one size below the top. Tests get exact
// numbers from it (a 10-point "X" is 100 twips wide, a line 240 twips high).
std::shared_ptr<TextMetrics> fixedMetrics();

// The reference device of the measure: a 1 x 1 image at 1440 dots per inch. Rich text laid
// out on it has twips for its coordinates.
QPaintDevice *twipsDevice();

} // namespace print

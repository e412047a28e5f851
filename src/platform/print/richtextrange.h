#pragma once
// Rich text printed part by part: the characters [first, end) of a document are laid into a
// rectangle of a surface, whole lines only, from the top down, until a line no longer fits.
// The answer is the first character left over and the bottom reached, so that the caller
// can go on with the rest on the next page (the format-range request of the rich-text box).
//
// The document is laid out on the twips device (textmetrics.h), at the rectangle's width,
// with no margin of its own: the same lines break in the preview, in PDF and on paper. Its
// paint device and text width are changed to do so.
#include <QRectF>

class QTextDocument;

namespace print {

class PrintSurface;

struct RangeResult {
    int next = 0;       // the first character not printed; `end` when all of it fitted
    double bottom = 0;  // the bottom of the printed lines (the rectangle's top when none fitted)
    bool fitted() const { return next > 0; }
};

// The number of characters of a document (a paragraph end counts as one).
int richTextLength(const QTextDocument &document);

// Prints the characters [first, end) of `document` into `rect` (scale units of the surface);
// `end` below 0 is the end of the text. A range beginning inside a line begins with that
// line. `scale` magnifies the text (a zoomed preview); the lines break as at scale 1 in a
// rectangle `scale` times narrower. Nothing is printed and `next` is `first` when not even
// one line fits, or when `first` is at or past the end.
RangeResult renderRichTextRange(PrintSurface &surface, QTextDocument &document, const QRectF &rect,
                                int first, int end = -1, double scale = 1.0);

} // namespace print

#pragma once
// Rich-text blocks of a report: an RTF text printed at the pen, flowing over as many pages as it
// needs (the page header, and inside a level's records the column headers, on every new page),
// or formatted once into a frame and cut at its bottom. Fax set-ups that ask for it get the
// text character by character through the output's own text calls.
//
// The block is laid on the page in twips from the physical corner of the printable area; the
// report's margins are put back after the block, the pen staying under the printed text.
#include "report/engine.h"

#include <QRectF>
#include <QString>

#include <functional>

class QTextDocument;

namespace report {

// One part of a block laid into an area: the first character that did not fit (the area's first
// character when none did, the text length when all did) and the bottom reached.
struct RichTextPart {
    int next = 0;
    double bottom = 0;
};

// Lays the characters from `first` on of `document` into `area` (corners, scale units of the
// output) and draws them on the output.
using RichTextFormatter =
    std::function<RichTextPart(Surface &output, QTextDocument &document, const QRectF &area, int first)>;

// Draws with the platform's range renderer; an output that is not a printer or a picture is
// error 438.
RichTextPart formatOnPrinterSurface(Surface &output, QTextDocument &document, const QRectF &area, int first);

// Puts an RTF text into the document; a text that is not RTF goes in as plain text.
void loadRichText(QTextDocument &document, const QString &rtf);

class RichTextBlocks : public RichTextOutput {
public:
    explicit RichTextBlocks(RichTextFormatter formatter = formatOnPrinterSurface);

    // RTFtisk: the block at the pen; `zkonec` lines of "H" stay free at the foot of the first page.
    void RTFtisk(EngineState &st, const QString &rtf, int zkonec) override;
    // The block once into the frame from the pen to the bottom `maxh` and the right edge `maxw`.
    void PrintRTFOKVIR(EngineState &st, const QString &rtf, double maxh, double maxw) override;

private:
    void PrintRTF(EngineState &st, const QString &rtf, int zkonec);
    void printCharacters(EngineState &st, const QString &rtf);

    RichTextFormatter formatter_;
};

} // namespace report

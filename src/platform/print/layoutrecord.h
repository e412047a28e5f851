#pragma once
// A record of what print surfaces with pages draw on paper: each text with its rectangle on the
// page, its font and, when it was drawn in a cell of a table, the cell's edges and whether it was
// shortened to fit; each line; each picture and each part of a rich-text block with the rectangle
// it takes. Checks of a printed layout read it. Nothing is kept unless
// recording is switched on.
#include "platform/print/pagesetup.h"
#include "platform/print/printfont.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace print {

struct LaidText {
    QRectF rect; // twips from the paper's top left corner, as the page lies
    QString text;
    FontSpec font;
    std::optional<QRectF> cell; // the cell the text was drawn in (its left and right edges count)
    bool cut = false;           // the text was shortened to fit its cell
};

// A line or a box drawn on the page (twips from the paper's top left corner).
struct LaidLine {
    QPointF from, to;
    bool box = false;
    bool operator==(const LaidLine &o) const = default;
};

// A picture, or the part of a rich-text block drawn on the page (its pictures within it), with the
// rectangle it takes (twips from the paper's top left corner).
struct LaidPicture {
    QRectF rect;
    QString source; // the picture's file, or the plain text of the rich-text part
    bool richText = false;
};

struct LaidPage {
    PageSetup setup;
    std::vector<LaidText> texts;
    std::vector<LaidLine> lines;
    std::vector<LaidPicture> pictures;
};

struct LaidDocument {
    QString file; // the file the document was written to, when a device writes files
    std::vector<LaidPage> pages;
};

void setLayoutRecording(bool on);
bool layoutRecording();

// The last document ended whose file is `file`, or the last ended at all when `file` is empty;
// nullptr when there is none.
const LaidDocument *laidDocument(const QString &file = {});
// Forgets the documents recorded so far.
void clearLaidDocuments();

namespace layoutrecord {
// For the print surface: a document begun, a page begun, a text drawn, the document ended with
// the file it went to, the document thrown away. Each surface has its own open document.
struct Open {
    LaidDocument document;
    bool active = false;
};
void begin(Open &o, const PageSetup &page);
void page(Open &o, const PageSetup &page);
void text(Open &o, LaidText t);
void line(Open &o, const LaidLine &l);
void picture(Open &o, LaidPicture p);
void end(Open &o, const QString &file);
void abort(Open &o);
} // namespace layoutrecord

} // namespace print

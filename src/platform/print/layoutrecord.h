#pragma once
// A record of the texts that print surfaces with pages draw on paper: each text with its
// rectangle on the page, its font and, when it was drawn in a cell of a table, the cell's edges
// and whether it was shortened to fit. Checks of a printed layout read it. Nothing is kept
// unless recording is switched on.
#include "platform/print/pagesetup.h"
#include "platform/print/printfont.h"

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

struct LaidPage {
    PageSetup setup;
    std::vector<LaidText> texts;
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
void end(Open &o, const QString &file);
void abort(Open &o);
} // namespace layoutrecord

} // namespace print

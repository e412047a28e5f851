#pragma once
// What a print surface draws on: a printer (through a PDF document), a retained picture or a
// recording. The surface does the printer object's arithmetic and hands the devices plain
// drawing steps in twips from the page's top left corner.
#include "platform/print/pagesetup.h"
#include "platform/print/printfont.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
class QTextDocument;

namespace print {

// One line of text: the top left corner of its cell, the text, its font and colour, the
// background filled behind it (none when the font is transparent), and its measured size.
struct TextRun {
    QPointF topLeft;
    QString text;
    FontSpec font;
    QColor color;
    std::optional<QColor> background;
    double width = 0;
    double height = 0;
    double ascent = 0;
};

// A part of a rich-text document laid out in twips (on twipsDevice()): the document's area
// `source` is drawn with its top left corner at `at` on the page, magnified by `scale`.
// `first` and `next` are the characters of the part ([first, next)), `text` its plain text.
struct RichTextRun {
    const QTextDocument *document = nullptr;
    QRectF source;
    QPointF at;
    double scale = 1;
    int first = 0;
    int next = 0;
    QString text;
};

// Marks the upper halves of the vector registers unused (VZEROUPPER) on processors with AVX;
// nothing elsewhere. Code that leaves those halves in use (Qt's hash of a short text takes its
// VAES path and does) makes every SSE instruction after it run several times slower until
// something clears them; the PDF writer's page compression ran a quarter slower so.
void clearVectorUpperHalves();

class PrintDevice {
public:
    virtual ~PrintDevice();

    // Printers have pages and documents; a picture has neither.
    virtual bool hasPages() const { return true; }
    // The size of one of the device's pixels, in twips (the unit of DrawWidth).
    virtual double twipsPerPixel() const = 0;
    // The most copies the device makes of a document by itself.
    virtual int maxCopies() const { return 9999; }
    // The file a PDF printer writes; empty lets it ask at the end of each document.
    virtual void setOutputFileName(const QString &path) {}
    virtual QString outputFileName() const { return {}; }
    // A printer that asks for its file at the end of a document (no file name set): the name
    // and folder its question proposes (empty: its own), and the file the last document
    // went to (empty when none).
    virtual void setProposedFileName(const QString &name, const QString &folder = {}) {}
    virtual QString writtenFileName() const { return {}; }
    virtual void setDocumentName(const QString &name) {}

    // A document begins with its first page; newPage ends a page and begins the next one
    // with the given paper; endDocument sends the document on, abortDocument throws it away.
    virtual void beginDocument(const PageSetup &page) {}
    virtual void newPage(const PageSetup &page) {}
    virtual void endDocument() {}
    virtual void abortDocument() {}
    // False when the last document ended was dropped at the user's wish (a PDF printer whose
    // file question was cancelled); true otherwise.
    virtual bool documentKept() const { return true; }
    // A picture: its new size (twips) and a clear background.
    virtual void resize(QSizeF twips) {}
    virtual void clear(const QColor &background) {}

    // Whether drawText needs the width of a run that has no background (a recording keeps
    // it); when it does not, the surface leaves a text unmeasured that nothing else measures.
    virtual bool usesTextWidth() const { return true; }
    virtual void drawText(const TextRun &run) = 0;
    virtual void drawLine(QPointF from, QPointF to, double penWidth, const QColor &color) = 0;
    virtual void drawRect(const QRectF &rect, double penWidth, const QColor &color, bool fill) = 0;
    virtual void drawImage(const QRectF &target, const QImage &image, const QString &source) = 0;
    virtual void drawRichText(const RichTextRun &run) = 0;

    // Every call made on the surface, in the printer object's words ("CurrentX = 100"); only
    // a recording keeps them.
    virtual void note(const QString &call) {}
    virtual bool recordsCalls() const { return false; }
};

// A device that draws with a QPainter whose unit is the twip (its world transform scales to
// the device's pixels, `pixelsPerTwip` of them a twip). Text is drawn in a font sized in
// twips, so its glyphs stand where the twips measure put them at every resolution.
class PainterDevice : public PrintDevice {
public:
    bool usesTextWidth() const override { return false; }
    void drawText(const TextRun &run) override;
    void drawLine(QPointF from, QPointF to, double penWidth, const QColor &color) override;
    void drawRect(const QRectF &rect, double penWidth, const QColor &color, bool fill) override;
    void drawImage(const QRectF &target, const QImage &image, const QString &source) override;
    void drawRichText(const RichTextRun &run) override;

protected:
    // The painter to draw with now (begun on the device, scaled to twips), or nullptr when
    // none is open.
    virtual QPainter *painter() = 0;
    virtual double pixelsPerTwip() const = 0;
    virtual void changed() {}

private:
    FontSpec font_;
    QFont qfont_;
    bool fontSet_ = false;
};

} // namespace print

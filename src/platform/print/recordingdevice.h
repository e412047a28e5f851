#pragma once
// A device that keeps what is drawn on it: pages of drawing steps in twips, the documents
// ended and killed, and a log of every call made on the surface. Tests assert on it.
#include "platform/print/printdevice.h"

#include <QStringList>

#include <vector>

namespace print {

struct RecordedStep {
    enum Kind { Text, Line, Box, FilledBox, Picture, RichText };
    Kind kind = Text;
    QPointF from;        // text: top left of its cell; line: start; box and picture: a corner
    QPointF to;          // line: end; box and picture: the other corner
    QString text;        // text, picture source, the plain text of a rich-text part
    FontSpec font;
    QColor color;
    bool opaque = false; // text drawn over a filled background
    double width = 0;    // text: measured width; line and box: pen width
    double height = 0;   // text: line height
    int first = 0;       // rich text: the characters [first, next)
    int next = 0;

    QRectF rect() const { return QRectF(from, to).normalized(); }
    double right() const { return kind == Text ? from.x() + width : rect().right(); }
};

struct RecordedPage {
    PageSetup setup;
    std::vector<RecordedStep> steps;

    // The text steps in the order drawn.
    std::vector<const RecordedStep *> texts() const;
    // The first text step equal to `text`, or nullptr.
    const RecordedStep *findText(const QString &text) const;
};

struct RecordedDocument {
    std::vector<RecordedPage> pages;
};

class RecordingDevice : public PrintDevice {
public:
    explicit RecordingDevice(double twipsPerPixel = 2.4, bool pages = true, int maxCopies = 9999)
        : twipsPerPixel_(twipsPerPixel), hasPages_(pages), maxCopies_(maxCopies)
    {
    }

    bool hasPages() const override { return hasPages_; }
    double twipsPerPixel() const override { return twipsPerPixel_; }
    int maxCopies() const override { return maxCopies_; }
    void setOutputFileName(const QString &path) override { outputFile_ = path; }
    QString outputFileName() const override { return outputFile_; }

    void beginDocument(const PageSetup &page) override;
    void newPage(const PageSetup &page) override;
    void endDocument() override;
    void abortDocument() override;
    void resize(QSizeF twips) override;
    void clear(const QColor &background) override;

    void drawText(const TextRun &run) override;
    void drawLine(QPointF from, QPointF to, double penWidth, const QColor &color) override;
    void drawRect(const QRectF &rect, double penWidth, const QColor &color, bool fill) override;
    void drawImage(const QRectF &target, const QImage &image, const QString &source) override;
    void drawRichText(const RichTextRun &run) override;
    void note(const QString &call) override { calls.append(call); }
    bool recordsCalls() const override { return true; }

    // Documents ended (sent to the printer), in order.
    std::vector<RecordedDocument> ended;
    // The document being drawn (for a picture: its one page since the last clear).
    RecordedDocument open;
    int killed = 0;
    QStringList calls;

    // Every page ended and the pages of the open document, in order.
    std::vector<const RecordedPage *> allPages() const;

private:
    RecordedPage &page();

    double twipsPerPixel_;
    bool hasPages_;
    int maxCopies_;
    QString outputFile_;
};

} // namespace print

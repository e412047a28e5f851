/*
 * Turns each drawing call into a RecordedStep on the last page of the open document, so that a
 * test can look at the output as data. beginDocument and newPage add pages, and endDocument moves
 * the finished document to the ended list. The drawing methods all go through page(), which makes
 * a page when there is none, so drawing also works without beginDocument, as on a picture.
 */
#include "platform/print/recordingdevice.h"

namespace print {

// The pointers lead into steps, so drawing more on this page can leave them dangling.
std::vector<const RecordedStep *> RecordedPage::texts() const
{
    std::vector<const RecordedStep *> out;
    for (const RecordedStep &s : steps)
        if (s.kind == RecordedStep::Text)
            out.push_back(&s);
    return out;
}

const RecordedStep *RecordedPage::findText(const QString &text) const
{
    for (const RecordedStep &s : steps)
        if (s.kind == RecordedStep::Text && s.text == text)
            return &s;
    return nullptr;
}

// A document still open is replaced without being counted as killed.
void RecordingDevice::beginDocument(const PageSetup &setup)
{
    open = RecordedDocument();
    open.pages.push_back(RecordedPage{setup, {}});
}

void RecordingDevice::newPage(const PageSetup &setup)
{
    open.pages.push_back(RecordedPage{setup, {}});
}

void RecordingDevice::endDocument()
{
    ended.push_back(std::move(open));
    // A moved-from document has no promised content, so a fresh one takes its place.
    open = RecordedDocument();
}

void RecordingDevice::abortDocument()
{
    open = RecordedDocument();
    ++killed;
}

void RecordingDevice::resize(QSizeF twips)
{
    page().setup.paper = twips;
    page().setup.margins = QMarginsF();
}

// Drops the pages with their setups as well as the steps; the next drawing call or resize starts a
// page with a default setup.
void RecordingDevice::clear(const QColor &)
{
    open = RecordedDocument();
}

RecordedPage &RecordingDevice::page()
{
    if (open.pages.empty())
        open.pages.push_back(RecordedPage{});
    return open.pages.back();
}

void RecordingDevice::drawText(const TextRun &run)
{
    RecordedStep s;
    s.kind = RecordedStep::Text;
    s.from = run.topLeft;
    s.to = run.topLeft + QPointF(run.width, run.height);
    s.text = run.text;
    s.font = run.font;
    s.color = run.color;
    s.opaque = run.background.has_value();
    s.width = run.width;
    s.height = run.height;
    page().steps.push_back(std::move(s));
}

void RecordingDevice::drawLine(QPointF from, QPointF to, double penWidth, const QColor &color)
{
    RecordedStep s;
    s.kind = RecordedStep::Line;
    s.from = from;
    s.to = to;
    s.width = penWidth;
    s.color = color;
    page().steps.push_back(std::move(s));
}

void RecordingDevice::drawRect(const QRectF &rect, double penWidth, const QColor &color, bool fill)
{
    RecordedStep s;
    s.kind = fill ? RecordedStep::FilledBox : RecordedStep::Box;
    s.from = rect.topLeft();
    s.to = rect.bottomRight();
    s.width = penWidth;
    s.color = color;
    page().steps.push_back(std::move(s));
}

// The pixels are not kept: a picture is known by its source text and its corners.
void RecordingDevice::drawImage(const QRectF &target, const QImage &, const QString &source)
{
    RecordedStep s;
    s.kind = RecordedStep::Picture;
    s.from = target.topLeft();
    s.to = target.bottomRight();
    s.text = source;
    page().steps.push_back(std::move(s));
}

void RecordingDevice::drawRichText(const RichTextRun &run)
{
    RecordedStep s;
    s.kind = RecordedStep::RichText;
    s.from = run.at;
    // The source size is unscaled, so it is magnified here: 4800 by 2400 twips at scale 0.5 covers
    // 2400 by 1200 on the page.
    s.to = run.at + QPointF(run.source.width(), run.source.height()) * run.scale;
    s.text = run.text;
    s.first = run.first;
    s.next = run.next;
    page().steps.push_back(std::move(s));
}

// Pages of the open document come last. Their pointers dangle after an abort or a clear, and can
// do so after a new page.
std::vector<const RecordedPage *> RecordingDevice::allPages() const
{
    std::vector<const RecordedPage *> out;
    for (const RecordedDocument &d : ended)
        for (const RecordedPage &p : d.pages)
            out.push_back(&p);
    for (const RecordedPage &p : open.pages)
        out.push_back(&p);
    return out;
}

} // namespace print

/*
 * Prints a stretch of a rich-text document by laying all of it out at the rectangle's width and
 * picking the whole lines that fit. layOut() must run before linesOf(), which reads the finished
 * layout into a flat list of lines with character ranges and heights. renderRichTextRange() finds
 * the line holding the first character, adds lines while there is room, and hands the device one
 * strip of the document. Layout sizes are in unscaled twips; the page sizes are those times the
 * scale.
 */
#include "platform/print/richtextrange.h"

#include "platform/print/printsurface.h"
#include "platform/print/textmetrics.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace print {

namespace {

struct LineBox {
    int start = 0;   // first character
    int end = 0;     // one past its last character
    double top = 0;  // in the document, twips
    double bottom = 0;
};

// Only settings that differ are written, so a further part at the same width need not force a new
// layout.
void layOut(QTextDocument &doc, double width)
{
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    if (layout->paintDevice() != twipsDevice())
        layout->setPaintDevice(twipsDevice());
    if (doc.documentMargin() != 0)
        doc.setDocumentMargin(0);
    if (doc.textWidth() != width)
        doc.setTextWidth(width);
    (void)layout->documentSize(); // lays out the whole document now
}

std::vector<LineBox> linesOf(const QTextDocument &doc)
{
    std::vector<LineBox> lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout *layout = b.layout();
        if (!layout || !b.isVisible())
            continue;
        // The block's place in the document (frames and table cells included).
        const double top = doc.documentLayout()->blockBoundingRect(b).top()
                           - layout->boundingRect().top();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            LineBox box;
            box.start = b.position() + line.textStart();
            box.end = box.start + line.textLength();
            // Without this the paragraph end would lie in no line. A paragraph of 5 characters at
            // position 10 has length 6, so its last line ends at 16, where the next paragraph
            // starts.
            if (i == layout->lineCount() - 1)
                box.end = b.position() + b.length(); // the paragraph end belongs to its last line
            box.top = top + line.y();
            box.bottom = box.top + line.height();
            lines.push_back(box);
        }
    }
    // The search for the first line and the loop that adds lines both rely on rising start
    // positions.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const LineBox &a, const LineBox &b) { return a.start < b.start; });
    return lines;
}

} // namespace

// Qt counts a closing paragraph end even in an empty document, so that one is taken off: "ab"
// counts 3 and gives 2.
int richTextLength(const QTextDocument &document)
{
    return std::max(0, document.characterCount() - 1);
}

RangeResult renderRichTextRange(PrintSurface &surface, QTextDocument &document, const QRectF &rect,
                                int first, int end, double scale)
{
    // Written this way round so that NaN becomes 1 too, not only zero and negative scales.
    if (!(scale > 0))
        scale = 1;
    const int length = richTextLength(document);
    const int stop = end < 0 ? length : std::min(end, length);
    first = std::max(0, first);

    const QPointF topLeft = surface.toPage(rect.left(), rect.top());
    const QPointF bottomRight = surface.toPage(rect.right(), rect.bottom());
    const double widthTwips = bottomRight.x() - topLeft.x();
    const double heightTwips = bottomRight.y() - topLeft.y();

    // Preset to the answer for nothing printed, which the early returns below give back as it
    // stands.
    RangeResult result;
    result.next = first;
    result.bottom = rect.top();
    // Noted before the checks, so a request that prints nothing is logged too, with first already
    // clamped and end as the caller gave it.
    if (surface.logging())
        surface.note(QStringLiteral("RTF %1, %2 [%3, %4, %5, %6]")
                         .arg(first)
                         .arg(end)
                         .arg(rect.left())
                         .arg(rect.top())
                         .arg(rect.right())
                         .arg(rect.bottom()));
    if (first >= stop || widthTwips <= 0 || heightTwips <= 0)
        return result;

    layOut(document, widthTwips / scale);
    const std::vector<LineBox> lines = linesOf(document);
    auto it = std::find_if(lines.begin(), lines.end(),
                           [&](const LineBox &l) { return l.end > first; });
    if (it == lines.end())
        return result;
    const double origin = it->top;
    // At scale 2 a rectangle 7200 twips high has room for 3600, so 15 lines of 240 fit exactly;
    // they then take up 7200 on the page.
    const double room = heightTwips / scale;
    auto last = it;
    auto line = it;
    for (; line != lines.end() && line->start < stop; ++line) {
        if (line->bottom - origin > room)
            break;
        last = line;
    }
    // Here next still equals first, so a caller looping over pages must stop or enlarge the
    // rectangle to get any further.
    if (line == it)
        return result; // not even one line fits

    const double used = last->bottom - origin;
    // With lines starting at 0, 40 and 80 and a stop of 100, room for two lines gives 80, and room
    // for all three gives 100.
    result.next = (line != lines.end() && line->start < stop) ? line->start : stop;

    // Reached only once a line is known to fit, so an empty result does not ask for a page.
    surface.ensurePage();
    RichTextRun run;
    run.document = &document;
    run.source = QRectF(0, origin, widthTwips / scale, used);
    run.at = topLeft;
    run.scale = scale;
    // Can lie before the requested character: asking from 45 in a line that starts at 40 gives 40.
    run.first = it->start;
    run.next = result.next;
    run.text = document.toPlainText().mid(run.first, run.next - run.first);
    surface.device().drawRichText(run);
    surface.recordRichText(QRectF(topLeft, QSizeF(widthTwips, used * scale)), run.text);
    result.bottom = surface.fromPage(QPointF(topLeft.x(), topLeft.y() + used * scale)).y();
    return result;
}

} // namespace print

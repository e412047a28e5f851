#include "platform/print/printdevice.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

namespace print {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
namespace {
__attribute__((target("avx"))) void zeroUpper()
{
    __builtin_ia32_vzeroupper();
}
} // namespace

void clearVectorUpperHalves()
{
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        zeroUpper();
}
#else
void clearVectorUpperHalves() {}
#endif

PrintDevice::~PrintDevice() = default;

namespace {

// A pen `width` twips wide; one device pixel at least.
QPen pen(double width, double pixelsPerTwip, const QColor &color)
{
    QPen p(color);
    if (width * pixelsPerTwip < 1)
        p.setWidthF(0); // cosmetic: one pixel
    else
        p.setWidthF(width);
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

} // namespace

void PainterDevice::drawText(const TextRun &run)
{
    QPainter *p = painter();
    if (!p)
        return;
    if (run.background)
        p->fillRect(QRectF(run.topLeft.x(), run.topLeft.y(), run.width, run.height), *run.background);
    if (run.text.isEmpty())
        return;
    if (!fontSet_ || !(font_ == run.font)) {
        font_ = run.font;
        qfont_ = qtFont(run.font);
        fontSet_ = true;
    }
    // Only what changed: every state change is written into the page again.
    if (p->font() != qfont_)
        p->setFont(qfont_);
    if (p->pen().color() != run.color || p->pen().style() != Qt::SolidLine)
        p->setPen(run.color);
    p->drawText(QPointF(run.topLeft.x(), run.topLeft.y() + run.ascent), run.text);
    changed();
}

void PainterDevice::drawLine(QPointF from, QPointF to, double penWidth, const QColor &color)
{
    QPainter *p = painter();
    if (!p)
        return;
    p->setPen(pen(penWidth, pixelsPerTwip(), color));
    p->drawLine(from, to);
    changed();
}

void PainterDevice::drawRect(const QRectF &rect, double penWidth, const QColor &color, bool fill)
{
    QPainter *p = painter();
    if (!p)
        return;
    const QRectF r = rect.normalized();
    if (fill)
        p->fillRect(r, color);
    p->setPen(pen(penWidth, pixelsPerTwip(), color));
    p->setBrush(Qt::NoBrush);
    p->drawRect(r);
    changed();
}

void PainterDevice::drawImage(const QRectF &target, const QImage &image, const QString &)
{
    QPainter *p = painter();
    if (!p)
        return;
    p->drawImage(target, image);
    changed();
}

void PainterDevice::drawRichText(const RichTextRun &run)
{
    QPainter *p = painter();
    if (!p || !run.document)
        return;
    p->save();
    p->translate(run.at);
    p->scale(run.scale, run.scale);
    p->translate(-run.source.topLeft());
    p->setClipRect(run.source, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext ctx;
    // Lines are drawn when they meet the clip: keep the lines that only touch its edges (the
    // last line of the part before, the first of the part after) out of it, or a PDF would
    // carry their text hidden.
    ctx.clip = run.source.adjusted(0, 1, 0, -1);
    ctx.palette.setColor(QPalette::Text, Qt::black);
    run.document->documentLayout()->draw(p, ctx);
    p->restore();
    changed();
}

} // namespace print

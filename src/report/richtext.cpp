#include "report/richtext.h"

#include "platform/fonts/facenames.h"
#include "report/columns.h"
#include "report/draw.h"
#include "report/pages.h"
#include "report/printersurface.h"
#include "report/sections.h"
#include "core/globals.h"
#include "platform/print/printsurface.h"
#include "platform/print/richtextrange.h"
#include "platform/print/textmetrics.h"
#include "platform/rtf/rtf.h"
#include "platform/text/codepage.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace report {
namespace {

// The scale of the report (its margins) while a block is laid in twips from the corner.
struct SavedScale {
    double left = 0;
    double top = 0;
};

SavedScale twipsFromCorner(EngineState &st)
{
    Surface &o = st.out();
    const SavedScale saved{o.ScaleLeft(), o.ScaleTop()};
    o.setScaleMode(1);
    // The preview records it too, so that a replayed block lands where it was drawn.
    if (st.toScreen())
        MojGDIfun(st, QStringLiteral("ScaleMode"), 4, 1);
    return saved;
}

// The report's margins again (reports of the DOK and POR families have them). The pen keeps its
// place on the page: the next line follows right under the block.
void restoreMargins(EngineState &st, const SavedScale &saved)
{
    const QString family = handover().ImeIzpisa.left(3);
    if (family != QLatin1String("DOK") && family != QLatin1String("POR"))
        return;
    Surface &o = st.out();
    const double x = o.CurrentX();
    const double y = o.CurrentY();
    o.setScaleTop(saved.top);
    if (st.toScreen())
        MojGDIfun(st, QStringLiteral("ScaleTop"), 4, saved.top);
    o.setScaleLeft(saved.left);
    if (st.toScreen())
        MojGDIfun(st, QStringLiteral("ScaleLeft"), 4, saved.left);
    draw::setX(st, x + saved.left);
    draw::setY(st, y + saved.top);
}

void recordPart(EngineState &st, const QString &rtf, const QRectF &page, const QRectF &area, int first, int next)
{
    if (!st.toScreen())
        return;
    MojGDIfun(st, QStringLiteral("RTF"), 1,
              QVariantList{rtf, page.left(), page.top(), page.right(), page.bottom(), area.left(), area.top(),
                           area.right(), area.bottom(), first, next});
}

// The next page inside a block: the page header, and the column headers when the block stands
// among a level's records. False when the dialog's page range ended here: the run stops.
bool nextPage(EngineState &st, const SavedScale &saved)
{
    // The header of the new page goes into the report's margins, as on every other page.
    restoreMargins(st, saved);
    if (Nova_stran(st, 100, st.separatorTop, st.bodyLevel)) {
        if (vb::Val(st.dialog().Strando()) < st.sheetNumber) {
            core::runState().stopRequested = true;
            st.rangeEnded = true;
            return false;
        }
        DOKglava(st);
        if (st.inItemBody) {
            dokPolja(st, QStringLiteral("POLJA%1").arg(st.bodyLevel));
            st.separatorTop = st.out().CurrentY();
        }
    }
    // A block in the header has ended its own printing by now.
    st.rtfPrinting = true;
    twipsFromCorner(st);
    return true;
}

int lineIndex(const QTextBlock &b, int offset, int before)
{
    const QTextLayout *layout = b.layout();
    if (!layout || layout->lineCount() == 0)
        return before;
    const QTextLine line = layout->lineForTextPosition(offset);
    return before + (line.isValid() ? line.lineNumber() : layout->lineCount() - 1);
}

} // namespace

void loadRichText(QTextDocument &document, const QString &rtf)
{
    document.setDefaultFont(fonts::font(QStringLiteral("Arial"), 10));
    if (!rtf::read(text::encodeCp1250(rtf), document).ok)
        document.setPlainText(rtf);
}

RichTextPart formatOnPrinterSurface(Surface &output, QTextDocument &document, const QRectF &area, int first)
{
    auto *ps = dynamic_cast<PrinterSurface *>(&output);
    if (!ps)
        throw vb::Error(438, QStringLiteral("ZEV"),
                        QStringLiteral("Obogatenega besedila (RTF) ni mogoče izpisati na ta izhod."));
    if (!(area.width() > 0) || !(area.height() > 0))
        return {first, area.top()};
    const print::RangeResult r = print::renderRichTextRange(ps->surface(), document, area, first);
    return {r.next, r.bottom};
}

RichTextBlocks::RichTextBlocks(RichTextFormatter formatter) : formatter_(std::move(formatter)) {}

void RichTextBlocks::RTFtisk(EngineState &st, const QString &rtf, int zkonec)
{
    Surface &o = st.out();
    st.savedFontName = o.FontName();
    st.savedFontSize = o.FontSize();
    st.savedFontBold = o.FontBold();
    if (!st.softRtf) {
        st.rtfPrinting = true;
        PrintRTF(st, rtf, zkonec);
        return;
    }
    printCharacters(st, rtf);
}

void RichTextBlocks::PrintRTF(EngineState &st, const QString &rtf, int zkonec)
{
    // A block that begins below the foot of the sheet printed would be left out unseen.
    {
        Surface &o = st.out();
        keepAreaOnPaper(st, QRectF(QPointF(o.CurrentX(), o.CurrentY()), QSizeF(0, o.TextHeight(QStringLiteral("H")))));
    }
    // The output is asked for anew after every page break: a copy of a page range swaps the
    // printer in for the surface that took the sheets before the range, and the one it had drops.
    const SavedScale saved = twipsFromCorner(st);
    QTextDocument document;
    loadRichText(document, rtf);

    double left = 0, top = 0, right = 0, bottom = 0;
    QRectF page;
    {
        Surface &o = st.out();
        const double H = o.TextHeight(QStringLiteral("H"));
        const Surface &printer = st.printerSurface();
        page = QRectF(QPointF(0, 0), QPointF(o.ScaleWidth() + (st.toScreen() ? 1000 : 0), o.ScaleHeight() - zkonec * H));
        left = o.CurrentX();
        top = o.CurrentY();
        right = printer.ScaleWidth();
        bottom = printer.ScaleHeight() - zkonec * H;
        if (bottom - top < H)
            bottom = top + 2 * H;
        if (bottom > o.ScaleHeight())
            bottom = o.ScaleHeight();
        if (bottom - top < st.heightFactor * 2 * H)
            top -= 1.5 * H;
    }

    const int length = print::richTextLength(document);
    int first = 0;
    while (length > 0) {
        const QRectF area(QPointF(left, top), QPointF(right, bottom));
        const RichTextPart part = formatter_(st.out(), document, area, first);
        const int n = part.next;
        recordPart(st, rtf, page, area, first, n > 0 && n < length ? n : -1);
        st.out().setCurrentY(part.bottom);
        // All of it printed, or no progress: a text that cannot be placed ends here.
        if (n >= length || n == 0 || n == first)
            break;
        first = n;
        if (!nextPage(st, saved))
            break;
        // The rest of the page; a preview's page is cut where the printer's ends, so that the
        // preview breaks the block where paper does.
        top = st.out().CurrentY();
        bottom = std::min(st.printerSurface().ScaleHeight(), st.out().ScaleHeight());
    }
    st.rtfPrinting = false;
    restoreMargins(st, saved);
}

void RichTextBlocks::PrintRTFOKVIR(EngineState &st, const QString &rtf, double maxh, double maxw)
{
    Surface &o = st.out();
    keepAreaOnPaper(st, QRectF(QPointF(o.CurrentX(), o.CurrentY()), QSizeF(0, o.TextHeight(QStringLiteral("H")))));
    const SavedScale saved = twipsFromCorner(st);
    const double H = o.TextHeight(QStringLiteral("H"));
    const QRectF page(QPointF(0, 0), QPointF(o.ScaleWidth(), o.ScaleHeight() - 2 * H));
    const QRectF area(QPointF(o.CurrentX(), o.CurrentY()), QPointF(std::nearbyint(maxw), std::nearbyint(maxh)));
    // A frame whose bottom lies above the pen takes nothing.
    if (!(o.CurrentY() > maxh)) {
        QTextDocument document;
        loadRichText(document, rtf);
        const int length = print::richTextLength(document);
        if (length > 0) {
            const RichTextPart part = formatter_(o, document, area, 0);
            recordPart(st, rtf, page, area, 0, part.next > 0 && part.next < length ? part.next : -1);
            o.setCurrentY(part.bottom);
        }
    }
    st.rtfPrinting = false;
    restoreMargins(st, saved);
}

// The character-by-character mode: each character in its own font, on the lines of the
// document, smaller characters on the line's bottom, tabs at the paragraph's tab stops.
// Nothing of it is recorded for the preview (a preview run never asks for it).
void RichTextBlocks::printCharacters(EngineState &st, const QString &rtf)
{
    Surface &o = st.out();
    QTextDocument document;
    loadRichText(document, rtf);
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    layout->setPaintDevice(print::twipsDevice());
    document.setDocumentMargin(0);
    document.setTextWidth(std::max(1.0, o.ScaleWidth()));
    (void)layout->documentSize();

    o.setCurrentX(0);
    double h = 0;
    int line = -1;
    int tab = 0;
    int linesBefore = 0;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const QList<QTextOption::Tab> tabs = b.blockFormat().tabPositions();
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const QString text = fragment.text();
            for (int i = 0; i < text.size(); ++i) {
                const QChar c = text[i];
                const int l = lineIndex(b, fragment.position() - b.position() + i, linesBefore);
                if (line < 0) {
                    line = l;
                } else if (l != line) {
                    line = l;
                    o.setCurrentY(o.CurrentY() + h + 10);
                    h = 0;
                    tab = 0;
                    double dy = 0;
                    TEST_NOVE_STRANI(st, 2, 0, dy);
                    o.setCurrentX(0);
                }
                if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                    continue;

                const QStringList families = format.fontFamilies().toStringList();
                if (!families.isEmpty() && !families.first().isEmpty())
                    o.setFontName(families.first());
                if (format.fontPointSize() > 0)
                    o.setFontSize(format.fontPointSize());
                o.setFontBold(format.fontWeight() >= QFont::Bold);
                o.setFontUnderline(format.fontUnderline());
                if (o.FontCharset() == 0)
                    o.setFontCharset(238);

                // The texts read here carry no raised or lowered characters: no offset from the line.
                const double y0 = o.CurrentY();
                const QString ch(c);
                const double height = o.TextHeight(ch);
                if (height > h)
                    h = height;
                else
                    o.setCurrentY(o.CurrentY() + h - height);
                if (!tabs.isEmpty() && c == QLatin1Char('\t')) {
                    if (tab < tabs.size())
                        o.setCurrentX(tabs[tab].position * rtf::kTwipsPerPixel);
                    ++tab;
                } else {
                    o.Print(ch, true);
                }
                o.setCurrentY(y0);
            }
        }
        if (b.layout())
            linesBefore += b.layout()->lineCount();
    }
    o.Print(QString(), false);
    o.setFontName(st.savedFontName);
    if (st.savedFontSize > 0)
        o.setFontSize(st.savedFontSize);
    o.setFontBold(st.savedFontBold);
    o.setFontUnderline(false);
}

} // namespace report

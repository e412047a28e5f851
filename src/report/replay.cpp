/*
 * Turns recorded preview entries back into drawing calls on a Surface, with lengths and font sizes
 * multiplied by the zoom factor F. replayPage and replaySetup take their entries from handover()
 * and pass them one by one to replayEntry, which shields the loop from a failing entry and lets
 * apply choose the call by the entry's name. Lines, pictures and rich text carry argument lists,
 * which helpers of their own unpack. Scale, font and pen position live in the surface between
 * entries, so the recorded order has to be kept.
 */
#include "report/replay.h"

#include "report/printersurface.h"
#include "report/richtext.h"
#include "platform/print/printsurface.h"
#include "platform/print/richtextrange.h"
#include "platform/rtf/rtf.h"
#include "platform/text/codepage.h"

#include <QRectF>
#include <QTextDocument>

#include <exception>

namespace report {
namespace {

bool is(const QString &name, const char *what)
{
    return name.compare(QLatin1String(what), Qt::CaseInsensitive) == 0;
}

// A value that cannot be converted comes out as 0, not as an error.
double num(const QVariant &v)
{
    return v.toDouble();
}

// Only lengths and font sizes take F: a CurrentX of 1440 at F 0.5 becomes 720, while flags, the
// charset, ScaleMode and DrawWidth pass unchanged.
void apply(Surface &o, const PreviewEntry &e, double F, const RtfReplayer &rtf)
{
    const QString &n = e.name;
    const QVariant &a = e.arg;
    // Recognised only as written.
    if (n == QLatin1String("Print")) {
        o.Print(a.toString(), false);
        return;
    }
    if (n == QLatin1String("Print;")) {
        o.Print(a.toString(), true);
        return;
    }
    // In another letter case this name would match nothing in the chain below either, and the
    // entry would be dropped.
    if (n == QLatin1String("Font.Charset")) {
        o.setFontCharset(a.toInt());
        return;
    }
    if (n == QLatin1String("Line")) {
        risicrto(o, a, F);
        return;
    }
    if (n == QLatin1String("RTF")) {
        pisiRTF(o, a, F, rtf);
        return;
    }
    // The rest without regard to letter case.
    if (is(n, "PaintPicture"))
        risisliko(o, a, F);
    else if (is(n, "CurrentX"))
        o.setCurrentX(num(a) * F);
    else if (is(n, "CurrentY"))
        o.setCurrentY(num(a) * F);
    else if (is(n, "FontSize"))
        o.setFontSize(num(a) * F);
    else if (is(n, "FontName"))
        o.setFontName(a.toString());
    else if (is(n, "FontBold"))
        o.setFontBold(a.toBool());
    else if (is(n, "FontItalic"))
        o.setFontItalic(a.toBool());
    else if (is(n, "FontUnderline"))
        o.setFontUnderline(a.toBool());
    else if (is(n, "FontTransparent"))
        o.setFontTransparent(a.toBool());
    else if (is(n, "DrawWidth"))
        o.setDrawWidth(a.toInt());
    else if (is(n, "ScaleMode"))
        o.setScaleMode(a.toInt());
    else if (is(n, "Width"))
        o.setWidth(num(a) * F);
    else if (is(n, "Height"))
        o.setHeight(num(a) * F);
    else if (is(n, "ScaleWidth"))
        o.setScaleWidth(num(a) * F);
    else if (is(n, "ScaleHeight"))
        o.setScaleHeight(num(a) * F);
    // The margins are zoomed with the rest, so that rich text (laid from the page's corner)
    // stays where it is among the texts placed within the margins.
    else if (is(n, "ScaleTop"))
        o.setScaleTop(num(a) * F);
    else if (is(n, "ScaleLeft"))
        o.setScaleLeft(num(a) * F);
    // Any other member is not one the report printer records: passed over.
}

} // namespace

RtfReplayer richTextReplayer()
{
    return [](Surface &o, const QString &rtfText, const QRectF &, const QRectF &render, int first, int end,
              double zoom) {
        // On another kind of surface the present pen height is returned, so that pisiRTF, which
        // sets the pen to the result, leaves it in place.
        auto *ps = dynamic_cast<PrinterSurface *>(&o);
        if (!ps)
            return o.CurrentY();
        // The range counts characters of the whole text, so the complete text is loaded even when
        // the entry draws only one page's part of it.
        QTextDocument document;
        loadRichText(document, rtfText);
        // The text is zoomed with its rectangle, so that it breaks as on paper.
        const print::RangeResult r = print::renderRichTextRange(ps->surface(), document, render, first, end, zoom);
        return r.bottom;
    };
}

// An entry that throws a std::exception ends alone; the caller's loop goes on with the next one.
void replayEntry(Surface &o, const PreviewEntry &e, double F, const RtfReplayer &rtf)
{
    try {
        apply(o, e, F, rtf);
    } catch (const std::exception &) {
    }
}

void replayPage(Surface &o, int page, double F, const RtfReplayer &rtf)
{
    const std::vector<PreviewPage> &pages = handover().previewPages;
    // Page numbers index the list directly and start at 1, so element 0 is never replayed: a list
    // of three holds pages 1 and 2.
    if (page < 1 || size_t(page) >= pages.size())
        return;
    // A copy: a replay may let window events run, which may start a new preview run.
    const PreviewPage entries = pages[size_t(page)];
    for (const PreviewEntry &e : entries)
        replayEntry(o, e, F, rtf);
}

void replaySetup(Surface &o, double F)
{
    const std::vector<PreviewPage> &pages = handover().previewPages;
    // The run's own set-up; a list of pages made without it has it on its first page.
    PreviewPage entries = handover().previewSetup;
    // Page 1 is element 1, hence at least two elements are needed.
    if (entries.empty() && pages.size() >= 2)
        entries = pages[1];
    for (const PreviewEntry &e : entries) {
        static const char *const setup[] = {"ScaleMode",   "Width",    "ScaleWidth", "Height",
                                            "ScaleHeight", "ScaleTop", "ScaleLeft"};
        bool isSetup = false;
        for (const char *s : setup)
            isSetup = isSetup || is(e.name, s);
        // Setup entries run in their recorded order, not in the order of the table; texts and
        // lines of a borrowed first page are skipped.
        if (isSetup)
            replayEntry(o, e, F);
    }
}

void risicrto(Surface &o, const QVariant &args, double F)
{
    const QVariantList l = args.toList();
    if (l.size() < 2)
        return;
    // A box needs exactly four elements with a capital "B" as the last; the third is not read.
    const bool box = l.size() == 4 && l[3].toString() == QLatin1String("B");
    const QVariantList from = l[0].toList();
    const QVariantList to = l[1].toList();
    if (to.size() < 2)
        return;
    const QPointF end(num(to[0]) * F, num(to[1]) * F);
    // Without a full starting point the surface gets none and has to supply the start itself.
    if (from.size() > 1)
        o.Line(QPointF(num(from[0]) * F, num(from[1]) * F), end, box);
    else
        o.Line(std::nullopt, end, box);
}

void pisiRTF(Surface &o, const QVariant &args, double F, const RtfReplayer &rtf)
{
    const QVariantList l = args.toList();
    // The order matches what recordPart writes: text, four page edges, four render edges, first
    // and end character.
    if (l.size() < 11 || !rtf)
        return;
    // Both rectangles are stored as left, top, right, bottom, so they are built from two corners,
    // not from a corner and a size.
    const QRectF page(QPointF(num(l[1]) * F, num(l[2]) * F), QPointF(num(l[3]) * F, num(l[4]) * F));
    const QRectF render(QPointF(num(l[5]) * F, num(l[6]) * F), QPointF(num(l[7]) * F, num(l[8]) * F));
    const double bottom = rtf(o, l[0].toString(), page, render, l[9].toInt(), l[10].toInt(), F);
    // Entries that follow continue from the bottom of the block, which is already in zoomed units.
    o.setCurrentY(bottom);
}

void risisliko(Surface &o, const QVariant &args, double F)
{
    const QVariantList l = args.toList();
    if (l.size() < 3)
        return;
    const QString file = l[0].toString();
    // With three or four elements the size is left to the defaults of PaintPicture; a lone width
    // is ignored.
    if (l.size() < 5)
        o.PaintPicture(file, num(l[1]) * F, num(l[2]) * F);
    else
        o.PaintPicture(file, num(l[1]) * F, num(l[2]) * F, num(l[3]) * F, num(l[4]) * F);
}

} // namespace report

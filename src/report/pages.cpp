#include "report/pages.h"

#include "report/cells.h"
#include "report/definition.h"
#include "report/draw.h"
#include "report/fonts.h"
#include "report/printersurface.h"
#include "report/sections.h"
#include "core/globals.h"
#include "platform/print/printsurface.h"
#include "platform/vb/convert.h"
#include "platform/ui/settle.h"

#include <QCoreApplication>

#include <cmath>
#include <optional>

namespace report {
namespace {

double stranod(const EngineState &st)
{
    return vb::Val(st.dialog().Stranod());
}

double strando(const EngineState &st)
{
    return vb::Val(st.dialog().Strando());
}

// The preview's half of a page change: keep the finished page when it is wanted, start an
// empty page, and begin the next page on a clean picture.
void nextPreviewPage(EngineState &st, bool wanted)
{
    if (wanted)
        storePreviewPage(st);
    st.pageCommands.clear();
    draw::cls(st);
    draw::print(st, QStringLiteral(" "), false);
    yieldEvents(st);
    draw::setX(st, 0);
    draw::setY(st, 0);
}

// A printer that draws nowhere: the sheets of a held output.
class NoDevice : public print::PrintDevice {
public:
    explicit NoDevice(double twipsPerPixel) : twipsPerPixel_(twipsPerPixel) {}
    double twipsPerPixel() const override { return twipsPerPixel_; }
    void drawText(const print::TextRun &) override {}
    void drawLine(QPointF, QPointF, double, const QColor &) override {}
    void drawRect(const QRectF &, double, const QColor &, bool) override {}
    void drawImage(const QRectF &, const QImage &, const QString &) override {}
    void drawRichText(const print::RichTextRun &) override {}

private:
    double twipsPerPixel_;
};

bool documentOpen(Surface &o)
{
    auto *p = dynamic_cast<PrinterSurface *>(&o);
    return !p || p->surface().documentOpen();
}

// The font, colours and line width of one surface given to another.
void carryPen(const print::PrintSurface &from, print::PrintSurface &to)
{
    to.setFont(from.Font());
    to.setFontTransparent(from.FontTransparent());
    to.setDrawWidth(from.DrawWidth());
    to.setForeColor(from.ForeColor());
    to.setBackColor(from.BackColor());
}

} // namespace

void holdPrinter(EngineState &st)
{
    auto *printer = dynamic_cast<PrinterSurface *>(st.outputTarget.get());
    if (!printer || st.heldPrinter)
        return;
    print::PrintSurface &p = printer->surface();
    // The same paper, scale, pen and font, measured by the same metrics: the sheets break
    // exactly where they would on the printer.
    std::shared_ptr<print::TextMetrics> metrics(std::shared_ptr<void>(), &p.metrics());
    auto blank = std::make_unique<print::PrintSurface>(std::make_unique<NoDevice>(p.device().twipsPerPixel()),
                                                       p.DeviceName(), p.pageSetup(), metrics);
    blank->setScaleMode(p.ScaleMode());
    if (p.ScaleMode() == print::vbUser) {
        blank->setScaleLeft(p.ScaleLeft());
        blank->setScaleTop(p.ScaleTop());
        blank->setScaleWidth(p.ScaleWidth());
        blank->setScaleHeight(p.ScaleHeight());
    }
    carryPen(p, *blank);
    blank->setCurrentX(p.CurrentX());
    blank->setCurrentY(p.CurrentY());
    st.heldPrinter = st.outputTarget;
    auto held = std::make_shared<PrinterSurface>(std::move(blank));
    if (printer->paperOrigin()) {
        // The copied scale is the printer's own; the blank reads and sets it from the paper.
        held->setPaperOrigin(true);
        held->setScaleLeft(printer->ScaleLeft());
        held->setScaleTop(printer->ScaleTop());
    }
    st.outputTarget = std::move(held);
}

void resumePrinter(EngineState &st, bool newSheet)
{
    if (!st.heldPrinter)
        return;
    const std::shared_ptr<Surface> blank = st.outputTarget;
    st.outputTarget = std::move(st.heldPrinter);
    st.heldPrinter.reset();
    Surface &o = st.out();
    // What the run set while the output was held counts on the output from here on.
    auto *from = dynamic_cast<PrinterSurface *>(blank.get());
    auto *to = dynamic_cast<PrinterSurface *>(&o);
    if (from && to)
        carryPen(from->surface(), to->surface());
    if (newSheet && documentOpen(o)) {
        o.NewPage(); // the pen at the new page's origin, as on every new sheet
        return;
    }
    o.setCurrentX(blank->CurrentX());
    o.setCurrentY(blank->CurrentY());
}

void endOfRange(EngineState &st)
{
    st.rangeEnded = true;
    core::runState().stopRequested = true;
    holdPrinter(st);
}

void nextSheet(EngineState &st)
{
    const double first = stranod(st);
    if (first <= st.sheetNumber)
        st.out().NewPage();
    else if (st.heldPrinter && first <= st.sheetNumber + 1)
        resumePrinter(st, true);
    else
        st.out().KillDoc();
}

namespace {

// The printable area's corner in the output's coordinates; nullopt when the printer is not one
// of paper (a test's surface): its ScaleHeight and ScaleWidth are then the page.
std::optional<QPointF> printableCorner(EngineState &st, bool bottomRight)
{
    auto *printer = dynamic_cast<PrinterSurface *>(&st.printerSurface());
    auto *out = dynamic_cast<PrinterSurface *>(&st.out());
    if (!printer || !out)
        return std::nullopt;
    const QRectF a = printer->printableArea();
    return out->fromPaper(bottomRight ? a.bottomRight() : a.topLeft());
}

// The printable area's right and bottom edges of the sheet printed and of the sheet the layout
// was made for (the same paper turned), in twips right of and below the layout's origin; none
// when the printer is not one of paper.
struct Rooms {
    QPointF printed, designed;
};
std::optional<Rooms> rooms(EngineState &st)
{
    auto *printer = dynamic_cast<PrinterSurface *>(&st.printerSurface());
    if (!printer || !printer->surface().device().hasPages())
        return std::nullopt;
    const print::PageSetup &laid = printer->surface().pageSetup();
    print::PageSetup designed = laid;
    designed.orientation = laid.orientation == print::vbPRORLandscape ? print::vbPRORPortrait : print::vbPRORLandscape;
    const QPointF origin(-st.out().ScaleLeft(), -st.out().ScaleTop());
    return Rooms{laid.printable().bottomRight() - origin, designed.printable().bottomRight() - origin};
}

} // namespace

double placeScale(EngineState &st)
{
    const double f = turnedPageScale(st);
    if (f == 1.0)
        return 1.0;
    const auto r = rooms(st);
    if (!r || r->printed.x() <= 0 || r->designed.x() <= 0)
        return f;
    return r->printed.x() / r->designed.x();
}

double textFontScale(EngineState &st)
{
    return st.pageTurned ? std::min(1.0, placeScale(st)) : 1.0;
}

double printableRight(EngineState &st)
{
    if (const auto c = printableCorner(st, true))
        return c->x();
    return st.out().ScaleWidth();
}

double printableBottom(EngineState &st)
{
    if (const auto c = printableCorner(st, true))
        return c->y() * st.heightFactor;
    return st.printerSurface().ScaleHeight() * st.heightFactor;
}

void keepOnPaper(EngineState &st, const QString &text)
{
    Surface &o = st.out();
    // The ink of the text: its blanks may reach over the edge.
    qsizetype lead = 0, trail = 0;
    while (lead < text.size() && text[lead] == QLatin1Char(' '))
        ++lead;
    while (trail < text.size() - lead && text[text.size() - 1 - trail] == QLatin1Char(' '))
        ++trail;
    const double x0 = o.CurrentX() + (lead > 0 ? o.TextWidth(text.left(lead)) : 0);
    const double x1 = o.CurrentX() + o.TextWidth(text.chopped(trail));
    // The box of a line runs from the font's ascent to its descent; its ink lies within.
    const double slack = 0.15 * o.TextHeight(QStringLiteral("X"));
    keepAreaOnPaper(st, QRectF(QPointF(x0, o.CurrentY() + slack), QPointF(x1, o.CurrentY() + o.TextHeight(text) - slack)));
}

void keepAreaOnPaper(EngineState &st, const QRectF &ink)
{
    if (st.userMarginMm == 0 && !st.pageTurned)
        return;
    const double x0 = ink.left(), x1 = ink.right(), y0 = ink.top(), y1 = ink.bottom();
    Surface &o = st.out();
    double left = o.ScaleLeft(), top = o.ScaleTop();
    if (const auto c = printableCorner(st, false)) {
        left = c->x();
        top = c->y();
    }
    const double right = printableRight(st), bottom = printableBottom(st);
    // Half a millimetre of rounding is allowed before a thing counts as off the paper.
    constexpr double kRounding = 28;
    using Edge = LayoutRefused::Edge;
    // The edge the thing crosses when it stands `shift` further left.
    const auto across = [&](double shift) -> std::optional<Edge> {
        if (x0 - shift < left - kRounding)
            return Edge::Left;
        if (x1 - shift > right + kRounding)
            return Edge::Right;
        if (y0 < top - kRounding)
            return Edge::Top;
        if (y1 > bottom + kRounding)
            return Edge::Bottom;
        return std::nullopt;
    };
    const std::optional<Edge> edge = across(0);
    if (!edge)
        return;
    // Only what the choice put off the paper refuses it; a thing the definition itself puts
    // there is printed as before.
    const bool horizontal = *edge == Edge::Left || *edge == Edge::Right;
    if (st.userMarginMm != 0 && horizontal && !across(st.userMarginMm * 56.7))
        throw LayoutRefused{*edge, true};
    if (st.pageTurned && (*edge == Edge::Right || *edge == Edge::Bottom)) {
        // On the sheet the layout was made for, where its places are not scaled.
        const auto r = rooms(st);
        const double scale = placeScale(st);
        const bool fits = r && (*edge == Edge::Right ? x0 / scale + (x1 - x0) <= r->designed.x() + kRounding
                                                     : y1 <= r->designed.y() + kRounding);
        if (fits)
            throw LayoutRefused{*edge, false};
    }
}

void yieldEvents(EngineState &st)
{
    if (st.yield)
        st.yield();
    else if (QCoreApplication::instance())
        ui::yieldToUser();
}

void storePreviewPage(EngineState &st, bool showInLabel)
{
    std::vector<PreviewPage> &pages = handover().previewPages;
    int count = 0;
    if (st.preview) {
        count = ++st.preview->pageCount;
        if (showInLabel)
            st.preview->label = QString::number(count);
    } else {
        count = std::max<int>(int(pages.size()), 1);
    }
    if (pages.size() < size_t(count) + 1)
        pages.resize(size_t(count) + 1);
    pages[size_t(count)] = st.pageCommands;
    st.pageCommands.clear();
    if (st.preview && st.preview->changed)
        st.preview->changed();
}

bool Nova_stran(EngineState &st, int Vr, double &dy, int IP)
{
    Surface &o = st.out();
    const double need = std::nearbyint(double(Vr) * o.TextHeight(QStringLiteral("X")));
    const double limit = printableBottom(st);
    if (o.CurrentY() + need <= limit)
        return false;
    if (dy > 0 && defValue(st, QStringLiteral("TELO%1").arg(IP), QStringLiteral("crte")) != QLatin1String("NE"))
        SEPcrte(st, dy);
    if (!st.rtfPrinting)
        SEKCIJA(st, QStringLiteral("KONEC_STRANI"));
    if (strando(st) > st.sheetNumber) {
        if (!st.toScreen()) {
            const bool discarded = stranod(st) > st.sheetNumber;
            nextSheet(st);
            Surface &next = st.out();
            if (discarded) {
                const int wanted = st.dialog().Lezece() ? 2 : 1;
                if (next.Orientation() != wanted)
                    next.setOrientation(wanted);
            }
            yieldEvents(st);
            next.setFontTransparent(true);
            next.setBackgroundOpaque(false);
            next.Print(QStringLiteral(" "), false);
            yieldEvents(st);
            next.setCurrentX(0);
            next.setCurrentY(0);
            SETFONT(st);
        } else {
            nextPreviewPage(st, !(stranod(st) > st.sheetNumber));
        }
        dy = st.out().CurrentY();
        SEKCIJA(st, QStringLiteral("GLAVA0"));
    } else {
        endOfRange(st);
    }
    st.headerCount = 0;
    ++st.sheetNumber;
    return true;
}

void NAREDI_NOVOSTRAN(EngineState &st)
{
    if (strando(st) > st.sheetNumber) {
        if (!st.toScreen()) {
            nextSheet(st);
            Surface &o = st.out();
            yieldEvents(st);
            o.Print(QStringLiteral(" "), false);
            yieldEvents(st);
            o.setCurrentX(0);
            o.setCurrentY(0);
            SETFONT(st);
        } else {
            nextPreviewPage(st, !(stranod(st) > st.sheetNumber));
        }
        st.textTopY = st.out().CurrentY();
        SEKCIJA(st, QStringLiteral("GLAVA0"));
    } else {
        endOfRange(st);
    }
    st.headerCount = 0;
    ++st.sheetNumber;
}

void TEST_NOVE_STRANI(EngineState &st, int Vr, int TIP, double &dy)
{
    Surface &o = st.out();
    const double h = o.TextHeight(QStringLiteral("X"));
    const double need = std::nearbyint(TIP < 3 ? double(Vr) * h : double(TIP) * h + double(Vr));
    if (o.CurrentY() + need > o.ScaleHeight()) {
        if (!st.toScreen()) {
            o.NewPage();
            yieldEvents(st);
            o.Print(QStringLiteral(" "), false);
        } else {
            storePreviewPage(st, false);
            draw::cls(st);
            draw::print(st, QStringLiteral(" "), false);
            yieldEvents(st);
        }
    }
    dy = std::nearbyint(o.CurrentY());
}

} // namespace report

#include "report/pages.h"

#include "report/cells.h"
#include "report/definition.h"
#include "report/draw.h"
#include "report/fonts.h"
#include "report/sections.h"
#include "platform/vb/convert.h"

#include <QCoreApplication>

#include <cmath>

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

} // namespace

void yieldEvents(EngineState &st)
{
    if (st.yield)
        st.yield();
    else if (QCoreApplication::instance())
        QCoreApplication::processEvents();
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
    const double limit = st.printerSurface().ScaleHeight() * st.heightFactor;
    if (o.CurrentY() + need <= limit)
        return false;
    if (dy > 0 && defValue(st, QStringLiteral("TELO%1").arg(IP), QStringLiteral("crte")) != QLatin1String("NE"))
        SEPcrte(st, dy);
    if (!st.rtfPrinting)
        SEKCIJA(st, QStringLiteral("KONEC_STRANI"));
    if (strando(st) > st.sheetNumber) {
        if (!st.toScreen()) {
            if (stranod(st) > st.sheetNumber) {
                o.KillDoc();
                const int wanted = st.dialog().Lezece() ? 2 : 1;
                if (o.Orientation() != wanted)
                    o.setOrientation(wanted);
            } else {
                o.NewPage();
            }
            yieldEvents(st);
            o.setFontTransparent(true);
            o.setBackgroundOpaque(false);
            o.Print(QStringLiteral(" "), false);
            yieldEvents(st);
            o.setCurrentX(0);
            o.setCurrentY(0);
            SETFONT(st);
        } else {
            nextPreviewPage(st, !(stranod(st) > st.sheetNumber));
        }
        dy = o.CurrentY();
        SEKCIJA(st, QStringLiteral("GLAVA0"));
    }
    st.headerCount = 0;
    ++st.sheetNumber;
    return true;
}

void NAREDI_NOVOSTRAN(EngineState &st)
{
    Surface &o = st.out();
    if (strando(st) > st.sheetNumber) {
        if (!st.toScreen()) {
            if (stranod(st) > st.sheetNumber)
                o.KillDoc();
            else
                o.NewPage();
            yieldEvents(st);
            o.Print(QStringLiteral(" "), false);
            yieldEvents(st);
            o.setCurrentX(0);
            o.setCurrentY(0);
            SETFONT(st);
        } else {
            nextPreviewPage(st, !(stranod(st) > st.sheetNumber));
        }
        st.textTopY = o.CurrentY();
        SEKCIJA(st, QStringLiteral("GLAVA0"));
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

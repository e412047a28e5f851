/*
 * Each drawing step goes first to the output object of the state and then, when the output is the
 * screen, into pageCommands as a call name, a kind number and its arguments. The list therefore
 * keeps the order of the calls, pen moves and font changes included. Text and lines pass a paper
 * check beforehand if the run has a user margin or a turned page. Clearing the output and the
 * background mode leave no entry.
 */
#include "report/draw.h"

#include "report/pages.h"

namespace report {

void MojGDIfun(EngineState &st, const QString &procname, int calltype, const QVariant &args)
{
    // An output held back keeps nothing: no entry of the preview's page list either.
    if (st.heldPrinter)
        return;
    st.pageCommands.push_back(PreviewEntry{procname, calltype, args});
}

namespace draw {
namespace {

// The argument is made only for the preview: on a printer a call records nothing.
template <typename T>
void record(EngineState &st, const QString &name, int kind, const T &arg)
{
    if (st.toScreen())
        MojGDIfun(st, name, kind, QVariant(arg));
}

} // namespace

void setX(EngineState &st, double x, const QString &name)
{
    // The output moves before the entry is added; setY and the font setters keep the same order.
    st.out().setCurrentX(x);
    record(st, name, 4, x);
}

void setY(EngineState &st, double y, const QString &name)
{
    st.out().setCurrentY(y);
    record(st, name, 4, y);
}

void setPen(EngineState &st, double x, double y)
{
    setX(st, x);
    setY(st, y);
}

void print(EngineState &st, const QString &text, bool stay)
{
    // The check comes before the output call, so it sees the pen where the text will start. Blank
    // text skips it, which lets newLine work with the pen anywhere.
    if ((st.userMarginMm != 0 || st.pageTurned) && !text.trimmed().isEmpty())
        keepOnPaper(st, text);
    st.out().Print(text, stay);
    record(st, stay ? QStringLiteral("Print;") : QStringLiteral("Print"), 1, text);
}

void newLine(EngineState &st)
{
    print(st, QString(), false);
}

QVariant lineArgs(std::optional<QPointF> from, QPointF to, bool box)
{
    QVariantList args;
    // The QVariant wrapper keeps each point as one nested element; a bare list would be appended
    // number by number. A box from the pen to (100, 200) gives [[], [100, 200], null, "B"], the
    // null holding the third place.
    args << (from ? QVariant(QVariantList{from->x(), from->y()}) : QVariant(QVariantList{}));
    args << QVariant(QVariantList{to.x(), to.y()});
    if (box)
        args << QVariant() << QStringLiteral("B");
    return args;
}

void line(EngineState &st, std::optional<QPointF> from, QPointF to, bool box)
{
    if (st.userMarginMm != 0 || st.pageTurned) {
        // Without a start point the pen is read here, before Line is called. Normalizing turns a
        // line from (500, 300) to (100, 300) into a left edge of 100 and a width of 400.
        const QPointF start = from ? *from : QPointF(st.out().CurrentX(), st.out().CurrentY());
        keepAreaOnPaper(st, QRectF(start, to).normalized());
    }
    st.out().Line(from, to, box);
    if (st.toScreen())
        MojGDIfun(st, QStringLiteral("Line"), 1, lineArgs(from, to, box));
}

void setDrawWidth(EngineState &st, int w)
{
    st.out().setDrawWidth(w);
    record(st, QStringLiteral("DrawWidth"), 4, w);
}

void setFontName(EngineState &st, const QString &name)
{
    st.out().setFontName(name);
    record(st, QStringLiteral("FontName"), 4, name);
}

void setFontSize(EngineState &st, double size, const QString &name)
{
    st.out().setFontSize(size);
    record(st, name, 4, size);
}

void setFontBold(EngineState &st, bool on)
{
    st.out().setFontBold(on);
    record(st, QStringLiteral("FontBold"), 4, on);
}

void setFontItalic(EngineState &st, bool on)
{
    st.out().setFontItalic(on);
    record(st, QStringLiteral("FontItalic"), 4, on);
}

void setFontUnderline(EngineState &st, bool on)
{
    st.out().setFontUnderline(on);
    record(st, QStringLiteral("FontUnderline"), 4, on);
}

void setFontCharset(EngineState &st, int charset)
{
    st.out().setFontCharset(charset);
    record(st, QStringLiteral("Font.Charset"), 4, charset);
}

void setFontTransparent(EngineState &st, bool on)
{
    st.out().setFontTransparent(on);
    record(st, QStringLiteral("FontTransparent"), 4, on);
}

void setPrinterBackgroundOpaque(EngineState &st, bool opaque)
{
    if (!st.toScreen())
        st.out().setBackgroundOpaque(opaque);
}

void cls(EngineState &st)
{
    st.out().Cls();
}

} // namespace draw
} // namespace report

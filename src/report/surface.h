#pragma once
// The drawing surface the report printer draws on: the printer object's model in twips.
// The pen is (CurrentX, CurrentY); Print writes at the pen in the current font and either stays
// on the line (the pen goes to the end of the text) or ends it (the pen goes to the left edge,
// one text line lower). Line leaves the pen at its end point. The printer, the PDF printer,
// the preview pictures and the tests' surfaces all stand behind this one interface.
#include <QPointF>
#include <QString>

#include <optional>

namespace report {

class Surface {
public:
    virtual ~Surface() = default;

    // --- scale and size (twips) ---
    virtual void setScaleMode(int mode) = 0;
    virtual double Width() const = 0;
    virtual void setWidth(double w) = 0;
    virtual double Height() const = 0;
    virtual void setHeight(double h) = 0;
    virtual double ScaleWidth() const = 0;
    virtual void setScaleWidth(double w) = 0;
    virtual double ScaleHeight() const = 0;
    virtual void setScaleHeight(double h) = 0;
    virtual double ScaleLeft() const = 0;
    virtual void setScaleLeft(double v) = 0;
    virtual double ScaleTop() const = 0;
    virtual void setScaleTop(double v) = 0;

    // --- the pen ---
    virtual double CurrentX() const = 0;
    virtual void setCurrentX(double x) = 0;
    virtual double CurrentY() const = 0;
    virtual void setCurrentY(double y) = 0;

    // --- text ---
    // Width of the widest line of the text (line breaks CR LF), blanks counted.
    virtual double TextWidth(const QString &text) = 0;
    virtual double TextHeight(const QString &text) = 0;
    // Prints at the pen; `stay` keeps the pen on the line just after the text ("Print;").
    virtual void Print(const QString &text, bool stay) = 0;
    // The cell of a table the next texts belong to, across from `left` to `right`; `cut`: the
    // text was shortened to fit. Kept only by outputs that record their layout.
    virtual void setTextCell(double left, double right, bool cut) {}
    virtual void clearTextCell() {}

    // --- font ---
    virtual QString FontName() const = 0;
    virtual void setFontName(const QString &name) = 0;
    virtual double FontSize() const = 0;
    virtual void setFontSize(double points) = 0;
    virtual bool FontBold() const = 0;
    virtual void setFontBold(bool on) = 0;
    virtual bool FontItalic() const = 0;
    virtual void setFontItalic(bool on) = 0;
    virtual bool FontUnderline() const = 0;
    virtual void setFontUnderline(bool on) = 0;
    virtual int FontCharset() const = 0;
    virtual void setFontCharset(int charset) = 0;
    virtual bool FontTransparent() const = 0;
    virtual void setFontTransparent(bool on) = 0;
    // The background mode of the device context (opaque text background behind Print).
    virtual void setBackgroundOpaque(bool opaque) = 0;

    // --- lines and pictures ---
    virtual int DrawWidth() const = 0;
    virtual void setDrawWidth(int w) = 0;
    // A line from `from` (the pen when not given) to `to`, or the box with those corners.
    virtual void Line(std::optional<QPointF> from, QPointF to, bool box) = 0;
    // Paints the picture file at (x, y); at its own size when w or h is below 0. False when the
    // file cannot be read as a picture.
    virtual bool PaintPicture(const QString &file, double x, double y, double w = -1, double h = -1) = 0;

    // --- pages (each of these puts the pen at the origin) ---
    virtual void NewPage() = 0;
    // Discards every sheet of the current document; the next drawing starts a new one.
    virtual void KillDoc() = 0;
    virtual void EndDoc() = 0;
    // Clears the picture (a preview picture); a printer page is not touched.
    virtual void Cls() = 0;
    virtual int Orientation() const = 0; // 1 portrait, 2 landscape
    virtual void setOrientation(int o) = 0;
    virtual QString DeviceName() const = 0;
};

} // namespace report

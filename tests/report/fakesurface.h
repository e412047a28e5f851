/*
 * Stands in for a printer or screen, so that a test can compare a report's layout without painting
 * anything. Setters store their value in public fields, which a test may also set or read
 * directly. Drawing calls append a Drawn record with the pen position and style of that moment,
 * and log() turns the records into short strings. The pen in x and y is shared by Print, Line and
 * the page calls, so where one thing lands depends on the calls before it.
 */
#pragma once
// A drawing surface with deterministic metrics for the report tests: in a font of s points
// every character is 10·s twips wide and a line is 20·s twips high. It keeps what was drawn.
#include "report/surface.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace reporttest {

// What the fields mean depends on kind. For a line or box x2 and y2 are the end point, for a
// picture they are its width and height, and text then holds the file name. Marks such as NewPage
// leave the fields at their defaults.
struct Drawn {
    enum Kind { Text, Line, Box, Picture, NewPage, KillDoc, EndDoc, Cls, Orientation } kind = Text;
    QString text;
    double x = 0, y = 0, x2 = 0, y2 = 0;
    double size = 0;
    bool bold = false, underline = false, italic = false, opaque = false;
    int drawWidth = 1;
};

class FakeSurface : public report::Surface {
public:
    // Records stand in the order of the calls.
    std::vector<Drawn> drawn;
    // The scale sizes and the plain sizes are independent: setting one neither changes the other
    // nor converts coordinates.
    double scaleWidth = 11906, scaleHeight = 16838;
    double width = 11906, height = 16838;
    double scaleLeft = 0, scaleTop = 0;
    double x = 0, y = 0;
    QString fontName = QStringLiteral("Arial");
    double fontSize = 10;
    bool bold = false, italic = false, underline = false, transparent = true, opaque = false;
    int charset = 0;
    int drawWidth = 1;
    int orientation = 1;
    QString device = QStringLiteral("Testni tiskalnik");
    std::vector<QString> pictureFiles;

    // The mode is ignored, so coordinates are recorded just as they are passed in.
    void setScaleMode(int) override {}
    double Width() const override { return width; }
    void setWidth(double w) override { width = w; }
    double Height() const override { return height; }
    void setHeight(double h) override { height = h; }
    double ScaleWidth() const override { return scaleWidth; }
    void setScaleWidth(double w) override { scaleWidth = w; }
    double ScaleHeight() const override { return scaleHeight; }
    void setScaleHeight(double h) override { scaleHeight = h; }
    double ScaleLeft() const override { return scaleLeft; }
    void setScaleLeft(double v) override { scaleLeft = v; }
    double ScaleTop() const override { return scaleTop; }
    void setScaleTop(double v) override { scaleTop = v; }
    double CurrentX() const override { return x; }
    void setCurrentX(double v) override { x = v; }
    double CurrentY() const override { return y; }
    void setCurrentY(double v) override { y = v; }

    double charWidth() const { return 10 * fontSize; }
    double lineHeight() const { return 20 * fontSize; }
    double TextWidth(const QString &t) override
    {
        // The widest line decides. Lines end at CR LF alone; a single line feed counts as one more
        // character.
        double w = 0;
        for (const QString &l : t.split(QStringLiteral("\r\n")))
            w = std::max(w, double(l.size()) * charWidth());
        return w;
    }
    double TextHeight(const QString &t) override
    {
        // Splitting an empty text still gives one part, so its height is one line while its width
        // is 0.
        return double(t.split(QStringLiteral("\r\n")).size()) * lineHeight();
    }
    // With the pen at 50,0, size 10 and scaleLeft 0, printing "AB", CR LF, "C" records AB at 50,0
    // and C at 0,200. With stay the pen ends at 100,200, behind the C; without it at 0,400.
    void Print(const QString &text, bool stay) override
    {
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // An empty line leaves no record, but the pen still moves below.
            if (!lines[i].isEmpty()) {
                Drawn d;
                d.kind = Drawn::Text;
                d.text = lines[i];
                d.x = x;
                d.y = y;
                d.size = fontSize;
                d.bold = bold;
                d.underline = underline;
                d.italic = italic;
                // Either switch makes the text opaque: the background set to opaque or the font's
                // transparency turned off.
                d.opaque = opaque || !transparent;
                drawn.push_back(d);
            }
            if (i + 1 < lines.size()) {
                // A new line starts at the left edge of the scale, not below the point where the
                // text began.
                x = scaleLeft;
                y += lineHeight();
            } else if (stay) {
                x += double(lines[i].size()) * charWidth();
            } else {
                x = scaleLeft;
                y += lineHeight();
            }
        }
    }
    QString FontName() const override { return fontName; }
    void setFontName(const QString &n) override { fontName = n; }
    double FontSize() const override { return fontSize; }
    void setFontSize(double s) override { fontSize = s; }
    bool FontBold() const override { return bold; }
    void setFontBold(bool on) override { bold = on; }
    bool FontItalic() const override { return italic; }
    void setFontItalic(bool on) override { italic = on; }
    bool FontUnderline() const override { return underline; }
    void setFontUnderline(bool on) override { underline = on; }
    int FontCharset() const override { return charset; }
    void setFontCharset(int c) override { charset = c; }
    bool FontTransparent() const override { return transparent; }
    void setFontTransparent(bool on) override { transparent = on; }
    void setBackgroundOpaque(bool o) override { opaque = o; }
    int DrawWidth() const override { return drawWidth; }
    void setDrawWidth(int w) override { drawWidth = w; }
    void Line(std::optional<QPointF> from, QPointF to, bool box) override
    {
        Drawn d;
        d.kind = box ? Drawn::Box : Drawn::Line;
        // Without a start point the line begins at the pen.
        d.x = from ? from->x() : x;
        d.y = from ? from->y() : y;
        d.x2 = to.x();
        d.y2 = to.y();
        d.drawWidth = drawWidth;
        drawn.push_back(d);
        // The pen stays at the end point, for a box at its second corner, so a following Line
        // without a start goes on from there.
        x = to.x();
        y = to.y();
    }
    // The file is never opened, and the answer is true even for one that does not exist. The pen
    // does not move.
    bool PaintPicture(const QString &file, double px, double py, double w, double h) override
    {
        Drawn d;
        d.kind = Drawn::Picture;
        d.text = file;
        d.x = px;
        d.y = py;
        d.x2 = w;
        d.y2 = h;
        drawn.push_back(d);
        return true;
    }
    // A new page, a discarded document and a cleared picture start with the pen at the origin.
    void NewPage() override { mark(Drawn::NewPage, true); }
    void KillDoc() override { mark(Drawn::KillDoc, true); }
    // The end of a document takes the pen to the origin as well, so the next one starts at 0,0.
    void EndDoc() override { mark(Drawn::EndDoc, true); }
    void Cls() override { mark(Drawn::Cls, true); }
    int Orientation() const override { return orientation; }
    // Recorded even when the value stays the same. The pen keeps its place, and width and height
    // are not exchanged.
    void setOrientation(int o) override
    {
        orientation = o;
        mark(Drawn::Orientation);
    }
    QString DeviceName() const override { return device; }

    // What was drawn, as short lines for comparing: "T text @x,y", "L x,y-x2,y2", "B …", "P …".
    QStringList log() const
    {
        // Font size and style are not part of these lines; a test that needs them reads the
        // records in drawn.
        QStringList out;
        for (const Drawn &d : drawn) {
            switch (d.kind) {
            case Drawn::Text: out << QStringLiteral("T %1 @%2,%3").arg(d.text).arg(d.x).arg(d.y); break;
            case Drawn::Line:
                out << QStringLiteral("L %1,%2-%3,%4").arg(d.x).arg(d.y).arg(d.x2).arg(d.y2);
                break;
            case Drawn::Box:
                // arg() fills the lowest number still open, so the draw width goes in last
                // although %5 stands first: a box of width 2 reads "B2 0,0-100,50".
                out << QStringLiteral("B%5 %1,%2-%3,%4").arg(d.x).arg(d.y).arg(d.x2).arg(d.y2).arg(d.drawWidth);
                break;
            case Drawn::Picture:
                out << QStringLiteral("P %1 @%2,%3 %4x%5").arg(d.text).arg(d.x).arg(d.y).arg(d.x2).arg(d.y2);
                break;
            case Drawn::NewPage: out << QStringLiteral("NewPage"); break;
            case Drawn::KillDoc: out << QStringLiteral("KillDoc"); break;
            case Drawn::EndDoc: out << QStringLiteral("EndDoc"); break;
            case Drawn::Cls: out << QStringLiteral("Cls"); break;
            case Drawn::Orientation: out << QStringLiteral("Orientation %1").arg(orientation); break;
            }
        }
        return out;
    }
    // Just the records go; pen, font and page settings carry on as they were.
    void clearLog() { drawn.clear(); }

private:
    void mark(Drawn::Kind k, bool home = false)
    {
        // Home is 0,0 even when scaleLeft or scaleTop is something else.
        if (home)
            x = y = 0;
        Drawn d;
        d.kind = k;
        drawn.push_back(d);
    }
};

} // namespace reporttest

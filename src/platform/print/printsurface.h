#pragma once
// The printer object and the picture box of the desktop, as the printouts use them: a page in
// twips with a scale of its own, a current position, a font, lines, pictures, pages and
// documents. One surface works on any device: a printer (PDF underneath), a retained picture,
// or a recording for tests.
//
// Coordinates follow the printer object. ScaleMode chooses the unit (twips, points, pixels,
// characters, inches, millimetres, centimetres) and puts the origin at the top left corner of
// the printable area; setting ScaleLeft, ScaleTop, ScaleWidth or ScaleHeight switches to a
// scale of the caller's own (ScaleMode 0). Width and Height are the paper in twips, whatever
// the scale; ScaleWidth and ScaleHeight are the printable area in the scale's units.
//
// A document begins with the first thing drawn and ends with EndDoc (sent on) or KillDoc
// (thrown away whole: nothing of it reaches the printer or the file).
#include "platform/print/layoutrecord.h"
#include "platform/print/pagesetup.h"
#include "platform/print/printdevice.h"
#include "platform/print/printfont.h"
#include "platform/print/textmetrics.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace print {

enum ScaleModes : int {
    vbUser = 0,
    vbTwips = 1,
    vbPoints = 2,
    vbPixels = 3,
    vbCharacters = 4,
    vbInches = 5,
    vbMillimeters = 6,
    vbCentimeters = 7,
};

// The background of text (SetBkMode on the device context).
enum BackgroundModes : int { TRANSPARENT = 1, OPAQUE = 2 };

// Print "text" ends the line; Print "text"; stays on it, just after the text.
enum LineEnd { NewLine, StayOnLine };

// Line (x1, y1)-(x2, y2): a line, a box (B) or a filled box (BF).
enum LineShape { Segment, Box, FilledBox };

class PrintSurface {
public:
    // A surface on `device`, named `deviceName`, with the paper `page` (a picture: its size
    // with no margins). `metrics` measures the texts; by default the font measure.
    PrintSurface(std::unique_ptr<PrintDevice> device, const QString &deviceName,
                 const PageSetup &page, std::shared_ptr<TextMetrics> metrics = {});
    ~PrintSurface();
    PrintSurface(const PrintSurface &) = delete;
    PrintSurface &operator=(const PrintSurface &) = delete;

    // Puts another device under the surface, as when the program chooses another printer:
    // a pending document of the old device is ended first; the scale goes back to twips,
    // the position to 0, 0 and the font to the default; the orientation stays when
    // `keepOrientation` is set, else the new paper's is taken.
    void attach(std::unique_ptr<PrintDevice> device, const QString &deviceName,
                const PageSetup &page, bool keepOrientation = true);
    PrintDevice &device() { return *device_; }
    template <class T> T *deviceAs() { return dynamic_cast<T *>(device_.get()); }
    TextMetrics &metrics() { return *metrics_; }
    void setMetrics(std::shared_ptr<TextMetrics> metrics);

    QString DeviceName() const { return deviceName_; }

    // --- paper (twips) ---
    double Width() const { return page_.pageSize().width(); }
    double Height() const { return page_.pageSize().height(); }
    void setWidth(double twips);   // a printer: paper of its own size; a picture: resized
    void setHeight(double twips);
    int Orientation() const { return page_.orientation; }
    void setOrientation(int orientation); // vbPRORPortrait or vbPRORLandscape, else error 380
    int PaperSize() const { return page_.paperSize; }
    void setPaperSize(int paperSize);     // a known paper number, else error 380
    int PaperBin() const { return page_.paperBin; }
    void setPaperBin(int paperBin);
    int Copies() const { return page_.copies; }
    void setCopies(int copies);           // more than the printer makes: error 380
    const PageSetup &pageSetup() const { return page_; }
    // The file a PDF printer writes; empty: it asks at the end of each document.
    void setOutputFileName(const QString &path) { device_->setOutputFileName(path); }
    QString outputFileName() const { return device_->outputFileName(); }
    void setDocumentName(const QString &name) { device_->setDocumentName(name); }

    // --- scale ---
    int ScaleMode() const { return scaleMode_; }
    void setScaleMode(int mode);
    double ScaleLeft() const { return scaleLeft_; }
    double ScaleTop() const { return scaleTop_; }
    double ScaleWidth() const { return scaleWidth_; }
    double ScaleHeight() const { return scaleHeight_; }
    void setScaleLeft(double v);
    void setScaleTop(double v);
    void setScaleWidth(double v);  // 0 is error 380
    void setScaleHeight(double v);
    // Scale (x1, y1)-(x2, y2): a scale of the caller's own; Scale() goes back to twips.
    void Scale(double x1, double y1, double x2, double y2);
    void Scale();
    // A width or height converted between two scale modes (0 = the current scale).
    double ScaleX(double width, int fromMode, int toMode) const;
    double ScaleY(double height, int fromMode, int toMode) const;

    // --- position (scale units) ---
    double CurrentX() const { return x(); }
    double CurrentY() const { return y_; }
    void setCurrentX(double x);
    void setCurrentY(double y);

    // --- font and pens ---
    const FontSpec &Font() const { return font_; }
    void setFont(const FontSpec &font);
    QString FontName() const { return font_.name; }
    void setFontName(const QString &name);
    double FontSize() const { return font_.size; }
    void setFontSize(double points); // not above 0: error 380
    bool FontBold() const { return font_.bold; }
    void setFontBold(bool on);
    bool FontItalic() const { return font_.italic; }
    void setFontItalic(bool on);
    bool FontUnderline() const { return font_.underline; }
    void setFontUnderline(bool on);
    bool FontStrikethru() const { return font_.strikethru; }
    void setFontStrikethru(bool on);
    int FontCharset() const { return font_.charset; }
    void setFontCharset(int charset);
    bool FontTransparent() const { return fontTransparent_; }
    void setFontTransparent(bool on);
    void SetBkMode(int mode); // TRANSPARENT or OPAQUE
    // The width of lines, in pixels of a 600-dpi printer on every device (2.4 twips each), so
    // that a preview draws lines as thick as paper gets them. Below 1: error 380.
    int DrawWidth() const { return drawWidth_; }
    void setDrawWidth(int pixels);
    QColor ForeColor() const { return foreColor_; }
    void setForeColor(const QColor &c);
    QColor BackColor() const { return backColor_; }
    void setBackColor(const QColor &c);

    // --- text ---
    // Prints at the current position. A line break (CR LF, CR or LF) inside the text goes
    // on at x 0 on the next line. NewLine then moves to x 0 of the next line; StayOnLine
    // leaves the position just after the text.
    void Print(const QString &text = {}, LineEnd end = NewLine);
    // The cell of a table the next texts are drawn in, from `left` to `right` across in the
    // scale's units; `cut`: the text was shortened to fit it. Only the layout record keeps it.
    void setTextCell(double left, double right, bool cut = false);
    void clearTextCell() { cell_.reset(); }
    // The width of the widest line, trailing blanks counted; the height of all lines.
    double TextWidth(const QString &text);
    double TextHeight(const QString &text);

    // --- lines and pictures (scale units); the position moves to the end point ---
    void Line(double x1, double y1, double x2, double y2, LineShape shape = Segment,
              std::optional<QColor> color = {});
    // Line -(x2, y2): from the current position.
    void LineTo(double x2, double y2, LineShape shape = Segment, std::optional<QColor> color = {});
    // The picture at (x, y), at its own size (15 twips a pixel) or stretched to width and
    // height. `source` names it in a recording.
    void PaintPicture(const QImage &picture, double x, double y, std::optional<double> width = {},
                      std::optional<double> height = {}, const QString &source = {});
    // The same from a picture file: a missing file is error 53, an unreadable one 481.
    void PaintPicture(const QString &file, double x, double y, std::optional<double> width = {},
                      std::optional<double> height = {});

    // The part of a rich-text block drawn at `pageRect` (twips from the paper's corner, as the
    // page lies), for the layout record.
    void recordRichText(const QRectF &pageRect, const QString &text);

    // --- pages and documents (a picture has none: error 438) ---
    void NewPage();
    void EndDoc();
    void KillDoc();
    // Several documents as one (a run that prints a document per partner into one file):
    // between beginJoin and endJoin, EndDoc only closes a part, and the next thing drawn
    // begins a new page of the same document; KillDoc throws the whole document away.
    // endJoin ends the document (sent on, or written to the one file asked for).
    void beginJoin();
    void endJoin();
    bool joining() const { return joining_; }
    // The page being drawn, from 1.
    int Page() const { return docOpen_ ? pageNumber_ : 1; }
    bool documentOpen() const { return docOpen_; }
    // A picture: cleared to its background, the position at 0, 0.
    void Cls();

    // --- for drawing helpers built on the surface (the rich-text range renderer) ---
    // A point of the scale in twips from the page's corner, and back.
    QPointF toPage(double x, double y) const;
    QPointF fromPage(QPointF twips) const;
    // Scale units per twip, across and down.
    double unitsPerTwipX() const { return scaleWidth_ / area().width(); }
    double unitsPerTwipY() const { return scaleHeight_ / area().height(); }
    // Begins the document (and its first page) when none is open.
    void ensurePage();
    // Notes a call in a recording (nothing on other devices).
    void note(const QString &call)
    {
        if (logging_)
            device_->note(call);
    }
    bool logging() const { return logging_; }

private:
    QRectF area() const;
    double unitTwipsX(int mode) const;
    double unitTwipsY(int mode) const;
    void resetScale();
    void paperChanged();
    void requirePages(const char *what) const;
    void drawTextLine(const QString &line, double x, double y, double width, double height,
                      double ascent);
    // The pen across. A text printed on the line moves it by its width, measured only when
    // the position is read: mostly the pen is set anew before (the next cell of a row), and
    // the text is never measured.
    double x() const
    {
        if (pendingWidth_)
            settleX();
        return x_;
    }
    void settleX() const;
    void setPenX(double x)
    {
        x_ = x;
        pendingWidth_ = false;
    }

    std::unique_ptr<PrintDevice> device_;
    std::shared_ptr<TextMetrics> metrics_;
    QString deviceName_;
    PageSetup page_;
    bool logging_ = false;

    int scaleMode_ = vbTwips;
    double scaleLeft_ = 0, scaleTop_ = 0, scaleWidth_ = 1, scaleHeight_ = 1;
    mutable double x_ = 0;
    double y_ = 0;
    // The text whose width x_ still lacks, in its font and at the scale it was printed with.
    mutable bool pendingWidth_ = false;
    QString pendingLine_;
    FontSpec pendingFont_;
    double pendingToX_ = 0;
    FontSpec font_;
    bool fontTransparent_ = true;
    int drawWidth_ = 1;
    QColor foreColor_ = Qt::black;
    QColor backColor_ = Qt::white;
    bool docOpen_ = false;
    int pageNumber_ = 0;
    bool joining_ = false;
    bool partEnded_ = false;
    // The texts drawn, while layout recording is on.
    layoutrecord::Open laid_;
    struct Cell {
        double left = 0, right = 0; // the scale's units
        bool cut = false;
    };
    std::optional<Cell> cell_;
};

// A picture box that keeps its drawing: a surface over an image of `twips` size at
// `twipsPerPixel`, with no margins. Its picture is imageOf(surface).
std::unique_ptr<PrintSurface> makePictureSurface(QSizeF twips, double twipsPerPixel = 15);
const QImage &imageOf(PrintSurface &picture);

} // namespace print

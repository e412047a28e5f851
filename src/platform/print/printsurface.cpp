/*
 * Turns drawing calls in a caller's scale into calls on a print device, with places and sizes in
 * twips on the page. toPage and fromPage convert between the two, and both rest on area() and the
 * four scale numbers, so whatever changes the paper or the unit has to leave those numbers
 * fitting. Print, Line and PaintPicture first call ensurePage, which opens the document on a
 * device with pages; EndDoc or KillDoc closes it. Property setters check their value before they
 * note or store it, so a refused value leaves no trace. When layout recording is on, what is drawn
 * is also kept in laid_.
 */
#include "platform/print/printsurface.h"

#include "platform/print/imagedevice.h"
#include "platform/vb/error.h"

#include <QFileInfo>
#include <QImageReader>
#include <QStringList>

#include <cmath>

namespace print {

namespace {

constexpr long InvalidPropertyValue = 380;
constexpr long NotSupported = 438;
constexpr long InvalidPicture = 481;
// DrawWidth counts pixels of a 600-dpi printer on every device: the preview shows a line as
// thick as the paper gets it.
constexpr double drawWidthTwips = 1440.0 / 600;

// Ends in a throw, so callers need no return after it; code below a failed check never runs.
[[noreturn]] void fail(long number, const QString &description)
{
    throw vb::Error(number, QStringLiteral("Printer"), description);
}

[[noreturn]] void invalidValue(const char *property, double value)
{
    fail(InvalidPropertyValue, QStringLiteral("Neveljavna vrednost lastnosti %1: %2")
                                   .arg(QLatin1String(property))
                                   .arg(value));
}

// Ten significant digits keep recordings short: 1440 / 25.4 is written 56.69291339. The bool
// setters pass through here too, so on is noted as 1 and off as 0.
QString num(double v)
{
    return QString::number(v, 'g', 10);
}

// Quotes inside the text are doubled, as in a Basic string: a"b becomes "a""b".
QString quoted(const QString &s)
{
    QString q = s;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// The lines of a text: CR LF, CR and LF each end a line.
QStringList linesOf(const QString &text)
{
    // The result has at least one line. An empty text gives one empty line, and a break at the end
    // adds one: "a", CR LF, "b", LF gives "a", "b" and "".
    QStringList lines;
    int start = 0;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            // The LF of a CR LF pair is stepped over, so the pair ends one line and not two.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    lines.append(text.mid(start));
    return lines;
}

bool hasLineBreak(const QString &text)
{
    for (QChar c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    return false;
}

} // namespace

// A null `metrics` means the font measure. resetScale comes last because it reads the device and
// the paper through area().
PrintSurface::PrintSurface(std::unique_ptr<PrintDevice> device, const QString &deviceName,
                           const PageSetup &page, std::shared_ptr<TextMetrics> metrics)
    : device_(std::move(device)), metrics_(metrics ? std::move(metrics) : fontMetrics()),
      deviceName_(deviceName), page_(page)
{
    logging_ = device_->recordsCalls();
    resetScale();
}

PrintSurface::~PrintSurface()
{
    if (docOpen_) {
        // A document never ended is not sent anywhere.
        docOpen_ = false;
        device_->abortDocument();
    }
}

// The order matters: the old document is ended on the old device before that device is replaced.
// The background colour and the text measure carry over to the new device.
void PrintSurface::attach(std::unique_ptr<PrintDevice> device, const QString &deviceName,
                          const PageSetup &page, bool keepOrientation)
{
    // With joining_ still set, EndDoc would only mark the end of a part and the document would be
    // lost with its device.
    if (docOpen_) {
        // Another printer ends a joined document too: what it holds goes to the old one.
        joining_ = false;
        partEnded_ = false;
        EndDoc();
    }
    // Saved first because page_ is overwritten as a whole below.
    const int orientation = page_.orientation;
    device_ = std::move(device);
    logging_ = device_->recordsCalls();
    deviceName_ = deviceName;
    page_ = page;
    if (keepOrientation)
        page_.orientation = orientation;
    font_ = FontSpec();
    fontTransparent_ = true;
    drawWidth_ = 1;
    foreColor_ = Qt::black;
    scaleMode_ = vbTwips;
    resetScale();
    setPenX(0);
    y_ = 0;
}

void PrintSurface::setMetrics(std::shared_ptr<TextMetrics> metrics)
{
    x(); // a text still unmeasured is measured as it was printed
    metrics_ = metrics ? std::move(metrics) : fontMetrics();
}

// --- paper ---

QRectF PrintSurface::area() const
{
    // A picture has no unprintable edge, so its area is the whole page from 0, 0; a printer's area
    // starts at its margins.
    if (!device_->hasPages())
        return QRectF(QPointF(0, 0), page_.pageSize());
    return page_.printable();
}

// A scale of the caller's own keeps its numbers and is stretched over the new area: with
// ScaleWidth 100, a unit is 100 twips on an area 10000 wide and 200 on one 20000 wide. The other
// modes get their extents computed anew. The current position keeps its numbers in both cases.
void PrintSurface::paperChanged()
{
    if (scaleMode_ != vbUser)
        resetScale();
}

void PrintSurface::setWidth(double twips)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(twips > 0))
        invalidValue("Width", twips);
    if (logging_)
        note(QStringLiteral("Width = ") + num(twips));
    // The paper is stored as it stands upright, so on a landscape page the width asked for is the
    // paper's height.
    if (page_.orientation == vbPRORLandscape)
        page_.paper.setHeight(twips);
    else
        page_.paper.setWidth(twips);
    // A printer gets the paper number that belongs to the new measures; a picture has its image
    // resized instead.
    if (device_->hasPages())
        page_.paperSize = paperSizeOf(page_.paper);
    else
        device_->resize(page_.pageSize());
    paperChanged();
}

void PrintSurface::setHeight(double twips)
{
    if (!(twips > 0))
        invalidValue("Height", twips);
    if (logging_)
        note(QStringLiteral("Height = ") + num(twips));
    // The reverse of setWidth: on a landscape page the height is the paper's width.
    if (page_.orientation == vbPRORLandscape)
        page_.paper.setWidth(twips);
    else
        page_.paper.setHeight(twips);
    if (device_->hasPages())
        page_.paperSize = paperSizeOf(page_.paper);
    else
        device_->resize(page_.pageSize());
    paperChanged();
}

void PrintSurface::setOrientation(int orientation)
{
    if (orientation != vbPRORPortrait && orientation != vbPRORLandscape)
        invalidValue("Orientation", orientation);
    if (logging_)
        note(QStringLiteral("Orientation = ") + num(orientation));
    // Setting the same orientation again leaves the scale alone.
    if (page_.orientation == orientation)
        return;
    page_.orientation = orientation;
    paperChanged();
}

void PrintSurface::setPaperSize(int paperSize)
{
    const QSizeF size = paperSizeTwips(paperSize);
    // An empty size is how paperSizeTwips reports a number it does not know.
    if (size.isEmpty())
        invalidValue("PaperSize", paperSize);
    if (logging_)
        note(QStringLiteral("PaperSize = ") + num(paperSize));
    page_.paperSize = paperSize;
    page_.paper = size;
    paperChanged();
}

void PrintSurface::setPaperBin(int paperBin)
{
    if (paperBin < 1 || paperBin > 14)
        invalidValue("PaperBin", paperBin);
    if (logging_)
        note(QStringLiteral("PaperBin = ") + num(paperBin));
    page_.paperBin = paperBin;
}

void PrintSurface::setCopies(int copies)
{
    // The upper limit is the device's, so the same count may pass on one printer and fail on
    // another.
    if (copies < 1 || copies > device_->maxCopies())
        invalidValue("Copies", copies);
    if (logging_)
        note(QStringLiteral("Copies = ") + num(copies));
    page_.copies = copies;
}

// --- scale ---

double PrintSurface::unitTwipsX(int mode) const
{
    switch (mode) {
    case vbTwips: return 1;
    case vbPoints: return 20;
    case vbPixels: return device_->twipsPerPixel();
    case vbCharacters: return 120;
    case vbInches: return 1440;
    case vbMillimeters: return 1440 / 25.4;
    case vbCentimeters: return 14400 / 25.4;
    default: return area().width() / scaleWidth_;
    }
}

// Only characters (240 twips high, 120 wide) and the caller's own scale differ from the units
// across; the rest are shared. vbUser needs its own case here, since the one in unitTwipsX divides
// by the width.
double PrintSurface::unitTwipsY(int mode) const
{
    switch (mode) {
    case vbCharacters: return 240;
    case vbUser: return area().height() / scaleHeight_;
    default: return unitTwipsX(mode);
    }
}

// Puts the origin at 0, 0 and expresses the area in the current mode: an area 11520 twips wide
// gives ScaleWidth 8 in inches. vbUser is measured in twips, because its own unit is derived from
// the very numbers being replaced.
void PrintSurface::resetScale()
{
    const QRectF a = area();
    scaleLeft_ = scaleTop_ = 0;
    scaleWidth_ = a.width() / unitTwipsX(scaleMode_ == vbUser ? vbTwips : scaleMode_);
    scaleHeight_ = a.height() / unitTwipsY(scaleMode_ == vbUser ? vbTwips : scaleMode_);
}

void PrintSurface::setScaleMode(int mode)
{
    if (mode < vbUser || mode > vbCentimeters)
        invalidValue("ScaleMode", mode);
    if (logging_)
        note(QStringLiteral("ScaleMode = ") + num(mode));
    // Choosing the caller's own scale changes no number: the extents of the mode before stay as
    // its starting values.
    if (mode == vbUser) {
        scaleMode_ = vbUser;
        return;
    }
    // Positions keep their place on the page in the new unit.
    const QPointF at = toPage(x(), y_);
    // The page point was taken with the old scale, so the mode and the extents may change only
    // now, and fromPage must follow them. Going from twips to inches, a CurrentX of 1440 becomes
    // 1.
    scaleMode_ = mode;
    resetScale();
    const QPointF back = fromPage(at);
    setPenX(back.x());
    y_ = back.y();
}

void PrintSurface::setScaleLeft(double v)
{
    if (logging_)
        note(QStringLiteral("ScaleLeft = ") + num(v));
    // The other three numbers stay as they are. After inches with ScaleWidth 8, a ScaleLeft of 1
    // makes the left edge 1 and the right edge 9.
    scaleMode_ = vbUser;
    scaleLeft_ = v;
}

void PrintSurface::setScaleTop(double v)
{
    if (logging_)
        note(QStringLiteral("ScaleTop = ") + num(v));
    scaleMode_ = vbUser;
    scaleTop_ = v;
}

void PrintSurface::setScaleWidth(double v)
{
    // The extent is a divisor in toPage, so zero, infinity and NaN are refused. A negative value
    // is allowed and makes the axis run the other way.
    if (v == 0 || !std::isfinite(v))
        invalidValue("ScaleWidth", v);
    if (logging_)
        note(QStringLiteral("ScaleWidth = ") + num(v));
    scaleMode_ = vbUser;
    scaleWidth_ = v;
}

void PrintSurface::setScaleHeight(double v)
{
    if (v == 0 || !std::isfinite(v))
        invalidValue("ScaleHeight", v);
    if (logging_)
        note(QStringLiteral("ScaleHeight = ") + num(v));
    scaleMode_ = vbUser;
    scaleHeight_ = v;
}

void PrintSurface::Scale(double x1, double y1, double x2, double y2)
{
    // Equal edges would give an extent of zero, by which toPage divides.
    if (x1 == x2 || y1 == y2)
        invalidValue("Scale", x2 - x1);
    if (logging_)
        note(QStringLiteral("Scale (%1, %2)-(%3, %4)").arg(num(x1), num(y1), num(x2), num(y2)));
    scaleMode_ = vbUser;
    scaleLeft_ = x1;
    scaleTop_ = y1;
    scaleWidth_ = x2 - x1;
    // With y1 = 100 and y2 = 0 the height is -100, so y grows upwards: y 100 lies at the top of
    // the area and y 0 at the bottom.
    scaleHeight_ = y2 - y1;
}

void PrintSurface::Scale()
{
    // Goes through setScaleMode, so the current position keeps its place on the page.
    setScaleMode(vbTwips);
}

double PrintSurface::ScaleX(double width, int fromMode, int toMode) const
{
    // Converts by way of twips: 2 inches are 2880 twips, which is 5.08 centimetres.
    return width * unitTwipsX(fromMode) / unitTwipsX(toMode);
}

double PrintSurface::ScaleY(double height, int fromMode, int toMode) const
{
    return height * unitTwipsY(fromMode) / unitTwipsY(toMode);
}

// Example: with the area starting at 360 twips and 11520 wide, and ScaleWidth 8, x = 2 lies at 360
// + 2 * 11520 / 8 = 3240 twips from the paper's edge.
QPointF PrintSurface::toPage(double x, double y) const
{
    const QRectF a = area();
    return QPointF(a.left() + (x - scaleLeft_) * a.width() / scaleWidth_,
                   a.top() + (y - scaleTop_) * a.height() / scaleHeight_);
}

// The exact inverse of toPage; setScaleMode relies on this to keep the position.
QPointF PrintSurface::fromPage(QPointF twips) const
{
    const QRectF a = area();
    return QPointF(scaleLeft_ + (twips.x() - a.left()) * scaleWidth_ / a.width(),
                   scaleTop_ + (twips.y() - a.top()) * scaleHeight_ / a.height());
}

// --- position ---

void PrintSurface::setCurrentX(double x)
{
    if (logging_)
        note(QStringLiteral("CurrentX = ") + num(x));
    // setPenX also drops a width still pending from the last Print, so that text is never
    // measured.
    setPenX(x);
}

void PrintSurface::setCurrentY(double y)
{
    if (logging_)
        note(QStringLiteral("CurrentY = ") + num(y));
    y_ = y;
}

// --- font and pens ---

void PrintSurface::setFont(const FontSpec &font)
{
    if (!(font.size > 0))
        invalidValue("FontSize", font.size);
    if (logging_)
        note(QStringLiteral("Font = ") + font.key());
    font_ = font;
}

void PrintSurface::setFontName(const QString &name)
{
    if (logging_)
        note(QStringLiteral("FontName = ") + quoted(name));
    font_.name = name;
}

void PrintSurface::setFontSize(double points)
{
    if (!(points > 0) || points > 2048)
        invalidValue("FontSize", points);
    if (logging_)
        note(QStringLiteral("FontSize = ") + num(points));
    font_.size = points;
}

void PrintSurface::setFontBold(bool on)
{
    if (logging_)
        note(QStringLiteral("FontBold = ") + num(on));
    font_.bold = on;
}

void PrintSurface::setFontItalic(bool on)
{
    if (logging_)
        note(QStringLiteral("FontItalic = ") + num(on));
    font_.italic = on;
}

void PrintSurface::setFontUnderline(bool on)
{
    if (logging_)
        note(QStringLiteral("FontUnderline = ") + num(on));
    font_.underline = on;
}

void PrintSurface::setFontStrikethru(bool on)
{
    if (logging_)
        note(QStringLiteral("FontStrikethru = ") + num(on));
    font_.strikethru = on;
}

void PrintSurface::setFontCharset(int charset)
{
    if (logging_)
        note(QStringLiteral("Font.Charset = ") + num(charset));
    font_.charset = charset;
}

void PrintSurface::setFontTransparent(bool on)
{
    if (logging_)
        note(QStringLiteral("FontTransparent = ") + num(on));
    fontTransparent_ = on;
}

// Recorded as a FontTransparent setting, since it goes through that setter.
void PrintSurface::SetBkMode(int mode)
{
    if (mode != TRANSPARENT && mode != OPAQUE)
        invalidValue("SetBkMode", mode);
    setFontTransparent(mode == TRANSPARENT);
}

void PrintSurface::setDrawWidth(int pixels)
{
    if (pixels < 1 || pixels > 32767)
        invalidValue("DrawWidth", pixels);
    if (logging_)
        note(QStringLiteral("DrawWidth = ") + num(pixels));
    drawWidth_ = pixels;
}

void PrintSurface::setForeColor(const QColor &c)
{
    if (logging_)
        note(QStringLiteral("ForeColor = ") + c.name());
    foreColor_ = c;
}

void PrintSurface::setBackColor(const QColor &c)
{
    if (logging_)
        note(QStringLiteral("BackColor = ") + c.name());
    backColor_ = c;
}

// --- text ---

double PrintSurface::TextWidth(const QString &text)
{
    double widest = 0;
    // A text without a break, the usual case, is measured without being split into a list.
    if (!hasLineBreak(text)) {
        widest = metrics_->advance(text, font_);
    } else {
        for (const QString &line : linesOf(text))
            widest = std::max(widest, metrics_->advance(line, font_));
    }
    // The measure is in twips; this turns it into the scale's units.
    return widest * scaleWidth_ / area().width();
}

double PrintSurface::TextHeight(const QString &text)
{
    // An empty text counts as one line, and a break at the end adds another, the same lines Print
    // would go through.
    const int lines = hasLineBreak(text) ? static_cast<int>(linesOf(text).size()) : 1;
    return lines * metrics_->lineHeight(font_) * scaleHeight_ / area().height();
}

// x and y are in the scale's units, while width, height and ascent are in twips. A width of 0
// means the text was not measured.
void PrintSurface::drawTextLine(const QString &line, double x, double y, double width,
                                double height, double ascent)
{
    // Nothing is drawn or recorded for an empty line; Print still moves down for it.
    if (line.isEmpty())
        return;
    TextRun run;
    run.topLeft = toPage(x, y);
    run.text = line;
    run.font = font_;
    run.color = foreColor_;
    if (!fontTransparent_)
        run.background = backColor_;
    run.width = width;
    run.height = height;
    run.ascent = ascent;
    device_->drawText(run);
    if (laid_.active) {
        LaidText t;
        // The record needs a real width, so a text that was left unmeasured is measured here, but
        // only while recording is on.
        const double w = width > 0 ? width : metrics_->advance(line, font_);
        t.rect = QRectF(run.topLeft, QSizeF(w, height));
        t.text = line;
        t.font = font_;
        if (cell_) {
            // The cell's edges are converted when a text is drawn, so they are read in the scale
            // in force then.
            const double left = toPage(cell_->left, y).x(), right = toPage(cell_->right, y).x();
            t.cell = QRectF(QPointF(left, run.topLeft.y()), QPointF(right, run.topLeft.y() + height));
            t.cut = cell_->cut;
        }
        layoutrecord::text(laid_, std::move(t));
    }
}

void PrintSurface::setTextCell(double left, double right, bool cut)
{
    // Holds for all following texts until it is replaced or clearTextCell is called.
    cell_ = Cell{left, right, cut};
}

void PrintSurface::Print(const QString &text, LineEnd end)
{
    if (logging_)
        note((end == NewLine ? QStringLiteral("Print ") : QStringLiteral("Print; ")) + quoted(text));
    ensurePage();
    const QRectF a = area();
    // Scale units per twip, worked out once for the whole text.
    const double toX = scaleWidth_ / a.width();
    const double toY = scaleHeight_ / a.height();
    const double height = metrics_->lineHeight(font_);
    const double ascent = metrics_->ascent(font_);
    const double lineStep = height * toY;

    // A painter draws a text without its width unless it fills a background behind it; the
    // width then only moves the pen, which a new line puts back to 0.
    const bool widthDrawn = device_->usesTextWidth() || !fontTransparent_;
    // Draws one line by one of two ways. If the device needs no width, the text is drawn
    // unmeasured and its width is left for x() to add when somebody asks. Otherwise it is measured
    // first and the pen moves at once.
    auto printLine = [&](const QString &line, bool last) {
        // Reading x() settles a width pending from an earlier Print, so a text that continues the
        // line starts just after the one before.
        const double x0 = x();
        if (!widthDrawn && !line.isEmpty()) {
            drawTextLine(line, x0, y_, 0, height, ascent);
            // Only here can the pen's place after the text matter; in the other cases the pen is
            // set back to 0 right after. The font and the scale factor are saved with the line
            // because both may change before the position is read.
            if (last && end == StayOnLine) {
                pendingLine_ = line;
                pendingFont_ = font_;
                pendingToX_ = toX;
                pendingWidth_ = true;
            }
            return;
        }
        const double width = metrics_->advance(line, font_);
        drawTextLine(line, x0, y_, width, height, ascent);
        // x_ can be added to directly, as the x() above left nothing pending.
        x_ += width * toX;
    };
    if (!hasLineBreak(text)) {
        printLine(text, true);
    } else {
        const QStringList lines = linesOf(text);
        for (int i = 0; i < lines.size(); ++i) {
            // The step down comes before each line but the first, so the last line is left to the
            // `end` handling below.
            if (i > 0) {
                setPenX(0);
                y_ += lineStep;
            }
            printLine(lines.at(i), i + 1 == lines.size());
        }
    }
    if (end == NewLine) {
        setPenX(0);
        y_ += lineStep;
    }
}

// Adds the postponed width using the font and scale of the time of printing. A text 720 twips wide
// on a scale in inches moves x_ by 0.5. It runs from const readers, which is why the pen members
// are mutable.
void PrintSurface::settleX() const
{
    pendingWidth_ = false;
    x_ += metrics_->advance(pendingLine_, pendingFont_) * pendingToX_;
}

// --- lines and pictures ---

void PrintSurface::Line(double x1, double y1, double x2, double y2, LineShape shape,
                        std::optional<QColor> color)
{
    if (logging_)
        note(QStringLiteral("Line (%1, %2)-(%3, %4)%5")
                 .arg(num(x1), num(y1), num(x2), num(y2),
                      shape == Box ? QStringLiteral(", , B")
                                   : shape == FilledBox ? QStringLiteral(", , BF") : QString()));
    ensurePage();
    const QPointF a = toPage(x1, y1);
    const QPointF b = toPage(x2, y2);
    // A DrawWidth of 5 is 12 twips on any device.
    const double pen = drawWidth_ * drawWidthTwips;
    const QColor c = color.value_or(foreColor_);
    if (shape == Segment)
        device_->drawLine(a, b, pen, c);
    else
        device_->drawRect(QRectF(a, b), pen, c, shape == FilledBox);
    if (laid_.active)
        layoutrecord::line(laid_, LaidLine{a, b, shape != Segment});
    // The pen ends at the second point for boxes too, so LineTo can carry on from there.
    setPenX(x2);
    y_ = y2;
}

void PrintSurface::LineTo(double x2, double y2, LineShape shape, std::optional<QColor> color)
{
    // Reading x() measures a text still pending, so the line starts at that text's end.
    Line(x(), y_, x2, y2, shape, color);
}

void PrintSurface::PaintPicture(const QImage &picture, double x, double y,
                                std::optional<double> width, std::optional<double> height,
                                const QString &source)
{
    if (logging_)
        note(QStringLiteral("PaintPicture %1, %2, %3").arg(quoted(source), num(x), num(y))
             + (width ? QStringLiteral(", ") + num(*width) : QString())
             + (height ? QStringLiteral(", ") + num(*height) : QString()));
    // Checked before ensurePage, so a refused picture does not open a document.
    if (picture.isNull())
        fail(InvalidPicture, QStringLiteral("Neveljavna slika %1").arg(source));
    ensurePage();
    const QPointF at = toPage(x, y);
    // A picture's own size: one pixel is 15 twips, as on the screen it was made for.
    QSizeF size(picture.width() * 15.0, picture.height() * 15.0);
    // Each side is replaced on its own, without keeping proportions: a picture of 100 by 50 pixels
    // is 1500 by 750 twips, and a given width alone leaves the height at 750. The current position
    // does not move.
    if (width)
        size.setWidth(*width * area().width() / scaleWidth_);
    if (height)
        size.setHeight(*height * area().height() / scaleHeight_);
    device_->drawImage(QRectF(at, size), picture, source);
    if (laid_.active)
        layoutrecord::picture(laid_, LaidPicture{QRectF(at, size), source, false});
}

// Draws nothing itself; the block is entered in the record as a picture whose flag is true and
// whose source is the text.
void PrintSurface::recordRichText(const QRectF &pageRect, const QString &text)
{
    if (laid_.active)
        layoutrecord::picture(laid_, LaidPicture{pageRect, text, true});
}

void PrintSurface::PaintPicture(const QString &file, double x, double y,
                                std::optional<double> width, std::optional<double> height)
{
    // A folder of that name fails here too, not only a missing file.
    if (!QFileInfo(file).isFile())
        fail(vb::err::FileNotFound, QStringLiteral("Datoteke ni: %1").arg(file));
    QImageReader reader(file);
    // Applies the rotation stored in the picture's own data, as cameras write it.
    reader.setAutoTransform(true);
    const QImage img = reader.read();
    if (img.isNull())
        fail(InvalidPicture, QStringLiteral("Slike ni mogoče prebrati: %1").arg(file));
    // The path goes along as the source, which names the picture in recordings.
    PaintPicture(img, x, y, width, height, file);
}

// --- pages and documents ---

void PrintSurface::requirePages(const char *what) const
{
    if (!device_->hasPages())
        fail(NotSupported, QStringLiteral("Slika ne pozna ukaza %1.").arg(QLatin1String(what)));
}

// Safe to repeat: with a document open and no part just ended it does nothing, and on a picture it
// never does anything. The current page_ is handed over, so the next part of a joined document can
// have a paper of its own.
void PrintSurface::ensurePage()
{
    if (docOpen_ && partEnded_) {
        // The next part of a joined document begins on a page of its own.
        partEnded_ = false;
        device_->newPage(page_);
        ++pageNumber_;
        layoutrecord::page(laid_, page_);
        return;
    }
    if (docOpen_ || !device_->hasPages())
        return;
    device_->beginDocument(page_);
    // Set only after beginDocument returns, so a device that throws there leaves no document
    // marked as open.
    docOpen_ = true;
    pageNumber_ = 1;
    layoutrecord::begin(laid_, page_);
}

void PrintSurface::NewPage()
{
    requirePages("NewPage");
    note(QStringLiteral("NewPage"));
    // ensurePage already begins a page for the next part; a second newPage would leave a blank one
    // between the parts.
    if (docOpen_ && partEnded_) {
        ensurePage(); // the new page of the next part
        setPenX(0);
    y_ = 0;
        return;
    }
    // With no document open this begins page 1 and the call below goes on to page 2, so the first
    // page stays empty.
    ensurePage();
    device_->newPage(page_);
    ++pageNumber_;
    layoutrecord::page(laid_, page_);
    setPenX(0);
    y_ = 0;
}

void PrintSurface::EndDoc()
{
    requirePages("EndDoc");
    note(QStringLiteral("EndDoc"));
    // The position goes back to 0, 0 even when no document is open.
    setPenX(0);
    y_ = 0;
    if (!docOpen_)
        return;
    // The document stays open and the page number runs on; the next thing drawn finds partEnded_
    // and starts a new page.
    if (joining_) {
        partEnded_ = true;
        return;
    }
    // The state is cleared before the device is called, so if endDocument throws, the destructor
    // does not also abort the document.
    docOpen_ = false;
    pageNumber_ = 0;
    device_->endDocument();
    const QString written = device_->writtenFileName();
    // The name the device really wrote is preferred; the name set beforehand serves when it
    // reports none.
    layoutrecord::end(laid_, written.isEmpty() ? device_->outputFileName() : written);
}

// A document already open becomes the first part.
void PrintSurface::beginJoin()
{
    requirePages("EndDoc");
    joining_ = true;
}

void PrintSurface::endJoin()
{
    if (!joining_)
        return;
    // Both flags must be cleared before EndDoc, which would otherwise just close another part. If
    // nothing was drawn, no document is open and EndDoc sends nothing.
    joining_ = false;
    partEnded_ = false;
    EndDoc();
}

void PrintSurface::KillDoc()
{
    requirePages("KillDoc");
    note(QStringLiteral("KillDoc"));
    setPenX(0);
    y_ = 0;
    // joining_ is left as it is: after a KillDoc inside a join, the next drawing begins a new
    // document that is still joined.
    partEnded_ = false;
    if (!docOpen_)
        return;
    docOpen_ = false;
    pageNumber_ = 0;
    device_->abortDocument();
    layoutrecord::abort(laid_);
}

void PrintSurface::Cls()
{
    if (device_->hasPages())
        fail(NotSupported, QStringLiteral("Tiskalnik ne pozna ukaza Cls."));
    note(QStringLiteral("Cls"));
    // Clears to the BackColor in force now, not to a fixed white.
    device_->clear(backColor_);
    setPenX(0);
    y_ = 0;
}

std::unique_ptr<PrintSurface> makePictureSurface(QSizeF twips, double twipsPerPixel)
{
    PageSetup page;
    // The paper has the caller's own size and no margins, so the surface's scale covers the whole
    // image.
    page.paperSize = vbPRPSUser;
    page.paper = twips;
    page.margins = QMarginsF();
    auto surface = std::make_unique<PrintSurface>(
        std::make_unique<ImageDevice>(twips, twipsPerPixel), QString(), page);
    FontSpec f;
    f.name = QStringLiteral("MS Sans Serif");
    // At 15 twips a pixel, 8.25 points are 165 twips, or 11 pixels.
    f.size = 8.25;
    surface->setFont(f);
    return surface;
}

const QImage &imageOf(PrintSurface &picture)
{
    // Returned for a surface on another kind of device; being static, it outlives the call that
    // hands out the reference.
    static const QImage none;
    auto *d = picture.deviceAs<ImageDevice>();
    return d ? d->image() : none;
}

} // namespace print

/*
 * Carries the report's drawing to a print::PrintSurface and can lay two changes of coordinates
 * over it. The paper origin moves zero from the corner of the printable area to the corner of the
 * sheet, by adding the margin to the surface's scale origin and taking it off again when that is
 * read. The picture scale makes the sheet answer with a width and height of its own and converts
 * the scale sizes in proportion. The margin is expressed in current units, so whatever changes the
 * scale must set the origin again. Fonts, pen and text pass straight through.
 */
#include "report/printersurface.h"

#include "platform/print/printsurface.h"

namespace report {

// The surface is only borrowed here and must outlive this object.
PrinterSurface::PrinterSurface(print::PrintSurface &surface) : s_(&surface) {}

// `s_` is taken from `owned_`, since the argument is empty after the move; the class must
// therefore declare `owned_` before `s_`.
PrinterSurface::PrinterSurface(std::unique_ptr<print::PrintSurface> surface)
    : owned_(std::move(surface)), s_(owned_.get())
{
}

PrinterSurface::~PrinterSurface() = default;

// The request alone is not enough: on a device without pages the origin stays where it is.
bool PrinterSurface::shifted() const
{
    return paperOrigin_ && s_->device().hasPages();
}

QRectF PrinterSurface::printableArea() const
{
    if (!s_->device().hasPages())
        return QRectF(QPointF(0, 0), s_->pageSetup().pageSize());
    return s_->pageSetup().printable();
}

// The margin in the units now in force: 240 twips are 240 in twips and 12 in points. The value is
// therefore not to be kept across a change of scale.
double PrinterSurface::offsetX() const
{
    return shifted() ? printableArea().left() * s_->unitsPerTwipX() : 0;
}

double PrinterSurface::offsetY() const
{
    return shifted() ? printableArea().top() * s_->unitsPerTwipY() : 0;
}

// The answer holds for the present scale and origin; after either changes it has to be asked for
// again.
QPointF PrinterSurface::fromPaper(QPointF twips) const
{
    return s_->fromPage(twips);
}

void PrinterSurface::setPaperOrigin(bool on)
{
    if (on == paperOrigin_)
        return;
    // Read before the flag turns, because the getters take off the margin according to it. With a
    // left of 0 and a margin of 240 twips, the surface's own left goes from 0 to 240 while callers
    // still read 0.
    const double left = ScaleLeft(), top = ScaleTop();
    paperOrigin_ = on;
    if (s_->ScaleMode() == print::vbUser || on) {
        setScaleLeft(left);
        setScaleTop(top);
    }
}

// Both sizes start from the real sheet at each call. Switching on brings the paper origin with it;
// switching off leaves that origin on.
void PrinterSurface::setPictureScale(bool on)
{
    pictureScale_ = on;
    pictureWidth_ = s_->Width();
    pictureHeight_ = s_->Height();
    if (on)
        setPaperOrigin(true);
}

void PrinterSurface::setScaleMode(int mode)
{
    if (!shifted() || mode == print::vbUser) {
        s_->setScaleMode(mode);
        return;
    }
    // The pen keeps its place on the paper; the origin is the paper's corner.
    const QPointF at = s_->toPage(s_->CurrentX(), s_->CurrentY());
    // The order matters: the pen was turned into a page place under the old mode, and it can be
    // turned back only when the new mode and both origins are set.
    s_->setScaleMode(mode);
    s_->setScaleLeft(offsetX());
    s_->setScaleTop(offsetY());
    const QPointF back = s_->fromPage(at);
    s_->setCurrentX(back.x());
    s_->setCurrentY(back.y());
}

double PrinterSurface::Width() const { return pictureScale_ ? pictureWidth_ : s_->Width(); }

void PrinterSurface::setWidth(double w)
{
    // With the picture scale on, only the remembered number changes and the printer's paper is
    // left alone; the height does the same.
    if (pictureScale_)
        pictureWidth_ = w;
    else
        s_->setWidth(w);
}

double PrinterSurface::Height() const { return pictureScale_ ? pictureHeight_ : s_->Height(); }

void PrinterSurface::setHeight(double h)
{
    if (pictureScale_)
        pictureHeight_ = h;
    else
        s_->setHeight(h);
}

double PrinterSurface::ScaleWidth() const
{
    // The surface's scale covers the printable part only. If that is 11000 twips of a picture
    // 12000 wide, 11000 units become 12000. A width of 0 falls back to the surface's own value.
    if (pictureScale_ && pictureWidth_ > 0)
        return s_->ScaleWidth() * pictureWidth_ / printableArea().width();
    return s_->ScaleWidth();
}

void PrinterSurface::setScaleWidth(double w)
{
    // A new width changes the units per twip and with them the margin, so the left edge is read
    // first and set again afterwards.
    const double left = ScaleLeft();
    // A picture's width in its units is laid over the paper's: the printable part gets its share.
    if (pictureScale_ && pictureWidth_ > 0)
        s_->setScaleWidth(w * printableArea().width() / pictureWidth_);
    else
        s_->setScaleWidth(w);
    if (shifted())
        setScaleLeft(left);
}

double PrinterSurface::ScaleHeight() const
{
    if (pictureScale_ && pictureHeight_ > 0)
        return s_->ScaleHeight() * pictureHeight_ / printableArea().height();
    return s_->ScaleHeight();
}

void PrinterSurface::setScaleHeight(double h)
{
    // Height is converted by its own ratio, independent of the width's, and here the top edge is
    // what has to survive the change.
    const double top = ScaleTop();
    if (pictureScale_ && pictureHeight_ > 0)
        s_->setScaleHeight(h * printableArea().height() / pictureHeight_);
    else
        s_->setScaleHeight(h);
    if (shifted())
        setScaleTop(top);
}

// Getter and setter must use the same margin: setting 0 with a margin of 240 stores 240 and reads
// back as 0.
double PrinterSurface::ScaleLeft() const { return s_->ScaleLeft() - offsetX(); }
void PrinterSurface::setScaleLeft(double v) { s_->setScaleLeft(v + offsetX()); }
double PrinterSurface::ScaleTop() const { return s_->ScaleTop() - offsetY(); }
void PrinterSurface::setScaleTop(double v) { s_->setScaleTop(v + offsetY()); }
// The pen needs no margin of its own, as the surface already counts it from the shifted scale
// origin.
double PrinterSurface::CurrentX() const { return s_->CurrentX(); }
void PrinterSurface::setCurrentX(double x) { s_->setCurrentX(x); }
double PrinterSurface::CurrentY() const { return s_->CurrentY(); }
void PrinterSurface::setCurrentY(double y) { s_->setCurrentY(y); }
double PrinterSurface::TextWidth(const QString &text) { return s_->TextWidth(text); }
double PrinterSurface::TextHeight(const QString &text) { return s_->TextHeight(text); }

void PrinterSurface::Print(const QString &text, bool stay)
{
    s_->Print(text, stay ? print::StayOnLine : print::NewLine);
}

void PrinterSurface::setTextCell(double left, double right, bool cut) { s_->setTextCell(left, right, cut); }
void PrinterSurface::clearTextCell() { s_->clearTextCell(); }

QString PrinterSurface::FontName() const { return s_->FontName(); }
void PrinterSurface::setFontName(const QString &name) { s_->setFontName(name); }
double PrinterSurface::FontSize() const { return s_->FontSize(); }
void PrinterSurface::setFontSize(double points) { s_->setFontSize(points); }
bool PrinterSurface::FontBold() const { return s_->FontBold(); }
void PrinterSurface::setFontBold(bool on) { s_->setFontBold(on); }
bool PrinterSurface::FontItalic() const { return s_->FontItalic(); }
void PrinterSurface::setFontItalic(bool on) { s_->setFontItalic(on); }
bool PrinterSurface::FontUnderline() const { return s_->FontUnderline(); }
void PrinterSurface::setFontUnderline(bool on) { s_->setFontUnderline(on); }
int PrinterSurface::FontCharset() const { return s_->FontCharset(); }
void PrinterSurface::setFontCharset(int charset) { s_->setFontCharset(charset); }
bool PrinterSurface::FontTransparent() const { return s_->FontTransparent(); }
void PrinterSurface::setFontTransparent(bool on) { s_->setFontTransparent(on); }

void PrinterSurface::setBackgroundOpaque(bool opaque)
{
    s_->SetBkMode(opaque ? print::OPAQUE : print::TRANSPARENT);
}

int PrinterSurface::DrawWidth() const { return s_->DrawWidth(); }
void PrinterSurface::setDrawWidth(int w) { s_->setDrawWidth(w); }

void PrinterSurface::Line(std::optional<QPointF> from, QPointF to, bool box)
{
    const print::LineShape shape = box ? print::Box : print::Segment;
    // Without a start point the line goes on from the surface's own pen.
    if (from)
        s_->Line(from->x(), from->y(), to.x(), to.y(), shape);
    else
        s_->LineTo(to.x(), to.y(), shape);
}

bool PrinterSurface::PaintPicture(const QString &file, double x, double y, double w, double h)
{
    std::optional<double> width, height;
    // Both sizes count or neither does: 500 by -1 is painted with no size given. A 0 is still
    // passed on as a size.
    if (w >= 0 && h >= 0) {
        width = w;
        height = h;
    }
    s_->PaintPicture(file, x, y, width, height);
    // True says only that the call was handed on, not that the file could be painted.
    return true;
}

void PrinterSurface::NewPage() { s_->NewPage(); }
void PrinterSurface::KillDoc() { s_->KillDoc(); }
void PrinterSurface::EndDoc() { s_->EndDoc(); }

void PrinterSurface::Cls()
{
    // On a device with pages the call does nothing.
    if (!s_->device().hasPages())
        s_->Cls();
}

int PrinterSurface::Orientation() const { return s_->Orientation(); }
void PrinterSurface::setOrientation(int o) { s_->setOrientation(o); }
// slika searches this name for FAX and PDF to choose its rich-text file.
QString PrinterSurface::DeviceName() const { return s_->DeviceName(); }

} // namespace report

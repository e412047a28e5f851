#include "report/printersurface.h"

#include "platform/print/printsurface.h"

namespace report {

PrinterSurface::PrinterSurface(print::PrintSurface &surface) : s_(&surface) {}

PrinterSurface::PrinterSurface(std::unique_ptr<print::PrintSurface> surface)
    : owned_(std::move(surface)), s_(owned_.get())
{
}

PrinterSurface::~PrinterSurface() = default;

void PrinterSurface::setScaleMode(int mode) { s_->setScaleMode(mode); }
double PrinterSurface::Width() const { return s_->Width(); }
void PrinterSurface::setWidth(double w) { s_->setWidth(w); }
double PrinterSurface::Height() const { return s_->Height(); }
void PrinterSurface::setHeight(double h) { s_->setHeight(h); }
double PrinterSurface::ScaleWidth() const { return s_->ScaleWidth(); }
void PrinterSurface::setScaleWidth(double w) { s_->setScaleWidth(w); }
double PrinterSurface::ScaleHeight() const { return s_->ScaleHeight(); }
void PrinterSurface::setScaleHeight(double h) { s_->setScaleHeight(h); }
double PrinterSurface::ScaleLeft() const { return s_->ScaleLeft(); }
void PrinterSurface::setScaleLeft(double v) { s_->setScaleLeft(v); }
double PrinterSurface::ScaleTop() const { return s_->ScaleTop(); }
void PrinterSurface::setScaleTop(double v) { s_->setScaleTop(v); }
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
    if (from)
        s_->Line(from->x(), from->y(), to.x(), to.y(), shape);
    else
        s_->LineTo(to.x(), to.y(), shape);
}

bool PrinterSurface::PaintPicture(const QString &file, double x, double y, double w, double h)
{
    std::optional<double> width, height;
    if (w >= 0 && h >= 0) {
        width = w;
        height = h;
    }
    s_->PaintPicture(file, x, y, width, height);
    return true;
}

void PrinterSurface::NewPage() { s_->NewPage(); }
void PrinterSurface::KillDoc() { s_->KillDoc(); }
void PrinterSurface::EndDoc() { s_->EndDoc(); }

void PrinterSurface::Cls()
{
    if (!s_->device().hasPages())
        s_->Cls();
}

int PrinterSurface::Orientation() const { return s_->Orientation(); }
void PrinterSurface::setOrientation(int o) { s_->setOrientation(o); }
QString PrinterSurface::DeviceName() const { return s_->DeviceName(); }

} // namespace report

#pragma once
// The report's drawing interface on the platform's print surface: the printer, the PDF
// printer and the preview pictures.
#include "report/surface.h"

#include <QPointF>
#include <QRectF>

#include <memory>

namespace print {
class PrintSurface;
}

namespace report {

class PrinterSurface : public Surface {
public:
    // On a surface owned elsewhere (the current printer).
    explicit PrinterSurface(print::PrintSurface &surface);
    // On a surface of its own (a picture, a PDF printer of a test).
    explicit PrinterSurface(std::unique_ptr<print::PrintSurface> surface);
    ~PrinterSurface() override;

    print::PrintSurface &surface() { return *s_; }

    // Coordinates from the paper's top left corner instead of the printable area's: ScaleLeft
    // and ScaleTop (and the origin a scale mode sets) are then given and read as seen from the
    // paper's corner, so that margins counted from the paper's edge put a text at the same
    // place on every printer; ScaleWidth and ScaleHeight still measure the printable area.
    // Nothing changes on a picture, whose page has no unprintable edge.
    void setPaperOrigin(bool on);
    bool paperOrigin() const { return paperOrigin_; }
    // A page of the preview drawn on the printer: the paper keeps its size (Width and Height
    // set the size of the preview's picture instead), and ScaleWidth and ScaleHeight measure
    // that picture, which is laid over the whole paper. Implies the paper origin.
    void setPictureScale(bool on);
    // A point of the paper (twips from its top left corner) in the current scale.
    QPointF fromPaper(QPointF twips) const;
    // The printable area of the paper in twips from its top left corner; the whole page of a
    // picture.
    QRectF printableArea() const;

    void setScaleMode(int mode) override;
    double Width() const override;
    void setWidth(double w) override;
    double Height() const override;
    void setHeight(double h) override;
    double ScaleWidth() const override;
    void setScaleWidth(double w) override;
    double ScaleHeight() const override;
    void setScaleHeight(double h) override;
    double ScaleLeft() const override;
    void setScaleLeft(double v) override;
    double ScaleTop() const override;
    void setScaleTop(double v) override;
    double CurrentX() const override;
    void setCurrentX(double x) override;
    double CurrentY() const override;
    void setCurrentY(double y) override;
    double TextWidth(const QString &text) override;
    double TextHeight(const QString &text) override;
    void Print(const QString &text, bool stay) override;
    void setTextCell(double left, double right, bool cut) override;
    void clearTextCell() override;
    QString FontName() const override;
    void setFontName(const QString &name) override;
    double FontSize() const override;
    void setFontSize(double points) override;
    bool FontBold() const override;
    void setFontBold(bool on) override;
    bool FontItalic() const override;
    void setFontItalic(bool on) override;
    bool FontUnderline() const override;
    void setFontUnderline(bool on) override;
    int FontCharset() const override;
    void setFontCharset(int charset) override;
    bool FontTransparent() const override;
    void setFontTransparent(bool on) override;
    void setBackgroundOpaque(bool opaque) override;
    int DrawWidth() const override;
    void setDrawWidth(int w) override;
    void Line(std::optional<QPointF> from, QPointF to, bool box) override;
    bool PaintPicture(const QString &file, double x, double y, double w, double h) override;
    void NewPage() override;
    void KillDoc() override;
    void EndDoc() override;
    void Cls() override;
    int Orientation() const override;
    void setOrientation(int o) override;
    QString DeviceName() const override;

private:
    bool shifted() const;
    // The printable area's corner in units of the current scale.
    double offsetX() const;
    double offsetY() const;

    std::unique_ptr<print::PrintSurface> owned_;
    print::PrintSurface *s_;
    bool paperOrigin_ = false;
    bool pictureScale_ = false;
    double pictureWidth_ = 0;
    double pictureHeight_ = 0;
};

} // namespace report

#pragma once
// A picture that keeps its drawing (a picture box with AutoRedraw): an image in memory that
// every step draws into at once. The screen preview shows it and copies it.
#include "platform/print/printdevice.h"

#include <QImage>
#include <QPainter>

#include <functional>

namespace print {

class ImageDevice : public PainterDevice {
public:
    // A picture of `twips` size; one pixel is `twipsPerPixel` twips (15 on a 96-dpi screen).
    explicit ImageDevice(QSizeF twips, double twipsPerPixel = 15, QColor background = Qt::white);
    ~ImageDevice() override;

    bool hasPages() const override { return false; }
    double twipsPerPixel() const override { return twipsPerPixel_; }
    void resize(QSizeF twips) override;
    void clear(const QColor &background) override;

    const QImage &image() const { return image_; }
    // Called after every drawing step (a widget showing the picture repaints).
    void setOnChanged(std::function<void()> f) { onChanged_ = std::move(f); }

protected:
    QPainter *painter() override;
    double pixelsPerTwip() const override { return 1.0 / twipsPerPixel_; }
    void changed() override
    {
        if (onChanged_)
            onChanged_();
    }

private:
    double twipsPerPixel_;
    QColor background_;
    QImage image_;
    QPainter painter_;
    std::function<void()> onChanged_;
};

} // namespace print

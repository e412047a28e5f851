/*
 * Draws into an image in memory through one painter that is opened on first use and kept open
 * between steps. resize() and clear() end it before they touch the image, so the next painter()
 * call begins afresh.
 */
#include "platform/print/imagedevice.h"

#include <cmath>

namespace print {

namespace {

QImage blank(QSizeF twips, double twipsPerPixel, const QColor &background)
{
    // At least one pixel each way, as an empty image cannot be painted on. At 15 twips per pixel,
    // 3000 twips give 200 pixels and the resolution is 3780 dots per metre.
    const int w = std::max(1, static_cast<int>(std::lround(twips.width() / twipsPerPixel)));
    const int h = std::max(1, static_cast<int>(std::lround(twips.height() / twipsPerPixel)));
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMeter = static_cast<int>(std::lround(1440.0 / twipsPerPixel / 0.0254));
    img.setDotsPerMeterX(dotsPerMeter);
    img.setDotsPerMeterY(dotsPerMeter);
    img.fill(background);
    return img;
}

} // namespace

ImageDevice::ImageDevice(QSizeF twips, double twipsPerPixel, QColor background)
    : twipsPerPixel_(twipsPerPixel), background_(background),
      image_(blank(twips, twipsPerPixel, background))
{
}

ImageDevice::~ImageDevice()
{
    if (painter_.isActive())
        painter_.end();
}

QPainter *ImageDevice::painter()
{
    if (!painter_.isActive()) {
        painter_.begin(&image_);
        // begin() resets the painter, so the hints and the scale to twips are set each time.
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setRenderHint(QPainter::TextAntialiasing, true);
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter_.scale(1.0 / twipsPerPixel_, 1.0 / twipsPerPixel_);
    }
    return &painter_;
}

void ImageDevice::resize(QSizeF twips)
{
    if (painter_.isActive())
        painter_.end();
    QImage next = blank(twips, twipsPerPixel_, background_);
    // A change too small to alter the pixel size keeps the image and reports no change.
    if (next.size() == image_.size())
        return;
    // The old picture stays at the top left: a smaller size crops it, a larger one shows
    // background around it.
    QPainter p(&next);
    p.drawImage(0, 0, image_);
    p.end();
    image_ = std::move(next);
    changed();
}

void ImageDevice::clear(const QColor &background)
{
    // Remembered so that a later resize() fills new area with the same colour.
    background_ = background;
    if (painter_.isActive())
        painter_.end();
    image_.fill(background);
    changed();
}

} // namespace print

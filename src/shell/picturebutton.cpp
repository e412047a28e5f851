#include "shell/picturebutton.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <png.h>

namespace shell {

namespace {

// The picture is drawn 28 pixels high, made from the 32-pixel size of the style's picture. The
// style reads and decodes every size of a picture (16, 32 and 128 pixels) when it makes the
// icon; the pictures of the main window's buttons are taken from Qt's own 32-pixel files
// instead, when the style would use those (no icon theme), so that the start decodes only the
// size that is drawn. On a screen of more than one pixel per point the style's icon (its larger
// sizes) is kept.
QString ownPictureFile(QStyle::StandardPixmap picture)
{
    if (!QIcon::themeName().isEmpty() || qApp->devicePixelRatio() > 1.0) return {};
    const char *name = nullptr;
    switch (picture) {
    case QStyle::SP_DirHomeIcon: name = "dirclosed"; break;
    case QStyle::SP_FileDialogDetailedView: name = "viewdetailed"; break;
    case QStyle::SP_ArrowRight: name = "right"; break;
    case QStyle::SP_ArrowLeft: name = "left"; break;
    case QStyle::SP_FileDialogListView: name = "viewlist"; break;
    case QStyle::SP_FileDialogContentsView: name = "filecontents"; break;
    case QStyle::SP_FileDialogInfoView: name = "fileinfo"; break;
    case QStyle::SP_FileIcon: name = "file"; break;
    default: return {};
    }
    // A file Qt no longer has is not read (readPng gives nothing): the style's icon is taken.
    return QStringLiteral(":/qt-project.org/styles/commonstyle/images/") + QLatin1String(name)
        + QStringLiteral("-32.png");
}

// The picture of a PNG file, decoded by the PNG library Qt decodes it with. Qt's own image reader
// first reads the descriptions of all its image format plugins, some milliseconds at the start
// for pictures that are PNG files anyway.
QImage readPng(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = f.readAll();
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data.constData(), size_t(data.size()))) return {};
    // QImage::Format_ARGB32 holds each pixel as one 32-bit word 0xAARRGGBB.
    png.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    QImage image(int(png.width), int(png.height), QImage::Format_ARGB32);
    if (image.isNull() || !png_image_finish_read(&png, nullptr, image.bits(), int(image.bytesPerLine()), nullptr)) {
        png_image_free(&png);
        return {};
    }
    return image;
}

} // namespace

QIcon PictureButton::pictureIcon(QStyle::StandardPixmap picture, const QStyle *style)
{
    const QString file = ownPictureFile(picture);
    const QImage image = file.isEmpty() ? QImage() : readPng(file);
    if (image.isNull()) return style->standardIcon(picture);
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

void PictureButton::showEvent(QShowEvent *e)
{
    if (!hasPicture_) {
        setIcon(pictureIcon(picture_, style()));
        hasPicture_ = true;
    }
    QPushButton::showEvent(e);
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    opt.icon = QIcon();
    p.drawControl(QStyle::CE_PushButton, opt);

    const QRect area = rect().adjusted(4, 4, -4, -4);
    const int iconSide = 28;
    const QRect iconRect(area.center().x() - iconSide / 2, area.top() + 2, iconSide, iconSide);
    icon().paint(&p, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    const QRect textRect(area.left(), iconRect.bottom() + 2, area.width(), area.bottom() - iconRect.bottom() - 2);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}

} // namespace shell

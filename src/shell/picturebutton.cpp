#include "shell/picturebutton.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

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
    const QString file = QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-32.png").arg(QLatin1String(name));
    return QFile::exists(file) ? file : QString();
}

} // namespace

QIcon PictureButton::pictureIcon(QStyle::StandardPixmap picture, const QStyle *style)
{
    const QString file = ownPictureFile(picture);
    if (file.isEmpty()) return style->standardIcon(picture);
    // Read as the PNG it is: a reader that guesses the format asks each of Qt's image format
    // plugins, and loads them, before it tries its own PNG reader.
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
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

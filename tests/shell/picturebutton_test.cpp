#include "shell/picturebutton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace {

// The main window's buttons draw their pictures 28 pixels high from an icon of their own: in every
// mode it must give the same pixels as the style's picture.
TEST(PictureButton, PictureLooksLikeTheStylesOwn)
{
    const QStyle::StandardPixmap pictures[] = {
        QStyle::SP_DirHomeIcon,      QStyle::SP_FileDialogDetailedView, QStyle::SP_ArrowRight,
        QStyle::SP_ArrowLeft,        QStyle::SP_FileDialogListView,     QStyle::SP_FileDialogContentsView,
        QStyle::SP_FileDialogInfoView, QStyle::SP_FileIcon,             QStyle::SP_TrashIcon};
    const QStyle *style = QApplication::style();
    for (const QStyle::StandardPixmap p : pictures) {
        const QIcon ours = shell::PictureButton::pictureIcon(p, style);
        const QIcon styles = style->standardIcon(p);
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            for (const int side : {28, 32}) {
                const QImage a = ours.pixmap(QSize(side, side), mode).toImage();
                const QImage b = styles.pixmap(QSize(side, side), mode).toImage();
                ASSERT_FALSE(a.isNull()) << "picture " << int(p);
                EXPECT_EQ(a.convertToFormat(QImage::Format_ARGB32), b.convertToFormat(QImage::Format_ARGB32))
                    << "picture " << int(p) << " mode " << int(mode) << " side " << side;
            }
        }
    }
}

} // namespace

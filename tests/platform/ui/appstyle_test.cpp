#include "platform/ui/appstyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QStyleFactory>
#include <QToolButton>

#include <memory>

namespace {

QImage pixels(const QIcon &icon, int side, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(side, side), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Every picture of the program's style, the extension buttons' that it reads late among them,
// has the pixels of the platform style's picture, in each size and mode it is drawn.
TEST(AppStyle, PicturesAreThePlatformStylesOwn)
{
    ui::AppStyle ours;
    std::unique_ptr<QStyle> platform(QStyleFactory::create(ours.baseStyle()->name()));
    ASSERT_TRUE(platform);
    const QStyle::StandardPixmap pictures[] = {QStyle::SP_ToolBarHorizontalExtensionButton,
                                               QStyle::SP_ToolBarVerticalExtensionButton,
                                               QStyle::SP_FileIcon, QStyle::SP_ArrowRight};
    for (const QStyle::StandardPixmap p : pictures) {
        const QIcon a = ours.standardIcon(p);
        const QIcon b = platform->standardIcon(p);
        EXPECT_FALSE(a.isNull()) << int(p);
        EXPECT_EQ(a.availableSizes(), b.availableSizes()) << int(p);
        for (const int side : {8, 16, 24})
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active})
                EXPECT_EQ(pixels(a, side, mode), pixels(b, side, mode)) << int(p) << " side " << side;
        // A copy of the icon draws the same.
        const QIcon copy = a;
        QIcon detached = copy;
        detached.detach();
        EXPECT_EQ(pixels(detached, 16), pixels(b, 16)) << int(p);
    }
}

// A menu bar made under the program's style carries the extension button's picture.
TEST(AppStyle, MenuBarExtensionHasItsPicture)
{
    const QString platformName = QApplication::style()->name();
    QApplication::setStyle(new ui::AppStyle);
    QImage shown;
    {
        QMenuBar bar;
        auto *extension = bar.findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
        ASSERT_TRUE(extension);
        shown = pixels(extension->icon(), 16);
    }
    QApplication::setStyle(QStyleFactory::create(platformName));
    EXPECT_EQ(shown, pixels(QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton), 16));
    EXPECT_FALSE(shown.isNull());
}

} // namespace

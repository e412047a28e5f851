#pragma once
// The program's style: the platform's own, except that the picture of a bar's extension button
// (the button a menu bar or a tool bar shows only when it is too narrow for its entries) is read
// from the style when it is first drawn instead of when each bar is made. Reading it is the
// program's first read of a picture, which makes Qt load its image format plugins, at the
// making of the main window's menu bar.
#include <QProxyStyle>

namespace ui {

class AppStyle : public QProxyStyle
{
public:
    AppStyle();

    QIcon standardIcon(StandardPixmap picture, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};

} // namespace ui

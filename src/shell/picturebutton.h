#pragma once
// A graphical button of the main window: its picture above, its caption below, wrapped over
// two lines when it is long.
#include <QPushButton>

namespace shell {

class PictureButton : public QPushButton {
public:
    PictureButton(const QIcon &icon, const QString &text, QWidget *parent = nullptr)
        : QPushButton(icon, text, parent) {}

protected:
    void paintEvent(QPaintEvent *e) override;
};

} // namespace shell

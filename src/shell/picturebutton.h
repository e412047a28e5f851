#pragma once
// A graphical button of the main window: its picture above, its caption below, wrapped over
// two lines when it is long. The picture is one of the style's standard pictures, taken from the
// style when the button is first shown: reading and decoding those pictures is most of the work
// of making the main window, which waits hidden behind the login until then.
#include <QPushButton>
#include <QStyle>

namespace shell {

class PictureButton : public QPushButton {
public:
    PictureButton(QStyle::StandardPixmap picture, const QString &text, QWidget *parent = nullptr)
        : QPushButton(text, parent), picture_(picture) {}

    // The icon the button draws its picture from (the same pixels as the style's icon at the
    // button's picture size).
    static QIcon pictureIcon(QStyle::StandardPixmap picture, const QStyle *style);

protected:
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QStyle::StandardPixmap picture_;
    bool hasPicture_ = false;
};

} // namespace shell

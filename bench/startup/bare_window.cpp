// The bare baseline of the start-up benchmark: a plain Qt program that shows one window and ends,
// through the same hook as the program, as soon as the window and all its widgets have been drawn.
// With the argument "main" the window has about as many widgets as the program's main window (a
// menu bar of six menus, a picture label, eight buttons with the style's pictures, a line); else
// as many as the login window (two labels, two fields, a check box, two buttons).
#include "../../src/app/quitwhenshown.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

namespace {

QWidget *loginLike()
{
    auto *window = new QWidget;
    window->setWindowTitle(QStringLiteral("Prijava"));
    auto *grid = new QGridLayout(window);
    grid->addWidget(new QLabel(QStringLiteral("&Uporabnik:"), window), 0, 0);
    grid->addWidget(new QLineEdit(window), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("&Geslo:"), window), 1, 0);
    auto *password = new QLineEdit(window);
    password->setEchoMode(QLineEdit::Password);
    grid->addWidget(password, 1, 1);
    grid->addWidget(new QCheckBox(QStringLiteral("&Shrani geslo"), window), 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QPushButton(QStringLiteral("&Vredu"), window));
    buttons->addWidget(new QPushButton(QStringLiteral("&Prekliči"), window));
    grid->addLayout(buttons, 3, 0, 1, 2);
    return window;
}

QWidget *mainLike()
{
    auto *window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("Kazalo"));
    for (const char *title : {"&Datoteka", "&Šifranti", "Po&slovanje", "P&oročila", "&Zaloge", "&Pomoč"}) {
        QMenu *menu = window->menuBar()->addMenu(QString::fromUtf8(title));
        for (int i = 0; i < 6; ++i)
            menu->addAction(QStringLiteral("Ukaz %1").arg(i + 1));
    }
    auto *central = new QWidget(window);
    window->setCentralWidget(central);
    auto *picture = new QLabel(central);
    picture->setGeometry(0, 0, 252, 383);
    picture->setAutoFillBackground(true);
    QPalette pal = picture->palette();
    pal.setColor(QPalette::Window, QColor(0x1d, 0x5f, 0x8a));
    picture->setPalette(pal);
    const QStyle::StandardPixmap pictures[] = {
        QStyle::SP_DirHomeIcon,          QStyle::SP_FileDialogDetailedView, QStyle::SP_ArrowRight,
        QStyle::SP_ArrowLeft,            QStyle::SP_FileDialogListView,     QStyle::SP_FileDialogContentsView,
        QStyle::SP_FileDialogInfoView,   QStyle::SP_FileIcon};
    for (int i = 0; i < 8; ++i) {
        auto *button = new QPushButton(window->style()->standardIcon(pictures[i]), QStringLiteral("GUMB %1").arg(i + 1),
                                       central);
        button->setIconSize(QSize(32, 32));
        button->setGeometry(272 + (i % 4) * 96, 8 + (i / 4) * 88, 89, 73);
    }
    auto *line = new QFrame(central);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(0, 0, 768, 2);
    window->resize(768, 420);
    return window;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool main = argc > 1 && std::strcmp(argv[1], "main") == 0;
    QWidget *window = main ? mainLike() : loginLike();
    window->setObjectName(QStringLiteral("bare"));
    app.installEventFilter(new startup::QuitWhenShown(QStringLiteral("bare"), &app));
    window->show();
    return app.exec();
}

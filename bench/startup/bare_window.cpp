// The bare baseline of the start-up benchmark: a plain Qt program that shows one window with a few
// widgets and ends, through the same hook as the program, as soon as the window has been drawn.
#include "../../src/app/quitwhenshown.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setObjectName(QStringLiteral("bare"));
    window.setWindowTitle(QStringLiteral("Prijava"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Uporabnik:"), &window));
    layout->addWidget(new QLineEdit(&window));
    layout->addWidget(new QPushButton(QStringLiteral("V redu"), &window));
    app.installEventFilter(new startup::QuitWhenShown(QStringLiteral("bare"), &app));
    window.show();
    return app.exec();
}

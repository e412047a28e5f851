#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZEV"));
    QMainWindow w;
    w.setObjectName(QStringLiteral("AKazalo"));
    w.setWindowTitle(QStringLiteral("ZEV"));
    w.resize(1000, 700);
    w.show();
    return app.exec();
}

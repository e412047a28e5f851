// A start option for measuring the start-up as a whole process: with the environment variable
// ZEV_QUIT_WHEN_SHOWN=login the program ends as soon as the login window has been drawn; with
// ZEV_QUIT_WHEN_SHOWN=main it confirms the remembered login (the fields the login window fills from
// ZEVREG) and ends as soon as the main window has been drawn; without a remembered user it ends at
// the login window with exit code 3 instead of waiting for one. The process ends at once: nothing
// is saved and no shutdown runs. The bare baseline of the start-up benchmark uses the same hook.
#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace startup {

class QuitWhenShown : public QObject
{
public:
    // Ends the process when the top-level window of that object name first paints.
    QuitWhenShown(const QString &window, QObject *parent) : QObject(parent), window_(window) {}

    // Installs the hook when ZEV_QUIT_WHEN_SHOWN asks for it.
    static void installFromEnvironment(QCoreApplication &app)
    {
        const QByteArray mode = qgetenv("ZEV_QUIT_WHEN_SHOWN");
        if (mode == "login")
            app.installEventFilter(new QuitWhenShown(QStringLiteral("frmLogin"), &app));
        else if (mode == "main")
            app.installEventFilter(new QuitWhenShown(QStringLiteral("AKazalo"), &app));
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && window_ != QLatin1String("frmLogin")
            && o->objectName() == QLatin1String("frmLogin")) {
            auto *user = o->findChild<QLineEdit *>(QStringLiteral("txtUserName"));
            if (!user || user->text().trimmed().isEmpty()) {
                std::fflush(nullptr);
                std::_Exit(3);
            }
            if (auto *ok = o->findChild<QAbstractButton *>(QStringLiteral("cmdOK")))
                QTimer::singleShot(0, ok, &QAbstractButton::click);
        } else if (e->type() == QEvent::Paint && o->isWidgetType() && o->objectName() == window_
                   && static_cast<QWidget *>(o)->isWindow()) {
            std::fflush(nullptr);
            std::_Exit(0);
        }
        return false;
    }

private:
    QString window_;
};

} // namespace startup

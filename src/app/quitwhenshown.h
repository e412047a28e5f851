// A start option for measuring the start-up as a whole process: with the environment variable
// ZEV_QUIT_WHEN_SHOWN=login the program ends as soon as the login window has been drawn; with
// ZEV_QUIT_WHEN_SHOWN=main it confirms the remembered login (the fields the login window fills from
// ZEVREG) and ends as soon as the main window has been drawn; without a remembered user it ends at
// the login window with exit code 3 instead of waiting for one. A window counts as drawn once it
// and every one of its widgets that can be seen have painted and the picture has gone to the
// screen (the backing store's flush ends the pass in which Qt paints them). The process ends at
// once: nothing is saved and no shutdown runs. A window still not wholly drawn ten seconds after
// its first paint ends the process with exit code 4. The bare baseline of the start-up benchmark
// uses the same hook.
#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace startup {

class QuitWhenShown : public QObject
{
public:
    // Ends the process when the top-level window of that object name has been drawn whole.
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
        } else if (e->type() == QEvent::Paint && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            if (!windowWidget_ && w->isWindow() && w->objectName() == window_) {
                windowWidget_ = w;
                QTimer::singleShot(10000, this, [] {
                    std::fflush(nullptr);
                    std::_Exit(4);
                });
            }
            if (windowWidget_ && w->window() == windowWidget_) {
                painted_.insert(w);
                // Looked at once the pass that paints this widget has ended (with the flush).
                if (!checkPosted_) {
                    checkPosted_ = true;
                    QMetaObject::invokeMethod(this, &QuitWhenShown::endWhenDrawn, Qt::QueuedConnection);
                }
            }
        }
        return false;
    }

private:
    // Ends the process when every widget of the window that can be seen has painted.
    void endWhenDrawn()
    {
        checkPosted_ = false;
        if (!windowWidget_)
            return;
        const auto widgets = windowWidget_->findChildren<QWidget *>();
        for (QWidget *w : widgets)
            if (w->window() == windowWidget_ && w->isVisible() && !w->visibleRegion().isEmpty()
                && !painted_.contains(w))
                return;
        std::fflush(nullptr);
        std::_Exit(0);
    }

    QPointer<QWidget> windowWidget_;
    QSet<const QWidget *> painted_;
    bool checkPosted_ = false;

    QString window_;
};

} // namespace startup

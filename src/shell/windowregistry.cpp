/*
 * Maps names to factories and keeps a guarded pointer to the window last made under each name, so
 * showing a name again brings its open window forward instead of making a second one. Errors
 * thrown while a window is made or prepared end in an error box and a null result.
 */
#include "shell/windowregistry.h"

#include "platform/ui/errorbox.h"
#include "platform/vb/error.h"

namespace shell {

WindowRegistry &WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

void WindowRegistry::add(const QString &name, WindowFactory factory)
{
    // Registering a name again replaces its factory; a window already open under it stays.
    factories_.insert(name, std::move(factory));
}

void WindowRegistry::remove(const QString &name)
{
    factories_.remove(name);
    // The window is only forgotten, not closed.
    open_.remove(name);
}

bool WindowRegistry::has(const QString &name) const { return factories_.contains(name); }

QStringList WindowRegistry::names() const
{
    QStringList out = factories_.keys();
    out.sort();
    return out;
}

QWidget *WindowRegistry::openWindow(const QString &name) const
{
    const auto it = open_.constFind(name);
    // A QPointer turns null when its window is deleted, so a leftover entry gives nullptr just
    // like a missing one.
    return it == open_.constEnd() ? nullptr : it->data();
}

QList<QWidget *> WindowRegistry::openWindows() const
{
    QList<QWidget *> out;
    for (const auto &w : open_)
        if (w) out << w.data();
    return out;
}

QWidget *WindowRegistry::show(const QString &name, const std::function<void(QWidget *)> &beforeShow)
{
    // A window that fails while it loads reports its error; the program goes on.
    try {
        return showWindow(name, beforeShow);
    } catch (const vb::Error &e) {
        ui::showErrorBox(e);
    } catch (const std::exception &e) {
        ui::showErrorBox(QString(), 0, name, QString::fromLocal8Bit(e.what()));
    }
    return nullptr;
}

QWidget *WindowRegistry::showWindow(const QString &name, const std::function<void(QWidget *)> &beforeShow)
{
    QWidget *w = openWindow(name);
    // A window let go of but not yet deleted is no longer open: a new one is made.
    if (w && !w->testAttribute(Qt::WA_DeleteOnClose)) w = nullptr;
    if (!w) {
        const auto it = factories_.constFind(name);
        if (it == factories_.constEnd()) return nullptr;
        w = (*it)();
        if (!w) return nullptr;
        if (w->objectName().isEmpty()) w->setObjectName(name);
        // Deletion on close is what empties the pointer in open_. The attribute is also the mark
        // tested above: a window that has lost it is replaced by a new one.
        w->setAttribute(Qt::WA_DeleteOnClose);
        open_.insert(name, w);
    }
    if (beforeShow) beforeShow(w);
    // A plain show() would leave a minimized window minimized.
    if (w->isMinimized()) w->showNormal();
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void registerWindow(const QString &name, WindowFactory factory)
{
    WindowRegistry::instance().add(name, std::move(factory));
}

} // namespace shell

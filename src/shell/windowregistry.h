#pragma once
// The windows the main menu opens, by name. Each subsystem registers its windows (name ->
// factory) when the program starts; the menu shows a window modeless, and one that is already
// open comes to the front. An entry whose window is not registered stays disabled.
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace shell {

using WindowFactory = std::function<QWidget *()>;

class WindowRegistry {
public:
    static WindowRegistry &instance();

    void add(const QString &name, WindowFactory factory);
    void remove(const QString &name);
    bool has(const QString &name) const;
    // The registered names, sorted.
    QStringList names() const;

    // Shows the named window modeless and returns it; an open one is raised and activated.
    // `beforeShow` runs on a window before it is shown (also on an open one).
    // nullptr when the name is not registered, or when the window fails while it loads (its
    // error is shown in the error box).
    QWidget *show(const QString &name, const std::function<void(QWidget *)> &beforeShow = {});

    // The open window of that name, or nullptr.
    QWidget *openWindow(const QString &name) const;

    // Every window opened through the registry that is still open.
    QList<QWidget *> openWindows() const;

private:
    QWidget *showWindow(const QString &name, const std::function<void(QWidget *)> &beforeShow);
    QHash<QString, WindowFactory> factories_;
    QHash<QString, QPointer<QWidget>> open_;
};

// Shortcut for the subsystems: WindowRegistry::instance().add(name, factory).
void registerWindow(const QString &name, WindowFactory factory);

} // namespace shell

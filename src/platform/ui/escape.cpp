/*
 * Makes Esc click a button through a shortcut owned by the button's window, which is looked up at
 * the call, so the button must already be placed there.
 */
#include "platform/ui/escape.h"

#include <QAbstractButton>
#include <QPointer>
#include <QShortcut>

namespace ui {

void cancelOnEscape(QAbstractButton *button)
{
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), button->window());
    esc->setContext(Qt::WindowShortcut);
    QObject::connect(esc, &QShortcut::activated, button, [b = QPointer<QAbstractButton>(button)] {
        if (b && b->isVisible() && b->isEnabled())
            b->click();
    });
}

} // namespace ui

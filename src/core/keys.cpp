/*
 * Turns key texts into posted keystrokes, and Enter in a single-line field or combo box into a tab
 * sent the same way. The vistaKbd setting picks which parser reads the text; both results leave
 * through keys::post.
 */
#include "core/keys.h"

#include "core/globals.h"
#include "platform/keys/notation.h"
#include "platform/keys/poster.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace core {

void SendKeysSafe(const QString &keys, bool wait)
{
    Q_UNUSED(wait);
    if (settings().vistaKbd) {
        EmulateKeys(keys);
        return;
    }
    keys::post(keys::parseSendKeys(keys));
}

void EmulateKeys(const QString &keys) { keys::post(keys::parseEmulated(keys)); }

void EnterAsTab::install(QWidget *w)
{
    auto *filter = new EnterAsTab(w);
    w->installEventFilter(filter);
    // The list is taken once, so a child created after this call gets no filter.
    for (QWidget *child : w->findChildren<QWidget *>())
        child->installEventFilter(filter);
}

bool EnterAsTab::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress) return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    // Keypad Enter carries KeypadModifier, so that one is masked out; Shift+Enter and Ctrl+Enter
    // pass through untouched.
    if ((ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter) ||
        (ke->modifiers() & ~Qt::KeypadModifier))
        return false;
    // Enter belongs to buttons and multi-line texts; in a field it moves on.
    if (qobject_cast<QAbstractButton *>(watched) || qobject_cast<QTextEdit *>(watched) ||
        qobject_cast<QPlainTextEdit *>(watched))
        return false;
    if (!qobject_cast<QLineEdit *>(watched) && !qobject_cast<QComboBox *>(watched)) return false;
    SendKeysSafe(QStringLiteral("{tab}"));
    // Swallows the Enter, so the field does not handle it as well.
    return true;
}

} // namespace core

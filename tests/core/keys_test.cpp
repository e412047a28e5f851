/*
 * Checks two keyboard helpers on a shown window with two line edits: a string of keys sent with
 * and without the emulation, and Enter moving the focus as Tab does. Both tests run the pending
 * events before they look at the texts or the focus.
 */
#include "core/keys.h"

#include "core/globals.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct Fields {
    QWidget w;
    // Children of w, which deletes them with itself.
    QLineEdit *a = new QLineEdit(&w);
    QLineEdit *b = new QLineEdit(&w);
    Fields() { testsupport::showFields(w, {a, b}); }
};

} // namespace

TEST(SendKeysSafe, GroupsOnlyWithoutTheEmulation)
{
    for (bool emulate : {false, true}) {
        core::resetGlobals();
        core::settings().vistaKbd = emulate;
        Fields f;
        core::SendKeysSafe(QStringLiteral("+(ab){tab}x"));
        QApplication::processEvents();
        // The platform notation shifts the whole group; the emulation only the "(".
        EXPECT_EQ(f.a->text(), emulate ? QStringLiteral("(ab)") : QStringLiteral("AB")) << emulate;
        EXPECT_EQ(f.b->text(), QStringLiteral("x"));
    }
    core::resetGlobals();
}

TEST(EnterAsTab, EnterInAFieldMovesToTheNextOne)
{
    core::resetGlobals();
    Fields f;
    core::EnterAsTab::install(&f.w);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // Delivered at once, so the event may live on the stack.
    QApplication::sendEvent(f.a, &enter);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f.b);
}

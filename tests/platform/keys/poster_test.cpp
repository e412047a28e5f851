/*
 * Sends parsed keys to real Qt widgets and checks the text, focus, selection and shortcuts that
 * result. post only queues the events; they arrive when processEvents or flush runs, so a check
 * made earlier sees untouched fields. The final test calls toQt directly and needs no window.
 */
#include "platform/keys/notation.h"
#include "platform/keys/poster.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

using namespace keys;

namespace {

struct Form {
    QWidget w;
    // The fields are children of w, which must be declared first and which deletes them.
    QLineEdit *a = new QLineEdit(&w);
    QLineEdit *b = new QLineEdit(&w);
    QLineEdit *c = new QLineEdit(&w);
    Form() { testsupport::showFields(w, {a, b, c}); }
};

} // namespace

TEST(KeyDelivery, TextTabAndShiftTabReachTheFocusedFieldInTurn)
{
    Form f;
    post(parseEmulated(QStringLiteral("Ab{tab}Č{TAB}x+{tab}")));
    EXPECT_GT(pending(), 0);
    EXPECT_TRUE(f.a->text().isEmpty()); // nothing arrives before the caller returns
    QApplication::processEvents();
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(f.a->text(), QStringLiteral("Ab"));
    EXPECT_EQ(f.b->text(), QStringLiteral("Č"));
    EXPECT_EQ(f.c->text(), QStringLiteral("x"));
    EXPECT_EQ(QApplication::focusWidget(), f.b);
}

TEST(KeyDelivery, HomeShiftEndSelectsTheWholeField)
{
    Form f;
    f.a->setText(QStringLiteral("geslo"));
    // setText leaves the cursor at the end, so without Home first, Shift+End would select nothing.
    post(parseEmulated(QStringLiteral("{Home}+{End}")));
    flush();
    EXPECT_EQ(f.a->selectedText(), QStringLiteral("geslo"));
}

TEST(KeyDelivery, KeysSentWhileNoWindowIsActiveReachTheWindowComingBack)
{
    // A message box has just closed: no window is active until the window under it is
    // activated again, and the keys the caller sent must select in its field all the same.
    for (bool modal : {false, true}) {
        QWidget w;
        if (modal) w.setWindowModality(Qt::ApplicationModal);
        struct {
            QLineEdit *a, *b;
        } f{new QLineEdit(&w), new QLineEdit(&w)};
        testsupport::showFields(w, {f.a, f.b});
        f.b->setText(QStringLiteral("geslo"));
        // Focus goes to the second field, so a selection there shows the keys didn't simply land
        // in the first.
        f.b->setFocus();
        QApplication::processEvents();
        QApplication::setActiveWindow(nullptr);
        // With a field still focused, the case would prove nothing about keys sent while no window
        // is active.
        ASSERT_EQ(QApplication::focusWidget(), nullptr);
        post(parseSendKeys(QStringLiteral("{Home}+{End}")));
        QApplication::processEvents();
        EXPECT_EQ(f.b->selectedText(), QStringLiteral("geslo")) << modal;
        EXPECT_TRUE(f.a->selectedText().isEmpty()) << modal;
    }
}

TEST(KeyDelivery, AltLetterTriggersTheShortcut)
{
    Form f;
    int fired = 0;
    auto *act = new QAction(&f.w);
    act->setShortcut(QKeySequence(Qt::ALT | Qt::Key_N));
    f.w.addAction(act);
    QObject::connect(act, &QAction::triggered, [&] { ++fired; });
    // The capital adds Shift to the events, yet the shortcut set as plain Alt+N must still fire,
    // and just once.
    post(parseSendKeys(QStringLiteral("%N")));
    flush();
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(f.a->text().isEmpty());
}

TEST(KeyDelivery, QtKeysOfNamedKeys)
{
    EXPECT_EQ(toQt({true, 9, {}}, Qt::ShiftModifier).key, Qt::Key_Backtab);
    EXPECT_EQ(toQt({true, 13, {}}, {}).key, Qt::Key_Return);
    EXPECT_EQ(toQt({true, 123, {}}, {}).key, Qt::Key_F12);
    // Under Alt the event carries no text, so the letter isn't typed into a field.
    EXPECT_EQ(toQt({true, 0, QChar('n')}, Qt::AltModifier).text, QString());
    EXPECT_EQ(toQt({true, 0, QChar('n')}, {}).text, QStringLiteral("n"));
}

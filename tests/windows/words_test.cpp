// The words a user reads and the keys a user presses, over the main window's menus and every
// window of the registry: one access key per entry of a menu, the same word for the same action
// everywhere, no English word and no misspelling, and Esc closes every window its "Prekliči"
// closes.
#include "everywindow.h"
#include "app/allwindows.h"
#include "dialogs/frmtisk.h"
#include "report/frmotisk.h"
#include "shell/akazalo.h"
#include "shell/frmlogin.h"
#include "shell/windowregistry.h"

#include "support/demofirm.h"
#include "support/testprompter.h"
#include "platform/vb/datetime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The access key of a caption ("&Obol" gives O, "A&&B" none).
QChar accessKey(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text.at(i + 1).toUpper();
    }
    return {};
}

// Entries of one menu sharing an access key, as "menu: key in a, b".
QStringList sharedKeys(const QString &menu, const QList<QAction *> &actions)
{
    QMap<QChar, QStringList> byKey;
    for (QAction *a : actions)
        if (!a->isSeparator() && a->isVisible() && !accessKey(a->text()).isNull())
            byKey[accessKey(a->text())] << a->text();
    QStringList out;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        if (it.value().size() > 1)
            out << QStringLiteral("%1: %2 in %3").arg(menu, it.key(), it.value().join(QStringLiteral(", ")));
    return out;
}

QStringList menuFaults(QWidget *window)
{
    QStringList out;
    for (QMenuBar *bar : window->findChildren<QMenuBar *>())
        out << sharedKeys(window->objectName() + QStringLiteral(" menu bar"), bar->actions());
    for (QMenu *m : window->findChildren<QMenu *>())
        out << sharedKeys(window->objectName() + QStringLiteral(" > ") + m->title(), m->actions());
    return out;
}

// Every text of a window a user reads: title, buttons, labels, frames, menu entries and tips.
QStringList textsOf(QWidget *w)
{
    QStringList t{w->windowTitle()};
    for (auto *b : w->findChildren<QAbstractButton *>())
        t << b->text() << b->toolTip();
    for (auto *l : w->findChildren<QLabel *>())
        t << l->text();
    for (auto *g : w->findChildren<QGroupBox *>())
        t << g->title();
    for (auto *a : w->findChildren<QAction *>())
        t << a->text() << a->toolTip();
    return t;
}

// Words a user must not meet: English, misspelt, or a second word for an action that has one.
const struct {
    const char *pattern, *why;
} kWrongWords[] = {
    {"\\bPreklic\\b", "the cancel button is \"Prekliči\""},
    {"\\bVredu\\b", "\"V redu\""},
    {"\\b(Copy|Paste|Cancel|Print|Close)\\b", "an English word"},
    {"stoškovn", "\"stroškovno\""},
    {"\\bkucih\\b", "\"kupcih\""},
    {"ZUZOZEZIZA|VEZEZO", "no word"},
};

QStringList wordFaults(const QString &where, const QStringList &texts)
{
    QStringList out;
    for (const QString &raw : texts) {
        const QString text = QString(raw).remove(QLatin1Char('&'));
        for (const auto &w : kWrongWords)
            if (text.contains(QRegularExpression(QString::fromUtf8(w.pattern))))
                out << QStringLiteral("%1: \"%2\": %3").arg(where, text, QString::fromUtf8(w.why));
    }
    return out;
}

QAbstractButton *cancelButton(QWidget *w)
{
    for (auto *b : w->findChildren<QAbstractButton *>())
        if (b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')) == QStringLiteral("Prekliči"))
            return b;
    return nullptr;
}

class Words : public ::testing::Test {
protected:
    void SetUp() override
    {
        windowstest::openFirmWithEveryWindow();
        prompts.allowUnusedAnswers();
        prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    }
    void TearDown() override { testsupport::closeDemoFirm(); }

    // Opens every registered window in turn (a window that works on the row of another from
    // that one) and hands it to `visit`.
    void eachWindow(const std::function<void(const QString &, QWidget *)> &visit)
    {
        auto &registry = shell::WindowRegistry::instance();
        for (const QString &name : registry.names()) {
            if (name == QStringLiteral("Dogovori"))
                registry.show(QStringLiteral("sifStranke"));
            if (QWidget *w = registry.show(name)) {
                QApplication::processEvents();
                visit(name, w);
            }
            for (QWidget *open : registry.openWindows())
                open->close();
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    ui::TestPrompter prompts;
};

} // namespace

TEST_F(Words, EveryMenuGivesEachEntryItsOwnAccessKeyAndEveryWindowSaysOneWordPerAction)
{
    QStringList faults;
    {
        shell::AKazalo main;
        main.setObjectName(QStringLiteral("AKazalo"));
        faults << menuFaults(&main) << wordFaults(QStringLiteral("AKazalo"), textsOf(&main));
        shell::frmLogin login([](const QString &) {});
        faults << wordFaults(QStringLiteral("frmLogin"), textsOf(&login));
        faults << wordFaults(QStringLiteral("frmOTISK"), textsOf(report::frmOTISK::instance()))
               << wordFaults(QStringLiteral("frmTISK"), textsOf(dialogs::frmTISK::instance()));
    }
    eachWindow([&](const QString &name, QWidget *w) {
        faults << menuFaults(w) << wordFaults(name, textsOf(w));
        // The dialogs a window opens for its printouts.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != w && top->isVisible())
                faults << wordFaults(name + QStringLiteral(" > ") + top->objectName(), textsOf(top));
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Words, EscClosesEveryWindowThatPrekliciCloses)
{
    QStringList open, checked;
    eachWindow([&](const QString &name, QWidget *w) {
        QAbstractButton *cancel = cancelButton(w);
        if (!cancel)
            return;
        checked << name;
        // A window closed may be deleted with the events that follow.
        const QPointer<QWidget> window(w);
        const auto closed = [&window] { return !window || !window->isVisible(); };
        w->activateWindow();
        QWidget *focus = w->focusWidget() ? w->focusWidget() : w;
        QTest::keyClick(focus, Qt::Key_Escape);
        QApplication::processEvents();
        if (closed())
            return;
        // A "Prekliči" that undoes a change and leaves the window open is not Esc's.
        cancel->click();
        QApplication::processEvents();
        if (closed())
            open << name;
    });
    // The print dialogs every list and report window opens.
    for (QWidget *w : std::initializer_list<QWidget *>{report::frmOTISK::instance(), dialogs::frmTISK::instance()}) {
        w->show();
        w->activateWindow();
        QApplication::processEvents();
        ASSERT_TRUE(cancelButton(w)) << w->objectName().toStdString();
        checked << w->objectName();
        const QPointer<QWidget> window(w);
        const QString name = w->objectName();
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
        QApplication::processEvents();
        if (window && window->isVisible()) {
            open << name;
            window->close();
        }
    }
    EXPECT_FALSE(checked.isEmpty());
    EXPECT_TRUE(open.isEmpty()) << "\"Prekliči\" closes, Esc does not: " << open.join(QStringLiteral(", ")).toStdString();
}

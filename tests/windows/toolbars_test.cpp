// Every button of every toolbar of every window of the menu pressed once, on a demo firm of its
// own: nothing ends the program, and each "Word"/"Excel" button writes the list it stands over
// and hands the file to the desktop's application. Questions are answered the careful way (No,
// Cancel), a modal window a button opens is closed, and the exports write under a temporary home.
#include "app/allwindows.h"
#include "shell/windowregistry.h"

#include "platform/office/opener.h"
#include "platform/ui/prompter.h"
#include "platform/vb/datetime.h"
#include "support/demofirm.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Windows that need another one on screen first, as name and opener. A name not listed yields an
// empty opener and is shown directly.
const QHash<QString, QString> kOpenedFrom{{QStringLiteral("Dogovori"), QStringLiteral("sifStranke")}};

// Answers every question the way that changes nothing: No, Cancel, an empty input.
class CarefulPrompter : public ui::Prompter {
public:
    // The test quotes these in the fault of a "Word" or "Excel" button that wrote nothing, and
    // clears them after each press.
    QStringList texts;
    int msgBox(const QString &text, int style, const QString &) override
    {
        texts << text;
        // The low three bits of a VB message style hold the button set, and the icon flags lie
        // above them. For example 36, a question icon (32) with Yes/No (4), gives 36 & 7 = 4 and
        // is answered No.
        switch (style & 7) {
        case ui::vbOKCancel:
        case ui::vbRetryCancel:
        case ui::vbYesNoCancel:
            return ui::vbCancel;
        case ui::vbYesNo:
            return ui::vbNo;
        // This set has neither No nor Cancel, so Abort is the answer that gives up.
        case ui::vbAbortRetryIgnore:
            return ui::vbAbort;
        default:
            return ui::vbOK;
        }
    }
    bool askYesNo(const QString &text, const QString &, bool) override
    {
        texts << text;
        return false;
    }
    QString inputBox(const QString &prompt, const QString &, const QString &) override
    {
        texts << prompt;
        return {};
    }
    QString openFileName(const ui::FileDialogOptions &) override { return {}; }
    QString saveFileName(const ui::FileDialogOptions &) override { return {}; }
    std::optional<QFont> chooseFont(const QFont &, const QString &) override { return {}; }
    std::optional<QColor> chooseColor(const QColor &, const QString &) override { return {}; }
    QString choosePrinter(const QStringList &, const QString &, const QString &) override { return {}; }
};

// A modal window opened by a button is closed, so that its loop returns.
class ModalCloser {
public:
    QStringList closed;
    ModalCloser()
    {
        // A modal dialog runs its own event loop inside the click that opened it. The timer still
        // fires in that loop, which is the only way to get control back to the test while the
        // click waits.
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget *m = QApplication::activeModalWidget()) {
                closed << m->objectName() + QLatin1Char('/') + m->windowTitle();
                // Rejecting ends a dialog's exec() as Cancel would. Each tick handles one window,
                // so nested modal windows go one after another, the active one first.
                if (auto *d = qobject_cast<QDialog *>(m))
                    d->reject();
                else
                    m->close();
            }
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

// Handling one batch of events can post further ones, hence the three rounds. Deferred deletions
// are sent explicitly because processEvents() does not deliver them here, and the QPointer checks
// of the test rely on closed windows being really gone.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QWidget *openWindow(const QString &name)
{
    auto &registry = shell::WindowRegistry::instance();
    const QString opener = kOpenedFrom.value(name);
    if (!opener.isEmpty())
        registry.show(opener);
    QWidget *w = registry.show(name);
    settle();
    return w;
}

// Closes the windows of the registry first, then whatever top-level window is still visible, such
// as a dialog the registry does not know. Settling in between keeps windows deleted by the first
// pass out of the second list.
void closeEverything()
{
    for (QWidget *open : shell::WindowRegistry::instance().openWindows())
        open->close();
    settle();
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            top->close();
    settle();
}

// Names a button by its position instead of by pointer, so that it can be found again after its
// window was closed and built anew.
struct Button {
    int bar, action;
    QString label;
};

QList<Button> buttonsOf(QWidget *w)
{
    QList<Button> out;
    const auto bars = w->findChildren<QToolBar *>();
    for (int b = 0; b < bars.size(); ++b) {
        const auto actions = bars[b]->actions();
        // The index counts separators too, because buttonWidget looks it up in the same full list:
        // Word, separator, Excel gives the actions 0 and 2.
        for (int a = 0; a < actions.size(); ++a)
            if (!actions[a]->isSeparator())
                out.push_back({b, a, actions[a]->objectName().isEmpty() ? actions[a]->text() : actions[a]->objectName()});
    }
    return out;
}

// Finds the button again in the window as it is now. Returns null if the toolbar or action no
// longer exists or the action is not shown by a QToolButton; `action` is set only once both
// indexes are in range, so callers test the returned button first.
QToolButton *buttonWidget(QWidget *w, const Button &b, QAction **action)
{
    const auto bars = w->findChildren<QToolBar *>();
    if (b.bar >= bars.size())
        return nullptr;
    const auto actions = bars[b.bar]->actions();
    if (b.action >= actions.size())
        return nullptr;
    *action = actions[b.action];
    return qobject_cast<QToolButton *>(bars[b.bar]->widgetForAction(actions[b.action]));
}

} // namespace

TEST(WindowToolbars, EveryButtonOfEveryWindowRunsWithoutEndingTheProgram)
{
    testsupport::TempDir home, firm;
    testsupport::EnvGuard homeGuard("HOME", home.path());
    testsupport::EnvGuard configGuard("XDG_CONFIG_HOME", home.file(QStringLiteral(".config")));
    testsupport::writeDemoFirm(firm.path(), 600);
    testsupport::openDemoFirm(firm.path(), [&](core::Settings &s) {
        // The working folder, where Podatki o podjetju saves the letterhead: the test's own.
        s.delovniImenik = firm.path() + QLatin1Char('/');
        s.partnerConnStr = testsupport::demoJet(firm.file(QStringLiteral("PARTNER.MDB")));
        s.gaxConnStr = testsupport::demoJet(firm.file(QStringLiteral("GAX.MDB")));
    });
    core::connections().cnPart = testsupport::openDemoFile(firm.path(), "PARTNER.MDB", false);
    // A fixed clock, set before the first window is built, keeps the dates the windows work with
    // independent of the day of the run.
    vb::setClockForTesting(QDateTime(QDate(2025, 4, 1), QTime(9, 0)));
    app::registerAllWindows();
    CarefulPrompter prompts;
    ui::PrompterGuard guard(prompts);
    QStringList opened;
    // Stands in for the desktop's application: it records the path and reports success, so no
    // other program is started.
    office::setFileOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    ModalCloser modals;

    auto &registry = shell::WindowRegistry::instance();
    const QStringList names = registry.names();
    // Without this, a registry that came up nearly empty would let the loop below pass with little
    // or nothing pressed.
    ASSERT_GT(names.size(), 30);
    QStringList faults, pressed;
    for (const QString &name : names) {
        // Becomes null by itself when a press leads to the window's deletion, which the checks
        // below depend on.
        QPointer<QWidget> w = openWindow(name);
        if (!w)
            continue;
        const QList<Button> buttons = buttonsOf(w);
        for (const Button &b : buttons) {
            // The previous button may have closed the window. It is then opened afresh, and the
            // remaining buttons are found by their positions from the first opening.
            if (!w || !w->isVisible()) {
                closeEverything();
                w = openWindow(name);
                if (!w) {
                    faults << name + QStringLiteral(": does not open again after ") + b.label;
                    break;
                }
            }
            QAction *action = nullptr;
            QToolButton *tb = buttonWidget(w, b, &action);
            if (!tb || !action->isVisible() || !action->isEnabled() || !tb->isVisible())
                continue;
            const QString where = name + QStringLiteral(" > ") + b.label;
            // Taken before the press, so that windows the button opens can be told from those
            // already there and closed afterwards.
            const QWidgetList tops = QApplication::topLevelWidgets();
            const QSet<QWidget *> before(tops.begin(), tops.end());
            // Paths from this index on belong to the press: with 3 files recorded before and 4
            // after, only opened[3] is checked.
            const qsizetype filesBefore = opened.size();
            SCOPED_TRACE(where.toStdString());
            // If the button opens a modal window, this returns only after ModalCloser has closed
            // it.
            QTest::mouseClick(tb, Qt::LeftButton);
            pressed << where;
            settle();
            if ((b.label == QLatin1String("Word") || b.label == QLatin1String("Excel")) && opened.size() == filesBefore)
                faults << where + QStringLiteral(": no file written (") + prompts.texts.join(QLatin1Char(' ')) + QLatin1Char(')');
            // Applies to files handed over by any button, not just the two exports. QFileInfo
            // gives size 0 for a missing file as well, so a path that was never written is also
            // caught.
            for (qsizetype i = filesBefore; i < opened.size(); ++i)
                if (QFileInfo(opened[i]).size() == 0 || !opened[i].startsWith(home.path()))
                    faults << where + QStringLiteral(": empty or misplaced file ") + opened[i];
            for (QWidget *top : QApplication::topLevelWidgets())
                if (!before.contains(top) && top != w && top->isVisible())
                    top->close();
            settle();
            prompts.texts.clear();
        }
        closeEverything();
    }
    // Hidden or disabled buttons are skipped without a fault, so these four exports are required
    // by name to have been pressed.
    for (const char *export_ : {"vplan > Word", "vplan > Excel", "vplananalitika > Word", "vplananalitika > Excel"})
        EXPECT_TRUE(pressed.contains(QString::fromLatin1(export_))) << export_;
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    // The opener refers to the local list `opened` and must be dropped before the function
    // returns.
    office::setFileOpener({});
    testsupport::closeDemoFirm();
}

// Every date box of every window, found in the live widget tree (each page of every tab widget
// too), on a real display: a year a digit short, a month without its day and seven digits are
// refused when the box is left with Tab, by a message that names the field, and the box keeps the
// focus; a two-digit year is read in this century ("30.6.30" is 30.06.2030, never 1930).
#include "xdisplay/demowindows.h"
#include "xdisplay/realinput.h"

#include "platform/grid/maskeddatebox.h"
#include "platform/ui/scriptedprompter.h"
#include "shell/windowregistry.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Every question is answered at once, the cautious way; the texts are kept.
class DateWalkPrompter : public ui::ScriptedPrompter {
public:
    QStringList texts;
    int msgBox(const QString &text, int style, const QString &title) override
    {
        texts << title + QStringLiteral(": ") + text;
        switch (style & 7) {
        case ui::vbOKCancel:
        case ui::vbYesNoCancel:
        case ui::vbRetryCancel: return ui::vbCancel;
        case ui::vbYesNo: return ui::vbNo;
        case ui::vbAbortRetryIgnore: return ui::vbAbort;
        default: return ui::vbOK;
        }
    }
    bool askYesNo(const QString &text, const QString &title, bool) override
    {
        texts << title + QStringLiteral(": ") + text;
        return false;
    }
    QString inputBox(const QString &prompt, const QString &title, const QString &) override
    {
        texts << title + QStringLiteral(": ") + prompt;
        return {};
    }
    QString openFileName(const ui::FileDialogOptions &) override { return {}; }
    QString saveFileName(const ui::FileDialogOptions &) override { return {}; }
    std::optional<QFont> chooseFont(const QFont &, const QString &) override { return std::nullopt; }
    std::optional<QColor> chooseColor(const QColor &, const QString &) override { return std::nullopt; }
    QString choosePrinter(const QStringList &, const QString &, const QString &) override { return {}; }
};

void settle()
{
    for (int pass = 0; pass < 3; ++pass) {
        QApplication::processEvents(QEventLoop::AllEvents);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QSet<QWidget *> shownTopLevels()
{
    QSet<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out.insert(w);
    return out;
}

// Closes what the walk opened; a window that stays (typing pending) is deleted.
void closeAllBut(const QSet<QWidget *> &keep)
{
    for (int round = 0; round < 2; ++round) {
        for (QPointer<QWidget> w : shownTopLevels() - keep)
            if (w && w->isVisible())
                w->close();
        settle();
    }
    for (QPointer<QWidget> w : shownTopLevels() - keep)
        if (w)
            delete w.data();
    settle();
}

// The date boxes a user can type into, as the window shows them now.
QList<grid::MaskedDateBox *> dateBoxesOf(QWidget *w)
{
    QList<grid::MaskedDateBox *> out;
    for (auto *b : w->findChildren<grid::MaskedDateBox *>())
        if (b->isDateBox() && b->isVisible() && b->isEnabled() && !b->isReadOnly())
            out << b;
    return out;
}

void typeInto(grid::MaskedDateBox *box, const char *text)
{
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    box->setCursorPosition(0);
    QTest::keyClicks(box, QString::fromLatin1(text));
}

class TypedDateWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        xdisplay::openDemoWindows(dir.path());
        before = shownTopLevels();
    }
    void TearDown() override
    {
        closeAllBut(before);
        xdisplay::closeDemoWindows();
    }

    QTemporaryDir dir;
    testsupport::EnvGuard windir{"ZEV_WINDIR", dir.path()};
    testsupport::EnvGuard home{"HOME", dir.path()};
    testsupport::EnvGuard programFolder{"ZEV_HOME", dir.path()};
    DateWalkPrompter prompts;
    ui::PrompterGuard guard{prompts};
    QSet<QWidget *> before;
};

} // namespace

TEST_F(TypedDateWalk, EveryDateBoxRefusesAWrongYearOrAMissingDayByNameAndReadsTwoDigitYearsInThisCentury)
{
    // A modal window a box's check may show (none should) is closed at once.
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->reject();
    });
    closer.start();

    QStringList faults, walked;
    int reached = 0;
    for (const QString &name : shell::WindowRegistry::instance().names()) {
        QPointer<QWidget> w = shell::WindowRegistry::instance().show(name);
        settle();
        if (!w || !w->isVisible()) {
            closeAllBut(before);
            continue;
        }
        if (!w->isActiveWindow() && xdisplay::waitFramed(w))
            xdisplay::drain();
        // Each page of every tab widget in turn, so the boxes of hidden pages are reached too.
        QList<std::pair<QTabWidget *, int>> pages{{nullptr, 0}};
        for (QTabWidget *t : w->findChildren<QTabWidget *>())
            for (int i = 0; i < t->count(); ++i)
                pages.append({t, i});
        QSet<grid::MaskedDateBox *> done;
        for (const auto &[tabs, page] : pages) {
            if (!w)
                break;
            if (tabs) {
                tabs->setCurrentIndex(page);
                settle();
            }
            for (QPointer<grid::MaskedDateBox> box : dateBoxesOf(w)) {
                if (done.contains(box))
                    continue;
                done.insert(box);
                const QString where = name + QLatin1Char('/') + box->objectName();
                box->setFocus(Qt::TabFocusReason);
                settle();
                if (!box || !box->hasFocus())
                    continue;
                ++reached;
                walked << where;
                for (const char *wrong : {"15.11.202", ".06.2026", "1506262"}) {
                    typeInto(box, wrong);
                    prompts.texts.clear();
                    QTest::keyClick(box, Qt::Key_Tab);
                    settle();
                    if (!box || !w)
                        break;
                    const QString said = prompts.texts.join(QLatin1String(" | "));
                    if (!box->hasFocus())
                        faults << where + QStringLiteral(": \"%1\" taken as \"%2\"").arg(QLatin1String(wrong), box->Text());
                    else if (!said.contains(box->fieldName()) || box->fieldName().isEmpty())
                        faults << where + QStringLiteral(": \"%1\" refused without the field's name: %2")
                                              .arg(QLatin1String(wrong), said);
                    box->setFocus();
                    settle();
                }
                if (!box || !w)
                    continue;
                typeInto(box, "30.6.30");
                QTest::keyClick(box, Qt::Key_Tab);
                settle();
                if (box && !box->hasFocus() && box->Text() != QLatin1String("30.06.2030"))
                    faults << where + QStringLiteral(": \"30.6.30\" read as \"%1\"").arg(box->Text());
            }
        }
        closeAllBut(before);
    }
    std::cout << reached << " date boxes walked: " << walked.join(QLatin1Char(' ')).toStdString() << std::endl;
    EXPECT_GT(reached, 10);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

#pragma once
// The walk of the program's windows over their live widget trees, shared by the walks on the real
// display (typed numbers, typed dates): the cautious answers to every question, the program's
// modal windows closed, the windows opened from the registry and closed as a user closes them,
// the passes of the event loop after each input, and the pages of every tab widget of a window.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "platform/ui/scriptedprompter.h"

#include <functional>
#include <string>
#include <utility>

class QAction;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;

namespace xdisplay::walk {

// Every box is answered at once, as the cautious answer: OK, No, Cancel; file and printer
// dialogs are cancelled. The texts are kept. While `agree` is set (a window saved on closing),
// every question is answered Yes (Da) or OK instead.
class WalkPrompter : public ui::ScriptedPrompter {
public:
    QStringList texts;
    bool agree = false;
    int msgBox(const QString &text, int style, const QString &title) override
    {
        texts << title + QStringLiteral(": ") + text;
        if (agree) {
            switch (style & 7) {
            case ui::vbYesNo:
            case ui::vbYesNoCancel: return ui::vbYes;
            case ui::vbRetryCancel: return ui::vbCancel;
            case ui::vbAbortRetryIgnore: return ui::vbAbort;
            default: return ui::vbOK;
            }
        }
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
        return agree;
    }
    QString inputBox(const QString &prompt, const QString &title, const QString &) override
    {
        texts << title + QStringLiteral(": ") + prompt;
        return {};
    }
    QString openFileName(const ui::FileDialogOptions &) override { return {}; }
    // Every print and export asks here for the file it writes: a count of the outputs begun.
    QString saveFileName(const ui::FileDialogOptions &) override
    {
        ++outputsBegun;
        return {};
    }
    int outputsBegun = 0;
    std::optional<QFont> chooseFont(const QFont &, const QString &) override { return std::nullopt; }
    std::optional<QColor> chooseColor(const QColor &, const QString &) override { return std::nullopt; }
    QString choosePrinter(const QStringList &, const QString &, const QString &) override { return {}; }
};

// A window of the program's own that a button or menu entry shows modally: closed at once.
class ModalCloser {
public:
    ModalCloser()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m)
                return;
            if (auto *d = qobject_cast<QDialog *>(m))
                d->reject();
            else
                m->close();
        });
        timer_.start();
    }

private:
    QTimer timer_;
};


// The errors that escaped a command: in the program each would end it.
QStringList &escaped();
// Runs a click or a key as the event loop would, keeping what escapes it.
void guarded(const QString &where, const std::function<void()> &f);
// The top-level windows shown now.
QSet<QWidget *> shownWindows();

// Where a walk's time goes: the passes of the event loop after each input, the opening of
// windows (their loading included) and their closing, printed at the end of each walk.
struct Spent {
    qint64 settling = 0, opening = 0, closing = 0;
    int settles = 0;
    QElapsedTimer total;
    std::string text() const;
};
Spent &spent();

// Everything the walk's input and clicks set off is handled, windows closed meanwhile deleted
// (see windowwalk.cpp).
void settleEvents();
// A window just shown, once the window manager has framed and activated it.
void waitActive(QWidget *w);
// The windows the walk let go of by their own cancel button, and those it had to delete.
QStringList &letGo();
// Closes every window but those kept, as a user would (see windowwalk.cpp).
void closeAllBut(const QSet<QWidget *> &keep);
// Shows a registered window afresh.
QWidget *open(const QString &name);
// The registered windows a walk takes (see windowwalk.cpp: ZEV_WALK_PART, ZEV_WALK_ONLY).
QStringList walkedWindows();

// Each page of every tab widget of a window in turn, the window as it opens first (tab widget
// null): `visit` is called with the page shown, so that what hidden pages hold is reached too.
// It stops when the window goes.
void forEachPage(QWidget *w, const std::function<void(QTabWidget *tabs, int page)> &visit);

// The push buttons of a window a user can press now.
QList<QPushButton *> buttonsOf(QWidget *w);

// What opens a dialog from a window: a toolbar button, a menu entry, a push button. Found again
// by the same path on a fresh copy of the window.
struct Trigger {
    enum Kind { Tool, Menu, Push } kind;
    QString path;
};
// Every command of a window a user can set off now, with the way to set it off.
QList<std::pair<Trigger, std::function<void()>>> triggersOf(QWidget *w);
// The command of a fresh copy of the window found by the same path; empty when it is not there.
std::function<void()> fireOf(QWidget *w, const Trigger &trigger);
// A dialog is told by its class, name and caption.
QString dialogKey(QWidget *d);
// The windows shown since `before` that are neither `window` nor windows of the menu.
QList<QWidget *> newDialogs(const QSet<QWidget *> &before, QWidget *window);

// The dialogs a command shows: modal ones are handed to `modal` while their loop runs, modeless
// ones (new top-level windows that are not windows of the menu) are found after it (newDialogs).
class DialogCatcher {
public:
    std::function<void(QWidget *)> modal;
    DialogCatcher();

private:
    QTimer timer_;
    bool busy_ = false;
};

// Sets off every command of every walked window once, each on a fresh copy of its window (its
// triggers as the window first shows them): `opened` sees each window as it first opens, `shown`
// every dialog a command shows (modal ones while their loop runs, modeless ones after it), with
// the window's name, the command and whether it was modal. The windows are closed after each.
void forEveryCommand(const QSet<QWidget *> &before, DialogCatcher &catcher, const std::function<void(QWidget *window, const QString &name)> &opened,
                     const std::function<void(QWidget *dialog, const QString &name, const Trigger &trigger, bool modal)> &shown);

} // namespace xdisplay::walk

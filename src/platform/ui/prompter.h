#pragma once
// Every message box, yes/no question and input box of the program goes through one
// Prompter. The program runs with the Qt prompter (real dialogs); tests install a
// ScriptedPrompter (scriptedprompter.h) that records each call and answers it.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace ui {

// Buttons, icon and default button of a message box, as VB's MsgBox flags; add them up.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

// The button that closed a message box.
enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

// What an open or save dialog shows: its title, the filter in the common dialog's form
// ("Opis|*.xls;*.xlsx|Vse datoteke|*.*"), the folder it opens in and the proposed file name.
struct FileDialogOptions {
    QString title;
    QString filter;
    QString initialDir;
    QString fileName;
    bool overwritePrompt = true; // a save dialog asks before replacing an existing file
    // Added by a save dialog to a name typed without a suffix ("pdf"), before it asks about
    // replacing: the question is about the file that will be written.
    QString defaultSuffix;
};

// The filter of the common dialog ("Opis|*.a;*.b|...") as Qt writes it ("Opis (*.a *.b);;...").
QString qtFileFilter(const QString &commonDialogFilter);

class Prompter {
public:
    virtual ~Prompter();

    // A message box: the text (a carriage return, with or without a line feed, breaks the
    // line), the buttons, icon and default button, and the title (empty: the program's
    // title). Returns the button chosen.
    virtual int msgBox(const QString &text, int style = vbOKOnly, const QString &title = {}) = 0;

    // A question with the buttons Yes and No; true for Yes. `defaultNo` makes No the default.
    virtual bool askYesNo(const QString &text, const QString &title = {}, bool defaultNo = false) = 0;

    // An input box: the text typed, or the empty text when the user cancels.
    virtual QString inputBox(const QString &prompt, const QString &title = {},
                             const QString &defaultText = {}) = 0;

    // The common dialogs. Each returns the choice, or an empty text / no value when the user
    // cancels.
    virtual QString openFileName(const FileDialogOptions &dialogOptions) = 0;
    virtual QString saveFileName(const FileDialogOptions &dialogOptions) = 0;
    virtual std::optional<QFont> chooseFont(const QFont &initial, const QString &title = {}) = 0;
    virtual std::optional<QColor> chooseColor(const QColor &initial, const QString &title = {}) = 0;
    // A printer from the list; `current` is preselected.
    virtual QString choosePrinter(const QStringList &printers, const QString &current,
                                  const QString &title = {}) = 0;
};

// The prompter of the process. Until one is installed it is the Qt prompter; on the
// offscreen and minimal platforms (tests) nothing may block, so it is then a scripted
// prompter that answers every call with its default and reports it as unexpected.
Prompter &prompter();
// Installs a prompter (not owned; nullptr goes back to the default) and returns the one
// installed before.
Prompter *setPrompter(Prompter *p);

// Installs a prompter for the guard's lifetime, then puts back the one before.
class PrompterGuard {
public:
    explicit PrompterGuard(Prompter &p) : previous_(setPrompter(&p)) {}
    ~PrompterGuard() { setPrompter(previous_); }
    PrompterGuard(const PrompterGuard &) = delete;
    PrompterGuard &operator=(const PrompterGuard &) = delete;

private:
    Prompter *previous_;
};

} // namespace ui

#pragma once
// A prompter for tests: records every call and answers from a queue, never blocking.
// A call with no fitting answer queued gets the default answer (the message box's default
// button, No, an empty text), is marked unanswered and is passed to the problem handler,
// which by default prints a warning; in a test executable that includes the tests'
// testprompter.h it fails the running test.
// An answer that is not one of the message box's buttons is given but also reported.
#include "platform/ui/prompter.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace ui {

class ScriptedPrompter : public Prompter {
public:
    enum class Kind { MsgBox, YesNo, Input, OpenFile, SaveFile, Font, Color, Printer };

    struct Call {
        Kind kind = Kind::MsgBox;
        QString title;
        QString text;          // the message or the input box's prompt
        int style = 0;         // msgBox flags
        QString defaultText;   // input box default
        int button = 0;        // the answer given: a button (for YesNo vbYes or vbNo)
        QString input;         // the answer given to an input box, a file or printer dialog
        FileDialogOptions file;   // what a file dialog was asked to show
        QStringList choices;   // the printers offered
        QFont font;            // the font offered, then the one answered
        QColor color;          // the colour offered, then the one answered
        bool unanswered = false;
        QString problem;       // why the script did not fit the call (empty when it did)
    };

    // Answers, used in the order queued, each by the next call of any kind.
    void answer(int button);          // a message box button (vbYes, vbNo, ...)
    void answerYes() { answer(vbYes); }
    void answerNo() { answer(vbNo); }
    void answerInput(const QString &text);
    void cancelInput();               // the input box is cancelled: empty text
    // Answers of the common dialogs: a file name (open or save) or printer name, empty for
    // Cancel; a font or colour, or their Cancel.
    void answerFile(const QString &path);
    void cancelFile() { answerFile(QString()); }
    void answerPrinter(const QString &name);
    void answerFont(const QFont &font);
    void answerColor(const QColor &color);
    void cancelChoice();              // a font or colour dialog is cancelled

    const std::vector<Call> &calls() const { return calls_; }
    const Call &last() const;          // the last call; error when there is none
    QStringList texts() const;         // the texts of all calls, in order
    int pendingAnswers() const { return static_cast<int>(answers_.size()); }
    int unansweredCount() const;
    void clear();

    void setProblemHandler(std::function<void(const Call &)> h) { onProblem_ = std::move(h); }
    // The handler of every scripted prompter that has none of its own (the default prompter
    // of a headless run included). Including the tests' testprompter.h sets it to fail the test.
    static void setDefaultProblemHandler(std::function<void(const Call &)> h);

    int msgBox(const QString &text, int style = vbOKOnly, const QString &title = {}) override;
    bool askYesNo(const QString &text, const QString &title = {}, bool defaultNo = false) override;
    QString inputBox(const QString &prompt, const QString &title = {},
                     const QString &defaultText = {}) override;
    QString openFileName(const FileDialogOptions &dialogOptions) override;
    QString saveFileName(const FileDialogOptions &dialogOptions) override;
    std::optional<QFont> chooseFont(const QFont &initial, const QString &title = {}) override;
    std::optional<QColor> chooseColor(const QColor &initial, const QString &title = {}) override;
    QString choosePrinter(const QStringList &printers, const QString &current,
                          const QString &title = {}) override;

    // The button of a message box's default button (vbDefaultButton1..3 of its buttons).
    static int defaultButton(int style);
    static QString kindName(Kind k);

private:
    enum class AnswerKind { Button, Text, File, Printer, Font, Color, CancelChoice };
    struct Answer {
        AnswerKind kind;
        int button = 0;
        QString text;
        QFont font;
        QColor color;
    };
    // Takes the next answer when it is of a wanted kind; otherwise marks the call.
    bool take(Call &c, std::initializer_list<AnswerKind> wanted, Answer &out);
    QString fileDialog(Kind kind, const FileDialogOptions &dialogOptions);
    void finish(Call &c);

    std::deque<Answer> answers_;
    std::vector<Call> calls_;
    std::function<void(const Call &)> onProblem_;
};

} // namespace ui

/*
 * Runs each prompt through the same three steps: makeCall() describes it, take() fetches the
 * queued answer or marks the call, and finish() records the call and reports a problem. One queue
 * serves all kinds of prompt, so answers must be queued in the order in which the prompts will
 * come. An answer of the wrong kind stays at the front and holds up those behind it until a prompt
 * that accepts it, or clear(), removes it. The caller gets a result even when a problem was
 * reported, so the code that asked runs on unless the handler throws.
 */
#include "platform/ui/scriptedprompter.h"

#include <QFileInfo>

#include <QtGlobal>

#include <algorithm>

#include <stdexcept>

namespace ui {
namespace {

// The buttons of a message box's style, in their order on the box.
std::vector<int> buttonsOf(int style)
{
    // The low three bits select the set of buttons; the icon and default-button flags lie above
    // them and must be masked off. For vbYesNo | vbQuestion, 4 + 32 = 36, and 36 & 7 is 4 again. A
    // value without a case here counts as a box with OK alone.
    switch (style & 7) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

ScriptedPrompter::Call makeCall(ScriptedPrompter::Kind kind, const QString &title,
                                const QString &text, int style)
{
    ScriptedPrompter::Call c;
    c.kind = kind;
    c.title = title;
    c.text = text;
    c.style = style;
    return c;
}

// The static lives inside the function, so it is built on first use: setDefaultProblemHandler()
// may be called while another source file's globals are still being initialised.
std::function<void(const ScriptedPrompter::Call &)> &defaultProblemHandler()
{
    static std::function<void(const ScriptedPrompter::Call &)> handler;
    return handler;
}

} // namespace

void ScriptedPrompter::setDefaultProblemHandler(std::function<void(const Call &)> h)
{
    defaultProblemHandler() = std::move(h);
}

void ScriptedPrompter::answer(int button)
{
    answers_.push_back({AnswerKind::Button, button, {}});
}

void ScriptedPrompter::answerInput(const QString &text)
{
    answers_.push_back({AnswerKind::Text, 0, text});
}

// The null text is queued as an ordinary text answer, so a cancelled box counts as answered and
// reports no problem.
void ScriptedPrompter::cancelInput()
{
    answers_.push_back({AnswerKind::Text, 0, QString()});
}

void ScriptedPrompter::answerFile(const QString &path)
{
    answers_.push_back({AnswerKind::File, 0, path});
}

void ScriptedPrompter::answerPrinter(const QString &name)
{
    answers_.push_back({AnswerKind::Printer, 0, name});
}

void ScriptedPrompter::answerFont(const QFont &font)
{
    Answer a{AnswerKind::Font};
    a.font = font;
    answers_.push_back(a);
}

void ScriptedPrompter::answerColor(const QColor &color)
{
    Answer a{AnswerKind::Color};
    a.color = color;
    answers_.push_back(a);
}

void ScriptedPrompter::cancelChoice()
{
    answers_.push_back({AnswerKind::CancelChoice});
}

// The reference points into calls_, so the next prompt or clear() can leave it dangling; copy the
// Call to keep it longer.
const ScriptedPrompter::Call &ScriptedPrompter::last() const
{
    if (calls_.empty())
        throw std::logic_error("no prompt was shown");
    return calls_.back();
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const Call &c : calls_)
        out << c.text;
    return out;
}

// A button that does not belong to its box sets the call's problem but not unanswered, so it is
// not counted here.
int ScriptedPrompter::unansweredCount() const
{
    int n = 0;
    for (const Call &c : calls_)
        n += c.unanswered ? 1 : 0;
    return n;
}

// Empties the record and the queue only; the problem handlers stay set.
void ScriptedPrompter::clear()
{
    calls_.clear();
    answers_.clear();
}

// Bits 8 and 9 hold the index of the button: vbYesNo | vbDefaultButton2 is 4 + 256 = 260, (260 &
// 0x300) >> 8 is 1, and that gives vbNo. An index past the last button falls back to the first
// one.
int ScriptedPrompter::defaultButton(int style)
{
    const auto buttons = buttonsOf(style);
    const size_t index = static_cast<size_t>((style & 0x300) >> 8);
    return index < buttons.size() ? buttons[index] : buttons.front();
}

QString ScriptedPrompter::kindName(Kind k)
{
    switch (k) {
    case Kind::MsgBox: return QStringLiteral("message box");
    case Kind::YesNo: return QStringLiteral("yes/no question");
    case Kind::Input: return QStringLiteral("input box");
    case Kind::OpenFile: return QStringLiteral("open-file dialog");
    case Kind::SaveFile: return QStringLiteral("save-file dialog");
    case Kind::Font: return QStringLiteral("font dialog");
    case Kind::Color: return QStringLiteral("colour dialog");
    case Kind::Printer: return QStringLiteral("printer dialog");
    }
    return {};
}

// Looks at the front answer only, not at a later one that would fit. out is written on success
// alone, so a caller must not use it after false.
bool ScriptedPrompter::take(Call &c, std::initializer_list<AnswerKind> wanted, Answer &out)
{
    if (answers_.empty()) {
        c.unanswered = true;
        c.problem = QStringLiteral("no answer queued");
        return false;
    }
    if (std::find(wanted.begin(), wanted.end(), answers_.front().kind) == wanted.end()) {
        // Indexed by AnswerKind: the order must follow the enum in the header, and a new kind
        // needs its text here.
        static const char *const names[] = {"a button", "a text", "a file name", "a printer",
                                            "a font", "a colour", "a cancel of a choice"};
        c.unanswered = true;
        c.problem = QStringLiteral("the next answer queued is %1, which does not fit a %2")
                        .arg(QLatin1String(names[static_cast<int>(answers_.front().kind)]),
                             kindName(c.kind));
        return false;
    }
    out = answers_.front();
    answers_.pop_front();
    return true;
}

// Stores a copy, so the caller has to fill in the button, text, font or colour first. The call is
// recorded before the handler runs, so it is kept even when the handler throws.
void ScriptedPrompter::finish(Call &c)
{
    calls_.push_back(c);
    if (c.problem.isEmpty())
        return;
    if (onProblem_)
        onProblem_(c);
    else if (defaultProblemHandler())
        defaultProblemHandler()(c);
    else
        qWarning("Prompt not scripted (%s): %s \"%s\": %s", qPrintable(c.problem),
                 qPrintable(kindName(c.kind)), qPrintable(c.title), qPrintable(c.text));
}

int ScriptedPrompter::msgBox(const QString &text, int style, const QString &title)
{
    Call c = makeCall(Kind::MsgBox, title, text, style);
    Answer a;
    if (take(c, {AnswerKind::Button}, a)) {
        c.button = a.button;
        const auto buttons = buttonsOf(style);
        if (std::find(buttons.begin(), buttons.end(), a.button) == buttons.end())
            c.problem = QStringLiteral("the answer %1 is not a button of this box").arg(a.button);
    } else {
        c.button = defaultButton(style);
    }
    finish(c);
    return c.button;
}

bool ScriptedPrompter::askYesNo(const QString &text, const QString &title, bool defaultNo)
{
    // defaultNo shows only in the recorded style; without an answer the result is No either way.
    Call c = makeCall(Kind::YesNo, title, text, vbYesNo | vbQuestion | (defaultNo ? vbDefaultButton2 : 0));
    Answer a;
    if (take(c, {AnswerKind::Button}, a)) {
        c.button = a.button;
        if (a.button != vbYes && a.button != vbNo)
            c.problem = QStringLiteral("the answer %1 is neither Yes nor No").arg(a.button);
    } else {
        c.button = vbNo; // the safe answer: nothing is done that was not asked for
    }
    finish(c);
    return c.button == vbYes;
}

QString ScriptedPrompter::inputBox(const QString &prompt, const QString &title,
                                   const QString &defaultText)
{
    Call c = makeCall(Kind::Input, title, prompt, 0);
    // The default text is recorded for the test to check, but an unanswered box returns an empty
    // text and not this one.
    c.defaultText = defaultText;
    Answer a;
    if (take(c, {AnswerKind::Text}, a))
        c.input = a.text;
    finish(c);
    return c.input;
}

QString ScriptedPrompter::fileDialog(Kind kind, const FileDialogOptions &dialogOptions)
{
    Call c = makeCall(kind, dialogOptions.title, dialogOptions.fileName, 0);
    c.file = dialogOptions;
    Answer a;
    if (take(c, {AnswerKind::File}, a))
        c.input = a.text;
    // A save dialog adds its suffix to a name typed without one, as the program's dialog does.
    if (kind == Kind::SaveFile && !c.input.isEmpty() && !dialogOptions.defaultSuffix.isEmpty()
        && QFileInfo(c.input).suffix().isEmpty() && !c.input.endsWith(QLatin1Char('.')))
        c.input += QLatin1Char('.') + dialogOptions.defaultSuffix;
    finish(c);
    return c.input;
}

QString ScriptedPrompter::openFileName(const FileDialogOptions &dialogOptions)
{
    return fileDialog(Kind::OpenFile, dialogOptions);
}

QString ScriptedPrompter::saveFileName(const FileDialogOptions &dialogOptions)
{
    return fileDialog(Kind::SaveFile, dialogOptions);
}

std::optional<QFont> ScriptedPrompter::chooseFont(const QFont &initial, const QString &title)
{
    Call c = makeCall(Kind::Font, title, initial.family(), 0);
    c.font = initial;
    Answer a;
    std::optional<QFont> result;
    // A queued cancel fits as well: take() returns true, no problem is set, and the second test
    // leaves result empty. An unanswered call returns the same empty result but is marked.
    if (take(c, {AnswerKind::Font, AnswerKind::CancelChoice}, a) && a.kind == AnswerKind::Font) {
        c.font = a.font;
        result = a.font;
    }
    finish(c);
    return result;
}

std::optional<QColor> ScriptedPrompter::chooseColor(const QColor &initial, const QString &title)
{
    Call c = makeCall(Kind::Color, title, initial.name(), 0);
    // The offered colour stays in the record when the dialog is cancelled or unanswered.
    c.color = initial;
    Answer a;
    std::optional<QColor> result;
    if (take(c, {AnswerKind::Color, AnswerKind::CancelChoice}, a) && a.kind == AnswerKind::Color) {
        c.color = a.color;
        result = a.color;
    }
    finish(c);
    return result;
}

QString ScriptedPrompter::choosePrinter(const QStringList &printers, const QString &current,
                                        const QString &title)
{
    Call c = makeCall(Kind::Printer, title, current, 0);
    c.choices = printers;
    Answer a;
    // The name is not compared with printers, so a script can also answer with one that was not
    // offered.
    if (take(c, {AnswerKind::Printer}, a))
        c.input = a.text;
    finish(c);
    return c.input;
}

} // namespace ui

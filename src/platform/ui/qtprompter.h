#pragma once
// The prompter of the running program: modal Qt dialogs with Slovenian button texts.
#include "platform/ui/prompter.h"

class QWidget;

namespace ui {

class QtPrompter : public Prompter {
public:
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
};

// A message text for display: carriage returns with or without a line feed become line breaks.
QString displayText(const QString &text);
// The width a dialog needs so that the desktop's title bar shows `title` whole: the title in a
// bold title-bar font and room for the bar's icon and buttons (the window manager draws the bar,
// so the width is a generous estimate).
int titleBarWidth(const QString &title);
// The title a box shows: the given one, or the program's title when it is empty.
QString displayTitle(const QString &title);
// The font a font dialog opens on for `initial`: the family that prints for its name, with the
// style name (untranslated, from the family's own list) of its weight and slant.
QFont fontDialogPreset(const QFont &initial);

} // namespace ui

#pragma once
// Qt's own font dialog, as the program shows it, with Qt's Slovenian catalogue loaded: runs a
// step of a window that opens the dialog, notes the font the dialog opened on and confirms it
// unchanged ("V redu"). Header only.
#include "platform/ui/prompter.h"
#include "platform/ui/qtprompter.h"
#include "platform/ui/qttranslations.h"

#include <QApplication>
#include <QFontDialog>
#include <QTimer>

#include <functional>
#include <optional>

namespace testsupport {

// The font the dialog showed when it opened; empty when no font dialog opened. The step runs
// with the real dialogs in place of the test's prompter, which is put back afterwards.
inline std::optional<QFont> confirmFontDialog(const std::function<void()> &step)
{
    std::optional<QFont> shown;
    const bool catalogue = ui::installSlovenianQt(*qApp);
    ui::QtPrompter qt;
    ui::Prompter *before = ui::setPrompter(&qt);
    QTimer::singleShot(0, [&] {
        if (auto *d = qobject_cast<QFontDialog *>(QApplication::activeModalWidget())) {
            shown = d->currentFont();
            d->accept();
        }
    });
    step();
    ui::setPrompter(before);
    if (catalogue)
        ui::removeSlovenianQt();
    return shown;
}

} // namespace testsupport

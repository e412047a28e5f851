#include "platform/ui/errorbox.h"

#include "platform/db/dberror.h"
#include "platform/vb/error.h"
#include "platform/ui/prompter.h"

namespace ui {

QString errorBoxText(const QString &label, long number, const QString &source,
                     const QString &description)
{
    return QStringLiteral("\u0160tevilka napake: ") + label + QString::number(number)
        + QLatin1Char('\r') + source + QLatin1Char('\r') + description;
}

void showErrorBox(const QString &label, long number, const QString &source,
                  const QString &description)
{
    // The database's refusal of a row the session's user may not write is in words already
    // (who, which table, why, who may): it is a warning to the user, not a fault of the program.
    // So is a value the user typed that the program refuses, with the field and why, and a task
    // refused while other work runs, with the work's name.
    if (number == db::dberr::NotPermitted || number == vb::err::InvalidPropertyValue || number == kWorkRunning) {
        prompter().msgBox(description, vbExclamation, QStringLiteral("Opozorilo"));
        return;
    }
    prompter().msgBox(errorBoxText(label, number, source, description), vbOKOnly,
                      QStringLiteral("Napaka"));
}

void showErrorBox(const QString &label, const vb::Error &e)
{
    showErrorBox(label, e.number(), e.source(), e.description());
}

void showErrorBox(const vb::Error &e)
{
    showErrorBox(QString(), e);
}

} // namespace ui

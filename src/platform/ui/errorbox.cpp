#include "platform/ui/errorbox.h"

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

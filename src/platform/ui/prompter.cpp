#include "platform/ui/prompter.h"

#include "platform/ui/qtprompter.h"
#include "platform/ui/scriptedprompter.h"

#include <QGuiApplication>

namespace ui {
namespace {

Prompter *installed = nullptr;

bool headless()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

Prompter &defaultPrompter()
{
    if (headless()) {
        static ScriptedPrompter scripted;
        return scripted;
    }
    static QtPrompter qt;
    return qt;
}

} // namespace

Prompter::~Prompter() = default;

QString qtFileFilter(const QString &commonDialogFilter)
{
    const QStringList parts = commonDialogFilter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns.trimmed());
    }
    return out.join(QStringLiteral(";;"));
}

Prompter &prompter()
{
    return installed ? *installed : defaultPrompter();
}

Prompter *setPrompter(Prompter *p)
{
    Prompter *before = installed;
    installed = p;
    return before;
}

} // namespace ui

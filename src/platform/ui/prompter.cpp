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

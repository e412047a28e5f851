/*
 * Gives the process its one prompter: the installed one, else a default chosen by the Qt platform
 * and built on first use. It also rewrites common dialog filters for Qt's file dialogs.
 */
#include "platform/ui/prompter.h"

#include "platform/ui/qtprompter.h"
#include "platform/ui/scriptedprompter.h"

#include <QGuiApplication>

namespace ui {
namespace {

// Not owned: whoever installs a prompter keeps it alive until it is replaced.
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
    // Reduces a pattern list to a comparable form: case, order, separators and duplicates make no
    // difference.
    const auto patternSet = [](QString text) {
        text.replace(QLatin1Char(';'), QLatin1Char(' '));
        QStringList list = text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        list.sort();
        list.removeDuplicates();
        return list;
    };
    // Description and patterns come in pairs; a last part without a partner is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns = patterns.simplified();
        // A description that already ends with its patterns in brackets ("Dokument PDF (*.pdf)")
        // has them once, written as Qt reads them.
        if (description.endsWith(QLatin1Char(')'))) {
            const qsizetype open = description.lastIndexOf(QLatin1Char('('));
            // For "Dokument PDF (*.pdf)", 20 characters with the bracket at 13, this takes 5
            // characters from 14: "*.pdf". Brackets holding anything other than the patterns stay
            // in the description.
            if (open >= 0 && patternSet(description.mid(open + 1, description.size() - open - 2)) == patternSet(patterns))
                description = description.left(open).trimmed();
        }
        out << QStringLiteral("%1 (%2)").arg(description, patterns);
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

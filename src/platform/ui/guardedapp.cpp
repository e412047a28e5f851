#include "platform/ui/guardedapp.h"

#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"

#include <new>

namespace ui {

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        showEscapedError(e);
    } catch (...) {
        prompter().msgBox(QStringLiteral("Pri delu programa je prišlo do nepričakovane napake. "
                                         "Program nadaljuje z delom."),
                          vbOKOnly | vbCritical, QStringLiteral("Napaka"));
    }
    // The event counts as handled: nothing else is to act on it half done.
    return true;
}

void showEscapedError(const std::exception &e)
{
    if (const auto *error = dynamic_cast<const vb::Error *>(&e)) {
        showErrorBox(*error);
        return;
    }
    const QString text = dynamic_cast<const std::bad_alloc *>(&e)
        ? QStringLiteral("Za to delo je zmanjkalo pomnilnika. Program nadaljuje z delom.")
        : QStringLiteral("Pri delu programa je prišlo do nepričakovane napake (%1). Program nadaljuje z delom.")
              .arg(QString::fromLocal8Bit(e.what()));
    prompter().msgBox(text, vbOKOnly | vbCritical, QStringLiteral("Napaka"));
}

} // namespace ui

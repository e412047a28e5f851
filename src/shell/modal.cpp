/*
 * Keeps one process-wide runner, which runModal looks up afresh on each call.
 */
#include "shell/modal.h"

namespace shell {
namespace {
ModalRunner g_runner;
}

int runModal(QDialog &dialog)
{
    if (g_runner) return g_runner(dialog);
    return dialog.exec();
}

ModalRunner setModalRunner(ModalRunner runner)
{
    // Moved out before the overwrite, so the caller can reinstall it.
    ModalRunner previous = std::move(g_runner);
    g_runner = std::move(runner);
    return previous;
}

} // namespace shell

#pragma once
// Modal dialogs of the start-up (login, upgrade) run through one runner, so that tests can
// drive them without a blocking event loop.
#include <QDialog>

#include <functional>

namespace shell {

using ModalRunner = std::function<int(QDialog &)>;

// Runs the dialog modally (QDialog::exec unless a runner is installed) and returns its result.
int runModal(QDialog &dialog);

// Installs a runner (an empty one restores exec) and returns the one before.
ModalRunner setModalRunner(ModalRunner runner);

} // namespace shell

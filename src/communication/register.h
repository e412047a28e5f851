#pragma once

namespace communication {

// Registers the envelope, letter and agreement windows with the shell.
void registerWindows();

} // namespace communication

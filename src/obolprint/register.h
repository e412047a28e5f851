#pragma once

namespace obolprint {

// Connects the print entries of the statement windows to the printouts (called at start-up).
void registerWindows();

} // namespace obolprint

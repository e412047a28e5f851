#pragma once
// Puts the shared data dialogs at the service of the shell: the lookup list over a grid cell
// becomes the tasks grid's cell lookup.
namespace dialogs {

void installDialogHooks();

} // namespace dialogs

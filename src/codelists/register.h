#pragma once
// The code-list windows, by name for the menus.
namespace codelists {
void registerWindows();
}

#pragma once
// The allocation keys editor, by name for the main window's menu.
namespace allocation {
void registerKeysWindow();
}

#pragma once
// The OBOL data editors by name for the menus, and the drill-down viewer of the statement
// windows.
namespace oboledit {
void registerWindows();
}

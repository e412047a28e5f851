#pragma once
// The partner windows the main menu opens.
namespace partners {
void registerWindows();
}

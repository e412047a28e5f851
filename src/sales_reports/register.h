#pragma once

namespace sales_reports {
// Makes the sales and stock request windows known to the main window's menu.
void registerWindows();
}

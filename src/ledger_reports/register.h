#pragma once
namespace ledger_reports {
// Registers the windows of the receivables, payables and ledger reports with the main menu.
void registerWindows();
} // namespace ledger_reports

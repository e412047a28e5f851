#pragma once
// The plan print dialogs "IZPIS PLANA" and "IZPIS PLANA - ANALITIKA": a to-date and a range of
// projects, handed to the report printer under "POR_plan" or "POR_aplan". The plan windows open
// them with their current project in both project fields.
#include "ledger_reports/requestwindow.h"
#include "planning/printparams.h"

class QLabel;

namespace grid {
class MaskedDateBox;
}

namespace planning {

class PlanPrintDialog : public ledger_reports::RequestWindow {
public:
    // Opens the dialog of `kind` (or brings the open one forward) with `project` in both project
    // fields; the to-date keeps what an open dialog holds.
    static PlanPrintDialog *open(PlanReport kind, const QString &project);
    // The open dialog of `kind`, or nullptr.
    static PlanPrintDialog *current(PlanReport kind);

    explicit PlanPrintDialog(PlanReport kind);

    // "&V redu": a valid to-date is required (else a beep); hands the report over and closes.
    void dodaj_Click() override;
    // The check of project field 0 or 1; false keeps the focus in it.
    bool nalog_Validate(int index);
    void setProjects(const QString &project);

    grid::MaskedDateBox *datumdo = nullptr;
    CodeField *nalog[2] = {nullptr, nullptr};
    QLabel *Nalopis[2] = {nullptr, nullptr};

protected:
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    void preparePicker(db::Recordset &list, const QString &text);
    PlanReport kind_;
    ledger_reports::LookupPair plans_;
};

} // namespace planning

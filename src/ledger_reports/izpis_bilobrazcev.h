#pragma once
// "IZPIS BILANČNIH OBRAZCEV": computes a balance-sheet form and hands its rows to the report
// printer.
#include "ledger_reports/balanceforms.h"
#include "ledger_reports/requestwindow.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace ledger_reports {

struct BilobrazciInput {
    QString obrazec, obropis;
    QString datumod, datumdo;
    QString nalog, nalopis;
    bool compute = true;
    bool thousands = false;
    bool descending = false;
    bool eurSit = true;
};

// The failed check's message, or "".
QString bilobrazciError(const BilobrazciInput &in);
// The request without the print recordset.
Request buildBilobrazci(const BilobrazciInput &in);

class Izpis_bilobrazcev : public RequestWindow {
public:
    Izpis_bilobrazcev();

    CodeField *obrazec, *nalog;
    grid::MaskedDateBox *datumod, *datumdo;
    QCheckBox *Check2;
    QRadioButton *Option1, *Option2;
    QGroupBox *fSort;
    QRadioButton *Opsort0;
    QCheckBox *Check1;
    // The chosen form's switches: print zero rows, negative rows allowed.
    bool znes_nic = false;
    bool neg_znes = false;

    BilobrazciInput input() const;
    void dodaj_Click() override;

    void pripravi_podatke();
    void sestaviRS();
    std::shared_ptr<db::Recordset> Rs0;
    // For tests: hooks handed to the computation.
    BalanceFormHooks hooks;

private:
    BalanceFormInput formInput() const;
    BalanceFormEvaluation &evaluation();
    LookupPair forms_, costCentres_;
    // The evaluation of the last "V redu": a computation kept in memory is printed from it.
    std::unique_ptr<BalanceFormEvaluation> evaluation_;
};

} // namespace ledger_reports

#pragma once
// "IZPIS ODPRTIH POSTAVK": the request of the open items (or only the overdue ones) by invoice.
#include "ledger_reports/odprte.h"
#include "ledger_reports/requestwindow.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace ledger_reports {

class Izpis_odprtih : public RequestWindow {
public:
    Izpis_odprtih();

    grid::MaskedDateBox *Datumdo, *Mindur, *Maxdur, *Primerjavado, *Minval;
    CodeField *konto, *Idepa, *nalog, *Referent, *Skl;
    QRadioButton *Opsort1[2];
    QRadioButton *Opsort[5];
    QCheckBox *Check1, *Check2, *Check3, *Chkstran;
    QRadioButton *Option1, *Option2;
    QLineEdit *minsaldo, *dni, *Odgovorni;

    OdprteInput input() const;
    void dodaj_Click() override;

private:
    LookupPair accounts_, costCentres_, partners_, currencies_;
};

} // namespace ledger_reports

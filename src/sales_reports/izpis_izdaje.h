#pragma once
// "Izdaja  materiala ": the request of the issues of material by cost centre.
#include "sales_reports/izdaje.h"
#include "sales_reports/salesrequestwindow.h"

namespace sales_reports {

class Izpis_izdaje : public SalesRequestWindow {
public:
    Izpis_izdaje();

    grid::MaskedDateBox *datumod, *datumdo;
    Range Skl, Artikli;
    CodeField *nalog;
    QRadioButton *Opsort[2];
    QRadioButton *Option1, *Option2;
    QCheckBox *Check1, *Chkstran;

    IzdajeInput input() const;
    void dodaj_Click() override;

private:
    LookupPair articles_, costCentres_;
};

} // namespace sales_reports

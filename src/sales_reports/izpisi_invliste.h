#pragma once
// "IZPIS POPISNE LISTE, CENIKA ARTIKLOV, SKLADIŠČNE LISTE ": the request of the count, price and
// stock lists.
#include "sales_reports/invliste.h"
#include "sales_reports/salesrequestwindow.h"

namespace sales_reports {

class Izpisi_invliste : public SalesRequestWindow {
public:
    Izpisi_invliste();

    grid::MaskedDateBox *datumdo;
    Range Skl, Artikli, Tarife, klas;
    CodeField *nalog;
    QRadioButton *Opsort[3];
    QRadioButton *Option1, *Option2;
    QCheckBox *Check1, *Chkstran;

    InvlisteInput input() const;
    void dodaj_Click() override;

private:
    LookupPair articles_, tariffs_, groups_, costCentres_;
};

} // namespace sales_reports

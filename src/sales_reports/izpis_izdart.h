#pragma once
// "Prodaja artiklov ": the request of the sales by article (aggregated or by item line).
#include "sales_reports/izdart.h"
#include "sales_reports/salesrequestwindow.h"

namespace sales_reports {

class Izpis_izdart : public SalesRequestWindow {
public:
    Izpis_izdart();

    grid::MaskedDateBox *datumod, *datumdo;
    CodeField *Idepa, *nalog;
    Range Poraba, Skl, Artikli, Tarife, klas;
    QRadioButton *Option1, *Option2;
    QRadioButton *Opsort[8];
    QCheckBox *Check1, *Check2, *Chknorma, *Chkstran;

    IzdartInput input() const;
    void dodaj_Click() override;

private:
    LookupPair partners_, kinds_, tariffs_, groups_, articles_, costCentres_;
};

} // namespace sales_reports

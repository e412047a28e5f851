/*
 * Declares the sales recapitulation window: public widgets, input() to read them, and dodaj_Click
 * to send the request.
 */
#pragma once
// "IZPIS PRODAJE ": the request of the sales recapitulation.
#include "sales_reports/rekapizd.h"
#include "sales_reports/salesrequestwindow.h"

namespace sales_reports {

class Izpis_rekapIZD : public SalesRequestWindow {
public:
    Izpis_rekapIZD();

    grid::MaskedDateBox *datumod, *datumdo;
    CodeField *Idepa, *nalog;
    Range Poraba, Skl;
    QRadioButton *Option1, *Option2;
    QRadioButton *Opsort[7];
    QCheckBox *Check1, *Chkstran;

    RekapInput input() const;
    void dodaj_Click() override;

private:
    // The warehouse list is not among these; Skl uses the inherited warehouses_.
    LookupPair partners_, kinds_, costCentres_;
};

} // namespace sales_reports

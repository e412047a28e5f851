/*
 * Declares the invoice book window, whose public widgets are set by the constructor and read back
 * by input() when dodaj_Click sends the request.
 */
#pragma once
// "IZPIS FAKTURNE KNJIGE": the request of the invoice book.
#include "sales_reports/fkn.h"
#include "sales_reports/salesrequestwindow.h"

namespace sales_reports {

class Izpis_fkn : public SalesRequestWindow {
public:
    Izpis_fkn();

    grid::MaskedDateBox *datumood, *Datumodo, *datumod, *datumdo;
    CodeField *Idepa, *nalog, *referent;
    QRadioButton *Opt0, *Opt1, *Opt2, *Option1, *Option2;
    QRadioButton *Opsort[6];
    QCheckBox *Check1;
    QCheckBox *Chkdok[7];

    FknInput input() const;
    void dodaj_Click() override;

private:
    // Idepa and referent share partners_; nalog uses costCentres_.
    LookupPair partners_, costCentres_;
};

} // namespace sales_reports

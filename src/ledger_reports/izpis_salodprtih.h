/*
 * Declares two request windows that keep the entered values in public widgets. In each, input() is
 * const and returns those values as a plain struct, while dodaj_Click() overrides the base
 * window's handler.
 */
#pragma once
// "IZPIS SALDOLISTE ODPRTOSTI" and "IZPIS SALDOLISTE PROMETA KUPCEV IN DOBAVITELJEV": the
// requests of the balance lists.
#include "ledger_reports/requestwindow.h"
#include "ledger_reports/salodprte.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace ledger_reports {

// Has one account field, two dates and three order buttons.
class Izpis_salodprtih : public RequestWindow {
public:
    Izpis_salodprtih();

    CodeField *Idepa, *konto, *nalog, *Skl;
    QRadioButton *Opsort[3];
    QCheckBox *Check1, *Check2;
    grid::MaskedDateBox *Datumdo, *Datumod;
    QLineEdit *dni, *minsaldo, *Odgovorni;
    QRadioButton *Option1, *Option2;

    SalodprteInput input() const;
    void dodaj_Click() override;

private:
    LookupPair accounts_, costCentres_, partners_, currencies_;
};

// Takes a second account field and a second pair of dates, and has four order buttons.
class Izpis_salprometa : public RequestWindow {
public:
    Izpis_salprometa();

    CodeField *Idepa, *konto, *konto2, *nalog, *Skl;
    QLineEdit *Oznaka, *Sektor, *minsaldo;
    QRadioButton *Opsort[4];
    QCheckBox *Check1, *Check2;
    grid::MaskedDateBox *datumod, *Datumdo, *DatumodP, *DatumdoP;
    QRadioButton *Option1, *Option2;

    SalprometaInput input() const;
    void dodaj_Click() override;

private:
    LookupPair accounts_, costCentres_, partners_, currencies_;
};

} // namespace ledger_reports

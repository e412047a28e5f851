#pragma once
// The one-month allocation with a factor (the run of the dialog delitevVGP): every overhead
// cost centre is closed by a revenue row "REŽIJSKI PRIHODKI" of its costs times the factor less
// its revenues, over the year to date ("Kumulativni") or the month ("Mesečni"), capped at or
// set to the year-to-date balance by method 2 or 3; the total is charged to the productive cost
// centres as "STROŠKI REŽIJE", 30 % by wages, 20 % by revenues and 50 % by positive value added.
#include "allocation/host.h"

#include <QString>

namespace allocation {

struct FactorChoice {
    QString faktor;         // text of `delitvenifaktor`
    QString nacin;          // text of `nacindelitve`: "2" and "3" exactly, anything else is 1
    bool kumulativni = true; // Option1 "Kumulativni", else Option2 "Mesečni"
};

// One press of "&V redu", its errors shown in the error box. The window is not refreshed here.
void delitevVGPRun(Host &host, const FactorChoice &choice);

// "Delitev s faktorji" of the cumulative window: the dialog shown modally, then (whether it ran
// or not) the normal pointer, kreirajTAB(True) and, while the statement is open, polni_tab.
void delitevVGPsfaktorji(Host &host);

} // namespace allocation

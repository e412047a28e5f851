#pragma once
// "Izpis POROČILA": the fixed-layout report of the cost centres of a range over whole months of
// the cumulative statement. The dialog stays open after "&V redu" with its entries.
#include "obolprint/printframe.h"

namespace grid {
class MaskedDateBox;
}

namespace obolprint {

class IzpisObolPor : public PrintFrame {
public:
    explicit IzpisObolPor(std::shared_ptr<PrintSource> source);

    static IzpisObolPor *instance(std::shared_ptr<PrintSource> source);

    QLabel *Label2 = nullptr, *Label4 = nullptr;
    grid::MaskedDateBox *datumod = nullptr, *datumdo = nullptr;

protected:
    void Dodaj_Click() override;
};

} // namespace obolprint

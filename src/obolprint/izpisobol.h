#pragma once
// "Izpis OBOLA": the statement the window shows, n cost centres side by side on a sheet, for
// the selected cost centre, for the company total, or sheet after sheet from the selected cost
// centre to the upper end of the range. With comparison or plan columns in the window it
// prints that one-cost-centre sheet instead (tiskp).
//
// izpisOBOL belongs to the period window, izpisOBOLKUM to the cumulative window; the cumulative
// one also hands the cost centres' names on two lines each.
#include "obolprint/printframe.h"

class QComboBox;
class QRadioButton;

namespace obolprint {

class IzpisObol : public PrintFrame {
public:
    IzpisObol(bool cumulative, std::shared_ptr<PrintSource> source);

    // The one loaded dialog of each kind (created with `source` when none is loaded; a source
    // given to a loaded one replaces its own).
    static IzpisObol *instance(bool cumulative, std::shared_ptr<PrintSource> source);

    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void tiskp();

    QLabel *Label2 = nullptr;
    QComboBox *Combo1 = nullptr;
    QRadioButton *Option1 = nullptr, *Option2 = nullptr, *Option3 = nullptr;

protected:
    void Dodaj_Click() override;

private:
    bool cumulative_;
};

} // namespace obolprint

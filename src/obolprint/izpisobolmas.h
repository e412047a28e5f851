#pragma once
// "Masovni izpis OBOLA": the statement of every cost centre of a range chosen by code length
// and print mark, n cost centres side by side on each sheet, one sheet after another, built
// from the statement table (izpisOBOLMAS: the period table of the period window;
// izpisOBOLMASKUM: the months of OBOL_KUMULATIVNI of the cumulative window).
#include "obolprint/masssheet.h"
#include "obolprint/printframe.h"

class QCheckBox;
class QComboBox;

namespace obolprint {

class IzpisObolMas : public PrintFrame {
public:
    IzpisObolMas(bool cumulative, std::shared_ptr<PrintSource> source);

    static IzpisObolMas *instance(bool cumulative, std::shared_ptr<PrintSource> source);

    // The statement table: "OBOL_KUMULATIVNI", or "Obol_<ddmmyyyy>_<ddmmyyyy>" of the period.
    QString imetab;

    QLabel *Label2 = nullptr;
    QComboBox *Combo1 = nullptr;
    QGroupBox *Frame3 = nullptr;
    QCheckBox *Check1 = nullptr, *Check2 = nullptr, *Check3 = nullptr, *Check4 = nullptr;

protected:
    void Dodaj_Click() override;

private:
    // One sheet of n cost centres as the report printer's recordset: the sheet of the statement
    // windows (kinds of TIP "V" sum their group on the cumulative sheet), and the sheet of the
    // municipal-utility statement (sections, every kind printed).
    std::shared_ptr<db::Recordset> kreirajRS0(int n, const std::vector<Kind> &kinds, const QStringList &centres,
                                              const AmountFn &amount) const;
    std::shared_ptr<db::Recordset> kreirajRS0kom(int n, const std::vector<Kind> &kinds, const QStringList &centres,
                                                 const AmountFn &amount) const;

    bool cumulative_;
};

} // namespace obolprint

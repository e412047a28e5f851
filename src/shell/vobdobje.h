#pragma once
// The window "OBDOBJE": the company's allowed date period, kept in the first row of the table
// obdobje of the own database. Loading it creates the table when it is missing and a row with
// the current calendar year when there is none; "&Zapri" saves the two dates and closes,
// "&Prekliči" closes without saving. A period whose start is after its end is refused.
//
// Both dates are typed into the program's masked date boxes, with or without the points; a box
// left empty is "no limit" on that side (stored as an empty date), and a text that is no date is
// refused by the field's name. A click or the mouse wheel never changes a date.
#include "platform/vb/variant.h"

#include <QDialog>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace db {
class Recordset;
}
namespace grid {
class MaskedDateBox;
}

namespace shell {

class Vobdobje : public QDialog {
public:
    // Database errors of the load reach the caller (the window registry shows them).
    explicit Vobdobje(QWidget *parent = nullptr);
    ~Vobdobje() override;

    void cmdClose_Click();
    void Preklici_Click();

    QLabel *Label1;
    QLabel *Label2;
    grid::MaskedDateBox *Datumod;
    grid::MaskedDateBox *Datumdo;
    QPushButton *cmdClose;
    QPushButton *Preklici;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The box's date: nullopt (refused by name, the focus back in the box) for a text that is no
    // date; an empty variant for an empty box.
    std::optional<vb::Variant> typedDate(grid::MaskedDateBox *box, const QString &caption);

    std::shared_ptr<db::Recordset> rs_;
};

// Registers the window under "Vobdobje" for the main menu.
void registerVobdobje();

} // namespace shell

#pragma once
// The window "OBDOBJE": the company's allowed date period, kept in the first row of the table
// obdobje of the own database. Opening it writes nothing: it shows the stored period (no table or
// no row: both boxes empty, no limit, as the period is read); "&Zapri" saves the two dates and
// closes, creating the table or the row only then, and writes nothing when the dates are those
// stored; "&Prekliči" closes without saving. A period whose start is after its end is refused.
//
// Both dates are typed into the program's masked date boxes, with or without the points; a box
// left empty is "no limit" on that side (stored as an empty date), and a text that is no date is
// refused by the field's name. A click or the mouse wheel never changes a date.
#include "platform/vb/variant.h"

#include <QDialog>
#include <QString>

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
    // The table and the recordset for a save; a new row when there is none.
    void openForSaving();

    // The stored row (nullptr while there is no table), and its dates as the boxes showed them.
    std::shared_ptr<db::Recordset> rs_;
    QString storedFrom_, storedTo_;
};

// Registers the window under "Vobdobje" for the main menu.
void registerVobdobje();

} // namespace shell

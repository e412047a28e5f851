#pragma once
// The window "OBDOBJE": the company's allowed date period, kept in the first row of the table
// obdobje of the own database. Loading it creates the table when it is missing and a row with
// the current calendar year when there is none; "&Zapri" saves the two dates and closes,
// "&Prekliči" closes without saving. A period whose start is after its end is refused.
#include <QDialog>

#include <memory>

class QDateEdit;
class QLabel;
class QPushButton;

namespace db {
class Recordset;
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
    QDateEdit *Datumod;
    QDateEdit *Datumdo;
    QPushButton *cmdClose;
    QPushButton *Preklici;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::shared_ptr<db::Recordset> rs_;
};

// Registers the window under "Vobdobje" for the main menu.
void registerVobdobje();

} // namespace shell

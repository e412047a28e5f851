#pragma once
// "Zaloge": the stock of the sales and stock database by warehouse and article, read-only.
// The list narrows to one warehouse (picked under the combo box) and to the articles in stock;
// typing in the code, article or name column finds the first row beginning with the letters
// typed; "SESTEJ" shows the totals of the list. The window holds the shared stock connection
// while it is open.
#include "codelists/codelistwindow.h"
#include "core/stockconnection.h"

class QCheckBox;
class QGroupBox;
class QLabel;

namespace codelists {

class DropDownCombo;

class sifzaloge : public CodeListWindow {
    Q_OBJECT
public:
    explicit sifzaloge(QWidget *parent = nullptr);
    ~sifzaloge() override;

    QGroupBox *Frame1 = nullptr;
    DropDownCombo *Skl = nullptr;
    QLabel *sklnaz = nullptr;
    QCheckBox *Chkzal = nullptr;
    QAction *mnupromet = nullptr;

    std::shared_ptr<db::Recordset> pickerRs;
    bool pickerOpen = false;
    QString typeAheadText = QStringLiteral(" ");
    double typeAheadTime = 0; // seconds since midnight of the last type-ahead key

    void Skl_DropDown();
    // False keeps the focus in the combo box (an unknown warehouse).
    bool Skl_Validate();
    void Skl_LostFocus();
    void Chkzal_Click();
    // Deletes the stock row under the cursor once the user has said yes to the question; the list
    // (and the totals read from it) is read again from the database.
    void DeleteStockRow();
    // The totals window of the list.
    void Sestej();

protected:
    void typing(int col, int &keyAscii) override;
    QString filterBaseText() const override { return listQuery + QStringLiteral(" WHERE "); }
    void closeEvent(QCloseEvent *e) override;

private:
    void reload();
    void applyStockFilter();
    std::unique_ptr<core::StockConnectionHold> hold_;
};

} // namespace codelists

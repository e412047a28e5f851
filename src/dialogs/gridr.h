#pragma once
// The drop-down picker under a code combo box. The caller filters and sorts its lookup
// recordset by what was typed, sets the members, clears the columns of Tabela and binds it to
// rs, places the picker (Left, Top in screen twips) and shows it. Every move of the list writes
// the current row's code into the combo box (and its description into the label beside it) at
// once; Enter or a double click sends the focus back to the combo with a Tab, Esc or any loss of
// the focus closes the picker. Nothing is ever undone.
//
//   auto &p = dialogs::GridR::instance();
//   p.rs = rsKonti; p.xcombo = konto; p.Xfield = "konto"; p.xtext = opis; p.Tfield = "naziv";
//   p.Tabela->ClearFields(); p.Tabela->setRecordset(p.rs);
//   p.setTop(...); p.setLeft(...); p.maxh = ...;
//   p.Show();
#include "dialogs/pickerwindow.h"

#include <QPointer>

class QComboBox;

namespace dialogs {

class GridR : public PickerWindow {
public:
    // The one picker of the program, loaded by this first access after an unload.
    static GridR &instance();

    QPointer<QComboBox> xcombo;  // receives the code
    QString Xfield;              // the field of rs written into xcombo
    QPointer<QWidget> xtext;     // optional: receives the description
    QString Tfield;              // the field of rs written into xtext (used when > " ")
    int maxw = 0;                // rightmost screen position in twips, 0 = no limit
    int maxh = 0;                // lowest screen position in twips, 0 = no limit
    bool Levo = false;           // open to the left of Left

    // Sizes and places the picker, shows it, writes the current row back and gives the focus
    // to its grid.
    void Show();
    void Unload() override;

private:
    GridR();
    void writeBack();
    void onKeyPress(int &ascii);
    void MoveComplete(int reason, const vb::Error *error, int &status, db::Recordset &rs) override;
};

// Writes a value as the text of a control (a label's caption, a line edit's or combo box's
// text), through its usual change signals.
void setControlText(QWidget *control, const QString &text);

} // namespace dialogs

#pragma once
// The lookup list over a grid cell ("katalog"). The caller (a grid's cell button, or Down in
// the tasks grid's first column) filters its lookup recordset by the cell's text, sets the
// members, clears the columns of Tabela and binds it to rs, places the list beside the cell and
// shows it. Every move of the list writes the row's values into up to four cells of the current
// row of the caller's grid; Enter or a double click gives the focus back to that grid and sends
// it Ventipke ("{tab}"), so it moves on and runs its own checks. Esc or any loss of the focus
// closes the list; nothing is undone.
#include "dialogs/pickerwindow.h"

#include <QPointer>

class QTableView;

namespace dialogs {

class Gridt : public PickerWindow {
public:
    static Gridt &instance();

    QPointer<QTableView> tgrid;      // the caller's grid (a data grid or any table view)
    int tgridcol = 0;                // receives Xfield
    int Tgridcol1 = 0;               // receives Tfield when > 0
    int Tgridcol2 = 0;               // receives TField2 when > 0
    int Tgridcol3 = 0;               // receives TField3 when > 0
    QString Xfield, Tfield, TField2, TField3;
    int maxw = 0;                    // rightmost screen position; 0 = the right edge of tgrid
    int maxh = 0;                    // lowest screen position; 0 = no limit
    bool Levo = false;               // open to the left (also set when there is no room right)
    QString Ventipke;                // keys sent to tgrid after a choice; "{tab}" after a load

    void Show();
    void Unload() override;

    // The row and column of tgrid remembered when the list's grid got the focus.
    int rememberedRow() const { return tgridRow_; }
    int rememberedCol() const { return tgridCol_; }

private:
    Gridt();
    void onLoad() override;
    void writeTargets(bool activation);
    void writeCell(int col, const QString &text);
    void onKeyPress(int &ascii);
    void onDoubleClick();
    void MoveComplete(int reason, const vb::Error *error, int &status, db::Recordset &rs) override;

    int tgridRow_ = -1, tgridCol_ = -1;
};

// Sleeps between the steps of a double click in the lookup (100 ms); tests may shorten it.
void setLookupPauseForTesting(int ms);

} // namespace dialogs

#pragma once
// "Delitev pokritja režijskih stroškov": the allocation keys (table Delitev of the code-list
// database). A key row charges a share (Faktor) of an overhead cost centre's net cost to a
// productive cost centre, or to one of the general keys "*1", "*2", "*3". The box above the grid
// narrows the list to one overhead centre, whose code new rows then take.
#include "codelists/codelistwindow.h"

#include <memory>

class QGroupBox;
class QLabel;

namespace codelists {
class DropDownCombo;
}
namespace grid {
class KeyPreview;
}

namespace allocation {

// The filter and sort a cost-centre picker sets for the text typed in a cell: "#" forces a
// search by code, "?" one by description; otherwise a first digit searches codes and anything
// else descriptions. An empty or blank text lists everything unsorted.
struct KeysPickerFilter {
    QString filter, sort;
};
KeysPickerFilter keysPickerFilter(const QString &cellText);

// The filter that narrows the list to one overhead centre (quotes doubled).
QString keysCentreFilter(const QString &code);
// " and …" for the key list's WHERE: for a user limited to some cost centres, only the keys
// between them ("" for a user who sees every centre).
QString keysRowLimit();

class sifDELITEV : public codelists::CodeListWindow {
    Q_OBJECT
public:
    explicit sifDELITEV(QWidget *parent = nullptr);
    ~sifDELITEV() override;

    QGroupBox *Frame1 = nullptr;
    codelists::DropDownCombo *Strm = nullptr;
    QLabel *strmopis = nullptr;
    // The sum of the stored factors of the centre's key (they should add up to 1).
    QLabel *vsotaFaktorjev = nullptr;

    // The cost-centre list the pickers show, and the lookup the checks use.
    std::shared_ptr<db::Recordset> nalogiList, nalogiKey;

    void Novi();
    void Filtrira() { CodeListWindow::Filtrira(); }
    void Najdi() { CodeListWindow::Najdi(); }
    void Sortiraj();

    // The box: its drop-down picker, its check when the focus leaves it (false keeps the focus).
    void Strm_DropDown();
    bool Strm_Validate();
    // The cell picker of column 0 (rstrm) or 1 (PSTRM).
    void cellPicker(int col);

protected:
    void typing(int col, int &keyAscii) override;
    void columnCheck(int col, const vb::Variant &oldValue, int &cancel) override;
    void MoveComplete(int reason, const vb::Error *error, int &status, db::Recordset &rs) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // Writes the cell and the row being typed; false while they stay unsaved.
    bool saveTypedRow();
    bool findNalog(const QString &code);
    void showCentre(const QString &code);
    void showFactorSum(const QString &code);
    void previewKeyPress(int &keyAscii);
    std::unique_ptr<grid::KeyPreview> preview_;
};

} // namespace allocation

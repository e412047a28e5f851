#pragma once
// The list window of the OBOL data editors (the direct postings and the annual plan): the
// code-list window with a cost-centre picker above the grid. Confirming a cost centre in `Strm`
// shows only its rows and hides the cost-centre column; the grid's cost-centre and kind columns
// look their codes up in a list beside the cell. Every row is written to the table as the cursor
// leaves it; a deleted row is deleted at once, without a question. A user limited to some cost
// centres lists, picks, prints and writes only the rows of those centres.
//
// A window derives from it, sets its caption, columns and members (the columns of its cost
// centre, kind, description and amount, its query and its kinds lookup), then calls load().
#include "codelists/codelistwindow.h"
#include "core/export.h"

#include <QComboBox>

#include <functional>
#include <memory>

class QGroupBox;
class QHBoxLayout;
class QLabel;

namespace grid {
class ImageList;
class KeyPreview;
}

namespace oboledit {

// The combo box whose drop-down is the picker window instead of a list of its own.
class PickerCombo : public QComboBox {
public:
    explicit PickerCombo(QWidget *parent = nullptr);
    std::function<void()> onDropDown;
    void showPopup() override;
};

class ObolListWindow : public codelists::CodeListWindow {
    Q_OBJECT
public:
    explicit ObolListWindow(QWidget *parent = nullptr);
    ~ObolListWindow() override;

    // --- the commands ---
    void Novi();
    void Najdi();
    void Sortiraj();
    // The lookup of a grid column (the cell button, or Down while a row is edited).
    void lookupColumn(int col);
    // The drop-down of Strm: the cost-centre picker.
    void Strm_DropDown();
    // Leaving Strm: false when the code is unknown (the focus stays).
    bool Strm_Validate();

    QGroupBox *Frame1 = nullptr;
    PickerCombo *Strm = nullptr;
    QLabel *strmopis = nullptr;

    std::shared_ptr<db::Recordset> rsNalogiList, rsVspList, rsNalogSeek, rsVspSeek;
    QString &baseSql = listQuery;

    int strmColumn() const { return strmCol_; }

protected:
    // The window's columns: cost centre, kind, the description the kind fills, the amount.
    void setColumnsOf(int strmCol, int kindCol, int opisCol, int amountCol);
    // The bar of 17 buttons and the menu "Šifrant".
    void buildCommands();
    // Opens the lists and the table (sorted by sortField when it has rows), then the kinds
    // lookup through openKindsSeek(). Throws on a failure.
    void load();
    virtual void openKindsSeek() = 0;
    // Opens rs on windowedTable_ and binds the grid (load() does, for such a list).
    void openWindowedList(const std::shared_ptr<db::Connection> &cn);
    // The filter of a confirmed cost centre (its quotes doubled).
    virtual QString strmFilter(const QString &code) const;
    // The grid started a new row.
    virtual void onAddNew() {}

    void typing(int col, int &keyAscii) override;
    // The grid is this much narrower than the window (twips).
    void placeExtras() override;
    int gridMarginTwips_ = 100;
    QHBoxLayout *gridRow_ = nullptr;
    void MoveComplete(int reason, const vb::Error *error, int &status, db::Recordset &rs) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The row's cost centre (the field of the cost-centre column) as text; empty when Null.
    QString rowStrm() const;
    bool rowStrmIsNull() const;
    void setRowField(const QString &field, const vb::Variant &value);
    // A limited user lists the rows of their own cost centres only.
    core::ListCentres exportedCentres() const override { return core::ListCentres::UsersOnly; }
    // A limited user's row must have one of the user's cost centres before it is written.
    void rowCheck(int &cancel) override;
    // Shows the cost centre of a code in Strm and strmopis, when nalogi holds it.
    bool showCostCentre(const QString &code);

    // The table of a list the program's own imports can fill beyond what memory holds: its rows
    // are read as they are shown (db::Recordset::OpenWindowed) instead of at the open.
    QString windowedTable_;
    int strmCol_ = 1, kindCol_ = 2, opisCol_ = 4, amountCol_ = 3;
    bool novipIgnoresErrors_ = false;
    bool validating_ = false;

private:
    // Writes the cell and the row being typed; false while they stay unsaved.
    bool saveTypedRow();
    void onGridKeyDown(int &keyCode, int shift);
    void onStrmKeyPress(QKeyEvent *e, bool &drop);
    std::unique_ptr<grid::ImageList> pictures_;
    std::unique_ptr<grid::KeyPreview> preview_;
};

} // namespace oboledit

#pragma once
// "Poslovni partnerji": the list of every partner and the hub of the partner desk. Its
// recordset `rs` is the partner cursor: the editor, the envelopes, the letters and the
// agreements work on it and its current row.
#include "codelists/codelistwindow.h"

#include <QPointer>
#include <QStringList>

#include <functional>

namespace partners {

class frmVStranke;

// What the dialer is given of the current partner.
struct DialerData {
    QStringList numbers; // telefon1..3 that are filled, as stored
    QString firma;       // naziv
    QString oseba;       // konos1..3 trimmed, joined by ", "
};
DialerData dialerDataOf(db::Recordset &rs);
// The text of the yes/no column for the grid's text of the cell.
QString yesNoText(const QString &cellText);

class sifStranke : public codelists::CodeListWindow {
    Q_OBJECT
public:
    explicit sifStranke(QWidget *parent = nullptr);
    ~sifStranke() override;

    // The open list, or nullptr.
    static sifStranke *loaded();
    // The open list, opened (not shown) when it is not.
    static sifStranke *load();

    bool Vazur = false;

    // The filter dialog for the list (nothing on an empty list).
    void Filtrira();
    void mnupostavke_Click();
    void novVnos(bool fromToolbar);
    void KLICI();
    // Header click on the first column: the list reopened in the numeric order of the codes.
    void numericSort();
    // Drops a new partner that has not been saved: before any move of `rs` made while the
    // editor holds a new entry. True when there was one.
    bool abandonNewEntry();
    // The new entry is being edited in the editor.
    bool newEntryOpen() const;
    void typeAhead(int keyAscii);
    // Deletes the current partner (nothing without one).
    void brisanje();
    void mnupartbrisi_Click();
    void mnupretvori_Click();
    void tabelaPrint();

    frmVStranke *editor();
    QString baseQuery() const { return listQuery; }
    bool newEntryFlag() const { return newEntry_; }

    // Seconds since midnight; the type-ahead's clock (replaced in tests).
    std::function<double()> clock;

    QAction *mnutisk = nullptr, *mnutisktab = nullptr, *mnutiskpar = nullptr, *mnutiskkuv = nullptr,
            *mnutiskdop = nullptr, *mnunovi = nullptr, *mnupostavke = nullptr, *mnuklic = nullptr,
            *mnudogovor = nullptr, *mnupartbrisi = nullptr, *mnupretvori = nullptr, *mnucrta = nullptr;

protected:
    void columnCheck(int col, const vb::Variant &oldValue, int &cancel) override;
    void rowCheck(int &cancel) override;
    void closeEvent(QCloseEvent *e) override;
    bool event(QEvent *e) override;

private:
    void buildListBar();
    void buildListMenu();
    void afterButton();
    void showRegistered(const QString &name);
    void onHead(int col);
    void onCellButton(int col);

    bool newEntry_ = false;
    QString buffer_ = QStringLiteral(" ");
    double typeTime_ = 0;
    QPointer<frmVStranke> editor_;
    std::unique_ptr<grid::ImageList> images_;
};

} // namespace partners

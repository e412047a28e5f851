#pragma once
// The partner editor: one partner, the current row of the partner list's recordset, on five
// pages ("Osnovni podatki", "Pogodbeni podatki", "Dodatno", "Slike,...", "Telefoni"). Its
// controls are bound to that shared recordset, so it follows every move of the list.
#include "partners/pickerrules.h"
#include "platform/vb/variant.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTextEdit;

namespace db {
class Recordset;
}
namespace grid {
class DataControl;
class DataGrid;
class KeyPreview;
class MaskedDateBox;
} // namespace grid

namespace partners {

class FieldBinder;
class sifStranke;

class frmVStranke : public QWidget {
    Q_OBJECT
public:
    explicit frmVStranke(sifStranke *list);
    ~frmVStranke() override;

    std::shared_ptr<db::Recordset> RSpart;
    bool Novi = false;
    vb::Variant oldrec;

    // Loads and binds on the first showing, then shows the window.
    void Show();
    // The closing steps, then the window goes away.
    void unload();
    bool isLoadedEditor() const { return loaded_; }
    void setCodeLocked(bool locked);

    // Saving (the check, the numbering, the write and the hand-over).
    bool kontrola();
    void POSODOBI_ZAPIS();
    void Dodaj_Click();
    void zapri_Click();
    void Preklici_Click();
    void kontrola_NASLOVA();
    void kontrola_DAVCNE();

    // Leaving fields: each returns false when the focus must stay.
    bool Skupina_Validate();
    bool PostneStevilke_Validate();
    bool Pposta_Validate();
    void ImeKraja_Validate();
    void Naziv_Validate();
    void Skupina_LostFocus();
    void Email_LostFocus();
    void oddelki_LostFocus();

    // The pickers.
    enum class Picker { PostneStevilke, ImeKraja, Skupina, Valuta, Pposta, Pplacnik, Preferent, Pstrm };
    void openPicker(Picker which);
    void Poste_Click();
    void skupine_Click();

    // The pages.
    void SSTab1_Click(int tab);
    void polnipogodbo();
    void Tipnaslova_Click(int index);
    // "Posodobi" of the contract page: the contract, then the partner's typed fields; false when
    // something was refused (the typing stays).
    bool Pposodobi_Click();
    void Ppreklici_Click();
    void PolniTelefone();
    void AddPhoneRow();
    void Command2_Click();
    void Command3_Click();
    // Writes the partner's typed fields at once; false when they stay unsaved.
    bool storeTyped();
    // What the user typed on the pages and has not stored: the partner's fields (the pages
    // "Osnovni podatki" and "Dodatno"), the contract, the rich text, a telephone being typed.
    bool partnerTyped() const;
    bool contractTyped() const;
    bool phoneTyped() const;

    // Lists of the window.
    std::shared_ptr<db::Recordset> rsPoste, rsPosteKey, rsSkupine, rsValute, rsPartnerji, rsStrm, rsPogodba, rsTelefoni;
    bool addressWarned = false, taxWarned = false;
    bool ortfModified = false;

    QTabWidget *SSTab1 = nullptr;
    QLineEdit *Idepa = nullptr, *Naziv = nullptr, *Naziv1 = nullptr, *Konos1 = nullptr, *Konos2 = nullptr,
              *Konos3 = nullptr, *Funkcija1 = nullptr, *Funkcija2 = nullptr, *Funkcija3 = nullptr, *Ulica = nullptr,
              *DRZ = nullptr, *Drzava = nullptr, *Ziro = nullptr, *TRK = nullptr, *Davst = nullptr,
              *Telefon1 = nullptr, *Telefon2 = nullptr, *Telefon3 = nullptr, *Fax = nullptr, *Email = nullptr,
              *Sektor = nullptr, *Oznaka = nullptr;
    QComboBox *PostneStevilke = nullptr, *ImeKraja = nullptr, *Valuta = nullptr, *Skupina = nullptr;
    QCheckBox *Zavezanec = nullptr, *iracdavcna = nullptr;
    QPlainTextEdit *Opismemo = nullptr;
    QLabel *LabelFunkcija1 = nullptr, *LabelFunkcija2 = nullptr, *LabelFunkcija3 = nullptr;
    QPushButton *Dodaj = nullptr, *Preklici = nullptr, *Zapri = nullptr, *skupine = nullptr, *Poste = nullptr,
                *Command1 = nullptr;
    // Contract page.
    QLabel *Pidepa = nullptr, *Pnaziv = nullptr;
    QRadioButton *Tipnaslova[3] = {};
    QComboBox *Pplacnik = nullptr, *Pposta = nullptr, *prok = nullptr, *Pporaba = nullptr, *Pklavzula = nullptr,
              *Pstrm = nullptr, *Preferent = nullptr;
    QLineEdit *Pplacniknaz = nullptr, *Pnaslovnik = nullptr, *Pulica = nullptr, *Pkraj = nullptr, *Ppogodba = nullptr,
              *Pnarocilo = nullptr, *tipIZD = nullptr, *casaproc = nullptr, *Prabat = nullptr, *Prabat1 = nullptr,
              *Prabatmax = nullptr, *Provizija = nullptr, *Pstrmopis = nullptr, *prefopis = nullptr,
              *Prevoznik = nullptr;
    grid::MaskedDateBox *pdatumpog = nullptr, *Pzapade = nullptr;
    QPushButton *Pposodobi = nullptr, *Ppreklici = nullptr;
    QGroupBox *FramePartner = nullptr, *FrameNaslov = nullptr, *FramePogodba = nullptr, *FramePogoji = nullptr,
              *FrameNosilci = nullptr;
    // Other pages.
    QGroupBox *FrameOddelki = nullptr, *FrameWWW = nullptr, *FrameEAN = nullptr, *FrameIntrastat = nullptr;
    QPlainTextEdit *oddelki = nullptr;
    QLineEdit *www = nullptr, *ean = nullptr;
    QPushButton *Command2 = nullptr, *Command3 = nullptr;
    QTextEdit *ORTF = nullptr;
    grid::DataGrid *Tabela = nullptr;
    grid::DataControl *Adoc1 = nullptr;

    // The folder of the "Slike,..." page for a code, or empty when none may be made.
    static QString multimediaFolder(const QString &code, bool novi);
    // The invoice-address option a stored contract opens on.
    static int addressOption(const vb::Variant &placnik, const vb::Variant &naslovnik);

protected:
    void closeEvent(QCloseEvent *e) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString skupineMissing_, valuteMissing_; // why a code list could not be opened
    void buildMain();
    void buildContract();
    void buildOther();
    // The check and the write of "&Shrani" and "Shrani in &zapri", asked again (in a box titled
    // `title`) while another user's write holds the database: true when the partner was written.
    bool saveRetryingWhileLocked(const QString &title);
    // A new partner left unsaved: back to the row shown before it, the code unlocked.
    void leaveNewPartner();
    void load();
    void bindPartner();
    void closingSteps();
    void applyDefaults();
    void refreshOrtf();
    void onFocusChanged(QWidget *old, QWidget *now);
    void keyDown(int &keyCode, int shift);
    void keyPress(int &keyAscii);
    void showPicker(QComboBox *combo, const std::shared_ptr<db::Recordset> &list, const QString &xfield,
                    QWidget *xtext, const QString &tfield, int top, int left, int maxh, int maxw, bool levo);
    void requeryPostKeys();
    bool findPostCode(const QString &text);
    void updatePagesEnabled();
    // A page being left or a save: the typing of page `page` is stored, or (ask) the user chooses
    // to store it, to drop it or to stay. False keeps the page.
    bool settlePage(int page, bool ask);
    void onPageChanged(int tab);
    // The contract page's checks and write; false when refused.
    bool storeContract();
    // The rich text put into the partner's row when the user changed it; false when the user
    // keeps it from the row (it holds objects the box cannot keep) or the row refuses it.
    bool takeOrtf();
    // What the boxes of a page show, to tell the user's typing from what was loaded.
    QStringList shownOn(int page) const;
    void rememberShown(int page);
    // The save of every page: the telephone being typed, the contract, the rich text and the
    // partner (checked and numbered); false when something was refused (the window stays).
    bool saveAll(const QString &title);
    void showPageQuietly(int page);
    QString takenOrtf_;
    QStringList shownAt_[5];
    int shownPage_ = 0;
    bool switchingBack_ = false;
    void contractBindings(int option);
    bool hasPendingChanges() const;
    void setCaptionGroup(const QString &code, const QString &opis);

    sifStranke *list_ = nullptr;
    std::unique_ptr<FieldBinder> binder_, contractBinder_;
    std::unique_ptr<grid::KeyPreview> preview_;
    bool loaded_ = false;
    bool closing_ = false;
    bool postChanged_ = false, groupsChanged_ = false;
    bool focusPosta_ = false, focusKraj_ = false, focusSkupina_ = false, focusValuta_ = false, focusPposta_ = false;
    vb::Variant deactivatedAt_;
    bool haveDeactivated_ = false;
    QByteArray storedOrtf_;
    bool loadingOrtf_ = false;
};

} // namespace partners

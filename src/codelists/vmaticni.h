#pragma once
// "Matični podatki podjetja": the company's master record (maticni), its home currency and
// exchange rate, the name block for printouts (Firma.txt) and the two rich-text blocks printed
// on documents: the document header (firmac.rtf) and the register data (reg.rtf). The record,
// Firma.txt, the currency and the firm's name in the settings are saved together by
// "Shrani in zapri"; the rich-text blocks only by the editor's own "Shrani".
#include "platform/vb/variant.h"

#include <QHash>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTextCharFormat;
class QTextEdit;
class QToolButton;

namespace db {
class Recordset;
}
namespace grid {
class ImageList;
class Toolbar;
} // namespace grid

namespace codelists {

class DropDownCombo;

class Vmaticni : public QWidget {
    Q_OBJECT
public:
    explicit Vmaticni(QWidget *parent = nullptr);
    ~Vmaticni() override;

    QLineEdit *Naziv = nullptr, *Naslov = nullptr, *davcna = nullptr, *maticna = nullptr, *Dejavnost = nullptr,
              *ziro = nullptr, *direktor = nullptr, *odgovorni = nullptr, *Faktorddv = nullptr, *Stmedija = nullptr,
              *potvorbo = nullptr, *eurtecaj = nullptr;
    DropDownCombo *Postnestevilke = nullptr, *imekraja = nullptr;
    QPlainTextEdit *drugi_podatki = nullptr, *logo = nullptr;
    QCheckBox *Zavezanec = nullptr, *ZastopnikDDV = nullptr;
    QComboBox *EURSIT = nullptr;
    QGroupBox *frameDdv = nullptr, *frameEp = nullptr, *frameTecaj = nullptr, *frameIzpisi = nullptr;
    QToolButton *Poste = nullptr;
    QPushButton *zapri = nullptr, *Preklici = nullptr;
    // The rich-text editor.
    grid::Toolbar *KLavtlb = nullptr;
    QComboBox *Barve = nullptr, *cmbFontName = nullptr, *CmbFontsize = nullptr;
    QTextEdit *RACTXT = nullptr;
    QRadioButton *glava = nullptr, *registracija = nullptr;

    std::shared_ptr<db::Recordset> rs, eursitRs, krajiList, krajiSeek;
    bool Posteosvezi = false;

    // Saves the record and Firma.txt; throws on a failure.
    void POSODOBI_ZAPIS();
    // "Shrani in zapri": record and Firma.txt, home currency, the firm's name; closes. A failure
    // is shown and the form stays open.
    bool save();
    // "Opusti": nothing is saved.
    void cancel();
    // The record, Firma.txt, the currency and the firm's name written; false when a failure was
    // shown (the form stays as it is).
    bool store();
    void Gumb_RTFcitaj();
    // Writes the box to the file of the chosen option; false when the file cannot be written
    // (the user was told).
    bool Gumb_RTFshrani();
    void Polnifonte();
    void EditCopy();
    void EditPaste();
    void RACTXT_SelChange();
    // The pickers under the postal code and the place.
    void openPostalPicker();
    void openPlacePicker();
    // False keeps the focus in the postal-code box (an unknown code; its picker opens).
    bool Postnestevilke_Validate();
    // The file of the chosen rich-text block.
    QString rtfPath() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildControls();
    void buildEditor();
    void loadRecord();
    void loadHomeCurrency();
    void openPostalCodes();
    void showPicker(DropDownCombo *combo, QWidget *text, const QString &codeField, const QString &textField);
    void setSelectionBold(bool on);
    void setSelectionUnderline(bool on);
    void mergeFormat(const QTextCharFormat &f);
    QString shownText(const QString &field) const;

    std::unique_ptr<grid::ImageList> slike_;
    QHash<QString, QString> loaded_; // what the text controls showed at load, by field
    // What the form showed when it was loaded, for the question when it is closed with a change.
    void rememberShown();
    bool changedSinceLoad() const;
    QHash<QString, QString> shownAtLoad_;
    QString logoAtLoad_;
    int currencyAtLoad_ = -1;
    bool closing_ = false;
    // The option whose file the rich-text box shows; a switch asks before the box's changes are
    // dropped.
    void optionChosen();
    bool writeRtf(const QString &path);
    QRadioButton *shownOption_ = nullptr;
    bool switchingBack_ = false;
};

} // namespace codelists

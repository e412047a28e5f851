#pragma once
// "Kuverta": the address of the partner list's current partner printed straight onto an
// envelope, at a layout in millimetres kept in KUVERTA.INI, with a scaled preview; for the
// current partner or for it and every partner after it.
#include "communication/kuvertalayout.h"
#include "communication/partnercursor.h"
#include "platform/db/recordset.h"
#include "platform/print/printfont.h"

#include <QCheckBox>
#include <QWidget>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace print {
class PrintSurface;
}

namespace communication {

// A check box the user ticks and clears; the grey state comes only from the program, and a
// click on a grey box ticks it.
class StateBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    int state() const;
    void setState(int state);

protected:
    void nextCheckState() override;
};

// The preview box: shows the picture drawn on its surface.
class EnvelopePreview : public QWidget {
public:
    explicit EnvelopePreview(QWidget *parent = nullptr);
    ~EnvelopePreview() override;
    print::PrintSurface &surface() { return *surface_; }
    // The box's width in twips: the widget and its picture follow.
    void setWidthTwips(double twips);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::unique_ptr<print::PrintSurface> surface_;
};

class kuverta : public QWidget, private db::RecordsetEvents {
public:
    explicit kuverta(QWidget *parent = nullptr);

    void citajKUV();
    bool SHRANI_KUV();
    void prikaz();
    void PRIKAZ1();
    // Prints the envelope of the current partner and moves on; false after a print error or
    // without a current partner.
    bool izpis_Click();
    void VSE_Click();
    void konec_Click();
    void Command1_Click();
    void Comboprt_Click();
    void RECPOZ_Change();
    // Leaving the top or left field: false when its value was refused.
    bool marginLeft(QLineEdit *field);
    // The rules of every measure box, applied by the print buttons before they print: false, the
    // refusal shown and the focus in the box, when one holds a value it refuses.
    bool boxesAccepted();

    // The layout as the window holds it now.
    EnvelopeLayout layout() const;
    // The lines of the current partner's address; empty without a current partner.
    QStringList addressLines();
    print::FontSpec previewFont() const { return previewFont_; }

    QGroupBox *Frame1 = nullptr;
    QLineEdit *TextDX = nullptr, *TextDY = nullptr, *TextLEFT = nullptr, *TextTOP = nullptr;
    QScrollBar *VScrollDX = nullptr, *VScrollDY = nullptr, *VScrollleft = nullptr, *VScrollTOP = nullptr;
    StateBox *Check1 = nullptr, *Check2 = nullptr, *Check3 = nullptr;
    QComboBox *Comboprt = nullptr;
    QPushButton *Command1 = nullptr;
    QScrollBar *RECPOZ = nullptr;
    EnvelopePreview *Picture1 = nullptr;
    QPushButton *izpis = nullptr, *VSE = nullptr, *konec = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void MoveComplete(int reason, const vb::Error *error, int &status, db::Recordset &rs) override;
    std::shared_ptr<db::Recordset> cursor();
    bool hasPartner();
    void followCursor();
    void boxChanged(StateBox *clicked, StateBox *other);
    void spinChanged(QScrollBar *spin, QLineEdit *field);
    void setSpin(QScrollBar *spin, double mm);
    print::FontSpec envelopeFont() const;

    EnvelopeLayout read_;
    print::FontSpec previewFont_;
    PartnerCursor partner_{this};
    bool opening_ = true;
    bool validating_ = false;
    bool closed_ = false;
};

} // namespace communication

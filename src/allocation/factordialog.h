#pragma once
// The modal dialog "DELITEV REŽIJSKIH STROŠKOV" (delitevVGP): the factor and the method of the
// one-month allocation of the cumulative window, and the kind of overhead spread. "&V redu"
// runs the allocation and leaves the dialog open; "&Prekliči" closes it.
#include "allocation/factorrun.h"

#include <QDialog>

#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace allocation {

class DelitevVGP : public QDialog {
public:
    explicit DelitevVGP(Host &host, QWidget *parent = nullptr);

    // The fields as the run takes them.
    FactorChoice choice() const;
    // "&V redu".
    void VGPDELITEV_NOVA_Click();
    // The checks on leaving the fields: they only warn.
    void delitvenifaktor_Validate();
    void nacindelitve_Validate();

    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    QLineEdit *delitvenifaktor = nullptr, *nacindelitve = nullptr;
    QRadioButton *Option1 = nullptr, *Option2 = nullptr;
    QPushButton *Preklici = nullptr, *VGPdelitev_NOVA = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::optional<double> typed(QLineEdit *field, const QString &text, const QString &name);

    Host &host_;
    bool warning_ = false; // a warning is on the screen: its own focus change checks nothing
};

} // namespace allocation

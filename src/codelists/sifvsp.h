#pragma once
// "Vrste prihodkov in odhodkov": the kinds of the selected OBOL variant (OBOLVSP<n> of the
// ledger database), and "Polnenje stroškov/prihodkov", the kinds made anew from the chart.
#include "codelists/codelistwindow.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace codelists {

class sifVSP : public CodeListWindow {
    Q_OBJECT
public:
    explicit sifVSP(QWidget *parent = nullptr);
    void Novi() { newRow(); }
    QAction *mnukreirajVSP = nullptr;

protected:
    void columnCheck(int col, const vb::Variant &oldValue, int &cancel) override;
    void rowCheck(int &cancel) override;
};

class frmPolnistroskeprihodke : public QWidget {
    Q_OBJECT
public:
    explicit frmPolnistroskeprihodke(QWidget *parent = nullptr);
    void Potrdi_Click();
    QLabel *Label2;
    QComboBox *cMest;
    QPushButton *Potrdi;
    QPushButton *Prekliči;
};

} // namespace codelists

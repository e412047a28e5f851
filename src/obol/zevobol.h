#pragma once
// The cumulative OBOL window ZevObol: the statement of the entered months from OBOL_KUMULATIVNI
// by kinds and cost centres, at one of three cost-centre levels, with the comparison and plan
// columns for one cost centre. The print dialogs and the allocation read its fields.
//
// Beside what every statement window has, it builds the statement ("Kreiraj obol"), restricts
// the kinds to the active ones and the cost centres to an activity, runs the allocation's
// variants and transfers the grid to a workbook.
#include "obol/statementwindow.h"

namespace obol {

class ZevObol : public StatementWindow {
public:
    explicit ZevObol(QWidget *parent = nullptr);

    static ZevObol *instance();

    void Command1_Click() override;
    void kreirajTAB(bool Posodobi);
    void Kreiraj_naloge() override;
    // "Prenos v Excel": the grid as a workbook, opened in the spreadsheet application.
    void mnuexcel_Click();
    QString lastExport() const { return lastExport_; }
    // The double-click on the window's free area: the saved texts back.
    void Form_DblClick() override;

    // The allocation's utility runs (refused silently while a fill runs).
    void komunalaDELITEVsEKTORJA();
    void komunalaDELITEVsEKTORJASTR();
    void komunalakumpopravek();
    void komunalakumpopravekSTR();
    void komunalaDELITEV2012();
    void komunalaDELITEV2();
    // "Delitev s faktorji": the one-month factor dialog, then the month rebuilt.
    void delitevVGPsfaktorji_Click();
    // The month's allocation rows refreshed from the direct postings, then the statement
    // reopened (used by the allocation).
    void Kreiraj_obolDirektne(const QString &imetab, vb::Date tdatumod, vb::Date Mdatumdo, const QString &tabmesecod,
                              const QString &tabmesecdo);

    QString dejavnostFilter() const { return dejavnostFilter_; }

    QGroupBox *Frame3 = nullptr;
    QCheckBox *ChkAVS = nullptr, *Chkjavne = nullptr, *Chktrg = nullptr;
    QPushButton *kreiraj = nullptr;
    QAction *mnukumdelitevpostr = nullptr, *mnukumdelitevs = nullptr, *delitevVGPsfaktorji = nullptr,
            *mnukumdelitevstr = nullptr, *mnukumdelitev = nullptr, *mnuportisk = nullptr, *mnuexcel = nullptr;

protected:
    void buildControls() override;
    void buildMenu() override;
    void Form_Load() override;
    void firstStatementShown() override;
    FillEnd fillStatement() override;
    FillEnd fillComparison() override;
    void openStatement() override;
    void reopen() override;
    void levelRoutine(Level level, bool osvezi) override;
    QString delitevRun(const QAction *entry) const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool cumulativeBuilt_ = false;
    class Choices;
    // A change of the activity boxes: one of them stays checked; the list of the level anew.
    void activity(QCheckBox *box);

    QString dejavnostFilter_;
    QString lastExport_;
};

// Registers the statement windows ZevObol and RukObol with the main window's menu.
void registerWindows();

} // namespace obol

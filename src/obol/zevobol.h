#pragma once
// The cumulative OBOL window ZevObol: the statement of the entered months from OBOL_KUMULATIVNI
// by kinds and cost centres, at one of three cost-centre levels, with the comparison and plan
// columns for one cost centre. The print dialogs and the allocation read its fields.
//
// Fills are never interleaved: a fill asked for while one runs is done once after it, and a
// build asked for meanwhile (or during another build) is refused; a level change waits until
// the work has ended. Closing the window while it works (a fill, or the statement being opened)
// is refused and done once the work has ended: a fill stops at its next record for it.
#include "obol/obolstate.h"

#include "platform/vb/variant.h"

#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;

namespace grid {
class DataControl;
class DataGrid;
class FlexGrid;
class MaskedDateBox;
}

namespace obol {

class ZevObol : public QWidget {
public:
    explicit ZevObol(QWidget *parent = nullptr);
    ~ZevObol() override;

    static ZevObol *instance();

    // Public operations of the window.
    vb::Currency Mccur(const QString &t) const;
    void Command1_Click();
    void kreirajTAB(bool Posodobi);
    // The month from..to built anew inside an allocation run's open transaction; the notices of
    // the build are returned for the run to show once it has committed.
    QStringList rebuildInTransaction(vb::Date from, vb::Date to);
    void polni_tab();
    void polni_tabp();
    void Option1_Click() { Option1Click(true); }
    void Option2_Click() { Option2Click(true); }
    void Option3_Click() { Option3Click(true); }
    void Option1Click(bool osvezi);
    void Option2Click(bool osvezi);
    void Option3Click(bool osvezi);
    void Kreiraj_naloge();
    void gridpod_SelChange();
    // The print recordsets Rs0: by cost centres (n columns from the current cost centre's
    // column, none beyond the header maxstrm; the total column alone when it is current), and
    // of the comparison grid.
    void kreiraj_RS(int &n, const QString &maxstrm);
    void kreiraj_RSP();
    // "Prenos v Excel": the grid as a workbook, opened in the spreadsheet application.
    void mnuexcel_Click();
    QString lastExport() const { return lastExport_; }
    // The first activation (run once, from the first show).
    void Form_Activate();
    // The double-click on the window's free area.
    void Form_DblClick();
    // Leaving datumdo: applies a changed period.
    void datumdo_LostFocus();
    // The postings behind a figure of kind TVSP and cost centre Tstrm (blank: no restriction).
    void POKAZI_PROMET(const QString &TVSP, const QString &Tstrm);
    // The double-click on Gridpod: the figure of the current cell.
    void Gridpod_DblClick();

    // The overhead allocation runs (their own subsystem, reached through the allocation hooks;
    // refused silently while a fill runs).
    void VGPDELITEV();
    void VGPsektorDELITEV();
    void KVTDELITEV();
    void komunalaDELITEVsEKTORJA();
    void komunalaDELITEVsEKTORJASTR();
    void komunalakumpopravek();
    void komunalakumpopravekSTR();
    void komunalaDELITEV2012();
    void komunalaDELITEV2();
    // The menu handlers that choose the run by the allocation variant.
    void mnuDELITEV_Click();
    void relitevsektorja_Click();
    // "Delitev s faktorji": the one-month factor dialog, then the month rebuilt.
    void delitevVGPsfaktorji_Click();
    // The month's allocation rows refreshed from the direct postings, then the statement
    // reopened (used by the allocation).
    void Kreiraj_obolDirektne(const QString &imetab, vb::Date tdatumod, vb::Date Mdatumdo, const QString &tabmesecod,
                              const QString &tabmesecdo);

    // The window state shared with the build driver.
    ObolWindowState &state() { return state_; }
    QString dejavnostFilter() const { return dejavnostFilter_; }
    bool filling() const { return filling_; }
    int fillCount() const { return fills_; }
    // Tests run builds with their own progress.
    void setProgressFactory(std::function<std::unique_ptr<BuildProgress>()> f) { progressFactory_ = std::move(f); }

    vb::Date obdobjeOd() const { return state_.obdobjeOd; }
    vb::Date obdobjeDo() const { return state_.obdobjeDo; }
    QString zadnjiOd, zadnjiDo;
    bool prviPrikaz = true;
    vb::Currency Mdavek;
    std::shared_ptr<db::Recordset> Rs0;
    std::shared_ptr<db::Recordset> rsPlan;

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Vrow = nullptr,
           *Vcol = nullptr, *Lopis = nullptr, *Picture1 = nullptr;
    grid::MaskedDateBox *datumod = nullptr, *datumdo = nullptr, *datumodP = nullptr, *datumdop = nullptr;
    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr, *Frame3 = nullptr;
    QCheckBox *Check1 = nullptr, *Check2 = nullptr, *Check3 = nullptr, *ChKPLAN = nullptr, *ChkAVS = nullptr,
              *Chaktivni = nullptr, *Chkjavne = nullptr, *Chktrg = nullptr;
    QPushButton *Poste = nullptr, *Command1 = nullptr, *kreiraj = nullptr;
    QLineEdit *Davek = nullptr;
    QRadioButton *Option1 = nullptr, *Option2 = nullptr, *Option3 = nullptr;
    QComboBox *nzbir = nullptr;
    grid::FlexGrid *Gridpod = nullptr;
    grid::DataGrid *tdbgrids2 = nullptr;
    grid::DataControl *DATA2 = nullptr;
    QMenuBar *menuBar = nullptr;
    QMenu *menuobol = nullptr;
    QAction *menuposodobi = nullptr, *menutiskaj = nullptr, *mnuMASizpis = nullptr, *mnusibobol = nullptr,
            *mnuDELITEV = nullptr, *mnukumdelitevpostr = nullptr, *mnukumdelitevs = nullptr,
            *delitevVGPsfaktorji = nullptr, *relitevsektorja = nullptr, *mnukumdelitevstr = nullptr,
            *mnukumdelitev = nullptr, *mnurealizacija = nullptr, *mnuportisk = nullptr, *mnuexcel = nullptr,
            *menuzapri = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    class Choices;
    void buildControls();
    void buildMenu();
    void Form_Load();
    void levelRoutine(Level level, bool osvezi);
    void selectedLevel(bool osvezi);
    Level level() const;
    void setFillControls(bool enabled);
    void tdbgrids2_RowColChange();
    void Check2_Click();
    void Check3_Click();
    void ChKPLAN_Click();
    void activity(QCheckBox *box);
    void runAllocation(const QString &run);
    // The run an allocation entry starts under the current allocation variant ("" for none).
    QString delitevRun(const QAction *entry) const;
    // Runs a handler; an error shows the error box and leaves the window usable.
    void guarded(const std::function<void()> &f);
    int unitTwips() const;
    // Held by every handler that may let events run; the last one out closes the window when a
    // close was asked for meanwhile.
    class Busy;
    friend class Busy;

    ObolWindowState state_;
    std::unique_ptr<Choices> choices_;
    std::function<std::unique_ptr<BuildProgress>()> progressFactory_;
    QString dejavnostFilter_;
    QPixmap sigma_;
    bool filling_ = false;
    bool opening_ = false; // the statement is being opened or built
    bool refillPending_ = false;
    bool closePending_ = false;
    bool followingGrid_ = false; // the list is moved to the grid's column
    bool activated_ = false;
    int busy_ = 0;
    int fills_ = 0;
    QString lastExport_;
};

// Registers the statement windows ZevObol and RukObol with the main window's menu.
void registerWindows();

} // namespace obol

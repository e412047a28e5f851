#pragma once
// The period OBOL window RukObol: the statement of one period from its own table
// Obol_<ddmmyyyy>_<ddmmyyyy>, by kinds and cost centres at one of three cost-centre levels, or
// for one cost centre beside a comparison period and the prorated annual plan. The print
// dialogs and the allocation read its fields.
//
// Fills are never interleaved: while one runs (DATA2 disabled) a refill asked for is done once
// after it, and a build is refused; a level change waits until it has ended. Closing the window
// while it works (a fill, or the statement being opened) is refused and done once the work has
// ended: a fill stops at its next record for it.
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

// Where the resize puts the controls, for a window of W x H twips (the outer size): the left
// edge of the list column (list grid, its description and the level frame), the statement
// grid's width and DATA2's left edge (only when wider than 4000), the heights of the list grid
// and of the statement grid (only when higher than 2100; never below 0).
struct PeriodLayout {
    bool horizontal = false, vertical = false;
    int listLeft = 0, gridWidth = 0, dataLeft = 0;
    int listHeight = 0, gridHeight = 0;
};
PeriodLayout periodLayout(int W, int H, int dataWidth);

class RukObol : public QWidget {
public:
    explicit RukObol(QWidget *parent = nullptr);
    ~RukObol() override;

    static RukObol *instance();

    // Public operations of the window.
    vb::Currency Mccur(const QString &t) const;
    void Command1_Click(); // the statement request "Posodobi"
    void kreirajTAB();
    // The period table of from..to built anew inside an allocation run's open transaction; the
    // notices of the build are returned for the run to show once it has committed.
    QStringList rebuildInTransaction(vb::Date from, vb::Date to);
    void polni_tab();
    void polni_tabp();
    void Option1_Click() { Option1Click(true); }
    void Option2_Click() { Option2Click(true); }
    void Option3_Click() { Option3Click(true); }
    void Option1Click(bool osvezi = true);
    void Option2Click(bool osvezi = true);
    void Option3Click(bool osvezi = true);
    void Kreiraj_naloge();
    void gridpod_SelChange();
    void Gridpod_DblClick();
    void POKAZI_PROMET(const QString &TVSP, const QString &Tstrm);
    // The print recordsets Rs0 of one sheet of cost centres, and of the comparison grid.
    void kreiraj_RS(int &n, const QString &maxstrm);
    void kreiraj_RSP();
    // "Izpis realizacije": the revenue of the period last opened on the report printer.
    void mnurealizacija_Click();
    void Form_Activate();
    // The double-click on the window's free area: every saved entry back.
    void Form_DblClick();
    // Leaving datumdo: a changed period is opened and shown at once.
    void datumdo_LostFocus();
    void tdbgrids2_RowColChange();

    // The overhead allocation runs (their own subsystem, reached through the allocation hooks;
    // refused silently while the window works).
    void VGPDELITEV();
    void VGPsektorDELITEV();
    void KVTDELITEV();
    // "&Delitev režijskih stroškov": the key-table run for "KVT", else the default run.
    void mnuDELITEV_Click();
    // "Delitev stroškov sektorja": the sector run, whatever the variant.
    void relitevsektorja_Click();

    ObolWindowState &state() { return state_; }
    bool filling() const { return filling_; }
    int fillCount() const { return fills_; }
    // Tests run builds with their own progress.
    void setProgressFactory(std::function<std::unique_ptr<BuildProgress>()> f) { progressFactory_ = std::move(f); }
    // The pause between the tries of opening the statement (tests make it none).
    void setSleep(std::function<void(int)> f) { sleep_ = std::move(f); }

    vb::Date obdobjeOd() const { return state_.obdobjeOd; }
    vb::Date obdobjeDo() const { return state_.obdobjeDo; }
    QString zadnjiOd, zadnjiDo;
    bool prviPrikaz = true;
    vb::Currency Mdavek;
    std::shared_ptr<db::Recordset> Rs0;
    std::shared_ptr<db::Recordset> rsPlan;
    // The kinds as the grids look them up (all of them, by code).
    std::shared_ptr<db::Recordset> rsVspGrid;

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Vrow = nullptr,
           *Vcol = nullptr, *Lopis = nullptr, *Picture1 = nullptr;
    grid::MaskedDateBox *datumod = nullptr, *datumdo = nullptr, *datumodP = nullptr, *datumdop = nullptr;
    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr;
    QCheckBox *Check1 = nullptr, *Check2 = nullptr, *Check3 = nullptr, *ChKPLAN = nullptr, *Chaktivni = nullptr;
    QPushButton *Poste = nullptr, *Command1 = nullptr;
    QLineEdit *Davek = nullptr;
    QRadioButton *Option1 = nullptr, *Option2 = nullptr, *Option3 = nullptr;
    QComboBox *nzbir = nullptr;
    grid::FlexGrid *Gridpod = nullptr;
    grid::DataGrid *tdbgrids2 = nullptr;
    grid::DataControl *DATA2 = nullptr;
    QMenuBar *menuBar = nullptr;
    QMenu *menuobol = nullptr;
    QAction *menuposodobi = nullptr, *menutiskaj = nullptr, *mnuMASizpis = nullptr, *mnusibobol = nullptr,
            *mnuDELITEV = nullptr, *relitevsektorja = nullptr, *mnurealizacija = nullptr, *menuzapri = nullptr;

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
    void Check2_Click();
    void Check3_Click();
    void ChKPLAN_Click();
    void bindList(std::shared_ptr<db::Recordset> list);
    void runAllocation(const QString &run);
    QString delitevRun() const;
    // Runs a handler; an error shows the error box and leaves the window usable.
    void guarded(const std::function<void()> &f);
    int unitTwips() const;
    std::function<bool()> yieldStop();
    // Held by every handler that may let events run; the last one out closes the window when a
    // close was asked for meanwhile.
    class Busy;
    friend class Busy;

    ObolWindowState state_;
    std::unique_ptr<Choices> choices_;
    std::function<std::unique_ptr<BuildProgress>()> progressFactory_;
    std::function<void(int)> sleep_;
    QPixmap sigma_;
    bool filling_ = false;
    bool opening_ = false; // kreirajTAB runs
    bool refillPending_ = false;
    bool closePending_ = false;
    bool followingGrid_ = false; // the list is moved to the grid's column
    int busy_ = 0;
    int fills_ = 0;
};

} // namespace obol

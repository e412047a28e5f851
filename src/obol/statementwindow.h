#pragma once
// What the two statement windows, the cumulative ZevObol and the period RukObol, share: the
// controls both have, the life-cycle of a grid fill, the level options, the list and grid
// handlers, the drill-down, the print recordsets and the common entries of the menu "Obol".
// Each window adds its data source, its own controls and menu entries, and its resize.
//
// Fills are never interleaved: a fill asked for while one runs is done once after it, and a
// build asked for meanwhile is refused; a level change waits until the work has ended. Closing
// the window while it works (a fill, or the statement being opened) is refused and done once
// the work has ended: a fill stops at its next record for it.
#include "obol/comparisongrid.h"
#include "obol/gridfigures.h"
#include "obol/levels.h"
#include "obol/obolstate.h"
#include "obol/statementgrid.h"

#include "platform/vb/variant.h"

#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
namespace ui {
class Prompter;
}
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

class StatementWindow : public QWidget {
public:
    ~StatementWindow() override;

    // The statement window of the mode opened last, while it is open.
    static StatementWindow *opened(Mode mode);

    // True for the cumulative window (OBOL_KUMULATIVNI), false for the period window.
    bool cumulative() const { return mode_ == Mode::Cumulative; }
    // The amount of a grid cell's text (0 when it is no number).
    vb::Currency Mccur(const QString &t) const;
    // The statement request "Posodobi".
    virtual void Command1_Click() = 0;
    // The statement of from..to built anew inside an allocation run's open transaction; the
    // notices of the build are returned for the run to show once it has committed.
    QStringList rebuildInTransaction(vb::Date from, vb::Date to);
    // The statement grid, or the comparison and plan grid while either box is checked.
    void polni_tab();
    void polni_tabp();
    void Option1_Click() { Option1Click(true); }
    void Option2_Click() { Option2Click(true); }
    void Option3_Click() { Option3Click(true); }
    void Option1Click(bool osvezi = true);
    void Option2Click(bool osvezi = true);
    void Option3Click(bool osvezi = true);
    virtual void Kreiraj_naloge() = 0;
    void gridpod_SelChange();
    void tdbgrids2_RowColChange();
    // The postings behind a figure of kind TVSP and cost centre Tstrm (blank: no restriction).
    void POKAZI_PROMET(const QString &TVSP, const QString &Tstrm);
    // The double-click on Gridpod: the figure of the current cell.
    void Gridpod_DblClick();
    // Refuses (throws again) what the last fill was refused with, while the grid holds none of
    // its statement: a printout or a transfer of the grid would give an empty statement.
    void requireShownStatement() const;
    // The print recordsets Rs0: by cost centres (n columns from the current cost centre's
    // column, none beyond the header maxstrm; the total column alone when it is current), and
    // of the comparison grid.
    void kreiraj_RS(int &n, const QString &maxstrm);
    void kreiraj_RSP();
    // The first activation (run once, from the first show).
    void Form_Activate();
    // The double-click on the window's free area.
    virtual void Form_DblClick() = 0;
    // Leaving datumdo: applies a changed period.
    void datumdo_LostFocus();

    // The overhead allocation runs (their own subsystem, reached through the allocation hooks;
    // refused silently while the window works).
    void VGPDELITEV();
    void VGPsektorDELITEV();
    void KVTDELITEV();
    // "&Delitev režijskih stroškov" and "Delitev stroškov sektorja": the run of the variant.
    void mnuDELITEV_Click();
    void relitevsektorja_Click();

    // The window state shared with the build driver.
    ObolWindowState &state() { return state_; }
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
    // The rows of the plan the last comparison read: its printout checks the same rows.
    PlanRows planRows_{QString(), QStringList{}};

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Vrow = nullptr,
           *Vcol = nullptr, *Lopis = nullptr, *Picture1 = nullptr;
    // Over the emptied grid: why no statement is shown ("Lrazlog"), until the next statement.
    QLabel *Lrazlog = nullptr;
    // A refused build, run or date: the grid holds no figures of another period under the dates in
    // the boxes. The grid is emptied and `why` is shown over it; the boxes keep what was typed.
    void showNothing(const QString &why);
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
    // A window of the mode with its object name, caption and size (in twips).
    StatementWindow(Mode mode, const QString &name, const QString &caption, int widthTwips, int heightTwips,
                    QWidget *parent);
    // The controls, the menu and the values of the window, made by its constructor.
    void build();
    virtual void buildControls() = 0;
    virtual void buildMenu() = 0;
    virtual void Form_Load() = 0;

    // The window's controls as the build driver reads them; a window adds what only it has.
    class Choices : public ObolChoices {
    public:
        explicit Choices(StatementWindow &w) : w(w) {}
        QString datumod() const override;
        QString datumdo() const override;
        void setDatumod(const QString &t) override;
        void setDatumdo(const QString &t) override;
        QString datumodP() const override;
        QString datumdop() const override;
        bool primerjava() const override;
        Level level() const override;
        QString nzbir() const override;
        void yield() override;

    protected:
        StatementWindow &w;
    };

    // Held by every handler that may let events run; the last one out closes the window when a
    // close was asked for meanwhile.
    class Busy {
    public:
        explicit Busy(StatementWindow &w);
        ~Busy();
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;

    private:
        StatementWindow &w;
    };
    friend class Busy;

    // The fill of the statement grid and of the comparison grid, each run under runFill.
    virtual FillEnd fillStatement() = 0;
    virtual FillEnd fillComparison() = 0;
    // After a statement fill that ended normally, before a refill asked for meanwhile.
    virtual void statementFilled() {}
    // Once the window has shown its first statement.
    virtual void firstStatementShown() {}
    // The statement of the fields opened (built where the window builds it).
    virtual void openStatement() = 0;
    // The statement opened again and filled (leaving datumdo with another period).
    virtual void reopen() = 0;
    // The level options' routine: the list of the level, the statement, the fill.
    virtual void levelRoutine(Level level, bool osvezi) = 0;
    // The allocation run a menu entry starts under the current variant ("" for none).
    virtual QString delitevRun(const QAction *entry) const = 0;

    // The fill life-cycle: refused into one refill while a fill runs; the fill controls
    // disabled and the hourglass shown while it works; a fill stopped by a close asked for
    // closes the window once the handlers under way have returned.
    enum class FillKind { Statement, Comparison };
    void runFill(FillKind kind, const std::function<FillEnd()> &fill);
    // A fill refused for sums it could not make: the tables it read checked whole, so that the
    // refusal names the column and the rows (db::SumNotHeld); nothing thrown when they pass.
    void nameRefusedSums(FillKind kind) const;
    // The input fields both statement fills and both comparison fills have (the comparison
    // opens the plan when it is asked for).
    template <class In>
    void presetStatement(In &in) const
    {
        in.figures = figures_.get();
        in.rsObol = state_.rsObol;
        in.nalogi = listRecordset();
        in.stalenOpis = checked(Check2);
        in.sigma = sigma_.isNull() ? sigmaPicture() : sigma_;
        in.unitTwips = unitTwips();
    }
    template <class In>
    void presetComparison(In &in)
    {
        in.rsObol = state_.rsObol;
        in.rsObolP = state_.rsObolP;
        in.primerjava = checked(Check3);
        in.plan = checked(ChKPLAN);
        in.stalenOpis = checked(Check2);
        in.level = level();
        in.n = zbirLength(nzbirText());
        in.sigma = sigma_.isNull() ? sigmaPicture() : sigma_;
        in.unitTwips = unitTwips();
        in.hasNalog = currentNalog(in.nalog);
        if (in.plan) {
            // Only the plan of the cost centre or group and of the kinds the comparison shows:
            // the cumulative window every kind of its list, the period window the kinds of the
            // statement's rows of the cost centre. Without a cost centre it shows none.
            planRows_ = PlanRows{in.nalog, QStringList{}};
            if (in.hasNalog) {
                if constexpr (requires { in.rsSeznamVS; }) {
                    if (in.rsSeznamVS)
                        planRows_.kinds = kindsOf(*in.rsSeznamVS, QStringLiteral("vsp"));
                } else if (in.rsObol) {
                    planRows_.kinds = kindsOf(*in.rsObol, QStringLiteral("SKONTO"), QStringLiteral("nalog"), in.nalog);
                }
            }
            rsPlan = openPlan(planRows_);
            in.rsPlan = rsPlan;
        }
    }

    // The number of characters of "Zbirno" typed into nzbir, read by the one rule of typed
    // numbers when the level is "Zbirno": a text the rule refuses is refused by the field's name in
    // a plain box, the focus back in the box, and the action that asked ends there (PlacesRefused,
    // which guarded() takes quietly). The builds and the list read only the text last accepted.
    struct PlacesRefused {};
    int acceptedPlaces();
    // A build or an opening of the statement: refused while the window works, and while the
    // places of "Zbirno" are refused.
    void runBuild(const std::function<void(BuildProgress &)> &build);
    std::unique_ptr<BuildProgress> newProgress() const;
    // Throws the "still filling" error while a fill or a build runs.
    void refuseWhileWorking() const;
    // The period of the fields (the earliest and the latest day where they are empty). A field
    // holding a text that is no date gives no date: false, the period unchanged.
    bool applyPeriodFields();
    // The proposed period in the state, the last-applied texts and the fields.
    void proposePeriod(vb::Date od, vb::Date dd);
    // The whole list of cost centres (under the firm's filter) bound to DATA2.
    void openWholeList();
    // An empty, open list of cost centres.
    static std::shared_ptr<db::Recordset> emptyList();

    // The controls both windows have, placed at rectangles in twips, in the order each window
    // makes them: the period fields with their labels; the comparison frame with its date
    // fields; the plan box with the plan editor's button; the list's "Stalen opis VS"; the
    // selection sums; the hidden controls; the level frame with its options, the length box
    // and "Samo aktivni"; the list's description and grid (on the parent given).
    void makePeriodFields(const QRect &label1, const QRect &od, const QRect &label2, const QRect &dd);
    void makeComparisonFields(const QString &caption, const QRect &frame, const QRect &odP, const QRect &ddP);
    void makePlanControls(const QRect &plan, const QRect &poste);
    void makeFixedColumnsBox(const QRect &check2);
    void makeSums(const QRect &label3, const QRect &vrow, const QRect &label4, const QRect &vcol);
    void makeHiddenControls();
    void makeLevelFrame(const QRect &frame, int optionWidth, const QRect &length, const QRect &aktivni);
    void makeList(QWidget *parent, const QRect &opis, const QRect &list);
    // DATA2 drives the list grid and its description.
    void bindListControls();
    // The date fields, the controls and menu entries both windows have, wired to their handlers.
    void attachDateFields();
    void connectControls();
    // The menu "Obol" with its first entries, from "&Posodobi" to "&Delitev režijskih stroškov".
    void startMenu();
    // "Delitev stroškov sektorja", hidden and disabled.
    void addSectorEntry();
    QAction *addEntry(const char *name, const QString &caption);
    void connectEntries(std::initializer_list<QAction *> allocation, std::initializer_list<QAction *> print);
    void runAllocation(const QString &run);
    // Runs a handler; an error shows the error box and leaves the window usable.
    void guarded(const std::function<void()> &f);
    void setFillControls(bool enabled);
    void selectedLevel(bool osvezi);
    Level level() const;
    int unitTwips() const;
    void Check2_Click();
    void Check3_Click();
    void ChKPLAN_Click();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

    ObolWindowState state_;
    // The figures of the cells the last fill left blank; the print recordsets and the
    // spreadsheet read them.
    std::shared_ptr<GridFigures> figures_ = std::make_shared<GridFigures>();
    std::unique_ptr<ObolChoices> choices_;
    std::function<std::unique_ptr<BuildProgress>()> progressFactory_;
    QPixmap sigma_;
    // Why the last fill failed, while the grid shows none of its statement.
    std::exception_ptr fillFailure_;
    bool filling_ = false;
    bool opening_ = false; // the statement is being opened or built
    bool firstShowing_ = false; // the window is showing its first statement (Form_Activate)
    // While the outermost handler runs: the refusals (boxes with only an OK button) it showed.
    std::unique_ptr<ui::Prompter> refusals_;
    ui::Prompter *promptsBefore_ = nullptr;
    QStringList refusalTexts_;
    // After the outermost handler: a refusal shown while the grid holds another period's statement.
    void afterHandler();
    bool refillPending_ = false;
    bool closePending_ = false;
    bool followingGrid_ = false; // the list is moved to the grid's column
    int busy_ = 0;
    int fills_ = 0;

private:
    static bool checked(const QCheckBox *box);
    QString nzbirText() const;
    std::shared_ptr<db::Recordset> listRecordset() const;
    // The code of the list's current cost centre; false when the list stands on none.
    bool currentNalog(QString &nalog) const;

    Mode mode_;
    QString placesAccepted_ = QStringLiteral("4");
};

} // namespace obol

#pragma once
// The period OBOL window RukObol: the statement of one period from its own table
// Obol_<ddmmyyyy>_<ddmmyyyy>, by kinds and cost centres at one of three cost-centre levels, or
// for one cost centre beside a comparison period and the prorated annual plan. The print
// dialogs and the allocation read its fields.
//
// Beside what every statement window has, it asks before a period's tables are replaced, shows
// the grids with kinds of their own and prints the period's realization.
#include "obol/statementwindow.h"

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

class RukObol : public StatementWindow {
public:
    explicit RukObol(QWidget *parent = nullptr);

    static RukObol *instance();

    void Command1_Click() override; // the statement request "Posodobi"
    void kreirajTAB();
    void Kreiraj_naloge() override;
    // "Izpis realizacije": the revenue of the period last opened on the report printer.
    void mnurealizacija_Click();
    // The double-click on the window's free area: every saved entry back.
    void Form_DblClick() override;

    // The pause between the tries of opening the statement (tests make it none).
    void setSleep(std::function<void(int)> f) { sleep_ = std::move(f); }

    // The kinds as the grids look them up (all of them, by code).
    std::shared_ptr<db::Recordset> rsVspGrid;

protected:
    void resizeEvent(QResizeEvent *event) override;
    QString delitevRun(const QAction *entry) const override;
    void levelRoutine(Level level, bool osvezi) override;
    FillEnd fillComparison() override;
    FillEnd fillStatement() override;
    void statementFilled() override;
    void Form_Load() override;
    void buildMenu() override;
    void buildControls() override;
    void reopen() override;
    void openStatement() override;

private:
    class Choices;
    void bindList(std::shared_ptr<db::Recordset> list);

    std::function<void(int)> sleep_;
};

} // namespace obol

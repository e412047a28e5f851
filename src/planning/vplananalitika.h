#pragma once
// "STROŠKOVNI PLAN - ANALITIČNI": the plan headers on the left; above the tabs the current
// plan's project, description, active mark, planned revenues and total costs; on five tabs the
// project's material, service, labour, machinery and indirect-cost lines, planned and actual,
// each with its toolbar and its sum.
#include "planning/analytic.h"
#include "planning/planlistwindow.h"

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace db {
class Connection;
}
namespace grid {
class DataControl;
class DataGrid;
class ImageList;
class KeyPreview;
class Toolbar;
} // namespace grid

namespace planning {

class LineGrid;

class vplananalitika : public PlanListWindow, private db::RecordsetEvents {
public:
    explicit vplananalitika(QWidget *parent = nullptr);
    ~vplananalitika() override;

    // The lines and sums of the current plan's project.
    void NaloziPorabe();
    // Sum `kind` (1 to 5) read again, and the total.
    void PISIVSOTE(int kind);
    void PISIVSOTE1() { PISIVSOTE(1); }
    void PISIVSOTE2() { PISIVSOTE(2); }
    void PISIVSOTE3() { PISIVSOTE(3); }
    void PISIVSOTE4() { PISIVSOTE(4); }
    void PISIVSOTE5() { PISIVSOTE(5); }

    // The plan list.
    void Brisiplan() override;
    using PlanListWindow::Filtrira;
    using PlanListWindow::Najdi;
    using PlanListWindow::Sortiraj;
    bool kontrola();
    void osvezids();

    // The line grids (kind 1 to 5).
    void Novi(int kind);
    void mnubrisi(int kind);
    void Najdi(int kind);
    void Sortiraj(int kind);
    void Filtrira(int kind);
    void Tiskanje(int kind);
    void Novi1() { Novi(1); }
    void Novi2() { Novi(2); }
    void Novi3() { Novi(3); }
    void Novi4() { Novi(4); }
    void Novi5() { Novi(5); }
    void mnubrisi1() { mnubrisi(1); }
    void mnubrisi2() { mnubrisi(2); }
    void mnubrisi3() { mnubrisi(3); }
    void mnubrisi4() { mnubrisi(4); }
    void mnubrisi5() { mnubrisi(5); }

    // The buttons.
    void shrani_Click() override;
    void opusti_Click() override;
    void zapri_Click() override;
    void izpisi_Click() override;
    void Option1_Click(int index) override;
    void TiskanjeSeznama();
    void projekt_DropDown() override;
    bool projekt_Validate() override;

    bool deleting() const { return deleting_; }
    const AnalyticLines &lines() const { return lines_; }
    const AnalyticLookups &lookups() const { return lookups_; }
    LineGrid *lineGrid(int kind) const { return lineGrids_.at(size_t(kind - 1)); }
    grid::DataGrid *grid(int kind) const { return grids_.at(size_t(kind - 1)); }
    // The window's own connection to the stock database (null when the firm has none).
    const std::shared_ptr<db::Connection> &stockConnection() const { return gax_; }

    QLineEdit *stroskiskupaj = nullptr;  // the planned lines' total
    QLineEdit *dejanskoskupaj = nullptr; // the actual lines' total
    QTabWidget *SSTab1 = nullptr;
    std::array<grid::Toolbar *, kLineKinds> toolbars{};
    std::array<grid::DataControl *, kLineKinds> dataControls{};
    std::array<QLabel *, kLineKinds> vsota{};
    // The planned and the actual part of each sum.
    std::array<QLabel *, kLineKinds> planirano{}, dejansko{};

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void buildLineTab(const LineKind &kind);
    void Form_Load();
    void MoveComplete(int reason, const vb::Error *error, int &status, db::Recordset &rs) override;
    void cancelPending();
    bool focusInLineGrid() const;
    void backToList();
    void showSums();
    void allowLines();
    QPoint lineGridOrigin(int kind) const;

    std::shared_ptr<db::Connection> gax_;
    std::shared_ptr<db::Recordset> rsNalogi_, seekNalogi_;
    AnalyticLines lines_;
    AnalyticLookups lookups_;
    std::array<grid::DataGrid *, kLineKinds> grids_{};
    std::array<LineGrid *, kLineKinds> lineGrids_{};
    grid::KeyPreview *preview_ = nullptr;
    bool deleting_ = false;
    bool leaving_ = false;
};

void registerAnalyticPlanWindow();

} // namespace planning

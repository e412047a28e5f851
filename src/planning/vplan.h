#pragma once
// "STROŠKOVNI PLAN": the list of project cost plans on the left, the current plan on the right
// (project, name, active flag, revenue, the nine cost items, the factor and the nine recomputed
// items) with the planned and the recomputed figures beside them.
#include "planning/planlistwindow.h"

#include <map>
#include <memory>

class QLineEdit;
class QPushButton;

namespace grid {
class ImageList;
class KeyPreview;
} // namespace grid

namespace planning {

class vplan : public PlanListWindow, private db::RecordsetEvents {
public:
    explicit vplan(QWidget *parent = nullptr);
    ~vplan() override;

    // New plan entry: the project box emptied, the focus in it.
    void Novaknjizba();
    // The check before a plan is written; writes the current row when it passes.
    bool kontrola();
    // Binds every bound box to the list again.
    void osvezids();
    // The planned and the recomputed figures of the current plan.
    void sestejstroske();
    void fsestejstroske();

    // The buttons' commands.
    void preracunaj_Click();
    void shrani_Click();
    void opusti_Click();
    void zapri_Click();
    void izpisi_Click();
    void Command4_Click();
    void Option1_Click(int index);
    void Tiskanje();
    // The project picker under the project box.
    void projekt_DropDown();
    // The project check; false keeps the focus in the project box.
    bool projekt_Validate();

    std::shared_ptr<db::Recordset> rsNalogi, seekNalogi;

    QLineEdit *faktor = nullptr;
    // The bound amount boxes by name (the nine items, the nine recomputed items).
    std::map<QString, QLineEdit *> items;
    // The figure boxes: direktnistroski, indirektnistroski, skupajstroski, dobicekizguba and the
    // same with "f" in front.
    std::map<QString, QLineEdit *> figures;
    QPushButton *preracunaj = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void Form_Load();
    void Brisiplan();
    void MoveComplete(int reason, const vb::Error *error, int &status, db::Recordset &rs) override;
    void rebindGrid();
    void amountLeft(QWidget *box);
    bool projectBoxHasFocus() const;
    void showFigures(bool recomputed);
    bool listGuard();
    void cancelPending();
    void setOption(int index);
    QString projectText() const;

    QLineEdit *amountBox(const char *name, int left, int top);
    std::unique_ptr<grid::ImageList> slike_;
    grid::KeyPreview *preview_ = nullptr;
    bool projectFlag_ = false;   // the project box has the focus
    bool projectRefused_ = false; // the last project check kept the focus in the box
};

void registerCostPlanWindow();

} // namespace planning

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

    // The check before a plan is written; writes the current row when it passes.
    bool kontrola();
    // Binds every bound box to the list again.
    void osvezids();
    // The planned and the recomputed figures of the current plan.
    void sestejstroske();
    void fsestejstroske();

    // The buttons' commands.
    void preracunaj_Click();
    void shrani_Click() override;
    void opusti_Click() override;
    void zapri_Click() override;
    void izpisi_Click() override;
    void Option1_Click(int index) override;
    void Tiskanje();
    // The project picker under the project box.
    void projekt_DropDown() override;
    bool projekt_Validate() override;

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
    void Brisiplan() override;
    void MoveComplete(int reason, const vb::Error *error, int &status, db::Recordset &rs) override;
    void amountLeft(QWidget *box);
    void showFigures(bool recomputed);
    // A value a box is about to write keeps every figure of the plan within an amount.
    bool valueHolds(QWidget *box, const vb::Variant &value) const;
    void cancelPending();

    QLineEdit *amountBox(const char *name, int left, int top);
    grid::KeyPreview *preview_ = nullptr;
    bool projectRefused_ = false; // the last project check kept the focus in the box
};

void registerCostPlanWindow();

} // namespace planning

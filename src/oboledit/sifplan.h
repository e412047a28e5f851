#pragma once
// "Letni plan stroškov/prihodkov": the yearly amounts planned per kind and cost centre (table
// plan of the own database), with two commands of its own: a zero row for every missing pair
// of cost centre and kind, and the whole plan from the workbook PLAN.XLS.
#include "oboledit/obollist.h"

namespace oboledit {

class sifPLAN : public ObolListWindow {
    Q_OBJECT
public:
    explicit sifPLAN(QWidget *parent = nullptr);

    // "&Napolni tabelo z novimi STRM": a row with amount 0 for every cost centre and kind
    // without one. Returns the rows added. Both commands change the whole plan: a user limited
    // to some cost centres is refused (their menu entries are disabled).
    int mnupolni_Click();
    // "Uvozi iz excela".
    void mnuuvoz_Click();

    QAction *mnupolni = nullptr, *mnuuvoz = nullptr;
    std::shared_ptr<db::Recordset> rsPlanSeek;

protected:
    void openKindsSeek() override;
    void columnCheck(int col, const vb::Variant &oldValue, int &cancel) override;
    void onAddNew() override;
    // Not while the fill or the import runs.
    void closeEvent(QCloseEvent *e) override;

private:
    bool bracketed() const;
    // The lookup of the plan's rows by kind and cost centre (rsPlanSeek), for the fill.
    void openPlanSeek();
    void rebindAfterChange();
    bool busy_ = false;
};

} // namespace oboledit

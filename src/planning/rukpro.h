#pragma once
// "PROJEKTI": every cost centre as a project with its actual costs and revenues from the
// ledger beside its plan values, three gauges (costs and revenues against the plan, time
// against the planned duration), the plan values edited in place and the critical projects.
#include "platform/db/recordset.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace grid {
class DataControl;
class DataGrid;
class MaskedDateBox;
} // namespace grid
namespace ui {
class Gauge;
}
namespace dialogs {
class FormActivation;
}

namespace planning {

class RUKpro : public QWidget, private db::RecordsetEvents {
public:
    explicit RUKpro(QWidget *parent = nullptr);
    ~RUKpro() override;

    // Shows the current project's figures, dates and gauges.
    void osvezi();
    // The list options: all projects, projects with plan data, critical projects.
    void Option_Click(int option);

    std::shared_ptr<db::Recordset> rs;

    grid::DataControl *Adodc1 = nullptr;
    grid::DataGrid *Tabela = nullptr;
    QRadioButton *Option1 = nullptr, *Option2 = nullptr, *Option3 = nullptr;
    QLineEdit *Fpstroski = nullptr, *Fpprihodki = nullptr, *Fstroski = nullptr, *Fprihodki = nullptr, *FdatumO = nullptr;
    grid::MaskedDateBox *fplandatum = nullptr;
    ui::Gauge *Gauge1 = nullptr, *Gauge2 = nullptr, *Gauge3 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void Form_Load();
    void MoveComplete(int reason, const vb::Error *error, int &status, db::Recordset &rs) override;
    bool hasRow() const;
    void planAmountLeft(QLineEdit *box, const QString &field, const QString &caption);
    void planDateLeft();
    // False when the user gave up on a database another user holds locked: the change is dropped
    // and what was typed stays in its box.
    bool saveRow();
    dialogs::FormActivation *activation_ = nullptr;
};

void registerOverviewWindow();

} // namespace planning

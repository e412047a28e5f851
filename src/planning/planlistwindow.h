#pragma once
// What both plan windows are: a fixed window with the plan list on the left (its toolbar, its
// data control and its order), the current plan's project box and header boxes on the right,
// and the list's commands that run alike in both (read-write, find, sort, filter, print).
#include "platform/db/recordset.h"

#include <QString>
#include <QWidget>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace codelists {
class DropDownCombo;
}
namespace grid {
class BoundFields;
class DataControl;
class DataGrid;
class Toolbar;
} // namespace grid

namespace planning {

class PlanListWindow : public QWidget {
public:
    // "Čitanje-pisanje": the list between read-only and editable (not on an empty list).
    void Citapise();
    // The filter, find and sort dialogs over the list, from its current column.
    void Filtrira();
    void Najdi();
    void Sortiraj();

    std::shared_ptr<db::Recordset> rs;
    QString sortField;

    grid::Toolbar *Gumbi = nullptr;
    QPushButton *zapri = nullptr;
    QGroupBox *Frame1 = nullptr;
    QRadioButton *Option1[3] = {nullptr, nullptr, nullptr};
    grid::DataGrid *Tabela = nullptr;
    grid::DataControl *Adoc1 = nullptr;
    codelists::DropDownCombo *projekt = nullptr;
    QPushButton *Command4 = nullptr;
    QCheckBox *aktiven = nullptr;
    QLineEdit *naziv = nullptr;
    QLineEdit *vrednostpogodbe = nullptr;
    QLineEdit *prihodki = nullptr;
    QPushButton *opusti = nullptr, *shrani = nullptr, *izpisi = nullptr;
    grid::BoundFields *fields = nullptr;

protected:
    // A window named `name` with the caption `title`, deleted when closed, `width` by `height`
    // twips, in an 8 point font. With `skipEmptyText` the filter starts from no value when the
    // current cell's text is empty.
    PlanListWindow(const QString &name, const QString &title, int width, int height, bool skipEmptyText,
                   QWidget *parent);

    // The list printed, as it is shown.
    void printList();

    const QString title_;
    const bool skipEmptyText_;
};

} // namespace planning

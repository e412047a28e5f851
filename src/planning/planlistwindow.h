#pragma once
// What both plan windows are: a fixed window with the plan list on the left (its toolbar, its
// data control and its order), the current plan's project box and header boxes on the right,
// and what runs alike in both: the list's commands (read-write, find, sort, filter, print), the
// new entry, the guard of the list, the list's options and the code list beside the project.
#include "planning/planwindow.h"
#include "platform/db/recordset.h"
#include "platform/vb/error.h"

#include <QPalette>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace planning {

class PlanListWindow : public QWidget {
public:
    ~PlanListWindow() override;

    // New plan entry: the project box emptied, the focus in it.
    void Novaknjizba();
    // The cost-centre code list, standing on the typed project.
    void Command4_Click();
    // What each window does its own way.
    virtual void Brisiplan() = 0;
    virtual void izpisi_Click() = 0;
    virtual void Option1_Click(int index) = 0;
    virtual void opusti_Click() = 0;
    virtual void shrani_Click() = 0;
    virtual void zapri_Click() = 0;
    virtual void projekt_DropDown() = 0;
    // The project check; false keeps the focus in the project box.
    virtual bool projekt_Validate() = 0;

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

    // The toolbar's pictures (with the reload picture when asked), the list's toolbar across
    // `width` twips and "Zapri" at `closeLeft`.
    void buildListBar(int width, int closeLeft, bool withReload);
    // "Prikazani projekti" (`frameWidth` by `frameHeight` twips) with its three options, each at
    // `left` and `width`, `top` twips into the frame; "Aktivni" chosen.
    void buildListOptions(int frameWidth, int frameHeight, const int (&left)[3], const int (&width)[3], int top);
    // The list at `list` with its six columns' widths and the toolbar's commands; its data
    // control at `control` (rectangles in twips).
    void buildList(const QRect &list, const int (&widths)[6], const QRect &control);
    // The project box at `boxLeft` in the tool tips' background colour (with `infoText` their text
    // colour too), the code list's button at `buttonLeft` and "Aktiven" at `activeLeft`,
    // `activeWidth` twips wide. Returns the project box's palette.
    QPalette buildProjectBoxes(int boxLeft, int buttonLeft, int activeLeft, int activeWidth, bool infoText);
    // The buttons' and the project box's handlers; `refused` keeps whether the last project
    // check kept the focus in the box.
    void connectPlanControls(bool *refused = nullptr);
    // Runs a step of the window's own (its load), an error shown under the window's title.
    void guarded(const std::function<void()> &step);
    // The contract value bound (again) to its box.
    void bindContractValue();
    // After a move of the list with `reason`: true when the boxes follow it to the plan it stands
    // on (not after a requery, not while the project box has the focus).
    bool followsMove(int reason) const;
    // The list's counter on its data control.
    void showRecordCounter();

    // Entering the list with an unsaved row: the warning, the focus on "Opusti" (true).
    bool listGuard();
    // A plan is stored by "Shrani" only: while it has a change pending, every move of the list
    // that would leave it (its data control, a find, the options, a project typed, code) is
    // refused with the warning, and nothing is written.
    void holdPlanWhileChanged();
    // The error of a move so refused (the user has been told).
    static bool moveRefused(const vb::Error &e);
    // The list's option `index` put in force by `apply`; a move the held plan refuses puts the
    // option back as it was (false), any other error is shown under the window's title.
    bool applyOption(int index, const std::function<void()> &apply);
    void rebindGrid();
    void setOption(int index);
    QString projectText() const;
    bool projectBoxHasFocus() const;

    const QString title_;
    const bool skipEmptyText_;
    std::unique_ptr<grid::ImageList> slike_;
    bool projectFlag_ = false; // the project box has the focus
    int option_ = 0;           // the list's option in force
};

} // namespace planning

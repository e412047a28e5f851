/*
 * Builds the controls that the plan windows share and passes the list commands on to the free
 * functions of planwindow. The build steps lean on one another: buildListBar makes the toolbar
 * that buildList fills, and buildProjectBoxes makes the box and the button that
 * connectPlanControls wires up. A derived window has to create opusti, shrani and izpisi before
 * connectPlanControls, and set rs and fields before the methods that dereference them. The state
 * shared by the methods is rs, sortField (written by a sort, handed on to the filter),
 * projectFlag_ and option_.
 */
#include "planning/planlistwindow.h"

#include "codelists/dropdowncombo.h"
#include "dialogs/frmtisk.h"
#include "planning/planheader.h"
#include "planning/planwindow.h"
#include "platform/db/ado.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "platform/grid/boundfield.h"
#include "platform/grid/twips.h"
#include "platform/ui/errorbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace planning {

PlanListWindow::PlanListWindow(const QString &name, const QString &title, int width, int height, bool skipEmptyText,
                               QWidget *parent)
    : QWidget(parent), title_(title), skipEmptyText_(skipEmptyText)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(name);
    setWindowTitle(title);
    // A fixed window: resizing it moves nothing.
    resize(grid::toPixels(width), grid::toPixels(height));
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);
}

PlanListWindow::~PlanListWindow()
{
    // The window's own part is gone: a focus change while the controls go calls none of it.
    if (projekt) {
        // The child controls are destroyed by QWidget's own destructor, after this body, when the
        // derived window and its projekt_Validate and projekt_DropDown no longer exist. Empty
        // handlers keep a late focus change from reaching those virtual calls.
        projekt->onValidate = nullptr;
        projekt->onDropDown = nullptr;
    }
}

void PlanListWindow::buildListBar(int width, int closeLeft, bool withReload)
{
    slike_ = std::make_unique<grid::ImageList>();
    fillPlanImages(*slike_, style(), withReload);
    Gumbi = grid::make<grid::Toolbar>(this, QStringLiteral("Gumbi"));
    Gumbi->setImageList(slike_.get());
    Gumbi->setIconSize(QSize(16, 16));
    grid::place(Gumbi, 0, 0, width, 390);
    zapri = grid::make<QPushButton>(this, QStringLiteral("zapri"), QStringLiteral("Zapri"));
    grid::place(zapri, closeLeft, 30, 975, 330);
}

void PlanListWindow::buildListOptions(int frameWidth, int frameHeight, const int (&left)[3], const int (&width)[3], int top)
{
    Frame1 = grid::make<QGroupBox>(this, QStringLiteral("Frame1"), QStringLiteral("Prikazani projekti"));
    grid::place(Frame1, 120, 450, frameWidth, frameHeight);
    const char *options[] = {"Aktivni", "Neaktivni", "Vsi"};
    for (int i = 0; i < 3; ++i) {
        Option1[i] = grid::make<QRadioButton>(Frame1, QStringLiteral("Option1(%1)").arg(i), QString::fromUtf8(options[i]));
        grid::place(Option1[i], left[i], top, width[i], 285);
        // The lambda copies i, so each button reports its own index: "Neaktivni" calls
        // Option1_Click(1).
        connect(Option1[i], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
    }
    // setChecked does not emit clicked, so the first option is marked without running
    // Option1_Click, which could otherwise reach the derived window in the middle of its
    // construction. option_ starts at 0 to match.
    Option1[0]->setChecked(true);
}

void PlanListWindow::buildList(const QRect &list, const int (&widths)[6], const QRect &control)
{
    Tabela = grid::make<grid::DataGrid>(this, QStringLiteral("Tabela"));
    grid::place(Tabela, list.x(), list.y(), list.width(), list.height());
    addPlanListColumns(Tabela, widths);
    PlanToolbarCommands run;
    run.print = [this] { printList(); };
    run.add = [this] { Novaknjizba(); };
    run.find = [this] { Najdi(); };
    run.sort = [this] { Sortiraj(); };
    run.filter = [this] { Filtrira(); };
    run.remove = [this] { Brisiplan(); };
    run.report = [this] { izpisi_Click(); };
    run.readWrite = [this] { Citapise(); };
    // Read at the click and not now: rs may still be null here, or be replaced later, and the
    // exports get the recordset in force.
    run.list = [this] { return rs; };
    // Needs Gumbi from buildListBar and the Tabela made above, because the export commands keep
    // the grid's pointer.
    setUpPlanToolbar(Gumbi, Tabela, title_, run);
    holdRowWhileChanged(Tabela);
    connect(Tabela, &grid::DataGrid::GotFocus, this, [this] { listGuard(); });
    Adoc1 = grid::make<grid::DataControl>(this, QStringLiteral("Adoc1"));
    grid::place(Adoc1, control.x(), control.y(), control.width(), control.height());
    Tabela->setDataSource(Adoc1);
}

QPalette PlanListWindow::buildProjectBoxes(int boxLeft, int buttonLeft, int activeLeft, int activeWidth, bool infoText)
{
    projekt = grid::make<codelists::DropDownCombo>(this, QStringLiteral("projekt"));
    QPalette info = projekt->palette();
    // setColor without a colour group changes the active, inactive and disabled colours together,
    // so the box keeps this background when it is disabled. The other roles stay as the box had
    // them.
    info.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
    if (infoText)
        info.setColor(QPalette::Text, QApplication::palette().color(QPalette::ToolTipText));
    projekt->setPalette(info);
    grid::place(projekt, boxLeft, 480, 1575, 315);
    Command4 = grid::make<QPushButton>(this, QStringLiteral("Command4"), style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                       QString());
    grid::place(Command4, buttonLeft, 480, 315, 315);
    aktiven = grid::make<QCheckBox>(this, QStringLiteral("aktiven"), QStringLiteral("Aktiven"));
    grid::place(aktiven, activeLeft, 510, activeWidth, 255);
    return info;
}

void PlanListWindow::connectPlanControls(bool *refused)
{
    connect(opusti, &QPushButton::clicked, this, [this] { opusti_Click(); });
    connect(shrani, &QPushButton::clicked, this, [this] { shrani_Click(); });
    connect(izpisi, &QPushButton::clicked, this, [this] { izpisi_Click(); });
    connect(zapri, &QPushButton::clicked, this, [this] { zapri_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    projekt->onDropDown = [this] { projekt_DropDown(); };
    // followsMove reads this flag: while the user is in the project box, a move of the list does
    // not count as one the other boxes follow.
    projekt->onGotFocus = [this] { projectFlag_ = true; };
    projekt->onLostFocus = [this] { projectFlag_ = false; };
    validateProjectBox(projekt, [this] { return projekt_Validate(); }, refused);
}

void PlanListWindow::guarded(const std::function<void()> &step)
{
    // Takes vb::Error only; an exception of another type passes on to the caller.
    try {
        step();
    } catch (const vb::Error &e) {
        ui::showErrorBox(title_, e);
    }
}

void PlanListWindow::bindContractValue()
{
    fields->bindText(vrednostpogodbe, QStringLiteral("vrednostpog"), QStringLiteral("##,##0.00"), QStringLiteral("Vrednost pogodbe"));
}

bool PlanListWindow::followsMove(int reason) const
{
    // The reason is tested first, so a requery is answered without touching rs. For other reasons
    // rs is dereferenced and must be set.
    return reason != db::adRsnRequery && hasCurrentRow(*rs) && !projectFlag_;
}

void PlanListWindow::showRecordCounter()
{
    // The counter is only a caption: on an error the old text stays and the move that asked for it
    // goes on.
    try {
        Adoc1->setCaption(recordCounter(*rs));
    } catch (const vb::Error &) {
    }
}

void PlanListWindow::Novaknjizba()
{
    projekt->setEditText(QString());
    // Once the box has the focus, projectFlag_ makes followsMove answer false, so a list move does
    // not replace the entry being typed.
    projekt->setFocus();
}

void PlanListWindow::Command4_Click() { showProjectInCodeList(projectText()); }

bool PlanListWindow::listGuard() { return guardPendingRow(rs, opusti); }

void PlanListWindow::rebindGrid() { rebindList(Tabela); }

void PlanListWindow::setOption(int index)
{
    option_ = index;
    // Option buttons exclude one another, and Qt ignores unchecking the one that is checked; it is
    // setChecked(true) on the chosen button that moves the mark. No clicked signal comes of it, so
    // Option1_Click is not entered again.
    for (int i = 0; i < 3; ++i)
        Option1[i]->setChecked(i == index);
}

void PlanListWindow::holdPlanWhileChanged()
{
    fields->holdMovesWhileChanged([] { warnPendingChange(); });
}

bool PlanListWindow::moveRefused(const vb::Error &e)
{
    return e.number() == db::adoerr::OperationCancelled;
}

bool PlanListWindow::applyOption(int index, const std::function<void()> &apply)
{
    // With option 0 in force and 2 clicked, option_ is already 2 while apply runs. A refused move
    // brings back 0 and returns false. Another error is shown, option 2 stays in force and the
    // result is true.
    const int before = option_;
    setOption(index);
    try {
        apply();
    } catch (const vb::Error &e) {
        if (moveRefused(e)) {
            setOption(before);
            return false;
        }
        ui::showErrorBox(title_, e);
    }
    return true;
}

QString PlanListWindow::projectText() const { return projekt->currentText(); }

bool PlanListWindow::projectBoxHasFocus() const
{
    const QWidget *f = QApplication::focusWidget();
    // In an editable combo box the focus can sit in the inner line edit, a child of projekt, so
    // the children count as well.
    return f && (f == projekt || projekt->isAncestorOf(f));
}

void PlanListWindow::Citapise()
{
    // toggleListEditing calls MoveFirst when it goes back to read-only, so a list without a
    // current row is not switched at all.
    if (!Adoc1->Recordset() || !hasCurrentRow(*Adoc1->Recordset()))
        return;
    toggleListEditing(Gumbi, Tabela, *rs);
}

void PlanListWindow::Filtrira()
{
    // A negative Col() means that no column is current, and openListFilter uses it as an index
    // into Columns.
    if (Tabela->Col() < 0 || !rs)
        return;
    openListFilter(Tabela, Adoc1, sortField, skipEmptyText_);
}

void PlanListWindow::Najdi()
{
    if (Tabela->Col() < 0 || !rs)
        return;
    openListFind(Tabela, Adoc1);
}

void PlanListWindow::Sortiraj()
{
    if (Tabela->Col() < 0 || !rs)
        return;
    // sortField is passed by reference: the field chosen here is what Filtrira later hands to the
    // filter dialog.
    sortListByColumn(Tabela, *rs, sortField);
}

void PlanListWindow::printList()
{
    if (!rs)
        return;
    printPlanGrid(Tabela, rs, title_);
}

} // namespace planning

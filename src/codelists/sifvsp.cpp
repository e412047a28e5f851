/*
 * Shows the kinds table named in the settings as an editable grid, and holds the dialog that makes
 * those kinds anew from the chart of accounts. The sifVSP constructor builds menu, bar and
 * columns, then opens two recordsets: the list, and keyCheckRs, in which columnCheck looks for
 * duplicate codes without moving the list's current row. Both checks refuse an edit by setting
 * cancel to 1. The menu opens the dialog and closes the list; Potrdi_Click there tests the level,
 * then the digit count, then asks the user, and only after that calls rebuildKinds.
 */
#include "codelists/sifvsp.h"

#include "core/tols.h"

#include "codelists/kindsrebuild.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/userlevel.h"
#include "platform/db/connection.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/keypreview.h"
#include "platform/grid/toolbar.h"
#include "platform/grid/twips.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace codelists {

namespace {
void box(const QString &text)
{
    ui::prompter().msgBox(text, ui::vbOKOnly, QStringLiteral("Napaka"));
}
// Null, Empty and a zero-length string all count as blank; a string of spaces does not. The Null
// test stands first, so toString() is not reached for a Null.
bool blankValue(const vb::Variant &v)
{
    return v.isNull() || v.isEmpty() || v.toString().isEmpty();
}
} // namespace

sifVSP::sifVSP(QWidget *parent) : CodeListWindow(parent)
{
    setObjectName(QStringLiteral("sifVSP"));
    setWindowTitle(QStringLiteral("Vrste prihodkov in odhodkov"));
    setDesignSize(9000, 5000);
    upperCaseTyping = true;
    freeTextColumns = {1};
    nonEmptyFilterPreset = true;
    filterSlot = 6;
    buildMenu();
    mnukreirajVSP = new QAction(QStringLiteral("Kreiranje vrst stroškov/prihodkov"), this);
    mnukreirajVSP->setObjectName(QStringLiteral("mnukreirajVSP"));
    mnu->insertAction(crta, mnukreirajVSP);
    mnukreirajVSP->setEnabled(core::levelAllows(kKindsRebuildLevel));
    connect(mnukreirajVSP, &QAction::triggered, this, [this] {
        // The enabled state was set once, when the window was built; the level is asked again at
        // the moment of the click.
        if (!core::levelAllows(kKindsRebuildLevel))
            return;
        // Made without a parent, so closing this window does not take the dialog along; its own
        // WA_DeleteOnClose frees it.
        auto *d = new frmPolnistroskeprihodke;
        d->show();
        close();
    });
    buildBar(QStringLiteral("Novi konto"));
    Gumbi->onDescription(QStringLiteral("Novi"), [this] { Novi(); });
    Gumbi->onDescription(QStringLiteral("Brisanje"), [this] { DeleteCurrentRow(); });
    // keyCode comes by reference and is zeroed before the new row starts, so the handler hands
    // back no Insert key.
    connect(Tabela, &grid::DataGrid::KeyDown, this, [this](int &keyCode, int) {
        if (keyCode == grid::vbkey::Insert) {
            keyCode = 0;
            Novi();
        }
    });
    // The order here fixes the column numbers: columnCheck, rowCheck and the settings below
    // address vsp as 0, Opis as 1 and po as 2. A column put in between would shift those checks
    // onto the wrong field.
    const struct {
        const char *caption, *field;
        int width;
    } cols[] = {{"Šifra", "vsp", 900},  {"Opis", "Opis", 3600}, {" P/O", "po", 600},
                {"TIP", "TIP", 600},     {"Šifra obola iz DOS", "dosvsp", 1700},
                {"Dodana vrednost (+/-)", "izbran", 1900}};
    int i = 0;
    for (const auto &c : cols) {
        auto &col = Tabela->Columns().Add(i++);
        col.setCaption(QString::fromUtf8(c.caption));
        col.setDataField(QString::fromLatin1(c.field));
        col.setWidth(c.width);
    }
    Tabela->Columns(2).setNumberFormat(QStringLiteral(">"));
    // The typing stops where the code's check does.
    Tabela->Columns(0).setMaxLength(7);

    // One table name serves the list, codeTable and the duplicate check, so all three stay on the
    // same variant.
    const QString table = core::settings().obolVspTable;
    sortField = QStringLiteral("vsp");
    codeTable = table;
    listQuery = QStringLiteral("Select * from ") + table + QLatin1Char(' ');
    const auto &c = core::connections();
    openList(c.cnGK, true);
    keyCheckRs = std::make_shared<db::Recordset>();
    // A named index can be set only on a table opened directly. On SQL Server, or with mdbIndex
    // set, a one-row query is opened instead and gets no index; columnCheck later tells the two
    // cases apart by whether Index() is empty.
    if (c.sqlGK || core::settings().mdbIndex) {
        keyCheckRs->Open(QStringLiteral("Select TOP 1 * from ") + table, c.cnGK, db::adOpenKeyset, db::adLockReadOnly,
                         db::adCmdText);
    } else {
        keyCheckRs->Open(table, c.cnGK, db::adOpenKeyset, db::adLockReadOnly, db::adCmdTableDirect);
        keyCheckRs->setIndex(QStringLiteral("PrimaryKey"));
    }
}

// Checks one edited column, c; oldValue is what it held before the edit. The code's own column is
// compared with the table, the others need only their text. Columns 3 and up have no rule of their
// own beyond the empty-code test.
void sifVSP::columnCheck(int c, const vb::Variant &oldValue, int &cancel)
{
    auto fail = [&](const QString &text) {
        box(text);
        cancel = 1;
    };
    // Applies to whichever column is edited: filling in Opis on a new row before its code is
    // refused too.
    if (Tabela->Columns(0).Text().isEmpty())
        fail(QStringLiteral("Šifra ne sme biti prazna!"));
    const vb::Variant value = Tabela->Columns(c).Value();
    const QString v = blankValue(value) ? QString() : value.toString();
    if (c == 0) {
        bool found = false;
        try {
            // Reads the directly opened table again, so that codes written since the last check
            // are found.
            if (!keyCheckRs->Index().isEmpty())
                keyCheckRs->Requery();
            found = core::FindVsp(*keyCheckRs, core::SeekKey(v));
        } catch (const vb::Error &e) {
            // When the search fails nothing is known about duplicates, so the edit is refused and
            // the remaining checks are skipped.
            box(e.description());
            cancel = 1;
            return;
        }
        // The code compares without regard to letter case: the row being renamed (a change of
        // letter case only) is found as well and does not count.
        const QString oldCode = blankValue(oldValue) ? QString() : oldValue.toString();
        // Example: renaming "ab1" to "AB1" finds the stored row "ab1", which equals the old code,
        // so found is dropped. Renaming "ab1" to an existing "AB2" finds another row and stays
        // refused.
        if (found && !oldCode.isEmpty() && v != oldCode &&
            core::NzString(keyCheckRs->Fields(QStringLiteral("vsp")).Value()) == oldCode)
            found = false;
        // The length is tested only when the code is free, so one of these two messages appears at
        // most. Seven characters pass, eight do not.
        if (found)
            fail(QStringLiteral("Šifra že obstaja v šifrantu!"));
        else if (v.size() > 7)
            fail(QStringLiteral("Dolžina polja presega maksimalno dolžino! (7) "));
    } else if (c == 1) {
        if (v.size() > 50)
            fail(QStringLiteral("Dolžina polja presega maksimalno dolžino! (50) "));
    } else if (c == 2) {
        // The comparison minds letter case, so "p" is refused while "P" passes. An empty value
        // passes, because any string contains the empty one.
        if (!QStringLiteral("OP").contains(v))
            fail(QStringLiteral("Vnesi P-prihodek, O - odhodek"));
    }
}

// Looks at the row as a whole, where columnCheck sees a single edit: a code that is Null, Empty or
// zero-length stops it.
void sifVSP::rowCheck(int &cancel)
{
    if (blankValue(Tabela->Columns(0).Value())) {
        box(QStringLiteral("Šifra ne sme biti prazna!"));
        cancel = 1;
    }
}

frmPolnistroskeprihodke::frmPolnistroskeprihodke(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmPolnistroskeprihodke"));
    setWindowTitle(QStringLiteral("Polnenje stroškov/prihodkov"));
    // Each close() below hides the window and leaves the deletion to the event loop, so
    // Potrdi_Click can still return normally.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(grid::toPixels(5415), grid::toPixels(1755));
    auto *l = new QGridLayout(this);
    Label2 = new QLabel(QStringLiteral("Število mest kontov (1,2,3)"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cMest = new QComboBox(this);
    cMest->setObjectName(QStringLiteral("cMest"));
    // Being editable, the box can hold any typed text, not just the three items; this is why
    // Potrdi_Click puts currentText() through digitCountRefusal.
    cMest->setEditable(true);
    cMest->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    cMest->setCurrentIndex(0);
    Potrdi = new QPushButton(QStringLiteral("&Potrdi"), this);
    Potrdi->setObjectName(QStringLiteral("Potrdi"));
    Prekliči = new QPushButton(QStringLiteral("P&rekliči"), this);
    Prekliči->setObjectName(QStringLiteral("Prekliči"));
    l->addWidget(Label2, 0, 0);
    l->addWidget(cMest, 0, 1);
    l->addWidget(Potrdi, 1, 0);
    l->addWidget(Prekliči, 1, 1);
    connect(Potrdi, &QPushButton::clicked, this, [this] { Potrdi_Click(); });
    connect(Prekliči, &QPushButton::clicked, this, [this] { close(); });
}

void frmPolnistroskeprihodke::Potrdi_Click()
{
    // The rebuild deletes every kind and every account's kind: the highest level alone runs it,
    // and only for a digit count it can make kinds of, before it asks anything.
    if (!core::levelAllows(kKindsRebuildLevel)) {
        ui::prompter().msgBox(QStringLiteral("Kreiranje vrst stroškov/prihodkov izbriše vse vrste stroškov/prihodkov, "
                                             "zato ga lahko izvede le uporabnik nivoja %1.")
                                  .arg(kKindsRebuildLevel),
                              ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Opozorilo"));
        close();
        return;
    }
    // A value here is the text of the refusal; no value means the count is accepted. This is the
    // one outcome that leaves the dialog open, with the entry selected so that the next key
    // replaces it.
    if (const auto refusal = digitCountRefusal(cMest->currentText())) {
        ui::prompter().msgBox(*refusal, ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Napaka"));
        cMest->setFocus();
        if (cMest->lineEdit())
            cMest->lineEdit()->selectAll();
        return;
    }
    const int answer = ui::prompter().msgBox(
        QStringLiteral("Izvedeno bo avtomatsko kreiranje vrst stroškov/prihodkov glede na kontni plan. "
                       "Stari šifrant bo izbrisan. Nadaljujem?"),
        ui::vbOKCancel);
    if (answer == ui::vbOK) {
        // The kinds lie in the ledger database and the chart behind a second connection, so both
        // are handed over. The table is the same setting that sifVSP lists.
        KindsRebuild in;
        in.ledger = core::connections().cnGK;
        in.chart = core::connections().cnTol;
        in.sqlServer = core::connections().sqlGK;
        in.kindsTable = core::settings().obolVspTable;
        in.variant = core::settings().obolIzbrani;
        try {
            rebuildKinds(in, cMest->currentText());
        } catch (const vb::Error &e) {
            ui::prompter().msgBox(QStringLiteral("Vrste stroškov/prihodkov niso bile kreirane, šifrant je ostal "
                                                 "nespremenjen.\r\n") +
                                      e.description(),
                                  ui::vbOKOnly | ui::vbCritical, QStringLiteral("Napaka"));
            // Returning here keeps the end message away from a rebuild that threw.
            close();
            return;
        }
    }
    ui::prompter().msgBox(QStringLiteral(" Konec!!"));
    close();
}

} // namespace codelists

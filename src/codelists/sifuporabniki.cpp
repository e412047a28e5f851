/*
 * Edits the users of one program in a grid and keeps at least one of them at the top level 00
 * while users remain. Edits pass through columnCheck and deletions through mayDeleteCurrent; both
 * rely on countUsers, which reads the table afresh instead of trusting the grid. The name check
 * uses keyCheckRs, a recordset apart from the displayed rs. Each activation of the window also
 * warns when there is no user to show.
 */
#include "codelists/sifuporabniki.h"

#include "core/globals.h"
#include "core/lookups.h"
#include "core/userlevel.h"
#include "platform/db/connection.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"

#include <QEvent>

namespace codelists {

namespace {
// Null and empty values both become an empty string, so a missing level compares as different from
// "00" instead of needing its own test.
QString textOf(const vb::Variant &v)
{
    return v.isNull() || v.isEmpty() ? QString() : v.toString();
}
} // namespace

sifuporabniki::sifuporabniki(QWidget *parent) : CodeListWindow(parent)
{
    setObjectName(QStringLiteral("sifuporabniki"));
    setWindowTitle(QStringLiteral("Šifrant uporabnikov"));
    setDesignSize(7500, 4500);
    upperCaseTyping = true;
    filterSlot = 9;
    buildMenu();
    buildBar(QStringLiteral("Novi dokunet"));
    Gumbi->onDescription(QStringLiteral("Brisanje"), [this] { DeleteUser(); });
    const struct {
        const char *caption, *field, *format;
        int width;
    } cols[] = {{"Uporabnik", "uporabnik", "", 1800},
                {"Geslo", "geslo", "!********", 1400},
                {"Nivo", "nivo", "", 700},
                {"Omejitev STRM (sql)", "text1", "", 3000}};
    int i = 0;
    for (const auto &c : cols) {
        auto &col = Tabela->Columns().Add(i++);
        col.setCaption(QString::fromUtf8(c.caption));
        col.setDataField(QString::fromLatin1(c.field));
        col.setNumberFormat(QString::fromLatin1(c.format));
        col.setWidth(c.width);
    }
    // The column bound to text1 stays hidden unless the signed-in user has level 00.
    Tabela->Columns(3).setVisible(core::user().userLevel == QLatin1String("00"));
    sortField = QStringLiteral(" ");
    codeTable = QStringLiteral("UPORABNIKI");
    listQuery = QStringLiteral("Select * from uporabniki where tip='") + core::user().programCode + QStringLiteral("' ");
    const auto &c = core::connections();
    openList(c.cnTol);
    keyCheckRs = std::make_shared<db::Recordset>();
    // Only the table-direct branch sets an index. columnCheck later tells the two modes apart by
    // whether Index() is empty.
    if (c.sqlTol || core::settings().mdbIndex) {
        keyCheckRs->Open(QStringLiteral("SELECT TOP 1 * FROM uporabniki"), c.cnTol, db::adOpenKeyset,
                         db::adLockReadOnly, db::adCmdText);
    } else {
        keyCheckRs->Open(QStringLiteral("uporabniki"), c.cnTol, db::adOpenKeyset, db::adLockReadOnly,
                         db::adCmdTableDirect);
        keyCheckRs->setIndex(QStringLiteral("uporabnik"));
    }
}

bool sifuporabniki::event(QEvent *e)
{
    // The base class handles the event first, so the message box opens after the activation has
    // been processed.
    const bool r = CodeListWindow::event(e);
    if (e->type() == QEvent::WindowActivate)
        warnWhenEmpty();
    return r;
}

void sifuporabniki::warnWhenEmpty()
{
    if (rs && rs->EOF())
        ui::prompter().msgBox(
            QStringLiteral("UPORABNIKI ŠE NISO DEFINIRANI. VNOS UPORABNIKOV VPELJE ZAHTEVO PO PRIJAVI V PROGRAM OB "
                           "VSAKEM ZAGONU!\rVSAJ EN UPORABNIK MORA IMETI VPISAN NIVO 00, DRUGAČE NE BO VEČ MOŽNA "
                           "SPREMEMBA UPORABNIŠKIH NASTAVITEV!"),
            ui::vbOKOnly, QStringLiteral("Opozorilo"));
}

// Returns the number of users of this program and the number at level 00, the latter capped at 2
// because callers only ask whether there is a second one. Levels 00, 01, 00, 00, 02 give {5, 2}:
// the first loop stops after three rows and the second counts the remaining two.
std::pair<int, int> sifuporabniki::countUsers()
{
    auto r = std::make_shared<db::Recordset>();
    r->Open(QStringLiteral("Select nivo from uporabniki where tip='") + sqlQuote(core::user().programCode) +
                QStringLiteral("' "),
            core::connections().cnTol, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    int all = 0, top = 0;
    while (!r->EOF() && top < 2) {
        ++all;
        if (textOf(r->Fields(QStringLiteral("nivo")).Value()) == QLatin1String("00"))
            ++top;
        r->MoveNext();
    }
    while (!r->EOF()) {
        ++all;
        r->MoveNext();
    }
    return {all, top};
}

void sifuporabniki::columnCheck(int col, const vb::Variant &oldValue, int &cancel)
{
    const QString program = core::user().programCode;
    if (col == 0) {
        const QString name = textOf(Tabela->Columns(0).Value());
        try {
            // With an index set, the table is read again so that names added meanwhile are found.
            if (!keyCheckRs->Index().isEmpty())
                keyCheckRs->Requery();
            if (core::FindUser(*keyCheckRs, core::SeekKey::array({vb::Variant(name), vb::Variant(program)})))
                cancel = 1;
        } catch (const vb::Error &) {
            // A search that fails refuses the name, since its uniqueness could not be established.
            cancel = 1;
        }
        return;
    }
    // The other columns stay closed until the row has a user name.
    if (textOf(rs->Fields(QStringLiteral("uporabnik")).Value()).isEmpty()) {
        cancel = 1;
        return;
    }
    // TIP must hold the program code, or the new row would fall outside the list query and the
    // counts. A record count of 0 or 1 gives level 00, so the first user can administer the rest;
    // from 2 on it is 01.
    if (rs->EditMode() == db::adEditAdd) {
        rs->Fields(QStringLiteral("TIP")).setValue(program);
        rs->Fields(QStringLiteral("nivo")).setValue(rs->RecordCount() < 2 ? QStringLiteral("00") : QStringLiteral("01"));
    }
    if (col == 2) {
        const QString now = textOf(Tabela->Columns(2).Value());
        // Levels are compared as text: one the program does not know (" 3", "3", "4") would sort
        // before or after the real ones and give rights nobody meant.
        if (!core::isKnownLevel(now)) {
            ui::prompter().msgBox(QStringLiteral("Polje \"Nivo\" sprejme le nivoje 00, 01, 02 in 03, vpisano je \"%1\".")
                                      .arg(now),
                                  ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Napaka"));
            cancel = 1;
            return;
        }
        // Only lowering a 00 needs the count. With one such user, 00 to 01 is refused because the
        // count is 1; with two it is allowed.
        if (now != QLatin1String("00") && textOf(oldValue) == QLatin1String("00") && countUsers().second < 2) {
            ui::prompter().msgBox(QStringLiteral("Vsaj en uporabnik mora imeti definiran najvišji nivo (00), "
                                                 "sprememba nivoja ni dovoljena"),
                                  ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Opozorilo"));
            rs->Fields(QStringLiteral("nivo")).setValue(QStringLiteral("00"));
            cancel = 1;
        }
    }
}

// Judges the level by OriginalValue, so an unsaved change of the level in the grid does not get
// round the check. A row still being added is not stored yet and may go.
bool sifuporabniki::mayDeleteCurrent()
{
    if (rs->EditMode() == db::adEditAdd || textOf(rs->Fields(QStringLiteral("nivo")).OriginalValue()) != QLatin1String("00"))
        return true;
    const auto [all, top] = countUsers();
    // A sole user may be deleted even at level 00: {1, 1} passes, because nobody is left without
    // an administrator. {3, 1} is refused and {3, 2} passes.
    if (all >= 2 && top < 2) {
        ui::prompter().msgBox(QStringLiteral("Vsaj en uporabnik mora imeti definiran najvišji nivo (00), "
                                             "brisanje uporabnika ni dovoljena"),
                              ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Opozorilo"));
        return false;
    }
    return true;
}

void sifuporabniki::deleteCheck(int &cancel)
{
    // Without a current row there is no level to read, so the check is skipped.
    if (rs && !rs->EOF() && !rs->BOF() && !mayDeleteCurrent())
        cancel = 1;
}

void sifuporabniki::DeleteUser()
{
    if (!rs || rs->EOF() || rs->BOF())
        return;
    if (!mayDeleteCurrent())
        return;
    // The key recordset is refreshed after the deletion so that it does not keep the removed row.
    // A failure is ignored here: with an index set, columnCheck requeries before its search and
    // refuses the name if that fails.
    deleteMovingOn();
    try {
        keyCheckRs->Requery();
    } catch (const vb::Error &) {
    }
}

} // namespace codelists

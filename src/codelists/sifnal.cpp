#include "codelists/sifnal.h"

#include "codelists/codeuse.h"
#include "codelists/openwindows.h"
#include "codelists/renamecascade.h"
#include "codelists/renamejournal.h"
#include "core/dates.h"
#include "core/globals.h"
#include "core/lockretry.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "platform/db/columnsums.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/typeddate.h"
#include "platform/ui/settle.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace codelists {

namespace {
const QString kCascadeTitle = QStringLiteral("Sprememba stroškovnega mesta/Delovnega naloga");

QLabel *sumLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Box);
    l->setMinimumWidth(110);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

double sumOf(db::Recordset &rs, const char *field)
{
    const vb::Variant v = rs.Fields(QString::fromLatin1(field)).Value();
    if (v.isNull() || v.isEmpty())
        return 0;
    // A currency amount: four decimal places.
    return std::round(v.toDouble() * 10000.0) / 10000.0;
}

// Opens the sums panel's query. A factor column whose sum the database refuses (past the
// largest double) is read as Null, so that the other sums are still shown; nastavibarve names it.
void openFactorSums(db::Recordset &rs, const std::shared_ptr<db::Connection> &cn)
{
    QStringList sums;
    for (const char *f : {"FAKTOR", "FAKTOR2", "FAKTOR3"}) {
        bool held = true;
        try {
            db::requireSumsHeld(cn, QStringLiteral("nalogi"), QString::fromLatin1(f), {QStringLiteral("nalog")},
                                db::adDouble);
        } catch (const db::SumNotHeld &) {
            held = false;
        } catch (const vb::Error &) {
        }
        sums << (held ? QStringLiteral("SUM(%1) AS %1") : QStringLiteral("NULL AS %1")).arg(QString::fromLatin1(f));
    }
    if (rs.State() != 0)
        rs.Close();
    rs.setCursorLocation(db::adUseClient);
    // A limited user's sums are those of the rows the list shows them, their own centres.
    rs.Open(QStringLiteral("Select ") + sums.join(QStringLiteral(", ")) + QStringLiteral(" from nalogi ")
                + (core::costCentresRestricted() ? QStringLiteral("where true") + core::nalogiCondition() : QString()),
            cn, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
}
} // namespace

sifNAL::sifNAL(QWidget *parent) : CodeListWindow(parent)
{
    setObjectName(QStringLiteral("sifNAL"));
    setWindowTitle(QStringLiteral("Šifrant stroškovnih mest/delovnih nalogov"));
    setDesignSize(14200, 6000);
    nonEmptyFilterPreset = true;
    guardOnlyColumn = 1;
    filterSlot = 3;
    buildBar();
    Gumbi->onDescription(QStringLiteral("Brisanje"), [this] {
        if (mayDeleteCurrent())
            deleteMovingOn();
    });

    // A limited user's panel says whose centres it sums.
    Frame1 = new QGroupBox(core::costCentresRestricted()
                               ? QStringLiteral("SEŠTEVKI FAKTORJEV (%1)").arg(core::userCentresCaption())
                               : QStringLiteral("SEŠTEVKI FAKTORJEV"),
                           this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *fl = new QHBoxLayout(Frame1);
    F1 = sumLabel(Frame1, "F1");
    F2 = sumLabel(Frame1, "F2");
    F3 = sumLabel(Frame1, "F3");
    const char *captions[] = {"Faktor1:", "Faktor2:", "Faktor3:"};
    QLabel *values[] = {F1, F2, F3};
    for (int i = 0; i < 3; ++i) {
        fl->addWidget(new QLabel(QString::fromLatin1(captions[i]), Frame1));
        fl->addWidget(values[i]);
    }
    fl->addStretch(1);
    layout_->insertWidget(layout_->indexOf(Adoc1), Frame1);

    const struct {
        const char *caption, *field, *format;
        int width;
    } cols[] = {{"Nalog/strm", "nalog", "", 1100},
                {"Opis", "opis", "", 3000},
                {"Rok", "plandatum", "d.M.yy", 900},
                {"Pogodbena vrednost", "pprihodki", "###,##0.00", 2100},
                {"Odgovorni vodja", "uporabnik", "", 1800},
                {"Faktor", "Faktor", "0.########", 900},
                {"Faktor 2", "Faktor2", "0.########", 900},
                {"Faktor 3", "Faktor3", "0.########", 900},
                {"Režija", "Rezija", "", 700},
                {"Izpis", "izpis", "", 700}};
    int i = 0;
    for (const auto &c : cols) {
        auto &col = Tabela->Columns().Add(i++);
        col.setCaption(QString::fromUtf8(c.caption));
        col.setDataField(QString::fromLatin1(c.field));
        col.setNumberFormat(QString::fromUtf8(c.format));
        col.setWidth(c.width);
        if (i > 3 && i != 5)
            col.setAlignment(grid::dbgRight);
    }
    // Yes/No: a Null overhead mark reads No, a Null print mark Yes.
    Tabela->Columns(8).setBooleanTexts(QStringLiteral("DA"), QStringLiteral("NE"), QStringLiteral("NE"));
    Tabela->Columns(9).setBooleanTexts(QStringLiteral("DA"), QStringLiteral("NE"), QStringLiteral("DA"));

    sortField = QStringLiteral("nalog");
    // A renamed centre is carried into every database (renameElsewhere).
    codeTable = QStringLiteral("NALOGI");
    codeChangeCarried = true;
    listQuery = QStringLiteral("Select * from nalogi ");
    const auto &cn = core::connections().cnTol;
    try {
        sumsRs = std::make_shared<db::Recordset>();
        openFactorSums(*sumsRs, cn);
        nastavibarve();
    } catch (const vb::Error &) {
        sumsRs.reset(); // the list works without the panel
    }
    // A limited user sees the rows (codes and figures) of their own cost centres only.
    rowLimit = core::nalogiCondition();
    openList(cn);
    connect(Adoc1, &grid::DataControl::Error, this, [](int, const QString &description, int &cancelDisplay) {
        ui::prompter().msgBox(QStringLiteral("ADO napaka:") + description);
        cancelDisplay = 1;
    });
    connect(Tabela, &grid::DataGrid::AfterColUpdate, this, [this](int) {
        if (std::exchange(codeStored_, false)) {
            showStoredCode();
        } else {
            try {
                // Another user's write may hold the database longer than the lock wait: the user
                // may try again or cancel, and the typed row stays in the grid.
                core::retryWhileLocked([&] {
                    if (rs->EditMode() != db::adEditNone)
                        rs->Update();
                }, QStringLiteral("Tabela"));
            } catch (const vb::Error &e) {
                tellRowNotWritten(e);
            }
        }
        ui::yieldToUser();
        if (sumsRs) {
            try {
                openFactorSums(*sumsRs, core::connections().cnTol);
                nastavibarve();
            } catch (const vb::Error &) {
            }
        }
    });
}

void sifNAL::nastavibarve()
{
    if (!sumsRs || sumsRs->EOF())
        return;
    const char *fields[] = {"faktor", "faktor2", "faktor3"};
    const char *captions[] = {"Faktor", "Faktor 2", "Faktor 3"};
    QLabel *labels[] = {F1, F2, F3};
    QStringList refused;
    for (int i = 0; i < 3; ++i) {
        // Factors whose sum cannot be held show no figure: the column and its rows are named.
        try {
            db::requireSumsHeld(core::connections().cnTol, QStringLiteral("nalogi"), QString::fromLatin1(fields[i]),
                                {QStringLiteral("nalog")}, db::adDouble, QString::fromUtf8(captions[i]));
        } catch (const db::SumNotHeld &e) {
            labels[i]->setText(QString());
            labels[i]->setToolTip(e.description());
            labels[i]->setStyleSheet(QStringLiteral("color: rgb(255,0,0);"));
            refused << e.description();
            continue;
        } catch (const vb::Error &) {
        }
        labels[i]->setToolTip(QString());
        const vb::Variant v = sumsRs->Fields(QString::fromLatin1(fields[i])).Value();
        // The sum as the regional settings write a number ("0,75").
        labels[i]->setText(v.isNull() ? QString() : vb::CStr(vb::Variant(v.toDouble())));
        // Blue when the factors share the whole company's overhead, red when not; the sum of a
        // limited user's centres is a part of it and is shown plain.
        const bool one = sumOf(*sumsRs, fields[i]) == 1.0;
        labels[i]->setStyleSheet(core::costCentresRestricted() ? QStringLiteral("color: rgb(0,0,0);")
                                 : one                         ? QStringLiteral("color: rgb(0,0,255);")
                                                               : QStringLiteral("color: rgb(255,0,0);"));
    }
    const QString told = refused.join(QLatin1Char('\n'));
    if (!told.isEmpty() && told != toldSums_)
        ui::prompter().msgBox(told, ui::vbExclamation, QStringLiteral("Napaka"));
    toldSums_ = told;
}

void sifNAL::showStoredCode()
{
    // The rename stored the row's new code with the other databases: the list reads the row as
    // it is stored now and stays on it.
    try {
        const QString code = core::NzString(rs->Fields(QStringLiteral("nalog")).Value());
        rs->CancelUpdate();
        rs->Requery();
        rs->Find(QStringLiteral("nalog='") + sqlQuote(code) + QStringLiteral("'"));
        if (rs->EOF() && rs->RecordCount() > 0)
            rs->MoveFirst();
    } catch (const vb::Error &e) {
        ui::prompter().msgBox(gridErrorText(static_cast<int>(e.number()), e.description()), ui::vbOKOnly,
                              QStringLiteral("Tabela"));
    }
}

QStringList sifNAL::groupMembers(const std::shared_ptr<db::Connection> &cn, const QString &code)
{
    return codelists::groupMembers(cn, QStringLiteral("NALOGI"), code);
}

void sifNAL::deleteCheck(int &cancel)
{
    if (!mayDeleteCurrent())
        cancel = 1;
}

QString sifNAL::groupRefusal(const QString &code, const QStringList &members, bool renaming)
{
    const int shown = 10;
    QString list = QStringList(members.mid(0, shown)).join(QStringLiteral(", "));
    if (members.size() > shown)
        list += QStringLiteral(" ...");
    QString text = QStringLiteral("Šifre %1 ni mogoče %2, ker je v uporabi:\r\n"
                                  "skupina stroškovnih mest %1: %3 (vrstic: %4)")
                       .arg(code, renaming ? QStringLiteral("spremeniti") : QStringLiteral("brisati"), list)
                       .arg(members.size());
    if (!renaming)
        return text;
    // The rows that read the code as its group (an indicator's centre): renamed alone, they would
    // read a group without its centres.
    QList<CodeUse> prefixed;
    try {
        for (const CodeUse &u : codeUses(core::connections().cnTol, QStringLiteral("NALOGI"), QStringLiteral("nalog"),
                                         code))
            if (u.prefix)
                prefixed << u;
    } catch (const vb::Error &) {
    }
    if (!prefixed.isEmpty())
        text += QStringLiteral("\r\nskupino z njenimi mesti berejo:\r\n") + usesText(prefixed);
    return text + QStringLiteral("\r\nSkupino preimenujte tako, da najprej preimenujete njena mesta.");
}

bool sifNAL::mayDeleteCurrent()
{
    if (!rs || rs->State() != db::adStateOpen || rs->EditMode() == db::adEditAdd || rs->EOF() || rs->BOF())
        return true; // a new row, or none: nothing of it is stored
    QString code;
    try {
        code = core::NzString(rs->Fields(QStringLiteral("nalog")).Value());
    } catch (const vb::Error &) {
        return true;
    }
    if (code.trimmed().isEmpty())
        return true;
    // The group is read from the whole list, whatever rows the user's condition or a filter shows.
    QStringList members;
    try {
        members = groupMembers(core::connections().cnTol, code);
    } catch (const vb::Error &e) {
        ui::prompter().msgBox(QStringLiteral("Ni mogoče preveriti, ali je %1 skupina stroškovnih mest, zato ni bila "
                                             "izbrisana.\r\n")
                                      .arg(code)
                                  + e.description(),
                              ui::vbOKOnly | ui::vbExclamation, windowTitle());
        return false;
    }
    if (!members.isEmpty()) {
        ui::prompter().msgBox(groupRefusal(code, members, false), ui::vbOKOnly | ui::vbExclamation, windowTitle());
        return false;
    }
    return true;
}

void sifNAL::typing(int col, int &keyAscii)
{
    if (keyAscii == '.' && col > 2)
        keyAscii = ',';
}

bool sifNAL::renameElsewhere(const QString &oldCode, const QString &newCode)
{
    // The new code must be usable before anything elsewhere is changed.
    if (newCode.trimmed().isEmpty()) {
        ui::prompter().msgBox(QStringLiteral("Nova šifra stroškovnega mesta/DN ne sme biti prazna!"), ui::vbOKOnly,
                              kCascadeTitle);
        return false;
    }
    auto check = std::make_shared<db::Recordset>();
    check->Open(QStringLiteral("Select nalog from nalogi where nalog='") + sqlQuote(newCode) + QStringLiteral("' "),
                core::connections().cnTol, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    // The code compares without regard to letter case: the row being renamed (a change of letter
    // case only) is found as well and does not count.
    bool taken = false;
    for (; !check->EOF() && !taken; check->MoveNext())
        taken = core::NzString(check->Fields(QStringLiteral("nalog")).Value()) != oldCode;
    check->Close();
    if (taken) {
        ui::prompter().msgBox(QStringLiteral("Stroškovno mesto/DN ") + newCode + QStringLiteral(" že obstaja!"),
                              ui::vbOKOnly, kCascadeTitle);
        return false;
    }
    // A group head is read with the centres below it (the statement's levels, the indicators, the
    // users' limits): renamed alone, its rows would stand for a group without centres. It is
    // refused as its delete is, naming the group.
    QStringList members;
    try {
        members = groupMembers(core::connections().cnTol, oldCode);
    } catch (const vb::Error &e) {
        ui::prompter().msgBox(QStringLiteral("Ni mogoče preveriti, ali je %1 skupina stroškovnih mest, zato ni bila "
                                             "spremenjena.\r\n")
                                      .arg(oldCode)
                                  + e.description(),
                              ui::vbOKOnly | ui::vbExclamation, kCascadeTitle);
        return false;
    }
    if (!members.isEmpty()) {
        ui::prompter().msgBox(groupRefusal(oldCode, members, true), ui::vbOKOnly | ui::vbExclamation, kCascadeTitle);
        keepStoredCode(vb::Variant(oldCode));
        return false;
    }
    // A condition that names the centre (a user's limit, the firm's filter) is a text the rename
    // cannot rewrite safely: the centre keeps its code until the condition is mended.
    QList<CodeUse> conditions;
    try {
        conditions = conditionUses(QStringLiteral("NALOGI"), oldCode);
    } catch (const vb::Error &e) {
        ui::prompter().msgBox(QStringLiteral("Ni mogoče prebrati pogojev, ki navajajo stroškovna mesta, zato %1 ni bilo "
                                             "spremenjeno.\r\n")
                                      .arg(oldCode)
                                  + e.description(),
                              ui::vbOKOnly | ui::vbExclamation, kCascadeTitle);
        return false;
    }
    if (!conditions.isEmpty()) {
        ui::prompter().msgBox(QStringLiteral("Šifre %1 ni mogoče spremeniti, ker jo navajajo pogoji:\r\n").arg(oldCode)
                                  + usesText(conditions)
                                  + QStringLiteral("\r\nPogoje najprej popravite, nato spremenite šifro."),
                              ui::vbOKOnly | ui::vbExclamation, kCascadeTitle);
        keepStoredCode(vb::Variant(oldCode));
        return false;
    }
    // A rename an earlier session left unfinished is finished first: a second one over a firm
    // split between two codes would leave it split.
    if (!finishUnfinishedRenames(kCascadeTitle))
        return false;
    if (!ui::prompter().askYesNo(QStringLiteral("Ali želite spremeniti stroškovno mesto/DN v vseh tabelah."),
                                 kCascadeTitle)) {
        // The code alone would leave every posting, document and plan with a centre that no
        // longer exists: the row keeps its code.
        Tabela->Columns(0).setValue(vb::Variant(oldCode));
        return true;
    }
    activateWindow();
    // The code list's own row is renamed with the rest, in the same change: a database that
    // refuses (another user holding it, a read-only file) leaves every one of them as it was.
    // The grid then writes the row's new code once more, which changes nothing.
    const auto &cn = core::connections().cnTol;
    const int lockWait = cn && cn->State() == db::adStateOpen ? cn->CommandTimeout() : 0;
    const auto databases = cascadeDatabases(renameTargets(), oldCode, newCode);
    const CatalogueList &centres = *catalogueList(QStringLiteral("NALOGI"));
    CascadeResult r;
    for (;;) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Under the rename's journal, the settings keys that hold the centre with it.
        r = runRename(centres, databases, oldCode, newCode, lockWait);
        QApplication::restoreOverrideCursor();
        if (r.failed.isEmpty() || !r.changed.isEmpty())
            break;
        const QString why = QStringLiteral("Sprememba v bazi \"") + r.failed
            + QStringLiteral("\" ni uspela, zato ni bila spremenjena nobena baza.\r\n") + r.error;
        // Another user holds a database: the user may try again, or cancel with the typed code
        // still in the cell.
        if (core::isLockedError(r.errorNumber)) {
            if (core::askRetryLocked(why, kCascadeTitle))
                continue;
            return false;
        }
        ui::prompter().msgBox(why, ui::vbOKOnly | ui::vbCritical, kCascadeTitle);
        return false;
    }
    // The code list's row was renamed with the rest: the grid takes it as stored.
    codeStored_ = r.changed.contains(databases.front().name);
    if (r.failed.isEmpty()) {
        // The program's other open windows read their rows again; one with an edit under way is
        // named, so that its user knows why its row cannot be stored.
        const QStringList left = rereadOpenWindows(this, tablesWrittenFor(centres));
        if (!left.isEmpty())
            ui::prompter().msgBox(QStringLiteral("Stroškovno mesto %1 je preimenovano v %2. Okna, v katerih se zapis "
                                                 "ravno ureja, imajo še staro šifro; zaprite jih brez shranjevanja in "
                                                 "jih odprite znova: %3.")
                                      .arg(oldCode, newCode, left.join(QStringLiteral(", "))),
                                  ui::vbOKOnly | ui::vbExclamation, kCascadeTitle);
    }
    if (!r.failed.isEmpty()) {
        const QString changed = r.changed.isEmpty() ? QStringLiteral("nobena") : r.changed.join(QStringLiteral(", "));
        ui::prompter().msgBox(QStringLiteral("Sprememba v bazi \"") + r.failed +
                                  QStringLiteral("\" ni uspela, ta baza je ostala nespremenjena.\r\n") + r.error +
                                  QStringLiteral("\r\nSpremenjene baze: ") + changed
                                  + (r.changed.isEmpty() ? QString()
                                                         : QStringLiteral("\r\nProgram bo preimenovanje dokončal ob "
                                                                          "naslednjem odprtju podjetja.")),
                              ui::vbOKOnly | ui::vbCritical, kCascadeTitle);
    }
    return true;
}

namespace {

QString sqlText(QString s) { return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

// Whether the user's condition admits the centre `newCode` would be: the row of `oldCode` with the
// new code in it (a renamed centre), or a row holding nothing but the code (a new one, whose other
// cells are not stored yet). Throws vb::Error when the condition cannot be read.
bool conditionAdmits(const QString &newCode, const QString &oldCode)
{
    const QString condition = core::costCentreCondition();
    if (condition.isEmpty())
        return true;
    const auto &cn = core::connections().cnTol;
    db::Recordset columns;
    columns.setCursorLocation(db::adUseClient);
    columns.Open(QStringLiteral("SELECT * FROM NALOGI WHERE 1=0"), cn, db::adOpenStatic, db::adLockReadOnly,
                 db::adCmdText);
    const bool renamed = oldCode > QStringLiteral(" ");
    QStringList select;
    for (int i = 0; i < columns.Fields().Count(); ++i) {
        const QString name = columns.Fields().Item(i).Name();
        const QString column = QLatin1Char('[') + name + QLatin1Char(']');
        if (name.compare(QStringLiteral("nalog"), Qt::CaseInsensitive) == 0)
            select << sqlText(newCode) + QStringLiteral(" AS ") + column;
        else
            select << (renamed ? column : QStringLiteral("NULL AS ") + column);
    }
    const QString row = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) +
                        (renamed ? QStringLiteral(" FROM NALOGI WHERE nalog = ") + sqlText(oldCode)
                                 : QStringLiteral(" FROM (SELECT count(*) AS n FROM NALOGI) AS one"));
    db::Recordset rs;
    rs.setCursorLocation(db::adUseClient);
    rs.Open(QStringLiteral("SELECT count(*) AS n FROM (") + row + QStringLiteral(") AS NALOGI WHERE (") + condition +
                QStringLiteral(")"),
            cn, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    return !rs.EOF() && vb::CLng(rs.Fields(QStringLiteral("n")).Value()) > 0;
}

} // namespace

void sifNAL::columnCheck(int col, const vb::Variant &oldValue, int &cancel)
{
    codeStored_ = false;
    if (col == 0) {
        const vb::Variant v = Tabela->Columns(0).Value();
        const QString newCode = v.isNull() || v.isEmpty() ? QString() : v.toString();
        const QString oldCode = oldValue.isNull() || oldValue.isEmpty() ? QString() : oldValue.toString();
        // A blank before or after a code makes another code of it, which no posting typed
        // without it names, and which falls out of its group and its sector (the first
        // characters of the code): refused by the field's name, new or renamed.
        if (newCode != newCode.trimmed() && !newCode.trimmed().isEmpty()) {
            ui::prompter().msgBox(QStringLiteral("Šifra v polju \"Nalog/strm\" ne sme imeti presledkov na začetku ali "
                                                 "na koncu: \"%1\".")
                                      .arg(newCode),
                                  ui::vbOKOnly | ui::vbExclamation, windowTitle());
            cancel = 1;
            return;
        }
        // A rename reorganises the company's centres (it moves their postings into another group,
        // another user's figures): only a user without a condition renames one. The database
        // layer refuses a limited user's change of the list itself too; this says so before
        // anything is asked.
        if (oldCode != newCode && oldCode > QStringLiteral(" ") && core::costCentresRestricted()) {
            ui::prompter().msgBox(QStringLiteral("Stroškovnega mesta %1 ne morete preimenovati v %2: preimenovanje prenese "
                                                 "knjižbe in prodajo stroškovnega mesta v drugo skupino stroškovnih mest, "
                                                 "tudi med podatke drugih uporabnikov, zato ga lahko naredi le uporabnik "
                                                 "brez omejitve stroškovnih mest.")
                                      .arg(oldCode.trimmed(), newCode.trimmed()),
                                  ui::vbOKOnly | ui::vbExclamation, windowTitle());
            cancel = 1;
            return;
        }
        // A limited user's new centre stays among the user's centres: a code the user's
        // condition does not admit is refused by name before anything is written.
        if (oldCode != newCode && newCode > QStringLiteral(" ") && core::costCentresRestricted()) {
            bool admitted = false;
            try {
                admitted = conditionAdmits(newCode, oldCode);
            } catch (const vb::Error &e) {
                ui::showErrorBox(e);
                cancel = 1;
                return;
            }
            if (!admitted) {
                ui::prompter().msgBox(core::costCentreRefusal(newCode), ui::vbOKOnly | ui::vbExclamation,
                                      windowTitle());
                cancel = 1;
                return;
            }
        }
        if (oldCode != newCode && oldCode > QStringLiteral(" ")) {
            if (!renameElsewhere(oldCode, newCode))
                cancel = 1;
        }
    } else if (col == 2) {
        vb::Variant v = Tabela->Columns(2).Value();
        const QString text = Tabela->Columns(2).Text();
        if (text.trimmed().isEmpty())
            return;
        if (v.type() != vb::VarType::Date) {
            // Read by the one reader of typed dates, refused by the column's name.
            const vb::TypedDate d = vb::readTypedDate(text);
            if (!d.ok()) {
                ui::prompter().msgBox(vb::typedDateRefusal(d.empty() ? vb::TypedDate{vb::TypedDateFault::NotDate, {}} : d,
                                                           Tabela->Columns(2).Caption(), text),
                                      ui::vbOKOnly | ui::vbExclamation, windowTitle());
                cancel = 1;
                return;
            }
            // The cell takes the date read in place of the typed text; the update goes on, so
            // the date is stored with the row as any other cell is, not only when the row is left
            // (closing the window would lose it).
            Tabela->Columns(2).setValue(vb::Variant(d.date));
        }
    }
}

} // namespace codelists

/*
 * Runs the grid window in which the chart of accounts is edited, refusing entries and deletions
 * that would break the accounts' hierarchy or the indicators that name an account. The constructor
 * sets up the columns, opens the list and then two separate look-up recordsets, one for accounts
 * and one for kinds. A typed cell goes through columnCheck, which searches those recordsets, and a
 * row through rowCheck. Both deletion paths, the toolbar button and deleteCheck, meet in
 * mayDeleteCurrent, which looks for the account in the indicators of each own database. Without
 * the kinds table the window still opens, and vspMissing_ keeps the reason for later refusals.
 */
#include "codelists/sifkonti.h"

#include "codelists/codeuse.h"
#include "codelists/renamecascade.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/keypreview.h"
#include "platform/grid/toolbar.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>

namespace codelists {

namespace {
const QString kNapaka = QStringLiteral("Napaka");

void box(const QString &text, const QString &title = kNapaka)
{
    ui::prompter().msgBox(text, ui::vbOKOnly, title);
}

QString tooLong(int limit)
{
    return QStringLiteral("Dolžina polja presega maksimalno dolžino! (%1) ").arg(limit);
}

// Null, Empty and a zero-length text count as blank, but a text of spaces does not: currentAccount
// trims for that case itself.
bool blankValue(const vb::Variant &v)
{
    return v.isNull() || v.isEmpty() || v.toString().isEmpty();
}
} // namespace

sifkonti::sifkonti(QWidget *parent) : CodeListWindow(parent)
{
    setObjectName(QStringLiteral("sifkonti"));
    setWindowTitle(QStringLiteral("Kontni načrt"));
    setDesignSize(8040, 4470);
    upperCaseTyping = true;
    freeTextColumns = {1};
    filterSlot = 6;
    buildMenu();
    buildBar(QStringLiteral("Novi konto"));
    Gumbi->onDescription(QStringLiteral("Novi"), [this] { Novi(); });
    Gumbi->onDescription(QStringLiteral("Brisanje"), [this] {
        if (mayDeleteCurrent())
            DeleteCurrentRow();
    });
    // The key code arrives by reference and is zeroed, so that Insert is not handled a second time
    // after the new row is begun.
    connect(Tabela, &grid::DataGrid::KeyDown, this, [this](int &keyCode, int) {
        if (keyCode == grid::vbkey::Insert) {
            keyCode = 0;
            Novi();
        }
    });

    // The kind is kept in one column per variant, so the field name is put together from the
    // setting: a setting of "X" would bind the column to OBOLX.
    const QString obolField = QStringLiteral("OBOL") + core::settings().obolIzbrani;
    // The order here fixes the column indexes. columnCheck and the length limits below address the
    // columns by number (0 code, 1 name, 2 to 9 one-letter marks, 10 kind), so an entry moved or
    // inserted means changing those numbers too.
    const struct {
        const char *caption;
        QString field;
        int width;
    } cols[] = {{"Konto", QStringLiteral("Konto"), 900},
                {"Naziv", QStringLiteral("Naziv"), 3000},
                {"Stran  O/N", QStringLiteral("Stran"), 1150},
                {"Sal D/N", QStringLiteral("Saldakonti"), 950},
                {"Dev D/N", QStringLiteral("devizni"), 950},
                {"STM/NAL D/N", QStringLiteral("strmnalog"), 1450},
                {"VALUTA D/K", QStringLiteral("vnosval"), 1300},
                {"ŠTEV.RAČ D/K", QStringLiteral("vnosstevrac"), 1500},
                {"KLJUC B/D", QStringLiteral("stevdokkljuc"), 1200},
                {"VEZA B/D", QStringLiteral("stevdokveza"), 1100},
                {"VRSTA PO (OBOL)", obolField, 1500},
                {"rez1", QStringLiteral("rez1"), 800},
                {"rez2", QStringLiteral("rez2"), 800},
                {"rez3", QStringLiteral("rez3"), 800}};
    int i = 0;
    for (const auto &c : cols) {
        auto &col = Tabela->Columns().Add(i++);
        col.setCaption(QString::fromUtf8(c.caption));
        col.setDataField(c.field);
        col.setWidth(c.width);
    }
    // The typing stops where the checks of the code, the name and the kind do.
    Tabela->Columns(0).setMaxLength(8);
    Tabela->Columns(1).setMaxLength(40);
    Tabela->Columns(10).setMaxLength(7);

    // openList is given only the connection, so the sort field, the table and the query have to be
    // set before it is called.
    sortField = QStringLiteral("KONTO");
    codeTable = QStringLiteral("KONTI");
    listQuery = QStringLiteral("Select * from KONTI ");
    const auto &c = core::connections();
    const bool mdbIndex = core::settings().mdbIndex;
    openList(c.cnTol, true);
    // The look-ups have a recordset of their own, so that searching for a code does not move the
    // list's current row. Only the direct table opening sets an index, and columnCheck tells the
    // two ways apart by it.
    keyCheckRs = std::make_shared<db::Recordset>();
    if (c.sqlTol || mdbIndex) {
        keyCheckRs->Open(QStringLiteral("SELECT TOP 1 * FROM Konti"), c.cnTol, db::adOpenKeyset, db::adLockReadOnly,
                         db::adCmdText);
    } else {
        keyCheckRs->Open(QStringLiteral("Konti"), c.cnTol, db::adOpenKeyset, db::adLockReadOnly, db::adCmdTableDirect);
        keyCheckRs->setIndex(QStringLiteral("Konti"));
    }
    const QString vspTable = core::settings().obolVspTable;
    vspCheckRs = std::make_shared<db::Recordset>();
    try {
        // The kinds are read over the general ledger's connection, so it is that database's server
        // flag that decides here, not the code list's.
        if (c.sqlGK || mdbIndex) {
            vspCheckRs->Open(QStringLiteral("SELECT TOP 1 * FROM ") + vspTable, c.cnGK, db::adOpenKeyset,
                             db::adLockReadOnly, db::adCmdText);
        } else {
            vspCheckRs->Open(vspTable, c.cnGK, db::adOpenKeyset, db::adLockReadOnly, db::adCmdTableDirect);
            vspCheckRs->setIndex(QStringLiteral("PrimaryKey"));
        }
    } catch (const vb::Error &e) {
        // The chart opens without the kinds: the kind column cannot be checked until the table
        // is there again (a kind typed meanwhile is refused with the same reason).
        vspCheckRs.reset();
        vspMissing_ = kindsTableMissing(vspTable, e);
        box(vspMissing_);
    }
}

QString sifkonti::currentAccount() const
{
    // The order of the tests matters: the recordset must exist and be open before its edit mode
    // and position are asked for.
    if (!rs || rs->State() != db::adStateOpen || rs->EditMode() == db::adEditAdd || rs->EOF() || rs->BOF())
        return {};
    const vb::Variant v = rs->Fields(QStringLiteral("Konto")).Value();
    return blankValue(v) || v.toString().trimmed().isEmpty() ? QString() : v.toString();
}

void sifkonti::deleteCheck(int &cancel)
{
    if (!mayDeleteCurrent())
        cancel = 1;
}

bool sifkonti::mayDeleteCurrent()
{
    const QString code = currentAccount();
    // With no stored code there is nothing an indicator could name, so the deletion goes ahead
    // without opening any database.
    return code.isEmpty() || !refuseIndicatorAccount(code);
}

// Counts the uses in all the own databases before telling the user, so that one message names
// every place. True means "do not delete", also when the check itself failed.
bool sifkonti::refuseIndicatorAccount(const QString &code)
{
    QList<CodeUse> uses;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Quotes are doubled so that the code stays one SQL text: 12'0 becomes '12''0'. Trimming
        // and upper case on both sides let " 12a" match "12A".
        const QString literal = QLatin1Char('\'') + QString(code.trimmed()).replace(QLatin1Char('\''), QStringLiteral("''"))
                                + QLatin1Char('\'');
        for (const QString &own : renameTargets().own) {
            auto cn = db::Connection::create();
            cn->Open(own);
            // An own database without this table has no indicators to name the account and is
            // passed over.
            if (db::tableExists(cn, QStringLiteral("KAZALNIKI"))) {
                auto r = cn->ExecuteRecordset(QStringLiteral("SELECT COUNT(*) FROM KAZALNIKI WHERE UCASE(TRIM(KONTO)) = UCASE(") +
                                              literal + QLatin1Char(')'));
                const long n = r->EOF() ? 0 : vb::CLng(r->Fields(0).Value());
                r->Close();
                if (n > 0) {
                    const QString file = QFileInfo(cn->databaseFile()).fileName();
                    uses << CodeUse{file.isEmpty() ? QStringLiteral("lastna baza") : QStringLiteral("lastna baza ") + file,
                                    QStringLiteral("KAZALNIKI"), QStringLiteral("KONTO"), n};
                }
            }
            cn->Close();
        }
    } catch (const vb::Error &e) {
        // The wait cursor is taken off before the message is shown, and once on either path, since
        // override cursors stack.
        QApplication::restoreOverrideCursor();
        box(QStringLiteral("Ni mogoče preveriti, ali je konto %1 v uporabi v kazalnikih poslovanja, zato ni bil "
                           "izbrisan.\r\n")
                    .arg(code)
                + e.description(),
            windowTitle());
        return true;
    }
    QApplication::restoreOverrideCursor();
    if (uses.isEmpty())
        return false;
    tellCodeInUse(code, uses, true);
    return true;
}

QString sifkonti::kindsTableMissing(const QString &table, const vb::Error &e)
{
    QString database = core::settings().gkConnStr;
    // Takes what follows the first matching key up to the next semicolon: "Provider=P;Data
    // Source=C:\data\gk.mdb;Mode=Read" gives C:\data\gk.mdb.
    static const QRegularExpression source(QStringLiteral("(?:Data Source|Initial Catalog|Database)\\s*=\\s*([^;]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (const auto m = source.match(database); m.hasMatch())
        database = m.captured(1).trimmed();
    return QStringLiteral("Tabele vrst stroškov/prihodkov %1 v bazi glavne knjige %2 ni mogoče odpreti, zato vrst "
                          "ni mogoče preveriti ne izbrati.")
               .arg(table, QDir::toNativeSeparators(database))
        + QLatin1Char('\r') + e.description();
}

void sifkonti::columnCheck(int c, const vb::Variant &, int &cancel)
{
    // Calling fail marks the cell as refused but does not leave columnCheck; a branch that must
    // stop there returns by itself.
    auto fail = [&](const QString &text, const QString &title = kNapaka) {
        box(text, title);
        cancel = 1;
    };
    // Look-ups see rows added in this session.
    auto findAccount = [this](const QString &key) {
        try {
            if (keyCheckRs->Index().isEmpty() == false)
                keyCheckRs->Requery();
            return core::FindAccount(*keyCheckRs, core::SeekKey(key));
        } catch (const vb::Error &e) {
            box(e.description());
            return false;
        }
    };
    // Tested whichever column was edited, so no other cell is accepted in a row that has no code
    // yet.
    if (Tabela->Columns(0).Text().isEmpty())
        fail(QStringLiteral("Konto ne sme biti prazen!"));
    const vb::Variant value = Tabela->Columns(c).Value();
    const QString v = blankValue(value) ? QString() : value.toString();
    if (c == 0) {
        if (findAccount(v))
            fail(QStringLiteral("Konto že obstaja v šifrantu!"));
        else if (v.size() > 8)
            fail(tooLong(8));
        // The chart grows from the top down. A code of four or more characters needs its first
        // three (1200 needs 120), one of two or three needs the code one shorter (120 needs 12, 12
        // needs 1), and a single character needs no parent.
        if (v.size() > 3) {
            if (!findAccount(v.left(3)))
                fail(QStringLiteral("Ne obstaja tromestni sintetični konto!"));
        } else if (v.size() > 1) {
            if (!findAccount(v.left(v.size() - 1)))
                fail(QStringLiteral("Ne obstaja ustrezen sintetični konto!"));
        }
    } else if (c == 1) {
        if (v.size() > 40)
            fail(tooLong(40));
    } else if (c >= 2 && c <= 9) {
        // The length has to be settled first, because the tests below look for the value inside a
        // text: "ON" would be found in "ON " and pass. An empty value is found in any text, so a
        // mark may be left blank.
        if (v.size() > 1) {
            fail(tooLong(1));
            return;
        }
        if (c == 2) {
            if (!QStringLiteral("ON ").contains(v))
                fail(QStringLiteral("Vnesi O-obe strani,N-ne knjiži se"));
        } else if (c <= 5) {
            if (!QStringLiteral("DN ").contains(v))
                fail(QStringLiteral("Vnesi D-da/N-ne"));
        } else if (!QStringLiteral("BD ").contains(v)) {
            fail(QStringLiteral("Vnesi B-v breme/D-v dobro"), QStringLiteral("Napaka!"));
        }
    } else if (c == 10) {
        if (v.size() > 7)
            fail(tooLong(7));
        // Must come before the search, which dereferences the recordset the constructor drops when
        // the kinds table cannot be opened.
        if (!vspCheckRs) {
            fail(vspMissing_);
            return;
        }
        bool found = false;
        try {
            // A search that fails leaves found false, so a kind that could not be checked is
            // refused as an unknown one is.
            found = core::FindVsp(*vspCheckRs, core::SeekKey(v));
        } catch (const vb::Error &e) {
            box(e.description());
        }
        if (!found)
            fail(QStringLiteral("Šifra ne obstaja v šifrantu vrste prihodkov/odhodkov"), QString());
    }
}

void sifkonti::rowCheck(int &cancel)
{
    // Catches the row whose code cell was never edited, which columnCheck has had no occasion to
    // test.
    if (blankValue(Tabela->Columns(0).Value())) {
        box(QStringLiteral("Konto ne sme biti prazen!"), QStringLiteral("Napaka!"));
        cancel = 1;
    }
}

} // namespace codelists

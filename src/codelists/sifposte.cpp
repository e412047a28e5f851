/*
 * Shows the KRAJI table as an editable grid of postal codes and places, and guards what is typed
 * into it. The constructor names the table, query and sort field before openList uses them, then
 * opens keyCheckRs, a second recordset on the same table. columnCheck looks for duplicates there,
 * so the row position of the displayed rs is not disturbed. The Insert key reaches NovVnos through
 * an application-wide event filter.
 */
#include "codelists/sifposte.h"

#include "core/globals.h"
#include "core/lookups.h"
#include "platform/db/connection.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"

#include <QApplication>
#include <QKeyEvent>

namespace codelists {

sifposte::sifposte(QWidget *parent) : CodeListWindow(parent)
{
    setObjectName(QStringLiteral("sifposte"));
    setWindowTitle(QStringLiteral("Šifrant poštnih številk"));
    setDesignSize(5415, 5250);
    gridMemory = true;
    fullNewRow = true;
    nonEmptyFilterPreset = true;
    filterSlot = 3;
    buildBar();
    Gumbi->onDescription(QStringLiteral("Brisanje"), [this] { deleteMovingOn(); });

    auto &c0 = Tabela->Columns().Add(0);
    c0.setCaption(QStringLiteral("Pošta"));
    c0.setDataField(QStringLiteral("Posta"));
    c0.setWidth(1200);
    auto &c1 = Tabela->Columns().Add(1);
    c1.setCaption(QStringLiteral("Kraj"));
    c1.setDataField(QStringLiteral("Kraj"));
    c1.setWidth(3600);

    sortField = QStringLiteral("Posta");
    codeTable = QStringLiteral("KRAJI");
    listQuery = QStringLiteral("Select * from kraji ");
    const auto &cn = core::connections().cnPart;
    openList(cn);
    keyCheckRs = std::make_shared<db::Recordset>();
    // An index can be set only on a table opened directly; the other branch reads an ordered
    // SELECT and sets none. columnCheck hands either kind to SeekEqual.
    if (core::settings().mdbIndex || core::connections().sqlPart) {
        keyCheckRs->Open(QStringLiteral("SELECT * FROM KRAJI ORDER BY POSTA"), cn, db::adOpenDynamic,
                         db::adLockOptimistic, db::adCmdText);
    } else {
        keyCheckRs->Open(QStringLiteral("Kraji"), cn, db::adOpenKeyset, db::adLockOptimistic, db::adCmdTableDirect);
        keyCheckRs->setIndex(QStringLiteral("Posta"));
    }
    // Insert starts a new row wherever the focus is in the window.
    qApp->installEventFilter(this);
}

bool sifposte::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Insert) {
        // The filter sees key presses of the whole application, so the target must be this window
        // or a widget inside it. A target that is not a widget, such as the QWindow that receives
        // the key first, casts to null and passes on.
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && (w == this || isAncestorOf(w)) && isActiveWindow()) {
            NovVnos();
            return true;
        }
    }
    return CodeListWindow::eventFilter(watched, event);
}

void sifposte::columnCheck(int col, const vb::Variant &, int &cancel)
{
    if (col == 0) {
        const vb::Variant value = Tabela->Columns(0).Value();
        // Rows added in this session are seen too.
        try {
            keyCheckRs->Requery();
        } catch (const vb::Error &) {
        }
        const QString text = value.isNull() || value.isEmpty() ? QString() : value.toString();
        // An empty code is refused like a duplicate. When the Requery above fails, the search is
        // still tried.
        if (text.isEmpty() || core::SeekEqual(*keyCheckRs, core::SeekKey(text)))
            cancel = 1;
        return;
    }
    // The other column can be edited only once the row has its code.
    const vb::Variant posta = rs->Fields(QStringLiteral("Posta")).Value();
    if (posta.isNull() || posta.isEmpty() || posta.toString().isEmpty())
        cancel = 1;
}

} // namespace codelists

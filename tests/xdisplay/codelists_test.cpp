// The code lists on a real display: a cell typed with real keys and the window closed at once
// with Alt+F4 through the window manager; what was typed is stored.
#include "xdisplay/realinput.h"

#include "codelists/codelistwindow.h"
#include "codelists/sifnal.h"
#include "codelists/sifvsp.h"
#include "core/globals.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"
#include "support/demofirm.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Reads through a connection of its own, so the answer comes from the database file and not from
// the recordset of the window under test. Gives the first field of the first row, or an empty
// string when no row matches.
QString storedText(const QString &file, const QString &sql)
{
    auto cn = db::Connection::create();
    cn->Open(testsupport::demoJet(file));
    auto rs = cn->ExecuteRecordset(sql);
    const QString v = rs->EOF() ? QString() : rs->Fields(0).Value().toString();
    cn->Close();
    return v;
}

// Types into a cell of the first row and closes the window with Alt+F4; the first row's key.
QString typeAndClose(codelists::CodeListWindow &w, int col, const QString &text, const char *keyField)
{
    w.show();
    if (!xdisplay::activate(&w))
        return {};
    // The key is read before the typing, while the recordset stands on the row that grid row 0 is
    // clicked for; the caller finds the stored row by it.
    w.rs->MoveFirst();
    const QString key = w.rs->Fields(QString::fromLatin1(keyField)).Value().toString();
    grid::DataGrid *g = w.Tabela;
    xdisplay::click(g->viewport(), g->visualRect(g->model()->index(0, col)).center());
    // The click arrives through the window system, so keys sent before the grid has moved to the
    // column could land in another cell.
    xdisplay::waitUntil([g, col] { return g->Col() == col; });
    xdisplay::type(text);
    xdisplay::drain();
    // No Enter or Tab was sent: the cell must still be open here, or the test would not show that
    // closing writes it.
    EXPECT_TRUE(g->EditActive());
    xdisplay::keys("alt+F4");
    EXPECT_TRUE(xdisplay::waitUntil([&w] { return !w.isVisible(); }));
    return key;
}

} // namespace

TEST(CodeListsOnRealDisplay, AltF4WritesTheCellBeingTyped)
{
    QTemporaryDir dir;
    testsupport::writeDemoFirm(dir.path(), 300);
    testsupport::openDemoFirm(dir.path());
    {
        auto w = std::make_unique<codelists::sifNAL>();
        // The unique_ptr owns the window, and typeAndClose still asks isVisible() after the close;
        // deletion on close would leave both with a dangling pointer.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        const QString code = typeAndClose(*w, 2, QStringLiteral("3.3.2027"), "nalog");
        ASSERT_FALSE(code.isEmpty());
        // Typed as 3.3.2027, compared as 2027-03-03: substr keeps the ten characters of the date
        // and drops whatever follows.
        EXPECT_EQ(storedText(QDir(dir.path()).filePath(QStringLiteral("TOLSIF.MDB")),
                             QStringLiteral("SELECT substr(plandatum,1,10) FROM NALOGI WHERE nalog='%1'").arg(code)),
                  QStringLiteral("2027-03-03"));
    }
    {
        auto w = std::make_unique<codelists::sifVSP>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        const QString code = typeAndClose(*w, 1, QStringLiteral("Opis ob zaprtju"), "vsp");
        ASSERT_FALSE(code.isEmpty());
        EXPECT_EQ(storedText(QDir(dir.path()).filePath(QStringLiteral("GK.MDB")),
                             QStringLiteral("SELECT Opis FROM OBOLVSP WHERE vsp='%1'").arg(code)),
                  QStringLiteral("Opis ob zaprtju"));
    }
    testsupport::closeDemoFirm();
}

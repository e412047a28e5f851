// The partner list of the demo firm (a list that scrolls) on a real display: Page Down, "Nova
// stranka", then the new entry left in each way a user leaves it. Afterwards the highlighted row
// is the current partner, shown in the list, and the record counter agrees.
#include "xdisplay/realinput.h"

#include "core/globals.h"
#include "core/tols.h"
#include "partners/frmvstranke.h"
#include "partners/sifstranke.h"
#include "platform/db/recordset.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "platform/ui/prompter.h"
#include "support/demofirm.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

enum class Leave { ClickAnotherRow, Preklici, CloseTheEditor };

struct LeaveCase {
    const char *name;
    Leave how;
};

class PartnersOnRealDisplay : public ::testing::TestWithParam<LeaveCase> {
protected:
    void SetUp() override
    {
        const QString src = testsupport::sharedDemoFirm();
        ASSERT_TRUE(QFile::copy(QDir(src).filePath(QStringLiteral("PARTNER.MDB")), dir.file(QStringLiteral("PARTNER.MDB"))));
        core::resetGlobals();
        core::connections().cnPart = testsupport::openDemoFile(dir.path(), "PARTNER.MDB", false);
        list = std::make_unique<partners::sifStranke>();
        list->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    void TearDown() override
    {
        list.reset();
        xdisplay::drain();
        core::resetGlobals();
    }
    QString current() const
    {
        return list->rs->EOF() || list->rs->BOF() ? QString() : core::NzString(list->rs->Fields(QStringLiteral("Idepa")).Value());
    }
    QString codeOnRow(int row) const { return list->Tabela->model()->index(row, 0).data().toString(); }
    // The rows highlighted in the list.
    QList<int> highlighted() const
    {
        QList<int> rows;
        for (const QModelIndex &ix : list->Tabela->selectionModel()->selectedIndexes())
            if (!rows.contains(ix.row()))
                rows << ix.row();
        return rows;
    }
    bool rowInView(int row) const
    {
        const QRect r = list->Tabela->visualRect(list->Tabela->model()->index(row, 0));
        return r.isValid() && list->Tabela->viewport()->rect().contains(r.center());
    }

    testsupport::TempDir dir;
    std::unique_ptr<partners::sifStranke> list;
};

} // namespace

TEST_P(PartnersOnRealDisplay, AfterLeavingANewEntryTheHighlightIsTheCurrentPartner)
{
    const LeaveCase &c = GetParam();
    ASSERT_GT(list->rs->RecordCount(), 100);
    ASSERT_TRUE(xdisplay::activate(list.get()));
    auto *grid = list->Tabela;
    xdisplay::click(grid->viewport(), grid->visualRect(grid->model()->index(0, 1)).center());
    ASSERT_TRUE(xdisplay::waitUntil([grid] { return grid->hasFocus(); }));
    xdisplay::keys("Next");
    xdisplay::keys("Next");
    ASSERT_TRUE(xdisplay::waitUntil([&] { return list->rs->AbsolutePosition() > 20; }));
    const QString before = current();
    const int beforeRow = grid->currentIndex().row();

    // "Nova stranka" on the toolbar opens the editor on a new entry.
    auto *bar = list->Gumbi;
    auto *nova = qobject_cast<QToolButton *>(bar->widgetForAction(bar->buttonByDescription(QStringLiteral("Vnos"))->action()));
    ASSERT_TRUE(nova);
    xdisplay::click(nova);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return list->newEntryOpen() && list->editor()->isVisible(); }));
    QPointer<partners::frmVStranke> ed = list->editor();
    ASSERT_TRUE(xdisplay::waitUntil([&] { return ed && ed->isActiveWindow(); }));
    // Where the editor stands once the window manager has framed it and has done with it: the
    // frame the program reads may lack the window manager's borders for a while, and a click
    // meant for the list would land on the editor.
    ASSERT_TRUE(xdisplay::waitFramed(ed));
    // The lowest row in view whose whole line the editor does not cover, away from the one the
    // entry was begun on, with a margin of a row around the editor's frame.
    auto rowBesides = [&](const QRect &editorFrame) {
        const int margin = grid->rowHeight(0);
        const QRect around = editorFrame.adjusted(-margin, -margin, margin, margin);
        const QRect listFrame = xdisplay::serverFrame(list.get());
        for (int r = grid->rowAt(grid->viewport()->height() - grid->rowHeight(0)); r > grid->rowAt(0); --r) {
            const QRect line = grid->visualRect(grid->model()->index(r, 1));
            const QRect onScreen(grid->viewport()->mapToGlobal(line.topLeft()), line.size());
            if (r != beforeRow && !around.intersects(onScreen) && listFrame.contains(onScreen)
                && grid->model()->index(r, 0).data().toString() != QLatin1String("<auto>"))
                return r;
        }
        return -1;
    };

    QString expected = before;
    int expectedRow = beforeRow;
    switch (c.how) {
    case Leave::ClickAnotherRow: {
        expectedRow = rowBesides(xdisplay::serverFrame(ed));
        ASSERT_GE(expectedRow, 0) << "the editor covers the list";
        expected = codeOnRow(expectedRow);
        xdisplay::click(grid->viewport(), grid->visualRect(grid->model()->index(expectedRow, 1)).center());
        break;
    }
    case Leave::Preklici:
        ASSERT_TRUE(ed && ed->Preklici);
        xdisplay::click(ed->Preklici);
        break;
    case Leave::CloseTheEditor:
        ASSERT_TRUE(ed);
        xdisplay::keys("alt+F4");
        break;
    }
    ASSERT_TRUE(xdisplay::waitUntil([&] { return !list->newEntryOpen() && (!ed || !ed->isVisible()); }));
    xdisplay::drain();

    EXPECT_EQ(current(), expected);
    EXPECT_EQ(codeOnRow(grid->currentIndex().row()), expected);
    EXPECT_EQ(highlighted(), QList<int>{grid->currentIndex().row()});
    EXPECT_EQ(grid->currentIndex().row(), expectedRow);
    EXPECT_TRUE(rowInView(grid->currentIndex().row()));
    EXPECT_EQ(list->Adoc1->Caption(), QStringLiteral("Zapis: %1").arg(list->rs->AbsolutePosition()));
    EXPECT_EQ(list->rs->RecordCount(), grid->model()->rowCount());
}

INSTANTIATE_TEST_SUITE_P(Ways, PartnersOnRealDisplay,
                         ::testing::Values(LeaveCase{"ClickAnotherRow", Leave::ClickAnotherRow},
                                           LeaveCase{"Preklici", Leave::Preklici},
                                           LeaveCase{"CloseTheEditor", Leave::CloseTheEditor}),
                         [](const ::testing::TestParamInfo<LeaveCase> &i) { return std::string(i.param.name); });

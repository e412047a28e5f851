// The addressee look-up of the main window's tasks on a real display: opened from the new row
// at the bottom of the tasks, with the main window high and low on the screen, it shows at
// least the rows it is sized for at its loaded height, and all of it is on the screen.
#include "xdisplay/realinput.h"

#include "core/globals.h"
#include "dialogs/gridt.h"
#include "dialogs/install.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/twips.h"
#include "shell/shellfixture.h"
#include "shell/tasksgrid.h"

#include <QApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// The look-up's loaded height, less the 30 twips its grid leaves free.
constexpr int kLoadedGridHeight = 4035 - 30;

struct Placement {
    const char *name;
    double fromTop; // the main window's top, as a share of the room the screen leaves it
};

class TaskLookupOnRealDisplay : public ::testing::TestWithParam<Placement> {};

} // namespace

TEST_P(TaskLookupOnRealDisplay, ShowsTheRowsItIsSizedForWithinTheScreen)
{
    shelltest::Shell s;
    QString rows;
    for (int i = 0; i < 30; ++i)
        rows += QStringLiteral("INSERT INTO opravila VALUES ('Oseba%1', 'Bor', 'naloga %1', NULL, '');").arg(i, 2, 10, QLatin1Char('0'));
    s.sql(QStringLiteral("TOLSIF.MDB"), rows.toUtf8().constData());
    s.ini(QStringLiteral("ZEV.ini"), QStringLiteral("[PROGRAM]\nfirma=Glavna\n") +
                                         shelltest::Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot")));
    ASSERT_TRUE(s.load());
    core::user().userName = QStringLiteral("mojca");
    dialogs::installDialogHooks();

    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect avail = screen->availableGeometry();
    s.main->show();
    ASSERT_TRUE(xdisplay::waitFramed(s.main.get()));
    const int room = avail.height() - xdisplay::serverFrame(s.main.get()).height();
    s.main->move(avail.left() + 40, avail.top() + int(room * GetParam().fromTop));
    ASSERT_TRUE(xdisplay::activate(s.main.get()));

    shell::TasksGrid *grid = s.main->Tabela;
    const int newRow = grid->tasks()->taskCount();
    grid->scrollTo(grid->tasks()->index(newRow, 0));
    xdisplay::drain();
    xdisplay::click(grid->viewport(), grid->visualRect(grid->tasks()->index(newRow, 0)).center());
    ASSERT_TRUE(xdisplay::waitUntil([grid, newRow] { return grid->currentIndex().row() == newRow; }));
    xdisplay::type(QStringLiteral("O"));
    xdisplay::keys("Down");
    auto &lookup = dialogs::Gridt::instance();
    ASSERT_TRUE(xdisplay::waitUntil([&lookup] { return lookup.isVisible(); }));
    ASSERT_TRUE(xdisplay::waitFramed(&lookup));

    const int sizedFor = lookup.Tabela->VisibleRowsFor(kLoadedGridHeight);
    const int rowPx = std::max(1, lookup.Tabela->rowHeight(0));
    const int shown = (lookup.Tabela->viewport()->height() + rowPx - 1) / rowPx;
    EXPECT_GE(shown, sizedFor) << "the look-up is " << lookup.height() << " pixels high";
    const QRect frame = xdisplay::serverFrame(&lookup);
    EXPECT_TRUE(avail.contains(frame)) << frame.top() << ".." << frame.bottom() << " on " << avail.top() << ".."
                                       << avail.bottom();
    // It does not cover the row being edited.
    const QRect cell = grid->visualRect(grid->tasks()->index(newRow, 0));
    const QRect cellOnScreen(grid->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    EXPECT_FALSE(frame.intersects(cellOnScreen));

    xdisplay::keys("Escape");
    lookup.Unload();
    xdisplay::drain();
}

INSTANTIATE_TEST_SUITE_P(MainWindow, TaskLookupOnRealDisplay,
                         ::testing::Values(Placement{"High", 0.0}, Placement{"Low", 1.0}),
                         [](const ::testing::TestParamInfo<Placement> &i) { return std::string(i.param.name); });

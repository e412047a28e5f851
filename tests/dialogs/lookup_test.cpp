// The lookup list over a grid cell: the two forms of writing into the caller's grid, the
// members kept and forgotten between callers, the keys, and the tasks grid of the main window
// on the demo firm.
#include "../shell/shellfixture.h"

#include "dialogs/gridt.h"
#include "dialogs/install.h"
#include "lib/generator.h"
#include "platform/db/fixture.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/twips.h"
#include "platform/keys/poster.h"
#include "support/testprompter.h"
#include "shell/frmlogin.h"
#include "shell/tasksgrid.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const char *kSql =
    "CREATE TABLE POSTAVKE (ID INTEGER PRIMARY KEY, SIFRA VARCHAR(8) COLLATE NOCASE, OPIS VARCHAR(40) COLLATE NOCASE,"
    " EM VARCHAR(4) COLLATE NOCASE, CENA CURRENCY);"
    "INSERT INTO POSTAVKE VALUES (1, '', '', '', 0);"
    "CREATE TABLE ARTIKLI (SIFRA VARCHAR(8) COLLATE NOCASE, OPIS VARCHAR(40) COLLATE NOCASE, EM VARCHAR(4),"
    " CENA CURRENCY);"
    "INSERT INTO ARTIKLI VALUES (NULL, '  Brez šifre  ', 'kos', 1), ('A1', '  Vijak  ', 'kos', 2.5),"
    " (NULL, 'Matica', NULL, 3), ('B2', 'Podložka', 'kg', 4);";

class Lookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialogs::setLookupPauseForTesting(0);
        fx.create("PLAN.MDB", kSql);
        cn = fx.open("PLAN.MDB");
        lines = dbtest::openQuery(cn, "SELECT * FROM POSTAVKE");
        list = dbtest::openQuery(cn, "SELECT * FROM ARTIKLI");
        auto *l = new QVBoxLayout(&window);
        grid = new grid::DataGrid(&window);
        grid->setObjectName("Tabela1");
        l->addWidget(grid);
        window.resize(700, 300);
        grid->setRecordset(lines);
        window.show();
        QApplication::setActiveWindow(&window);
        grid->setFocus();
        grid->setCol(1);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (dialogs::Gridt::instance().isVisible())
            dialogs::Gridt::instance().Unload();
        keys::flush();
        dialogs::setLookupPauseForTesting(100);
    }
    // The cell button of column 1: the lookup over the articles, writing code, description,
    // unit and price into columns 1 to 4.
    dialogs::Gridt &open(bool allTargets = true)
    {
        auto &g = dialogs::Gridt::instance();
        g.tgrid = grid;
        g.tgridcol = 1;
        g.Xfield = "SIFRA";
        if (allTargets) {
            g.Tgridcol1 = 2;
            g.Tfield = "OPIS";
            g.Tgridcol2 = 3;
            g.TField2 = "EM";
            g.Tgridcol3 = 4;
            g.TField3 = "CENA";
        }
        g.Tabela->ClearFields();
        g.rs = list;
        g.Tabela->setRecordset(g.rs);
        g.setTop(grid::toTwips(window.y() + grid->y()) + grid->RowTop(grid->Row()) + 850);
        g.setLeft(grid::toTwips(window.x() + grid->x()) + grid->Columns(1).Left() + 70);
        g.maxw = grid::toTwips(window.x() + window.width());
        g.Show();
        QApplication::setActiveWindow(&g);
        g.Tabela->setFocus();
        QApplication::processEvents();
        return g;
    }
    QString cell(int col) const { return grid->Columns(col).Text(); }

    dbtest::Fixture fx;
    std::shared_ptr<db::Connection> cn;
    std::shared_ptr<db::Recordset> lines, list;
    QWidget window;
    grid::DataGrid *grid = nullptr;
};

TEST_F(Lookup, ActivationAndMovesWriteTheirTwoForms)
{
    grid->Columns(1).setText("x");
    auto &g = open();
    EXPECT_EQ(g.windowTitle(), "katalog");
    // Activation: a Null code writes an empty cell; the description is not trimmed.
    EXPECT_EQ(cell(1), "");
    EXPECT_EQ(cell(2), "  Brez šifre  ");
    EXPECT_EQ(cell(3), "kos");
    EXPECT_EQ(cell(4), "1");
    QTest::keyClick(g.Tabela, Qt::Key_Down);
    EXPECT_EQ(cell(1), "A1");
    EXPECT_EQ(cell(2), "Vijak"); // trimmed after a move
    QTest::keyClick(g.Tabela, Qt::Key_Down);
    // After a move a Null code leaves the cell; a Null unit writes an empty one.
    EXPECT_EQ(cell(1), "A1");
    EXPECT_EQ(cell(2), "Matica");
    EXPECT_EQ(cell(3), "");
    EXPECT_EQ(cell(4), "3");
    // Type-ahead: "B" finds B2.
    QTest::keyClick(g.Tabela, 'B');
    EXPECT_EQ(cell(1), "B2");
    // Esc closes; the cells keep what was written last.
    QTest::keyClick(g.Tabela, Qt::Key_Escape);
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(cell(1), "B2");
    EXPECT_EQ(cell(3), "kg");
}

TEST_F(Lookup, ASecondCallerWithOneTargetWritesOneColumn)
{
    {
        auto &g = open(true);
        QTest::keyClick(g.Tabela, Qt::Key_Escape);
    }
    auto &g = dialogs::Gridt::instance();
    EXPECT_EQ(g.Tgridcol1, 0);
    EXPECT_EQ(g.Tgridcol3, 0);
    EXPECT_EQ(g.Ventipke, "{tab}");
    EXPECT_EQ(g.Tfield, "OPIS"); // the field names stay
    grid->setFocus();
    grid->setCol(2);
    grid->Columns(2).setText("keep");
    grid->setCol(1);
    list->MoveLast();
    open(false);
    EXPECT_EQ(cell(1), "B2");
    EXPECT_EQ(cell(2), "keep");
}

TEST_F(Lookup, EnterGivesTheGridBackAndItsChecksRun)
{
    std::vector<QString> checked;
    QObject::connect(grid, &grid::DataGrid::BeforeColUpdate, [&](int col, const vb::Variant &, int &) {
        checked.push_back(QString::number(col) + "=" + grid->Columns(col).Text());
    });
    auto &g = open(false);
    QTest::keyClick(g.Tabela, Qt::Key_Down);
    QTest::keyClick(g.Tabela, Qt::Key_Return);
    keys::flush();
    QApplication::processEvents();
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(grid->Col(), 2); // the Tab moved on from the code cell
    ASSERT_EQ(checked.size(), 1u);
    EXPECT_EQ(checked[0], "1=A1");
    EXPECT_EQ(lines->Fields("SIFRA").Value().toString(), "A1");
}

TEST_F(Lookup, DoubleClickReturnsToTheCellItCameFrom)
{
    auto &g = open(false);
    EXPECT_EQ(g.rememberedRow(), 0);
    EXPECT_EQ(g.rememberedCol(), 1);
    QTest::keyClick(g.Tabela, Qt::Key_Down);
    g.Ventipke = "{END}";
    QTest::mouseDClick(g.Tabela->viewport(), Qt::LeftButton, {}, g.Tabela->visualRect(g.Tabela->currentIndex()).center());
    EXPECT_EQ(grid->Col(), 1);
    keys::flush();
    QApplication::processEvents();
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(cell(1), "A1");
    EXPECT_EQ(grid->Col(), grid->Columns().Count() - 1); // End went to the grid
}

TEST_F(Lookup, ScreenshotOverTheCell)
{
    auto &g = open();
    EXPECT_TRUE(g.grab().save(testsupport::buildDir() + QStringLiteral("/dialogs-gridt.png")));
    QPixmap shot = window.grab();
    EXPECT_TRUE(shot.save(testsupport::buildDir() + QStringLiteral("/dialogs-gridt-caller.png")));
}

// The tasks grid of the main window on the demo firm: Down in ZA opens the lookup positioned at
// the typed text, and the chosen name goes into the cell.
TEST(TasksLookup, OpensOnTheDemoFirmAndWritesTheChosenName)
{
    ui::TestPrompter prompts;
    prompts.allowUnusedAnswers();
    dialogs::setLookupPauseForTesting(0);
    shelltest::Shell s;
    demo::Options o;
    o.folder = s.dir.path();
    o.postings = 300;
    // In place of the fixture's own databases.
    o.replace = true;
    demo::generateInstallation(o);
    shell::setModalRunner([](QDialog &d) {
        auto &login = static_cast<shell::frmLogin &>(d);
        login.txtUserName->setText("DIREKTOR");
        login.txtPassword->setText("direktor");
        login.cmdOK->click();
        return login.result();
    });
    ASSERT_TRUE(s.load());
    dialogs::installDialogHooks();
    s.main->show();
    QApplication::setActiveWindow(s.main.get());
    QApplication::processEvents();
    shell::TasksGrid *tasks = s.main->Tabela;
    shell::TasksModel *m = tasks->tasks();
    ASSERT_GT(m->taskCount(), 0);
    const int newRow = m->taskCount();
    tasks->setCurrentIndex(m->index(newRow, 0));
    tasks->setFocus();
    QTest::keyClick(tasks, Qt::Key_M);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QApplication::processEvents();
    auto &g = dialogs::Gridt::instance();
    ASSERT_TRUE(g.isVisible());
    ASSERT_TRUE(g.rs);
    const QString first = g.rs->Fields("za").Value().toString();
    EXPECT_TRUE(first.compare("M", Qt::CaseInsensitive) >= 0) << first.toStdString();
    EXPECT_EQ(m->cellText(newRow, 0), first);
    QTest::keyClick(g.Tabela, Qt::Key_Down);
    const QString chosen = g.rs->Fields("za").Value().toString();
    EXPECT_EQ(m->cellText(newRow, 0), chosen);
    EXPECT_TRUE(g.grab().save(testsupport::buildDir() + QStringLiteral("/dialogs-gridt-tasks.png")));
    QTest::keyClick(g.Tabela, Qt::Key_Return);
    keys::flush();
    QApplication::processEvents();
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(tasks->currentIndex().column(), 1); // on to "OD"
    EXPECT_EQ(m->cellText(newRow, 0), chosen);
    shell::setCellLookup({});
    shell::setModalRunner({});
    dialogs::setLookupPauseForTesting(100);
}

} // namespace

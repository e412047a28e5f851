// A cell its check refuses: however the user tries to leave it (Tab, Enter, an arrow key, a
// click on another cell of the row or of another row), the cursor, the highlight, the focus and
// the open cell stay together on the refused cell, with its text selected so that typing
// replaces it, and the check's message comes once for each attempt.
#include "gridfixture.h"

#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QClipboard>
#include <QDialog>
#include <QLineEdit>

using gridtest::GridTest;

namespace {

class RefusedCell : public GridTest {
protected:
    // The check of the name column: a name beginning with "X" is refused with a message, shown
    // as the program shows it (a window of its own takes the focus while it is up).
    void refuseNamesWithX()
    {
        prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
        QObject::connect(grid, &grid::DataGrid::BeforeColUpdate, [this](int col, const vb::Variant &, int &cancel) {
            if (col != 1 || !grid->Columns(col).Text().startsWith(QLatin1Char('X')))
                return;
            QDialog box(&window);
            box.show();
            QApplication::setActiveWindow(&box);
            box.setFocus();
            QApplication::processEvents();
            ui::prompter().msgBox(QStringLiteral("Napačno ime!"));
            box.close();
            QApplication::setActiveWindow(&window);
            QApplication::processEvents();
            cancel = 1;
        });
    }
    QLineEdit *openCell() const { return grid->findChild<QLineEdit *>(QStringLiteral("cellEditor")); }
    QModelIndexList highlighted() const { return grid->selectionModel()->selectedIndexes(); }
    // Everything on the refused cell (row 0, column 1), its text "Xyz" selected, one message.
    void expectOnTheRefusedCell(const char *how)
    {
        QApplication::processEvents();
        SCOPED_TRACE(how);
        EXPECT_EQ(grid->Row(), 0);
        EXPECT_EQ(grid->Col(), 1);
        EXPECT_EQ(highlighted(), QModelIndexList{grid->model()->index(0, 1)});
        ASSERT_TRUE(grid->EditActive());
        QLineEdit *e = openCell();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->geometry().topLeft(), grid->visualRect(grid->model()->index(0, 1)).topLeft());
        EXPECT_EQ(e->text(), "Xyz");
        EXPECT_EQ(e->selectedText(), "Xyz");
        EXPECT_EQ(QApplication::focusWidget(), e);
        EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Napačno ime!")});
        EXPECT_EQ(stored("SELECT NAZIV FROM PARTNER WHERE SIFRA='100'"), "Alfa");
        prompts.clear();
    }
    void clickCell(int row, int col)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, col)).center());
    }

    ui::TestPrompter prompts;
};

TEST_F(RefusedCell, EveryWayOfLeavingStaysOnItWithItsTextSelected)
{
    auto rs = bind();
    refuseNamesWithX();
    grid->setCol(1);
    type("Xyz");
    const struct {
        const char *how;
        std::function<void()> leave;
    } ways[] = {
        {"Tab", [&] { key(Qt::Key_Tab); }},
        {"Enter", [&] { key(Qt::Key_Return); }},
        {"Down", [&] { key(Qt::Key_Down); }},
        {"a click on the next cell of the row", [&] { clickCell(0, 2); }},
        {"a click on another row", [&] { clickCell(2, 3); }},
        {"a click on the same column of another row", [&] { clickCell(1, 1); }},
    };
    for (const auto &w : ways) {
        w.leave();
        expectOnTheRefusedCell(w.how);
    }
    EXPECT_TRUE(window.grab().save(testsupport::buildDir() + QStringLiteral("/grid-refused-cell.png")));
    // A key pressed in the cell does not bring the message back: what is typed replaces the text.
    type("Om");
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_EQ(grid->Columns(1).Text(), "Om");
    key(Qt::Key_Tab);
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "Om");
}

} // namespace

namespace {

// A paste into a cell that its column cannot hold whole is told by the column's name and pasted
// not at all (never cut to the room without a word); one that fits is pasted.
TEST_F(RefusedCell, APasteLongerThanTheColumnIsToldAndNotCut)
{
    auto rs = bind();
    grid->setCol(1);
    type("Ab");
    QLineEdit *e = openCell();
    ASSERT_NE(e, nullptr);
    QApplication::clipboard()->setText(QString(45, QLatin1Char('x')));
    prompts.answer(ui::vbOK);
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Polje \"NAZIV\" sprejme največ 40 znakov!")});
    EXPECT_EQ(e->text(), "Ab");
    QApplication::clipboard()->setText(QString(38, QLatin1Char('y')));
    e->end(false);
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e->text(), "Ab" + QString(38, QLatin1Char('y')));
    EXPECT_EQ(prompts.texts().size(), 1);
    key(Qt::Key_Escape);
}

} // namespace

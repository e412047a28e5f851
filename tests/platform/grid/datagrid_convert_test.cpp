#include "gridfixture.h"
#include "platform/db/ado.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"

namespace {

using ConvertedCellTest = gridtest::GridTest;

// A check that refuses the typed text of the date column and gives the cell a converted date.
TEST_F(ConvertedCellTest, ACheckCanGiveTheCellAConvertedValueWhileRefusingTheText)
{
    auto rs = bind();
    grid->setCol(4);
    int checks = 0, after = 0;
    QObject::connect(grid, &grid::DataGrid::BeforeColUpdate, [&](int col, const vb::Variant &, int &cancel) {
        ++checks;
        if (col != 4)
            return;
        const QString typed = grid->Columns(4).Text();
        if (typed == QLatin1String("x")) {
            cancel = 1; // refused without a value: the typed text stays open
            return;
        }
        grid->Columns(4).setValue(vb::Variant(vb::fromQDate(QDate(2026, 3, typed.toInt()))));
        cancel = 1;
    });
    QObject::connect(grid, &grid::DataGrid::AfterColUpdate, [&](int) { ++after; });

    type("x");
    key(Qt::Key_Tab);
    EXPECT_EQ(grid->Col(), 4);
    EXPECT_TRUE(grid->CurrentCellModified());
    EXPECT_EQ(grid->Columns(4).Text(), "x");
    key(Qt::Key_Backspace);
    type("5");
    key(Qt::Key_Tab);
    // The field holds the date, the cell shows it and keeps the cursor; the update stays refused.
    EXPECT_EQ(grid->Col(), 4);
    EXPECT_FALSE(grid->CurrentCellModified());
    EXPECT_EQ(vb::toQDate(vb::CDate(rs->Fields("DATUM").Value())), QDate(2026, 3, 5));
    EXPECT_EQ(grid->Columns(4).Value().isNull(), false);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(rs->EditMode(), db::adEditInProgress);
    // The next Tab leaves the cell without a further check.
    const int before = checks;
    key(Qt::Key_Tab);
    EXPECT_EQ(grid->Col(), 5);
    EXPECT_EQ(checks, before);
    key(Qt::Key_Down);
    EXPECT_EQ(stored("SELECT strftime('%Y-%m-%d', DATUM) FROM PARTNER WHERE SIFRA = '100'"), "2026-03-05");
}

} // namespace

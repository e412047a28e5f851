// A filter, sort or requery that takes away the row the grid stands on: the grid goes where the
// recordset went, without an error, also when the focus then comes into the grid.
#include "gridfixture.h"

#include "platform/db/ado.h"
#include "support/testprompter.h"

#include <QLineEdit>

using gridtest::GridTest;

namespace {

class GridCurrentRowTest : public GridTest {};

struct LostRowCase {
    const char *name;
    bool addRow;
    int startRow;        // the row the user stands on (0-based)
    const char *filter;  // keeps fewer rows than there are
};

TEST_F(GridCurrentRowTest, AFilterThatTakesTheCurrentRowLeavesTheGridOnTheRecordsetsRow)
{
    const LostRowCase cases[] = {
        {"one row kept, empty last row shown", true, 3, "SIFRA = '100'"},
        {"two rows kept, empty last row shown", true, 3, "SIFRA <= '200'"},
        {"two rows kept", false, 3, "SIFRA <= '200'"},
        {"one row kept", false, 2, "SIFRA = '300'"},
        {"no row kept, empty last row shown", true, 3, "SIFRA = 'X'"},
        {"no row kept", false, 3, "SIFRA = 'X'"},
    };
    for (const LostRowCase &c : cases) {
        SCOPED_TRACE(c.name);
        ui::TestPrompter prompts;
        auto rs = bind();
        auto *box = new QLineEdit(&window);
        window.layout()->addWidget(box);
        grid->setAllowAddNew(c.addRow);
        std::vector<int> errors;
        int changes = 0;
        auto e = QObject::connect(grid, &grid::DataGrid::Error, [&](int n, int &) { errors.push_back(n); });
        auto m = QObject::connect(grid, &grid::DataGrid::RowColChange, [&](const vb::Variant &, int) { ++changes; });
        grid->setRow(c.startRow);
        grid->setCol(1);
        ASSERT_EQ(rs->AbsolutePosition(), c.startRow + 1);
        box->setFocus();
        QApplication::processEvents();
        changes = 0;

        rs->setFilter(QString::fromLatin1(c.filter));
        const long position = rs->AbsolutePosition();
        const int expected = rs->RecordCount() > 0 ? static_cast<int>(position - 1) : -1;
        EXPECT_EQ(grid->currentIndex().row(), expected);
        EXPECT_EQ(changes, 1);

        // The focus comes into the grid: nothing moves, nothing is reported.
        grid->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(rs->AbsolutePosition(), position);
        EXPECT_EQ(grid->currentIndex().row(), expected);
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? 0 : errors.front());
        EXPECT_TRUE(prompts.calls().empty());

        // The user's moves still go to the recordset.
        if (rs->RecordCount() > 1) {
            key(Qt::Key_Down);
            EXPECT_EQ(rs->AbsolutePosition(), position + 1);
        }
        QObject::disconnect(e);
        QObject::disconnect(m);
        delete box;
        grid->setRecordset(nullptr);
    }
}

TEST_F(GridCurrentRowTest, ARequeryThatLosesTheCurrentRowRaisesNoError)
{
    ui::TestPrompter prompts;
    auto rs = bind();
    grid->setAllowAddNew(true);
    std::vector<int> errors;
    QObject::connect(grid, &grid::DataGrid::Error, [&](int n, int &) { errors.push_back(n); });
    grid->setRow(3);
    dbtest::runSql(path, "DELETE FROM PARTNER WHERE SIFRA > '100'");
    rs->Requery();
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(prompts.calls().empty());
}

} // namespace

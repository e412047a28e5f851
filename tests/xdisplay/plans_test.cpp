// The plan windows on a real display: a change left unsaved, then a click on another plan of the
// list. The warning is a real modal box answered by a real key; afterwards the list is still on
// the plan being edited and nothing is written until "Shrani".
#include "xdisplay/planwindowfixture.h"
#include "xdisplay/realinput.h"

#include "core/globals.h"
#include "core/tols.h"
#include "planning/analytic_fixture.h"
#include "planning/vplan.h"
#include "planning/vplananalitika.h"
#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct PlanCase {
    const char *window;
    std::function<QWidget *()> make;
    const char *box;       // the box changed
    const char *typed;     // what is typed into it
    const char *column;    // its column in stroskovniplan
};

class PlanOnRealDisplay : public xdisplay::PlanWindowOnRealDisplay<PlanCase> {};

} // namespace

TEST_P(PlanOnRealDisplay, AnotherPlanClickedWithAnUnsavedChangeKeepsThePlanAndStoresNothing)
{
    const PlanCase &c = GetParam();
    w = c.make();
    ASSERT_TRUE(xdisplay::activate(w));
    auto *list = w->findChild<grid::DataGrid *>(QStringLiteral("Tabela"));
    auto *box = w->findChild<QLineEdit *>(QString::fromLatin1(c.box));
    ASSERT_TRUE(list && box);
    ASSERT_EQ(currentPlan(list), QStringLiteral("80001"));
    const QString before = stored(c.column);

    xdisplay::click(box);
    ASSERT_TRUE(xdisplay::waitUntil([box] { return box->hasFocus(); }));
    xdisplay::keys("ctrl+a");
    xdisplay::type(QString::fromLatin1(c.typed));
    ASSERT_TRUE(xdisplay::waitUntil([box, &c] { return box->text().startsWith(QString::fromLatin1(c.typed).left(3)); }))
        << box->text().toStdString();

    {
        xdisplay::ModalAnswer ok("Return", {});
        xdisplay::click(list->viewport(), list->visualRect(list->model()->index(1, 1)).center());
        ASSERT_TRUE(ok.waitAnswered());
        EXPECT_EQ(ok.title, QStringLiteral("Opozorilo!"));
        EXPECT_TRUE(ok.text.startsWith(QStringLiteral("Trenuten zapis še ni shranjen!"))) << ok.text.toStdString();
    }
    xdisplay::drain();
    EXPECT_EQ(currentPlan(list), QStringLiteral("80001"));
    EXPECT_EQ(list->currentIndex().row(), 0);
    for (const QModelIndex &lit : list->selectionModel()->selectedIndexes())
        EXPECT_EQ(lit.row(), 0) << "highlighted";
    EXPECT_EQ(stored(c.column), before);
    // The change is still on screen (an amount shown with its thousands' points).
    EXPECT_TRUE(QString(box->text()).remove(QLatin1Char('.')).startsWith(QString::fromLatin1(c.typed))) << box->text().toStdString();

    // "Shrani" writes the change of the plan it was typed on.
    xdisplay::click(w->findChild<QPushButton *>(QStringLiteral("shrani")));
    EXPECT_TRUE(xdisplay::waitUntil([&] { return stored(c.column) != before; }));
    EXPECT_EQ(currentPlan(list), QStringLiteral("80001"));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PlanOnRealDisplay,
    ::testing::Values(PlanCase{"vplan", [] { return new planning::vplan; }, "delo", "77777", "delo"},
                      PlanCase{"vplananalitika", [] { return new planning::vplananalitika; }, "naziv", "Nova hala", "naziv"}),
    [](const ::testing::TestParamInfo<PlanCase> &i) { return std::string(i.param.window); });

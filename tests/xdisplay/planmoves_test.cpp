// The plan windows store a plan through "Shrani" only. With a change pending on 80001, every other
// way of moving the list (its data control, a project typed into the project box, the find dialog,
// the options, the sort) is refused with the warning, on a real display; the list stays on 80001
// and the database keeps what it had.
#include "xdisplay/planwindowfixture.h"
#include "xdisplay/realinput.h"

#include "core/globals.h"
#include "core/tols.h"
#include "dialogs/adofind.h"
#include "planning/analytic_fixture.h"
#include "planning/vplan.h"
#include "planning/vplananalitika.h"
#include "platform/db/recordset.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Window {
    const char *name;
    std::function<QWidget *()> make;
    const char *box;    // the box changed
    const char *typed;  // what is typed into it
    const char *column; // its column in stroskovniplan
};

struct Move {
    const char *name;
    // Starts the move on the window; the warning box it brings is answered by the caller.
    std::function<void(QWidget *w)> start;
};

QWidget *toolButton(QWidget *w, const char *description)
{
    auto *bar = w->findChild<grid::Toolbar *>(QStringLiteral("Gumbi"));
    grid::ToolbarButton *b = bar ? bar->buttonByDescription(QString::fromLatin1(description)) : nullptr;
    return b ? bar->widgetForAction(b->action()) : nullptr;
}

const Move kMoves[] = {
    {"DataControlNext",
     [](QWidget *w) {
         auto *adoc = w->findChild<grid::DataControl *>(QStringLiteral("Adoc1"));
         xdisplay::click(adoc->findChild<QAbstractButton *>(QStringLiteral("MoveNext")));
     }},
    {"ProjectTyped",
     [](QWidget *w) {
         auto *box = w->findChild<QComboBox *>(QStringLiteral("projekt"));
         xdisplay::click(box);
         xdisplay::waitUntil([box] { return box->hasFocus() || box->isAncestorOf(QApplication::focusWidget()); });
         xdisplay::keys("ctrl+a");
         xdisplay::type(QStringLiteral("80002"));
         xdisplay::keys("Tab");
     }},
    {"FindNext",
     [](QWidget *w) {
         xdisplay::click(toolButton(w, "Iskanje"));
         auto &find = dialogs::ADOFind::instance();
         ASSERT_TRUE(xdisplay::waitUntil([&find] { return find.isVisible(); }));
         find.IsciText->setEditText(QStringLiteral("8"));
         xdisplay::click(find.OK);
     }},
    {"OptionAll",
     [](QWidget *w) {
         // On its round mark: a radio button takes a click on its mark and caption only.
         auto *all = w->findChild<QRadioButton *>(QStringLiteral("Option1(2)"));
         xdisplay::click(all, QPoint(8, all->height() / 2));
     }},
    {"Sort",
     [](QWidget *w) { xdisplay::click(toolButton(w, "Sortiranje")); }},
};

void PrintTo(const Window &w, std::ostream *os) { *os << w.name; }
void PrintTo(const Move &m, std::ostream *os) { *os << m.name; }

using Case = std::tuple<Window, Move>;

class PlanMovesOnRealDisplay : public xdisplay::PlanWindowOnRealDisplay<Case> {};

} // namespace

TEST_P(PlanMovesOnRealDisplay, AMoveWithAChangePendingIsRefusedAndStoresNothing)
{
    const Window &win = std::get<0>(GetParam());
    const Move &move = std::get<1>(GetParam());
    w = win.make();
    ASSERT_TRUE(xdisplay::activate(w));
    auto *list = w->findChild<grid::DataGrid *>(QStringLiteral("Tabela"));
    auto *box = w->findChild<QLineEdit *>(QString::fromLatin1(win.box));
    ASSERT_TRUE(list && box);
    ASSERT_EQ(currentPlan(list), QStringLiteral("80001"));
    ASSERT_GE(list->Recordset()->RecordCount(), 2);
    const QString before = stored(win.column);

    xdisplay::click(box);
    ASSERT_TRUE(xdisplay::waitUntil([box] { return box->hasFocus(); }));
    xdisplay::keys("ctrl+a");
    xdisplay::type(QString::fromLatin1(win.typed));
    ASSERT_TRUE(xdisplay::waitUntil([box, &win] { return box->text().startsWith(QString::fromLatin1(win.typed).left(3)); }));

    {
        xdisplay::ModalAnswer ok("Return", {});
        move.start(w);
        ASSERT_TRUE(ok.waitAnswered()) << "no warning";
        EXPECT_EQ(ok.title, QStringLiteral("Opozorilo!"));
        EXPECT_TRUE(ok.text.startsWith(QStringLiteral("Trenuten zapis še ni shranjen!"))) << ok.text.toStdString();
    }
    xdisplay::drain();
    EXPECT_EQ(currentPlan(list), QStringLiteral("80001"));
    EXPECT_EQ(stored(win.column), before);
    EXPECT_TRUE(QString(box->text()).remove(QLatin1Char('.')).startsWith(QString::fromLatin1(win.typed)))
        << box->text().toStdString();
    // The list's option stays where it was.
    EXPECT_TRUE(w->findChild<QRadioButton *>(QStringLiteral("Option1(0)"))->isChecked());

    // "Opusti" drops the change; the same move then goes through without a word.
    if (dialogs::ADOFind::isLoaded())
        dialogs::ADOFind::instance().Unload();
    ASSERT_TRUE(xdisplay::activate(w));
    xdisplay::click(w->findChild<QPushButton *>(QStringLiteral("opusti")));
    ASSERT_TRUE(xdisplay::waitUntil([&] { return !QString(box->text()).remove(QLatin1Char('.')).startsWith(QString::fromLatin1(win.typed)); }));
    EXPECT_EQ(stored(win.column), before);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PlanMovesOnRealDisplay,
    ::testing::Combine(::testing::Values(Window{"vplan", [] { return new planning::vplan; }, "delo", "77777", "delo"},
                                         Window{"vplananalitika", [] { return new planning::vplananalitika; }, "naziv",
                                                "Nova hala", "naziv"}),
                       ::testing::ValuesIn(kMoves)),
    [](const ::testing::TestParamInfo<Case> &i) {
        return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
    });

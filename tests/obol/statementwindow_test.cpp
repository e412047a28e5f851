// What the cumulative and the period statement window do alike: each case runs on both.
#include "obolfixture.h"

#include "obol/drilldown.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "platform/db/recordset.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/flexgrid.h"
#include "support/testprompter.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <type_traits>

using namespace oboltest;

namespace {

struct StatementFirm : oboltest::WindowFirm {
    StatementFirm() { prompter.allowUnusedAnswers(); }
};

// A window with its builds counted (a build or an opening of the statement asks for a progress).
template <class W>
struct Opened {
    Opened()
    {
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.setProgressFactory([this] {
            ++builds;
            return std::make_unique<RecordingProgress>();
        });
        if constexpr (std::is_same_v<W, obol::RukObol>)
            window.setSleep([](int) {});
    }
    W window;
    int builds = 0;
};

template <class W>
const char *nameOf()
{
    return std::is_same_v<W, obol::ZevObol> ? "ZevObol" : "RukObol";
}

std::shared_ptr<db::Recordset> emptyList()
{
    auto rs = std::make_shared<db::Recordset>();
    rs->Fields().Append(QStringLiteral("nalog"), db::adVarChar, 15);
    rs->Fields().Append(QStringLiteral("Opis"), db::adVarChar, 50);
    rs->Open();
    return rs;
}

} // namespace

// A figure of a cost centre's column stands for that cost centre: with the list on none (an empty
// list) there is no figure to show, and the postings of every cost centre are not shown instead.
// The total column still shows the kind over every cost centre.
template <class W>
void doubleClickWithoutACurrentCostCentre()
{
    StatementFirm f;
    std::vector<obol::DrillDownRequest> asked;
    obol::setDrillDownHandler([&asked](const obol::DrillDownRequest &r) { asked.push_back(r); });
    Opened<W> o;
    auto &w = o.window;
    w.DATA2->setRecordset(emptyList());
    auto *g = w.Gridpod;
    g->setRows(2);
    g->setCols(4);
    g->setTextMatrix(1, 0, QStringLiteral("101"));
    g->setRow(1);
    g->setCol(2);
    Q_EMIT g->DblClick();
    EXPECT_TRUE(asked.empty()) << nameOf<W>() << ": " << asked.front().Tstrm.toStdString();
    g->setCol(3);
    Q_EMIT g->DblClick();
    ASSERT_EQ(asked.size(), 1u) << nameOf<W>();
    EXPECT_EQ(asked[0].TVSP, "101") << nameOf<W>();
    EXPECT_EQ(asked[0].Tstrm, "") << nameOf<W>();
    obol::setDrillDownHandler({});
}

TEST(StatementWindows, DoubleClickWithoutACurrentCostCentreShowsOnlyTheTotalColumn)
{
    doubleClickWithoutACurrentCostCentre<obol::ZevObol>();
    doubleClickWithoutACurrentCostCentre<obol::RukObol>();
}

// A close asked for while the window is first shown (its first activation lets events run) is
// done once the activation has ended, and nothing is opened or filled for the window about to go.
template <class W>
void closedDuringTheFirstActivation()
{
    StatementFirm f;
    Opened<W> o;
    auto &w = o.window;
    // A timer (not a posted call like the activation), so that it fires while the activation
    // lets events run.
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, &w, [&w] { w.close(); });
    w.show();
    closer.start(0);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(w.prviPrikaz) << nameOf<W>();
    EXPECT_FALSE(w.isVisible()) << nameOf<W>();
    EXPECT_EQ(o.builds, 0) << nameOf<W>();
    EXPECT_EQ(w.fillCount(), 0) << nameOf<W>();
}

TEST(StatementWindows, ClosedDuringTheFirstActivationOpensNothing)
{
    closedDuringTheFirstActivation<obol::ZevObol>();
    closedDuringTheFirstActivation<obol::RukObol>();
}

// The graphs window asked for a period without data, or for a period the wrong way round.
#include "graphfixture.h"

#include "graphs/rukgrafi.h"

#include "shell/windowregistry.h"

#include "platform/chart/chartview.h"
#include "platform/grid/maskeddatebox.h"
#include "support/testprompter.h"
#include "platform/vb/datetime.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace graphs;
using graphtest::legendRows;
using graphtest::posting;

namespace {

// Each test opens the graphs window on a small ledger of 2011, types a period into its two date
// boxes and presses a drawing button. The outcome is read in three places: the boxes the prompter
// recorded, the chart's rows and title, and the shared legend. The ledger must be open and the
// clock fixed before the window is shown, because it draws while loading.
class GraphsPeriodTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphs::registerWindows();
        QString sql = "INSERT INTO NALOGI VALUES ('1001', 'Livarna', NULL);"
                      "INSERT INTO KONTI VALUES ('4100', 'Material', '101', NULL);"
                      "INSERT INTO OBOLVSP VALUES ('101', 'Material', 'O', NULL, NULL);";
        // One posting of 10 a month, with the month padded to two digits: 3 gives 2011-03-10.
        for (int m = 1; m <= 12; ++m)
            sql += posting("4100", "1001", QStringLiteral("2011-%1-10").arg(m, 2, 10, QLatin1Char('0')), "T1", "10", "0");
        ledger.current(sql);
        vb::setClockForTesting(QDateTime(QDate(2012, 1, 10), QTime(9, 0)));
    }
    void TearDown() override
    {
        // The windows go first, while the ledger and the prompter they may use still exist.
        for (QWidget *w : shell::WindowRegistry::instance().openWindows())
            delete w;
        vb::setClockForTesting(QDateTime());
    }
    RUKGRAFI *open()
    {
        // The cast is unchecked; it relies on registerWindows having run in SetUp.
        return static_cast<RUKGRAFI *>(shell::WindowRegistry::instance().show(QStringLiteral("RUKGRAFI")));
    }

    graphtest::Ledger ledger;
    ui::TestPrompter prompter;
};

} // namespace

TEST_F(GraphsPeriodTest, APeriodWithoutDataClearsTheGraphAndSaysSo)
{
    RUKGRAFI *w = open();
    // One row for each month with a posting.
    ASSERT_EQ(w->GRAPH1->rowCount(), 12); // the year 2011 at load
    // By months, and by cost centres: a year without postings.
    for (QPushButton *button : {w->Command2, w->Command1}) {
        // Each round starts from a drawn graph, since the one before ended with data, so an empty
        // chart means it was really cleared.
        w->datumod->setMaskedText("01.01.2009");
        w->datumdo->setMaskedText("31.12.2009");
        // Forgets earlier boxes, so that the count of one belongs to this click.
        prompter.clear();
        prompter.answer(ui::vbOK);
        button->click();
        ASSERT_EQ(prompter.calls().size(), 1u) << button->objectName().toStdString();
        EXPECT_EQ(prompter.last().text, "Ni podatkov");
        EXPECT_EQ(w->GRAPH1->rowCount(), 0);
        EXPECT_EQ(w->GRAPH1->columnCount(), 0);
        EXPECT_FALSE(w->GRAPH1->textVisible(chart::TextBox::Title));
        EXPECT_TRUE(legendRows().isEmpty());
        EXPECT_TRUE(button->isEnabled());
        if (button == w->Command2) {
            EXPECT_TRUE(w->grab().save(testsupport::buildDir() + "/graphs-nodata.png"));
        }

        // The year with data draws again.
        w->datumod->setMaskedText("01.01.2011");
        w->datumdo->setMaskedText("31.12.2011");
        // No answer is queued because no box may appear.
        prompter.clear();
        button->click();
        EXPECT_TRUE(prompter.calls().empty());
        EXPECT_GT(w->GRAPH1->rowCount(), 0);
        EXPECT_TRUE(w->GRAPH1->textVisible(chart::TextBox::Title));
    }
}

TEST_F(GraphsPeriodTest, APeriodTheWrongWayRoundIsRefused)
{
    RUKGRAFI *w = open();
    // Taken after the window has drawn 2011; a refused period must leave exactly these rows.
    const QStringList before = legendRows();
    w->datumod->setMaskedText("31.12.2011");
    w->datumdo->setMaskedText("01.01.2011");
    prompter.answer(ui::vbOK);
    w->Command2->click();
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_TRUE(prompter.last().text.contains("datum od je kasnejši od datuma do")) << prompter.last().text.toStdString();
    EXPECT_EQ(legendRows(), before);
    EXPECT_TRUE(w->Command2->isEnabled());
}

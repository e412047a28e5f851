// The statement of the cumulative window reads the same whatever was shown before it: the
// comparison grid sorts the statement recordset by kind, the statement walks its own order.
#include "obolfixture.h"

#include "obol/zevobol.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "support/testprompter.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace oboltest;

namespace {

QStringList gridRows(grid::FlexGrid &g)
{
    QStringList out;
    for (int r = 0; r < g.Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.Cols(); ++c)
            cells << g.TextMatrix(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

TEST(StatementOrder, ComparisonShownBeforeLeavesTheStatementAsItWas)
{
    Firm f;
    vb::setClockForTesting(QDateTime(QDate(2012, 5, 20), QTime(10, 0)));
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
    prompter.allowUnusedAnswers();
    core::user().userLevel = QStringLiteral("02"); // opens what is stored, builds nothing
    // A revenue kind whose code sorts after the expense kind: by kind, 601 would come after 201
    // and be left out of the revenue total.
    f.sql("ZEV.MDB", "INSERT INTO OBOL_KUMULATIVNI (MESEC, SPO, SKONTO, STRM, ZNESEK, TIP) VALUES"
                     " ('201203','P','101','1100',30,'1'), ('201203','P','601','1100',100,'R'),"
                     " ('201203','S','201','1100',40,'2'),"
                     " ('201103','P','101','1100',20,'1'), ('201103','S','201','1100',10,'2')");
    auto w = std::make_unique<obol::ZevObol>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
    w->datumod->setMaskedText("01.03.2012");
    w->datumdo->setMaskedText("31.03.2012");
    w->datumodP->setMaskedText("01.03.2011");
    w->datumdop->setMaskedText("31.03.2011");
    w->Form_Activate();
    ASSERT_TRUE(w->ChkAVS->isChecked());
    ASSERT_TRUE(w->state().obolOdprt);
    const QStringList before = gridRows(*w->Gridpod);
    ASSERT_GT(before.size(), 3);
    const int revenue = int(before.indexOf(QRegularExpression("^601\\|.*")));
    const int expense = int(before.indexOf(QRegularExpression("^201\\|.*")));
    ASSERT_GE(revenue, 0);
    ASSERT_GT(expense, revenue) << before.join("\n").toStdString();

    // "Primerjava" ticked and unticked: the comparison grid, then the statement again.
    w->Check3->click();
    ASSERT_TRUE(w->Check3->isChecked());
    w->Check3->click();
    ASSERT_FALSE(w->Check3->isChecked());
    EXPECT_EQ(gridRows(*w->Gridpod), before);
    w->close();
    vb::setClockForTesting(QDateTime());
}

// The company total column "SKUPAJ" of both statement windows on the demo firm, at the screen
// sizes directors use: as wide as its widest figure, and in view beside the cost centres.
#include "builtmonth.h"

#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "support/demofirm.h"
#include "support/testprompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace oboltest;

namespace {

struct TotalsDemo {
    TotalsDemo()
    {
        QFile::copy(QDir(testsupport::sharedDemoFirm()).filePath("ZEV.MDB"), own.file("ZEV.MDB"));
        testsupport::openDemoFirm(testsupport::sharedDemoFirm(), own.file("ZEV.MDB"));
        prompter.allowUnusedAnswers();
    }
    ~TotalsDemo() { testsupport::closeDemoFirm(); }
    testsupport::TempDir own;
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
};

// The total column holds figures, is no wider than its widest text and two letters more (nor
// than the cost centres' columns when its texts are narrower) and shows whole inside the grid.
void expectTotalsInView(grid::FlexGrid &g, const QString &where)
{
    SCOPED_TRACE(where.toStdString());
    const int last = g.Cols() - 1;
    ASSERT_EQ(g.TextMatrix(0, last), "SKUPAJ");
    QFont boldFont = g.font();
    boldFont.setBold(true);
    const QFontMetrics plain(g.font()), bold(boldFont);
    int widest = 0, figures = 0;
    for (int r = 0; r < g.Rows(); ++r) {
        const QString t = g.TextMatrix(r, last);
        if (t.trimmed().isEmpty())
            continue;
        widest = std::max(widest, (g.cellFontBold(r, last) ? bold : plain).horizontalAdvance(t));
        if (r > 0)
            ++figures;
    }
    EXPECT_GT(figures, 0);
    const int letter = plain.horizontalAdvance(QLatin1Char('H'));
    const int width = g.cellRect(0, last).width();
    EXPECT_GE(width, widest);
    EXPECT_LE(width, std::max(widest + 2 * letter, g.cellRect(0, last - 1).width() + letter));
    EXPECT_LE(g.cellRect(0, last).right(), g.viewport()->width()) << "the totals lie beyond the grid's right edge";
}


// The window enlarged to each screen size, its picture kept under the build folder.
void expectTotalsInViewAtBothScreens(QWidget &w, grid::FlexGrid &g, const QString &name)
{
    for (const QSize screen : {QSize(1280, 1024), QSize(1024, 768)}) {
        w.resize(screen);
        QCoreApplication::processEvents();
        const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
        expectTotalsInView(g, name + QLatin1Char(' ') + size);
        EXPECT_TRUE(w.grab().save(testsupport::shotFile(name + QStringLiteral("-SKUPAJ-") + size)));
    }
}

} // namespace

TEST(ObolTotalColumn, CumulativeWindowShowsItsTotalsAtBothScreenSizes)
{
    TotalsDemo f;
    obol::ZevObol w;
    buildMonth(w, QStringLiteral("01.03.2025"), QStringLiteral("31.03.2025"));
    ASSERT_TRUE(w.state().obolOdprt);
    expectTotalsInViewAtBothScreens(w, *w.Gridpod, QStringLiteral("ZevObol"));
    w.close();
}

TEST(ObolTotalColumn, PeriodWindowShowsItsTotalsAtBothScreenSizes)
{
    TotalsDemo f;
    obol::RukObol w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
    w.setSleep([](int) {});
    w.prviPrikaz = false;
    w.show();
    w.datumod->setMaskedText(QStringLiteral("01.01.2025"));
    w.datumdo->setMaskedText(QStringLiteral("31.03.2025"));
    w.Command1_Click();
    w.Option3->setChecked(true);
    w.Option3_Click();
    expectTotalsInViewAtBothScreens(w, *w.Gridpod, QStringLiteral("RukObol"));
    w.close();
}

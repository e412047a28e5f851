// The company total of an added value that is not above 0: the statement grid leaves its cell
// blank, and the "Skupaj podjetje" printout takes the figure itself. On the demo firm the added
// value of the trade cost centres (4…) in the first quarter is below 0.
#include "demofirm.h"

#include "obol/printhooks.h"
#include "obolprint/izpisobol.h"
#include "obolprint/register.h"
#include "platform/grid/flexgrid.h"

#include <QAction>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

using namespace printtest;

namespace {

int rowOf(const grid::FlexGrid &g, const QString &caption)
{
    for (int r = 1; r < g.Rows(); ++r)
        if (g.TextMatrix(r, 1) == caption)
            return r;
    return -1;
}

struct TradeCentres {
    TradeCentres()
    {
        obolprint::registerWindows();
        obolprint::PrintFrame::setWaitInterval(5);
        prompter.allowUnusedAnswers();
    }
    ~TradeCentres()
    {
        obol::setPrintEntryHook({});
        obolprint::PrintFrame::setWaitInterval(1000);
    }
    // The window's cost centres limited to the trade ones, at the first level.
    void limit(obol::RukObol &w)
    {
        core::user().costCondition = QStringLiteral("nalog like '4%'");
        w.Option3->setChecked(true);
        w.Option3_Click();
    }
    DemoFirm f;
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
    testsupport::TempDir out;
};

} // namespace

TEST(AddedValueTotal, TheCompanyPrintoutTakesTheFigureTheGridLeavesBlank)
{
    TradeCentres x;
    auto w = builtRukObol("01.01.2025", "31.03.2025");
    x.limit(*w);
    const grid::FlexGrid &g = *w->Gridpod;
    ASSERT_EQ(g.Cols(), 4); // the kind, its description, "4" and SKUPAJ
    const int row = rowOf(g, QStringLiteral("DODANA VREDNOST"));
    ASSERT_GT(row, 0);
    const QString figure = g.TextMatrix(row, 2).trimmed();
    ASSERT_TRUE(figure.startsWith(QLatin1Char('-'))) << figure.toStdString();
    ASSERT_EQ(g.TextMatrix(row, 3).trimmed(), QString()); // blank for display

    w->Gridpod->setCol(g.Cols() - 1);
    w->menutiskaj->trigger();
    auto *d = obolprint::IzpisObol::instance(false, nullptr);
    ASSERT_TRUE(d->Option2->isChecked());
    QString text;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (report::frmOTISK::instance()->isVisible() && text.isEmpty())
            text = pdfText(printToPdf(x.prompter, x.out.file("skupaj.pdf")), "skupaj");
    });
    user.start(5);
    d->Dodaj->click();
    user.stop();
    EXPECT_TRUE(text.contains(QRegularExpression("DODANA VREDNOST\\s+" + QRegularExpression::escape(figure))))
        << figure.toStdString() << "\n" << text.toStdString();
    w->close();
}

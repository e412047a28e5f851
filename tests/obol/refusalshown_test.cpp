// A refused build or reading leaves no figures of the statement shown before under the dates now in
// the boxes: the grid is emptied and the window says why nothing is shown, while the dates typed
// stay in the boxes. A statement shown afterwards takes the words away.
#include "obolfixture.h"
#include "statementwindows.h"

#include "obol/zevobol.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace refusalshown {

struct ShownFirm : oboltest::WindowFirm {
    ShownFirm() { posting("2012-03-05", "7600", "1100", 0, 30); }
    std::unique_ptr<obol::ZevObol> window()
    {
        auto w = oboltest::statementWindow<obol::ZevObol>("01.03.2012", "31.03.2012");
        w->Form_Activate();
        w->kreiraj->click();
        return w;
    }
};

// Every figure of the grid below its headings.
QStringList figures(const grid::FlexGrid &g)
{
    QStringList out;
    for (int r = g.FixedRows(); r < g.Rows(); ++r)
        for (int c = 1; c < g.Cols(); ++c)
            if (!g.TextMatrix(r, c).trimmed().isEmpty())
                out << g.TextMatrix(r, c);
    return out;
}

TEST(RefusalShown, TheGridShowsNoFiguresOfAnotherPeriodAfterARefusal)
{
    const struct {
        const char *name, *od, *dd;
        bool build; // "Kreiraj obol"; otherwise "Prikaži"
        QString told;
    } cases[] = {
        {"a period outside the allowed one", "01.12.2011", "31.12.2011", true,
         QStringLiteral("OBOL ZA PODANO OBDOBJE NI VEČ DOVOLJENO KREIRATI!\nMeseci 12.2011 niso v dovoljenem "
                        "datumskem obdobju (od 01.01.2012 do 31.12.2012).")},
        {"an inverted period", "30.04.2012", "01.04.2012", false,
         QStringLiteral("Obdobje se začne za svojim koncem (datum od je kasnejši od datuma do). Popravite datuma!")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ShownFirm f;
        auto w = f.window();
        ASSERT_TRUE(figures(*w->Gridpod).contains(QStringLiteral("30,00"))) << f.prompter.texts().join('|').toStdString();
        EXPECT_FALSE(w->Lrazlog->isVisible());

        w->datumod->setMaskedText(QString::fromLatin1(c.od));
        w->datumdo->setMaskedText(QString::fromLatin1(c.dd));
        f.prompter.clear();
        f.prompter.answer(ui::vbOK);
        (c.build ? static_cast<QPushButton *>(w->kreiraj) : w->Command1)->click();
        ASSERT_FALSE(f.prompter.texts().isEmpty());
        EXPECT_TRUE(f.prompter.texts().last().startsWith(c.told.left(20))) << f.prompter.texts().join('|').toStdString();
        EXPECT_TRUE(figures(*w->Gridpod).isEmpty()) << figures(*w->Gridpod).join(' ').toStdString();
        EXPECT_TRUE(w->Lrazlog->isVisibleTo(w.get()));
        EXPECT_TRUE(w->Lrazlog->text().startsWith(QStringLiteral("Obol ni prikazan.\n") + c.told.left(20)))
            << w->Lrazlog->text().toStdString();
        EXPECT_FALSE(w->state().obolOdprt);
        // Nothing typed is lost.
        EXPECT_EQ(w->datumod->Text(), QString::fromLatin1(c.od));
        EXPECT_EQ(w->datumdo->Text(), QString::fromLatin1(c.dd));

        // The month shown again: its figures, no words.
        w->datumod->setMaskedText(QStringLiteral("01.03.2012"));
        w->datumdo->setMaskedText(QStringLiteral("31.03.2012"));
        f.prompter.clear();
        w->Command1->click();
        EXPECT_TRUE(figures(*w->Gridpod).contains(QStringLiteral("30,00"))) << f.prompter.texts().join('|').toStdString();
        EXPECT_FALSE(w->Lrazlog->isVisibleTo(w.get()));
        w->close();
    }
}

} // namespace refusalshown

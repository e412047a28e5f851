// The places of "Zbirno" typed into the statement windows' combo: read by the one rule of typed
// numbers, a text it refuses is refused by the field's name in a plain box, the focus back in
// the combo, and no build, list or statement is made with it.
#include "obolfixture.h"

#include "obol/levels.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "platform/grid/flexgrid.h"
#include "support/testprompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace oboltest;

namespace {

// Texts the combo refuses: no number, past every number type, no whole count of places.
const char *const kRefused[] = {"abc", "", "99999999999999999999", "1E400", "-1E400", "NaN", "0", "16", "2,5", "-3"};

QStringList headers(grid::FlexGrid &g)
{
    QStringList out;
    for (int c = 2; c < g.Cols(); ++c)
        out << g.TextMatrix(0, c);
    return out;
}

// Every refused text, given to the combo and then to each of the window's actions that reads it:
// one plain box naming "Zbirno" each, the focus back in the combo, the statement as it was.
template <class Window>
void expectEveryTextRefused(Window &w, ui::TestPrompter &prompter, const QList<QAbstractButton *> &actions)
{
    const QStringList shown = headers(*w.Gridpod);
    for (const char *text : kRefused) {
        for (QAbstractButton *action : actions) {
            SCOPED_TRACE(std::string(text) + " / " + action->objectName().toStdString());
            w.nzbir->setEditText(QString::fromLatin1(text));
            const size_t before = prompter.calls().size();
            prompter.answer(ui::vbOK);
            action->click();
            ASSERT_EQ(prompter.calls().size(), before + 1);
            const auto &said = prompter.calls().back();
            EXPECT_EQ(said.title, "NAPAKA!");
            EXPECT_TRUE(said.text.contains("\"Zbirno\"")) << said.text.toStdString();
            EXPECT_FALSE(said.text.contains("Številka napake")) << said.text.toStdString();
            EXPECT_TRUE(w.nzbir->lineEdit()->hasFocus());
            EXPECT_EQ(headers(*w.Gridpod), shown);
        }
    }
}

struct ObolFirm : oboltest::WindowFirm {
    std::unique_ptr<obol::ZevObol> open()
    {
        auto w = std::make_unique<obol::ZevObol>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
        return w;
    }
};

void showActive(QWidget &w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

} // namespace

TEST(ZbirPlaces, TheRuleTakesAWholeCountOfPlacesAndRefusesAnythingElseByTheFieldsName)
{
    for (const char *text : {"1", "4", " 8 ", "15"})
        EXPECT_FALSE(obol::zbirRefusal(QString::fromLatin1(text))) << text;
    for (const char *text : kRefused) {
        const std::optional<QString> said = obol::zbirRefusal(QString::fromLatin1(text));
        ASSERT_TRUE(said) << text;
        EXPECT_TRUE(said->contains("\"Zbirno\"")) << said->toStdString();
    }
}

TEST(ZbirPlaces, TheCumulativeWindowBuildsWithTheLastAcceptedCountAndRefusesTheOthersByName)
{
    ObolFirm f;
    f.posting("2012-05-05", "7600", "110011", 0, 30);
    f.posting("2012-05-06", "4000", "200122", 7, 0);
    auto w = f.open();
    showActive(*w);
    w->Form_Activate();
    w->kreiraj->click();
    w->Option2->click();
    EXPECT_EQ(headers(*w->Gridpod), QStringList({"1100", "2001", "SKUPAJ"}));
    w->nzbir->setEditText("2");
    w->Command1->click();
    EXPECT_EQ(headers(*w->Gridpod).mid(0, 2), QStringList({"11", "20"}));

    expectEveryTextRefused(*w, f.prompter, {w->Command1, w->kreiraj, w->Option2});

    // The list of the code list at Zbirno reads the combo too.
    w->nzbir->setEditText("2");
    w->Command1->click();
    w->Chaktivni->click();
    expectEveryTextRefused(*w, f.prompter, {w->Option2});
}

TEST(ZbirPlaces, ThePeriodWindowRefusesTheCountBeforeItAsksAboutAnOlderTable)
{
    oboltest::WindowFirm f;
    vb::setClockForTesting(QDateTime(QDate(2024, 4, 15), QTime(10, 0)));
    f.sql("ZEV.MDB", "DELETE FROM obdobje");
    f.posting("2024-02-10", "7600", "110011", 0, 30);
    f.posting("2024-03-06", "4000", "200122", 7, 0);
    auto w = std::make_unique<obol::RukObol>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
    w->setSleep([](int) {});
    showActive(*w);
    w->Form_Activate();
    w->Option2->click();
    EXPECT_EQ(headers(*w->Gridpod).mid(0, 2), QStringList({"1100", "2001"}));
    // A refused count is told before the question about replacing the period's table: that box
    // would have no answer queued and fail the test.
    expectEveryTextRefused(*w, f.prompter, {w->Command1, w->Option2});
}

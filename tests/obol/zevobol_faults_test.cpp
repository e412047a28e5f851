// The cumulative statement window: the list and the grid following each other, and closes and
// builds asked for while the window works.
#include "obolfixture.h"

#include "obol/zevobol.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "support/testprompter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace oboltest;

namespace {

struct FaultsFirm : oboltest::WindowFirm {
    // The statement rows of May 2012, written as a build leaves them.
    void month(const QString &rows)
    {
        sql("ZEV.MDB", QStringLiteral("INSERT INTO OBOL_KUMULATIVNI (MESEC, SPO, SKONTO, STRM, ZNESEK) VALUES ") + rows);
    }
    // As many kinds as asked for, on one cost centre: a fill long enough to be interrupted.
    void longMonth(int kinds)
    {
        QStringList rows;
        for (int k = 0; k < kinds; ++k)
            rows << QStringLiteral("('201205','P','%1','1',1)").arg(10000 + k);
        month(rows.join(QLatin1Char(',')));
    }
};

// Lets a window closed with delete-on-close go; false when it is still there.
bool gone(QPointer<obol::ZevObol> &w)
{
    for (int i = 0; i < 100 && w; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return w.isNull();
}

} // namespace

TEST(ZevObolFaults, ClicksOnTheGridAndTheListKeepTheirPlace)
{
    FaultsFirm f;
    f.month("('201205','P','101','1100',30), ('201205','O','201','2001',7), ('201205','O','201','3002',4)");
    obol::ZevObol w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
    w.resize(1400, 700);
    w.Form_Activate();
    w.show();
    QApplication::setActiveWindow(&w);
    QCoreApplication::processEvents();
    auto *g = w.Gridpod;
    ASSERT_EQ(g->Cols(), 6);
    ASSERT_EQ(g->TextMatrix(0, 5), "SKUPAJ");
    const auto &list = w.DATA2->Recordset();
    ASSERT_EQ(list->RecordCount(), 3);

    const struct {
        int col;
        long record; // where the list stands after the click
        const char *opis;
    } clicks[] = {
        {2, 1, "Proizvodnja"},
        {5, 3, ""}, // the total: the list goes to its last cost centre, the grid stays on SKUPAJ
        {3, 2, ""},
        {5, 3, ""},
    };
    for (const auto &c : clicks) {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->cellRect(1, c.col).center());
        EXPECT_EQ(g->Col(), c.col) << c.col;
        EXPECT_EQ(list->AbsolutePosition(), c.record) << c.col;
        if (*c.opis) {
            EXPECT_EQ(w.Lopis->text(), c.opis);
        }
    }
    // A cost centre chosen in the list brings the grid to its column, and the grid stays.
    list->MoveFirst();
    list->MoveNext();
    QCoreApplication::processEvents();
    EXPECT_EQ(g->Col(), 3);
    EXPECT_EQ(list->AbsolutePosition(), 2);
    w.close();
}

TEST(ZevObolFaults, AWindowClosedWhileItWorksGoesOnceTheWorkHasEnded)
{
    FaultsFirm f;
    f.longMonth(2000);

    // Closed while the statement is being opened, with the first activation pending too.
    QPointer<obol::ZevObol> w = new obol::ZevObol;
    w->Option3->setChecked(true);
    w->show();
    QTimer::singleShot(0, w, [&] { w->close(); });
    w->Option3_Click();
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(gone(w));

    // Closed during a fill: refused (the entries saved all the same), the fill stops at its next
    // record and the window goes once the fill has returned.
    QFile::remove(f.windir.file("ZE_FORME.INI"));
    w = new obol::ZevObol;
    w->prviPrikaz = false;
    w->show();
    w->kreirajTAB(false);
    ASSERT_TRUE(w->state().obolOdprt);
    bool refused = false, saved = false;
    QTimer::singleShot(0, w, [&] {
        w->close();
        refused = w->isVisible();
        saved = QFile::exists(f.windir.file("ZE_FORME.INI"));
    });
    w->polni_tab();
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(refused);
    EXPECT_TRUE(saved);
    EXPECT_FALSE(w->filling());
    EXPECT_LT(w->Gridpod->Rows(), 100); // stopped early
    EXPECT_TRUE(gone(w));

    // Closed while the first activation lets events run: nothing more is opened, and the
    // window goes.
    w = new obol::ZevObol;
    w->show();
    QTimer::singleShot(0, w, [&] { w->close(); });
    EXPECT_TRUE(gone(w));
}

TEST(ZevObolFaults, ABuildAskedForWhileTheWindowWorksIsRefusedWithAWord)
{
    FaultsFirm f;
    f.posting("2012-05-05", "7600", "1100", 0, 30);
    f.posting("2012-05-06", "4000", "2001", 7, 0);
    obol::ZevObol w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    bool once = false;
    w.setProgressFactory([&] {
        auto p = std::make_unique<RecordingProgress>();
        p->onStep = [&](long) {
            if (once)
                return;
            once = true;
            // The statement asked for, by its button and its menu, while the month is being built.
            w.Command1->click();
            w.menuposodobi->trigger();
        };
        return p;
    });
    w.Form_Activate();
    const int fills = w.fillCount();
    f.prompter.answer(ui::vbOK);
    f.prompter.answer(ui::vbOK);
    w.kreiraj->click();
    ASSERT_TRUE(once);
    ASSERT_EQ(f.prompter.calls().size(), 2u);
    // In words, as a notice: not an error with its number and source.
    for (const auto &c : f.prompter.calls()) {
        EXPECT_EQ(c.text, "Tabela se še polni; počakajte, da se konča.");
        EXPECT_EQ(c.title, "Opozorilo");
    }
    EXPECT_EQ(w.fillCount(), fills + 1);
    EXPECT_TRUE(w.Gridpod->isEnabled());
    EXPECT_TRUE(w.kreiraj->isEnabled());

    // During a fill the same word, and the fill is left its controls.
    f.prompter.answer(ui::vbOK);
    QTimer::singleShot(0, &w, [&] {
        w.Command1->click();
        EXPECT_TRUE(w.filling());
        EXPECT_FALSE(w.DATA2->isEnabled());
    });
    w.polni_tab();
    ASSERT_EQ(f.prompter.calls().size(), 3u);
    EXPECT_TRUE(f.prompter.calls()[2].text.contains("Tabela se še polni; počakajte, da se konča."));
    EXPECT_FALSE(w.filling());
    EXPECT_TRUE(w.DATA2->isEnabled());
}

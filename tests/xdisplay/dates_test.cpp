// Wrong dates on a real display: typed with real keys, left with a real Tab or click, a message
// box answered with a real key. The focus stays where the wrong date is, and nothing of it is
// stored or run.
#include "xdisplay/realinput.h"

#include "core/globals.h"
#include "indicators/fixture.h"
#include "indicators/rukkazalniki.h"
#include "platform/db/connection.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/datetime.h"
#include "shell/shellfixture.h"
#include "shell/tasksgrid.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using shelltest::taskRowsWhere;

// The date cell of the main window's tasks: "3212" left by Tab and by a click on another row
// names the column in a box; after the box the cell is still open with the typed text and has
// the focus; the stored date is unchanged.
TEST(DatesOnRealDisplay, AWrongDateInTheTasksDateCellKeepsTheCell)
{
    shelltest::Shell s;
    s.sql(QStringLiteral("TOLSIF.MDB"), "INSERT INTO opravila VALUES ('Ana', 'Bor', 'Prvo', '2026-12-01', '');"
                                        "INSERT INTO opravila VALUES ('Ana', 'Bor', 'Drugo', '2026-12-02', '');");
    s.ini(QStringLiteral("ZEV.ini"), QStringLiteral("[PROGRAM]\nfirma=Glavna\n") +
                                         shelltest::Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot")));
    ASSERT_TRUE(s.load());
    core::user().userName = QStringLiteral("mojca");
    s.main->show();
    ASSERT_TRUE(xdisplay::activate(s.main.get()));
    shell::TasksGrid *grid = s.main->Tabela;
    shell::TasksModel *m = grid->tasks();
    const QModelIndex dateCell = m->index(0, 3);
    xdisplay::click(grid->viewport(), grid->visualRect(dateCell).center());
    ASSERT_TRUE(xdisplay::waitUntil([&] { return grid->currentIndex() == dateCell; }));
    xdisplay::type(QStringLiteral("3212"));
    ASSERT_TRUE(xdisplay::waitUntil([&] { return grid->editingCell(); }));

    for (const char *leave : {"tab", "click"}) {
        SCOPED_TRACE(leave);
        xdisplay::ModalAnswer ok("Return", {});
        if (QByteArray(leave) == "tab")
            xdisplay::keys("Tab");
        else
            xdisplay::click(grid->viewport(), grid->visualRect(m->index(1, 1)).center());
        ASSERT_TRUE(ok.waitAnswered());
        EXPECT_TRUE(ok.text.contains(QStringLiteral("Datum"))) << ok.text.toStdString();
        EXPECT_FALSE(ok.text.contains(QStringLiteral("napake"))) << ok.text.toStdString();
        xdisplay::drain();
        EXPECT_TRUE(grid->editingCell());
        EXPECT_EQ(grid->currentIndex(), dateCell);
        auto *open = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->text(), QStringLiteral("3212"));
    }
    EXPECT_EQ(taskRowsWhere(QStringLiteral("Besedilo='Prvo' and Datum=#12/1/2026#")), 1);
    xdisplay::keys("Escape");
    xdisplay::drain();
}

// KAZALNIKI POSLOVANJA: "32.13.2026" in "Obdobje od", then Tab and a click on "Posodobi": each
// is refused by the field's name, the focus stays in the box and nothing is evaluated.
TEST(DatesOnRealDisplay, AWrongPeriodDateOfTheIndicatorsKeepsTheFocus)
{
    vb::setClockForTesting(QDateTime(QDate(2012, 5, 15), QTime(10, 0)));
    indtest::Firm firm;
    firm.ledger(indtest::posting("4000", "12", "2012-05-03", "P", "", "NULL", "1", 300, 0));
    firm.own(indtest::indicator("010", "GK", "MAT", "40", "B", "+", "-1"));
    {
        indicators::RUKKazalniki w;
        indtest::CountingLedger q;
        w.ledger = &q;
        w.show();
        ASSERT_TRUE(xdisplay::activate(&w));
        xdisplay::click(w.datumod);
        ASSERT_TRUE(xdisplay::waitUntil([&] { return w.datumod->hasFocus(); }));
        xdisplay::keys("ctrl+a");
        xdisplay::type(QStringLiteral("32.13.2026"));
        xdisplay::drain();
        ASSERT_EQ(w.datumod->Text(), QStringLiteral("32.13.2026"));
        // Refused by the field's name each time the box is left, the focus kept.
        {
            xdisplay::ModalAnswer ok("Return", {});
            xdisplay::keys("Tab");
            ASSERT_TRUE(ok.waitAnswered());
            EXPECT_TRUE(ok.text.contains(QStringLiteral("Obdobje od"))) << ok.text.toStdString();
        }
        xdisplay::drain();
        EXPECT_TRUE(w.datumod->hasFocus());
        {
            xdisplay::ModalAnswer ok("Return", {});
            xdisplay::click(w.osvezi);
            ASSERT_TRUE(ok.waitAnswered());
        }
        xdisplay::drain();
        EXPECT_TRUE(w.datumod->hasFocus());
        EXPECT_EQ(q.count, 0);
        w.datumod->setMaskedText(QStringLiteral("01.05.2012"));
    }
    vb::setClockForTesting(QDateTime());
}

// A click into the blank part of a date box, where a user clicks, and the date typed after it:
// the caret goes to the first place not typed yet, never past the mask's last place.
TEST(DatesOnRealDisplay, AClickIntoTheBlankPartOfADateBoxTypesFromTheFirstEmptyPlace)
{
    vb::setClockForTesting(QDateTime(QDate(2012, 5, 15), QTime(10, 0)));
    indtest::Firm firm;
    firm.ledger(indtest::posting("4000", "12", "2012-05-03", "P", "", "NULL", "1", 300, 0));
    firm.own(indtest::indicator("010", "GK", "MAT", "40", "B", "+", "-1"));
    {
        indicators::RUKKazalniki w;
        indtest::CountingLedger q;
        w.ledger = &q;
        w.show();
        ASSERT_TRUE(xdisplay::activate(&w));
        grid::MaskedDateBox *box = w.datumod;
        struct Case {
            const char *before; // the box's text before the click
            double at;          // where across the box it is clicked (a share of its width)
            const char *typed;
            const char *after;
        };
        const Case cases[] = {
            {"", 0.5, "30112026", "30.11.2026"},
            {"", 0.9, "30112026", "30.11.2026"},
            {"12.  .    ", 0.8, "112026", "12.11.2026"},
            {"12.11.    ", 0.6, "2026", "12.11.2026"},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.before) + " @" + std::to_string(c.at));
            ASSERT_TRUE(box->setMaskedText(QString::fromLatin1(c.before)));
            xdisplay::click(box, QPoint(int(box->width() * c.at), box->height() / 2));
            ASSERT_TRUE(xdisplay::waitUntil([&] { return box->hasFocus(); }));
            xdisplay::type(QString::fromLatin1(c.typed));
            xdisplay::drain();
            EXPECT_EQ(box->Text(), QString::fromLatin1(c.after));
        }
        box->setMaskedText(QStringLiteral("01.05.2012"));
    }
    vb::setClockForTesting(QDateTime());
}

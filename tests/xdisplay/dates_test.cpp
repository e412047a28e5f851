// Wrong dates on a real display: typed with real keys, left with a real Tab or click. The focus
// stays where the wrong date is, and nothing runs on it.
#include "xdisplay/realinput.h"

#include "indicators/fixture.h"
#include "indicators/rukkazalniki.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/datetime.h"

#include <QApplication>
#include <QDateTime>
#include <QPushButton>

#include <gtest/gtest.h>

// KAZALNIKI POSLOVANJA: "32.13.2026" in "Obdobje od", then Tab and a click on "Posodobi": the
// focus stays in the box and nothing is evaluated.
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
        xdisplay::settle(100);
        ASSERT_EQ(w.datumod->Text(), QStringLiteral("32.13.2026"));
        xdisplay::keys("Tab");
        xdisplay::settle(300);
        EXPECT_TRUE(w.datumod->hasFocus());
        xdisplay::click(w.osvezi);
        xdisplay::settle(300);
        EXPECT_TRUE(w.datumod->hasFocus());
        EXPECT_EQ(q.count, 0);
        w.datumod->setMaskedText(QStringLiteral("01.05.2012"));
    }
    vb::setClockForTesting(QDateTime());
}

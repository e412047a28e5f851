// The period OBOL window on a real display: dates typed with real keys and the boxes left with a
// real Tab or a click, as a user changes the period before asking for its statement.
#include "xdisplay/realinput.h"

#include "core/globals.h"
#include "obol/rukobol.h"
#include "platform/db/catalog.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/datetime.h"
#include "support/demofirm.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The demo firm in a folder of its own (the test makes period tables), on 15 April of its year:
// the window proposes the first quarter.
struct PeriodFirm {
    PeriodFirm()
    {
        vb::setClockForTesting(QDateTime(QDate(2025, 4, 15), QTime(10, 0)));
        testsupport::writeDemoFirm(dir.path(), 300, 2025);
        testsupport::openDemoFirm(dir.path());
    }
    ~PeriodFirm()
    {
        testsupport::closeDemoFirm();
        vb::setClockForTesting(QDateTime());
    }
    QStringList periodTables() const
    {
        QStringList out;
        for (const QString &t : db::Catalog(core::connections().cnZev).tableNames())
            if (t.startsWith(QLatin1String("Obol_"), Qt::CaseInsensitive))
                out << t;
        out.sort();
        return out;
    }
    QTemporaryDir dir;
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
};

void typeDate(grid::MaskedDateBox *box, const char *digits)
{
    xdisplay::click(box);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return box->hasFocus(); }));
    xdisplay::keys("ctrl+a");
    xdisplay::type(QString::fromLatin1(digits));
    xdisplay::drain();
}

} // namespace

// A new start date typed, Tab into "Obdobje do", then "Posodobi", as a user asks for another
// period: leaving the start date builds nothing, and the request builds the period once,
// without asking to replace a table made a moment before. A new end date left with Tab opens
// its period at once.
TEST(ObolPeriodOnRealDisplay, ThePeriodIsBuiltOnceAndOnlyWhenAsked)
{
    PeriodFirm f;
    xdisplay::ModalWatchdog watchdog;
    obol::RukObol w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.setSleep([](int) {});
    w.resize(1200, 800);
    // The first showing builds the proposed period.
    w.show();
    ASSERT_TRUE(xdisplay::activate(&w));
    ASSERT_TRUE(xdisplay::waitUntil([&] { return w.fillCount() > 0; }));
    xdisplay::drain();
    QStringList built = f.periodTables();
    ASSERT_TRUE(built.contains(QStringLiteral("Obol_01012025_31032025")));
    const auto expectBuilt = [&](const char *table) {
        built << QString::fromLatin1(table);
        built.sort();
        EXPECT_EQ(f.periodTables(), built);
    };

    // Leaving the start date, by Tab and by a click: nothing is built or filled.
    int fills = w.fillCount();
    typeDate(w.datumod, "01022025");
    xdisplay::keys("Tab");
    xdisplay::drain();
    EXPECT_TRUE(w.datumdo->hasFocus());
    EXPECT_EQ(w.fillCount(), fills);
    EXPECT_EQ(f.periodTables(), built);

    // "Posodobi" from the end date: one build and one fill, no question.
    xdisplay::click(w.Command1);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return w.fillCount() > fills; }));
    xdisplay::drain();
    EXPECT_EQ(w.fillCount(), fills + 1);
    expectBuilt("Obol_01022025_31032025");

    // The start date left by a click on the grid: nothing.
    fills = w.fillCount();
    typeDate(w.datumod, "01032025");
    xdisplay::click(w.Gridpod->viewport());
    xdisplay::drain();
    EXPECT_EQ(w.fillCount(), fills);
    EXPECT_EQ(f.periodTables(), built);

    // A new end date left with Tab: its period opens at once.
    typeDate(w.datumdo, "30042025");
    xdisplay::keys("Tab");
    ASSERT_TRUE(xdisplay::waitUntil([&] { return w.fillCount() > fills; }));
    xdisplay::drain();
    EXPECT_EQ(w.fillCount(), fills + 1);
    expectBuilt("Obol_01032025_30042025");
    w.close();
}

// The printouts of the cumulative statement read its stored months as the window reads them: a
// month built for other days than the printout's, or before its ledger changed, is built anew for
// a user who may build it, and refused naming the month and its days for one who may not. Each
// figure is compared to the cent with a sum over the ledger's postings.
#include "obol/obolfixture.h"
#include "obol/statementwindows.h"

#include "obol/printhooks.h"
#include "obol/zevobol.h"
#include "obolprint/izpisobolmas.h"
#include "obolprint/izpisobolpor.h"
#include "obolprint/register.h"
#include "platform/db/recordset.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/convert.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "report/frmotisk.h"
#include "report/handover.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>

namespace storedmonths {

// Revenue of centre 1100 on three days of February 2012 and one of March.
struct PrintFirm : oboltest::WindowFirm {
    PrintFirm()
    {
        posting("2012-02-05", "7600", "1100", 0, 1000.11);
        posting("2012-02-20", "7600", "1100", 0, 2000.22);
        posting("2012-02-27", "7600", "1100", 0, 300.03);
        posting("2012-03-10", "7600", "1100", 0, 500.05);
        report::resetHandover();
        office::setFileOpener([](const QString &) { return true; });
        print::refreshPrinters();
        obolprint::registerWindows();
    }
    ~PrintFirm()
    {
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        obol::setPrintEntryHook({});
        office::setFileOpener({});
        report::resetHandover();
    }
    std::unique_ptr<obol::ZevObol> window(const char *od, const char *dd)
    {
        auto w = oboltest::statementWindow<obol::ZevObol>(od, dd);
        w->Form_Activate();
        return w;
    }
    // "Kreiraj obol" for the dates typed.
    void build(obol::ZevObol &w, const char *od, const char *dd)
    {
        w.datumod->setMaskedText(QString::fromLatin1(od));
        w.datumdo->setMaskedText(QString::fromLatin1(dd));
        prompter.answer(ui::vbYes);
        w.kreiraj->click();
        ASSERT_TRUE(w.state().obolOdprt) << prompter.texts().join('|').toStdString();
        prompter.clear();
    }
};

// The fixed report's line 1 (revenue) of a centre, in cents, as handed to the report printer.
qint64 reportRevenue(const QString &centre)
{
    auto rs = report::handover().Rs0;
    if (!rs)
        return -1;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext())
        if (vb::CStr(rs->Fields(QStringLiteral("NALOG")).Value()) == centre &&
            vb::CLng(rs->Fields(QStringLiteral("zap")).Value()) == 1)
            return std::llround(vb::CDbl(rs->Fields(QStringLiteral("Znesek")).Value()) * 100.0);
    return -1;
}

// "Izpis poročila" for the whole of February after February was built for its first half only: the
// month is built anew for the days of the report, which prints the whole month's revenue. A
// user who may not build is told which month holds which days and gets no report.
TEST(StoredMonthsPrinted, TheReportReadsAPartMonthOnlyForTheDaysItHolds)
{
    for (const char *level : {"00", "02"}) {
        SCOPED_TRACE(level);
        PrintFirm f;
        auto w = f.window("01.02.2012", "14.02.2012");
        f.build(*w, "01.02.2012", "14.02.2012");
        ASSERT_EQ(f.storedMonthsRevenue("201202"), f.ledgerRevenue("2012-02-01", "2012-02-14"));
        core::user().userLevel = QString::fromLatin1(level);

        w->mnuportisk->trigger();
        auto *d = obolprint::IzpisObolPor::instance(nullptr);
        ASSERT_TRUE(d->isVisible()) << f.prompter.texts().join('|').toStdString();
        d->datumod->setMaskedText(QStringLiteral("01.02.2012"));
        d->datumdo->setMaskedText(QStringLiteral("29.02.2012"));
        d->nalog[0]->setEditText(QStringLiteral("1100"));
        d->nalog[1]->setEditText(QStringLiteral("1100"));
        f.prompter.clear();
        const bool mayBuild = QLatin1String(level) == QLatin1String("00");
        if (!mayBuild)
            f.prompter.answer(ui::vbOK);
        d->Dodaj->click();
        if (mayBuild) {
            EXPECT_EQ(reportRevenue(QStringLiteral("1100")), f.ledgerRevenue("2012-02-01", "2012-02-29"))
                << f.prompter.texts().join('|').toStdString();
            EXPECT_EQ(f.storedMonthsRevenue("201202"), f.ledgerRevenue("2012-02-01", "2012-02-29"));
        } else {
            EXPECT_FALSE(report::frmOTISK::instance()->isLoaded());
            EXPECT_EQ(f.prompter.texts(),
                      QStringList{QStringLiteral("KUMULATIVNI OBOL ZA PODANO OBDOBJE NI KREIRAN ZA POTREBNE DNEVE!\n"
                                                 "Meseci: 02.2012 (kreirani dnevi 01.02.2012 - 14.02.2012, potrebni "
                                                 "01.02.2012 - 29.02.2012).\nKreira ga lahko le uporabnik s stopnjo 00 "
                                                 "ali 01.")});
            // Nothing stored changed.
            EXPECT_EQ(f.storedMonthsRevenue("201202"), f.ledgerRevenue("2012-02-01", "2012-02-14"));
        }
        d->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w->close();
    }
}

// The mass printout of the statement shown, after a posting was booked into its month: the month
// is built anew from the ledger as it is now before a sheet is handed over.
TEST(StoredMonthsPrinted, TheMassPrintoutReadsAMonthBuiltBeforeItsLedgerChangedAnew)
{
    PrintFirm f;
    auto w = f.window("01.02.2012", "29.02.2012");
    f.build(*w, "01.02.2012", "29.02.2012");
    f.posting("2012-02-28", "7600", "1100", 0, 44.44);
    ASSERT_NE(f.storedMonthsRevenue("201202"), f.ledgerRevenue("2012-02-01", "2012-02-29"));

    w->mnuMASizpis->trigger();
    auto *m = obolprint::IzpisObolMas::instance(true, nullptr);
    ASSERT_TRUE(m->isVisible()) << f.prompter.texts().join('|').toStdString();
    m->nalog[0]->setEditText(QStringLiteral("1100"));
    m->nalog[1]->setEditText(QStringLiteral("1100"));
    m->Combo1->setEditText(QStringLiteral("1"));
    f.prompter.clear();
    // The report printer is closed as soon as it shows a sheet, as the user would.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
    });
    closer.start(5);
    m->Dodaj->click();
    closer.stop();
    EXPECT_EQ(f.storedMonthsRevenue("201202"), f.ledgerRevenue("2012-02-01", "2012-02-29"))
        << f.prompter.texts().join('|').toStdString();
    EXPECT_EQ(report::handover().ImeIzpisa, "POR_OBOL1");
    w->close();
}

// "Izpis realizacije" goes out through the same entry: a month built before its ledger changed is
// built anew before the report reads it.
TEST(StoredMonthsPrinted, TheRealizationReadsTheMonthsAsTheyAreNow)
{
    PrintFirm f;
    auto w = f.window("01.03.2012", "31.03.2012");
    f.build(*w, "01.03.2012", "31.03.2012");
    f.posting("2012-03-30", "7600", "1100", 0, 12.34);
    f.prompter.clear();
    w->mnurealizacija->trigger();
    EXPECT_EQ(f.storedMonthsRevenue("201203"), f.ledgerRevenue("2012-03-01", "2012-03-31"))
        << f.prompter.texts().join('|').toStdString();
    w->close();
}

} // namespace storedmonths

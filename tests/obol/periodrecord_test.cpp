// A period table Obol_<ddmmyyyy>_<ddmmyyyy> records what the ledger and the direct postings held of
// its days when it was built. A table built before a posting of its days was booked is built anew
// when the period window or a printout reads it (a user who may build), or refused naming its
// period (a user who may not); a table an older version built, without a record, is read as it is.
// Figures are compared to the cent with a sum over the ledger file.
#include "obolfixture.h"
#include "statementwindows.h"

#include "obol/monthrecord.h"
#include "obol/realization.h"
#include "obol/rukobol.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "report/frmotisk.h"
#include "report/handover.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>

namespace periodrecord {

struct PeriodFirm : oboltest::Firm {
    PeriodFirm()
    {
        vb::setClockForTesting(QDateTime(QDate(2024, 4, 15), QTime(10, 0)));
        sql("ZEV.MDB", "DELETE FROM obdobje");
        posting("2024-02-10", "7600", "1100", 0, 1000.11);
        posting("2024-02-20", "7600", "1100", 0, 2000.22);
    }
    ~PeriodFirm()
    {
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        report::resetHandover();
        vb::setClockForTesting(QDateTime());
    }
    std::unique_ptr<obol::RukObol> open(const char *od, const char *dd)
    {
        return oboltest::statementWindow<obol::RukObol>(od, dd);
    }
    // The revenue of 1100 in February 2024: in the ledger file, and in the period table.
    qint64 ledgerRevenue() const { return Firm::ledgerRevenue("2024-02-01", "2024-02-29"); }
    qint64 tableRevenue() const { return storedRevenue(QStringLiteral("Obol_01022024_29022024 WHERE 1=1")); }
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
};

const QString kStale = QStringLiteral(
    "Obol za obdobje 01.02.2024 - 29.02.2024 je bil kreiran, preden so se spremenile knjižbe glavne knjige ali "
    "direktne knjižbe tega obdobja, zato ne kaže več pravih zneskov.\nKreira ga lahko le uporabnik s stopnjo 00 ali 01.");

// The window reads the period again (the question about the old data answered "Ne", as a user
// who only wants to see it would): a user who may build sees the table built anew, one who may not
// is told why nothing is shown and the table stays.
TEST(PeriodTableRecord, TheWindowRebuildsOrRefusesATableBuiltBeforeAPostingOfItsDays)
{
    for (const char *level : {"00", "02"}) {
        SCOPED_TRACE(level);
        PeriodFirm f;
        auto w = f.open("01.02.2024", "29.02.2024");
        w->Command1_Click();
        ASSERT_EQ(f.tableRevenue(), f.ledgerRevenue()) << f.prompter.texts().join('|').toStdString();
        const qint64 built = f.tableRevenue();

        f.posting("2024-02-25", "7600", "1100", 0, 77.77);
        core::user().userLevel = QString::fromLatin1(level);
        f.prompter.clear();
        const bool mayBuild = QLatin1String(level) == QLatin1String("00");
        // The question about the old data, or the refusal.
        f.prompter.answer(mayBuild ? ui::vbNo : ui::vbOK);
        const int fills = w->fillCount();
        w->Command1_Click();
        if (mayBuild) {
            EXPECT_GT(w->fillCount(), fills) << f.prompter.texts().join('|').toStdString();
            EXPECT_EQ(f.tableRevenue(), f.ledgerRevenue());
        } else {
            EXPECT_EQ(w->fillCount(), fills);
            EXPECT_EQ(f.prompter.texts(), QStringList{kStale});
            EXPECT_EQ(f.tableRevenue(), built);
        }
        w->close();
    }
}

// What makes a table out of date is a change of what it took of the ledger: a posting moved to
// another cost centre or kind (their number, sums and booking dates the same), also by the
// accounts' code list, is one; a posting of
// an account the statement does not read, or one it leaves out (a closing document, status S), is
// none. A user who may not build is refused the first and is shown the table as it was built after
// the second, whose figures it still holds.
TEST(PeriodTableRecord, ATableIsOutOfDateExactlyWhenWhatItTookOfTheLedgerChanged)
{
    struct Case {
        const char *change;
        bool outOfDate;
        const char *file = "GK.MDB";
    } cases[] = {
        {"UPDATE PROMET SET strm='2001' WHERE sitkredit=2000.22", true},
        {"UPDATE PROMET SET konto='4000' WHERE sitkredit=2000.22", true},
        {"UPDATE PROMET SET sitkredit=2000.23 WHERE sitkredit=2000.22", true},
        {"UPDATE KONTI SET OBOL='601' WHERE Konto='7600'", true, "TOLSIF.MDB"},
        {"INSERT INTO PROMET (dur, konto, strm, sitdebet, sitkredit, temeljnica, status) "
         "VALUES ('2024-02-12','6000','1100',500,0,'IR01',NULL)",
         false},
        {"INSERT INTO PROMET (dur, konto, strm, sitdebet, sitkredit, temeljnica, status) "
         "VALUES ('2024-02-12','7600','1100',0,500,'Z401',NULL)",
         false},
        {"INSERT INTO PROMET (dur, konto, strm, sitdebet, sitkredit, temeljnica, status) "
         "VALUES ('2024-02-12','7600','1100',0,500,'IR01','S')",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        PeriodFirm f;
        auto w = f.open("01.02.2024", "29.02.2024");
        w->Command1_Click();
        ASSERT_EQ(f.tableRevenue(), f.ledgerRevenue()) << f.prompter.texts().join('|').toStdString();
        const qint64 built = f.tableRevenue();
        EXPECT_EQ(obol::periodTableState(QStringLiteral("Obol_01022024_29022024"), vb::DateSerial(2024, 2, 1),
                                         vb::DateSerial(2024, 2, 29)),
                  obol::PeriodTableState::Current);

        f.sql(c.file, c.change);
        core::user().userLevel = QStringLiteral("02");
        f.prompter.clear();
        if (c.outOfDate)
            f.prompter.answer(ui::vbOK);
        const int fills = w->fillCount();
        w->Command1_Click();
        if (c.outOfDate) {
            EXPECT_EQ(w->fillCount(), fills);
            EXPECT_EQ(f.prompter.texts(), QStringList{kStale});
        } else {
            EXPECT_GT(w->fillCount(), fills) << f.prompter.texts().join('|').toStdString();
            EXPECT_EQ(f.prompter.texts(), QStringList{});
            EXPECT_EQ(f.tableRevenue(), built);
        }
        w->close();
    }
}

// The realization of the period window reads the table through the same rule; a direct posting of
// the period changes it as a ledger posting does. A table without a record is read as it is.
TEST(PeriodTableRecord, ThePrintoutsReadTheTableAsTheLedgerIsNow)
{
    PeriodFirm f;
    auto w = f.open("01.02.2024", "29.02.2024");
    w->Command1_Click();
    ASSERT_EQ(f.tableRevenue(), f.ledgerRevenue()) << f.prompter.texts().join('|').toStdString();
    f.sql("ZEV.MDB", "INSERT INTO obol (Datum, Strm, VS, Znesek, Opis) VALUES ('2024-02-15','1100','101',10.01,'ročno')");
    f.prompter.clear();
    report::resetHandover();
    w->mnurealizacija_Click();
    EXPECT_EQ(report::handover().ImeIzpisa, "POR_realizacija") << f.prompter.texts().join('|').toStdString();
    EXPECT_EQ(f.tableRevenue(), f.ledgerRevenue() + 1001);
    report::frmOTISK::instance()->close();

    // The record gone (a table an older version built): read as it is, nothing built.
    f.sql("ZEV.MDB", "DROP TABLE OBOLOBDOBJA; UPDATE Obol_01022024_29022024 SET ZNESEK = ZNESEK + 1");
    const qint64 kept = f.tableRevenue();
    report::resetHandover();
    w->mnurealizacija_Click();
    EXPECT_EQ(report::handover().ImeIzpisa, "POR_realizacija");
    EXPECT_EQ(f.tableRevenue(), kept);
    w->close();
}

} // namespace periodrecord

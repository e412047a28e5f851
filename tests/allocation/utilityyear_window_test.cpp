// The year-to-date utility run from the cumulative window's menu under "KOMUNALA": after each
// stage the window puts the rows written so far into the end month, so a key share charged to
// a sector head raises what that head passes on to its sector. The end month is built from the
// ledger before the run reckons; the months before it are reckoned as they are stored.
#include "allocation/register.h"
#include "utilityfixture.h"

#include "obol/allocationhooks.h"
#include "obol/zevobol.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/datetime.h"

#include <QAction>

using alloctest::UtilityFirm;

TEST(UtilityYearWindow, StagesSeeTheRowsOfTheStagesBefore)
{
    UtilityFirm f;
    vb::setClockForTesting(QDateTime(QDate(2012, 5, 20), QTime(10, 0)));
    f.sql("ZEV.MDB", "DELETE FROM obdobje; INSERT INTO obdobje VALUES ('2012-01-01','2012-12-31')");
    f.sql("TOLSIF.MDB", "INSERT INTO NALOGI (nalog, opis, rezija) VALUES ('7200','MEHANIZACIJA',0);"
                        "INSERT INTO Delitev (rstrm, PSTRM, Faktor, opis) VALUES ('7200','3000',1,'');");
    struct Row {
        const char *strm, *kind, *spo, *mesec;
        double znesek;
    };
    const Row rows[] = {
        {"7100", "201", "S", "201201", 500}, {"7200", "201", "S", "201202", 100},
        {"3000", "201", "S", "201202", 1200}, {"3000", "101", "P", "201202", 1000},
        {"3010", "201", "S", "201201", 400}, {"3020", "201", "S", "201202", 100},
        {"510", "201", "S", "201201", 1000}, {"510", "101", "P", "201202", 200},
    };
    for (const Row &r : rows)
        f.month(QString::fromLatin1(r.strm), QString::fromLatin1(r.kind), r.spo, nullptr, r.znesek,
                QString::fromLatin1(r.mesec));
    core::settings().delitevVariant = QStringLiteral("KOMUNALA");
    allocation::registerWindows();
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
    {
        obol::ZevObol w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.setProgressFactory([] { return std::make_unique<oboltest::RecordingProgress>(); });
        w.datumod->setMaskedText("01.03.2012");
        w.datumdo->setMaskedText("31.03.2012");
        w.Form_Activate();
        ASSERT_TRUE(w.mnukumdelitevs->isVisible());
        ASSERT_TRUE(w.mnukumdelitevs->isEnabled());
        // The runs of the entries the window hides are there all the same.
        for (const char *run : {"komunalaDELITEVsEKTORJA", "komunalaDELITEVsEKTORJASTR", "komunalakumpopravek",
                                "komunalakumpopravekSTR", "komunalaDELITEV2", "KVTDELITEV"})
            EXPECT_TRUE(obol::allocationAvailable(QString::fromLatin1(run))) << run;
        const int fills = w.fillCount();
        prompter.answer(ui::vbOK);
        w.mnukumdelitevs->trigger();
        EXPECT_GT(w.fillCount(), fills);
        // The build of the end month tells only that the firm has no stock database.
        for (const QString &t : prompter.texts())
            EXPECT_TRUE(t.startsWith(QStringLiteral("Baza zalog"))) << t.toStdString();
        w.close();
    }
    // 7200's 100 reaches the head 3000 before the sectors are read: 3000 closes 300 (not 200)
    // over 3010 400 and 3020 100. The internal basis: 3010 400, 3020 100, 7100 500, 7200 100.
    EXPECT_EQ(f.obol(), (QStringList{
                            "31.03.2012|7100|605|500.00|REŽIJSKI PRIH (K)|S|P|NULL",
                            "31.03.2012|1010|606|300.00|PO KLJUČU(7100)|S|NULL|NULL",
                            "31.03.2012|1020|606|200.00|PO KLJUČU(7100)|S|NULL|NULL",
                            "31.03.2012|7200|605|100.00|REŽIJSKI PRIH (K)|S|P|NULL",
                            "31.03.2012|3000|606|100.00|PO KLJUČU(7200)|S|NULL|NULL",
                            "31.03.2012|3000|603|300.00|REŽIJSKI PRIH (S)|S|P|NULL",
                            "31.03.2012|3010|604|240.00|STROŠKI REŽIJE (S)|S|O|3000",
                            "31.03.2012|3020|604|60.00|STROŠKI REŽIJE (S)|S|O|3000",
                            "31.03.2012|510|601|800.00|REŽIJSKI PRIH (R)|S|P|NULL",
                            "31.03.2012|3010|602|290.91|STROŠKI REŽIJE(R-PR)|S|O|510",
                            "31.03.2012|3020|602|72.73|STROŠKI REŽIJE(R-PR)|S|O|510",
                            "31.03.2012|7100|602|363.63|STROŠKI REŽIJE(R-PR)|S|O|510",
                            "31.03.2012|7200|602|72.73|STROŠKI REŽIJE(R-PR)|S|O|510",
                        }));
    // The end month carries the allocation rows; the earlier months none.
    EXPECT_EQ(f.count("SELECT * FROM OBOL_KUMULATIVNI WHERE TIP IN ('S','K','R') AND MESEC='201203'"), 13);
    EXPECT_EQ(f.count("SELECT * FROM OBOL_KUMULATIVNI WHERE TIP IN ('S','K','R') AND MESEC<>'201203'"), 0);
    vb::setClockForTesting(QDateTime());
}

// The print entries of the period window: the statement dialog's sheets from the window's grid,
// and the mass printout from the period table the window names.
#include "obol/obolfixture.h"

#include "obol/printhooks.h"
#include "obol/rukobol.h"
#include "obolprint/izpisobol.h"
#include "obolprint/izpisobolmas.h"
#include "obolprint/register.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/maskeddatebox.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "support/testprompter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace oboltest;

TEST(RukObolPrint, StatementSheetsAndMassPrintoutOfThePeriod)
{
    Firm f;
    vb::setClockForTesting(QDateTime(QDate(2024, 4, 15), QTime(10, 0)));
    f.sql("ZEV.MDB", "DELETE FROM obdobje");
    f.posting("2024-02-10", "7600", "1100", 0, 30);
    f.posting("2024-03-06", "4000", "2001", 7, 0);
    f.posting("2024-03-07", "4000", "12345", 2, 0);
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
    ui::PrompterGuard guard(prompter);
    prompter.allowUnusedAnswers();
    report::resetHandover();
    obolprint::registerWindows();
    obolprint::PrintFrame::setWaitInterval(5);

    auto w = std::make_unique<obol::RukObol>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
    w->setSleep([](int) {});
    ASSERT_TRUE(w->menutiskaj->isEnabled());
    w->Form_Activate();
    w->Option1->setChecked(true);
    w->Option1_Click();
    w->DATA2->Recordset()->MoveFirst();

    // "&Tiskaj": two cost centres per sheet from the first one to the last.
    w->menutiskaj->trigger();
    auto *d = obolprint::IzpisObol::instance(false, nullptr);
    EXPECT_EQ(d->objectName(), "izpisOBOL");
    EXPECT_EQ(d->nalog[0]->currentText(), "1100");
    EXPECT_EQ(d->nalog[1]->currentText(), "2001");
    d->Option3->setChecked(true);
    d->Combo1->setEditText("2");
    QStringList sheets, heads;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *rp = report::frmOTISK::instance();
        if (!rp->isVisible())
            return;
        const auto &h = report::handover();
        QStringList cols;
        for (size_t k = 5; k < h.reportParams.size(); ++k)
            cols << h.reportParams[k].toString().trimmed();
        sheets << h.ImeIzpisa + " " + cols.join(",") + " " + QString::number(h.Rs0->fieldCount());
        heads << h.reportParams[0].toString();
        rp->close();
    });
    timer.start(5);
    d->Dodaj->click();
    EXPECT_EQ(sheets, (QStringList{"POR_OBOL1 STRM: 1100,STRM: 12345 4", "POR_OBOL1 STRM: 2001 3"}));

    // "&Masovni izpis": the period table of the window's period.
    sheets.clear();
    w->mnuMASizpis->trigger();
    auto *m = obolprint::IzpisObolMas::instance(false, nullptr);
    EXPECT_EQ(m->imetab, "Obol_01012024_31032024");
    EXPECT_TRUE(m->Check3->isChecked());
    m->Combo1->setEditText("3");
    m->Check1->setChecked(false);
    m->Check2->setChecked(false);
    m->Dodaj->click();
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0], "POR_OBOL1 STRM: 12345,STRM: 12346 4"); // every analytic cost centre of the range

    // A period typed the wrong way round is refused and the grid keeps the statement shown: the
    // sheets and the mass printout go out under its period, from its table.
    prompter.answer(ui::vbOK);
    w->datumod->setMaskedText("31.03.2024");
    w->datumdo->setMaskedText("01.02.2024");
    w->datumdo_LostFocus();
    w->DATA2->Recordset()->MoveFirst();
    sheets.clear();
    heads.clear();
    w->menutiskaj->trigger();
    d = obolprint::IzpisObol::instance(false, nullptr);
    d->Option3->setChecked(true);
    d->Combo1->setEditText("2");
    d->Dodaj->click();
    EXPECT_EQ(sheets, (QStringList{"POR_OBOL1 STRM: 1100,STRM: 12345 4", "POR_OBOL1 STRM: 2001 3"}));
    w->mnuMASizpis->trigger();
    m = obolprint::IzpisObolMas::instance(false, nullptr);
    EXPECT_EQ(m->imetab, "Obol_01012024_31032024");
    m->Combo1->setEditText("3");
    m->Check1->setChecked(false);
    m->Check2->setChecked(false);
    m->Dodaj->click();
    EXPECT_EQ(sheets.size(), 3);
    EXPECT_EQ(heads, QStringList(3, "Obdobje od: 01.01.2024 do: 31.03.2024"));

    timer.stop();
    w->close();
    obol::setPrintEntryHook({});
    obolprint::PrintFrame::setWaitInterval(1000);
    report::resetHandover();
    vb::setClockForTesting(QDateTime());
}

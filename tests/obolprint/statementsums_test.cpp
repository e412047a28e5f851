// Statement amounts another program stored that each fit an amount while their sum does not: both
// statement windows refuse them at every level by the column and the rows, in a plain box (the
// totals the grid adds itself included), and a printout or a transfer from the grid after that
// refusal is refused the same way, never a sheet of an empty statement.
#include "obol/obolfixture.h"

#include "obol/printhooks.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "obolprint/izpisobol.h"
#include "obolprint/register.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/flexgrid.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "support/testprompter.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace oboltest;

namespace {

// The rows the windows read: two cost centres of different groups, each amount well inside the
// range of money, their sum past it.
const char *const kTooLarge = "Vsota stolpca \"Znesek\" je prevelika, program je ne more izračunati (vrstice %1).";

// The print dialog's sheets, each noted and its report printer closed, as a user closes it.
struct Sheets {
    Sheets()
    {
        report::resetHandover();
        obolprint::registerWindows();
        obolprint::PrintFrame::setWaitInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *rp = report::frmOTISK::instance();
            if (!rp->isVisible())
                return;
            const auto &h = report::handover();
            QStringList cols;
            for (size_t k = 5; k < h.reportParams.size(); ++k)
                cols << h.reportParams[k].toString().trimmed();
            printed << h.ImeIzpisa + " " + cols.join(",");
            rp->close();
        });
        timer.start(5);
    }
    ~Sheets()
    {
        timer.stop();
        obol::setPrintEntryHook({});
        obolprint::PrintFrame::setWaitInterval(1000);
        report::resetHandover();
    }
    QTimer timer;
    QStringList printed;
};

// The level chosen with a click on its option, as the user chooses it.
void clickLevel(QRadioButton *option)
{
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
    ASSERT_TRUE(option->isChecked());
}

// "Tiskaj", "Skupaj podjetje", V redu.
void printCompany(obol::StatementWindow &w, bool cumulative)
{
    w.menutiskaj->trigger();
    auto *d = obolprint::IzpisObol::instance(cumulative, nullptr);
    ASSERT_TRUE(d);
    d->Option2->click();
    d->Dodaj->click();
    d->close();
}

void expectRefusedEverywhere(obol::StatementWindow &w, Sheets &sheets, ui::TestPrompter &prompter, bool cumulative,
                             const QString &text)
{
    ASSERT_TRUE(w.menutiskaj->isEnabled());
    // The first statement (Enomestno), then "Analitično", then "Zbirno": the column and the rows.
    w.resize(1200, 700);
    w.show();
    prompter.answer(ui::vbOK);
    w.Form_Activate();
    for (QRadioButton *level : {w.Option1, w.Option2}) {
        SCOPED_TRACE(level->text().toStdString());
        prompter.answer(ui::vbOK);
        clickLevel(level);
    }
    ASSERT_EQ(prompter.calls().size(), 3u) << prompter.texts().join(" | ").toStdString();
    for (const auto &c : prompter.calls()) {
        EXPECT_EQ(c.text, text);
        EXPECT_EQ(c.title, "Napaka");
    }
    // The grid shows none of the statement it could not add.
    for (int r = w.Gridpod->FixedRows(); r < w.Gridpod->Rows(); ++r)
        for (int c = 0; c < w.Gridpod->Cols(); ++c)
            EXPECT_EQ(w.Gridpod->TextMatrix(r, c), "") << r << "," << c;

    // "Skupaj podjetje" after the refusal: the same words, no sheet of an empty statement.
    prompter.clear();
    prompter.answer(ui::vbOK);
    printCompany(w, cumulative);
    EXPECT_EQ(sheets.printed, QStringList());
    ASSERT_EQ(prompter.calls().size(), 1u) << prompter.texts().join(" | ").toStdString();
    EXPECT_EQ(prompter.last().text, text);
    EXPECT_EQ(prompter.last().title, "Napaka");
    w.close();
}

} // namespace

TEST(StatementSums, ThePeriodWindowRefusesAmountsItCannotAddAtEveryLevelAndPrintsNoEmptyStatement)
{
    Firm f;
    vb::setClockForTesting(QDateTime(QDate(2024, 4, 15), QTime(10, 0)));
    f.sql("ZEV.MDB", "DELETE FROM obdobje");
    f.sql("ZEV.MDB", "CREATE TABLE Obol_01012024_31032024 (ZNESEK CURRENCY, SPO VARCHAR(1), SKONTO VARCHAR(8), "
                     "STRM VARCHAR(15), TIP VARCHAR(1));"
                     "INSERT INTO Obol_01012024_31032024 (ZNESEK, SPO, SKONTO, STRM) VALUES "
                     "(900000000000000,'P','101','1100'), (800000000000000,'P','101','2001'), (5,'O','201','1100')");
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
    Sheets sheets;
    obol::RukObol w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
    w.setSleep([](int) {});
    expectRefusedEverywhere(w, sheets, prompter, false, QString::fromUtf8(kTooLarge).arg("101/1100, 101/2001"));
    vb::setClockForTesting(QDateTime());
}

TEST(StatementSums, TheCumulativeWindowRefusesAmountsItCannotAddAtEveryLevelAndPrintsNoEmptyStatement)
{
    WindowFirm f;
    f.sql("ZEV.MDB", "INSERT INTO OBOL_KUMULATIVNI (MESEC, SPO, SKONTO, STRM, ZNESEK) VALUES "
                     "('201205','P','101','1100',900000000000000), ('201205','P','101','2001',800000000000000), "
                     "('201205','O','201','1100',5)");
    Sheets sheets;
    obol::ZevObol w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
    expectRefusedEverywhere(w, sheets, f.prompter, true, QString::fromUtf8(kTooLarge).arg("201205/101/1100, 201205/101/2001"));

    // The transfer to the spreadsheet reads the same grid: refused the same way.
    f.prompter.clear();
    f.prompter.answer(ui::vbOK);
    w.mnuexcel->trigger();
    ASSERT_EQ(f.prompter.calls().size(), 1u) << f.prompter.texts().join(" | ").toStdString();
    EXPECT_EQ(f.prompter.last().text, QString::fromUtf8(kTooLarge).arg("201205/101/1100, 201205/101/2001"));
}

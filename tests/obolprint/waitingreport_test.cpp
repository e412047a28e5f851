// The report printer holds one report at a time: a print started while a sheet of the mass
// printout waits in it is refused with a word, and the waiting sheet prints with its own
// parameters; once the printer is closed the other print is taken.
#include "demofirm.h"

#include "obol/printhooks.h"
#include "obolprint/izpisobolmas.h"
#include "obolprint/register.h"

#include <QAction>
#include <QComboBox>
#include <QTimer>

using namespace printtest;

TEST(WaitingReport, ARealizationStartedWhileAMassSheetWaitsLeavesTheSheetAsItWas)
{
    DemoFirm f;
    obolprint::registerWindows();
    obolprint::PrintFrame::setWaitInterval(5);
    ui::TestPrompter prompter;
    ui::PrompterGuard guard(prompter);
    prompter.allowUnusedAnswers();
    // The refusal is a message box; what it says is read back from the calls.
    prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &c) {
        if (c.kind != ui::ScriptedPrompter::Kind::MsgBox)
            ui::failTestOnPromptProblem(c);
    });
    auto w = builtRukObol("01.03.2025", "31.03.2025");
    testsupport::TempDir out;

    w->mnuMASizpis->trigger();
    auto *m = obolprint::IzpisObolMas::instance(false, nullptr);
    ASSERT_TRUE(m->isVisible());
    m->Combo1->setEditText("10");

    // The user, while the first sheet waits in the printer: "Izpis realizacije" from the window's
    // menu, then the sheet printed; every further sheet printed as it comes.
    QStringList sheets;
    QString asked;
    bool busy = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto *rp = report::frmOTISK::instance();
        if (!rp->isVisible() || busy)
            return;
        busy = true;
        if (sheets.isEmpty()) {
            const int before = int(prompter.calls().size());
            w->mnurealizacija->trigger();
            for (int i = before; i < int(prompter.calls().size()); ++i)
                asked += prompter.calls()[size_t(i)].text;
        }
        const QString name = QStringLiteral("sheet%1").arg(sheets.size() + 1);
        sheets << pdfText(printToPdf(prompter, out.file(name + ".pdf")), name);
        busy = false;
    });
    user.start(5);
    m->Dodaj->click();
    user.stop();

    EXPECT_TRUE(asked.contains(QStringLiteral("še čaka izpis"))) << asked.toStdString();
    ASSERT_FALSE(sheets.isEmpty());
    const QString first = sheets.first();
    EXPECT_TRUE(first.contains(QStringLiteral("Obdobje od: 01.03.2025 do: 31.03.2025"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("STRM:"))) << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("& Obol_"))) << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("Obdobje od 01.03.2025"))) << first.toStdString();

    // With the printer closed the realization is taken.
    ASSERT_FALSE(report::frmOTISK::instance()->isLoaded());
    w->mnurealizacija->trigger();
    EXPECT_TRUE(report::frmOTISK::instance()->isLoaded());
    EXPECT_EQ(report::handover().ImeIzpisa, "POR_realizacija");
    w->close();
    obol::setPrintEntryHook({});
    obolprint::PrintFrame::setWaitInterval(1000);
}

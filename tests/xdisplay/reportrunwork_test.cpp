// The report printer's own runs on a real display, each kind in turn (the preview's run, the
// export to CSV): while the run lets events through, the user switches the firm and asks for
// Konec. The firm switch is refused in words naming the run, Konec is told it follows the run,
// and the program ends only after the run has.
#include "xdisplay/reportprinterfixture.h"
#include "xdisplay/switchandend.h"

#include "core/longwork.h"
#include "report/frmotisk.h"
#include "report/zaslon.h"

#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct ReportRun {
    const char *name;
    std::function<QPushButton *(report::frmOTISK &)> button;
};

const ReportRun kReportRuns[] = {
    {"preview", [](report::frmOTISK &r) { return r.Command2; }},
    {"CSV", [](report::frmOTISK &r) { return r.Command5; }},
};

} // namespace

TEST(ReportRunWorkOnRealDisplay, TheFirmSwitchAndKonecDuringEachKindOfRunWaitForItsEnd)
{
    for (const ReportRun &run : kReportRuns) {
        SCOPED_TRACE(run.name);
        xdisplay::DemoProgram p;
        ASSERT_TRUE(p.loaded);
        const QString firmTitle = p.main->windowTitle();
        QPointer<report::frmOTISK> r = xdisplay::planSummaryInTheReportPrinter(p);
        ASSERT_TRUE(r);

        // A save dialog is answered with a file of the test's folder.
        xdisplay::SaveDialogAnswers saveDialogs([&] { return p.dir.filePath(QStringLiteral("izvoz.csv")); });

        const xdisplay::SwitchAndEnd work = xdisplay::switchFirmAndEndDuring(
            p, [&] { xdisplay::click(run.button(*r)); }, [] { return !core::longWorkRunning().isEmpty(); }, {}, 3);
        saveDialogs.stop();
        ASSERT_TRUE(work.ended) << "no end; boxes: " << work.boxes.join(" | ").toStdString();
        ASSERT_TRUE(work.asked) << "the run let no events through";
        EXPECT_EQ(work.runningAtExit, QStringList()) << "the program ended during the run";
        // The export then says where its file is.
        ASSERT_GE(work.boxes.size(), 2) << work.boxes.join('\n').toStdString();
        const QString name = QStringLiteral("»%1«").arg(work.runningWhenAsked.first());
        EXPECT_TRUE(work.boxes[0].contains(QStringLiteral("ni mogoč, dokler teče opravilo programa"))
                    && work.boxes[0].contains(name))
            << work.boxes[0].toStdString();
        EXPECT_TRUE(work.boxes[1].contains(name)
                    && work.boxes[1].contains(QStringLiteral("Program se bo končal, ko se opravilo konča")))
            << work.boxes[1].toStdString();
        EXPECT_EQ(p.main->windowTitle(), firmTitle);
        if (report::Zaslon::current())
            report::Zaslon::current()->close();
        if (r)
            r->close();
        xdisplay::drain();
    }
}

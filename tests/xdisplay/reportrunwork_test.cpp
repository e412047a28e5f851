// The report printer's own runs on a real display, each kind in turn (the preview's run, the
// export to CSV): while the run lets events through, the user switches the firm and asks for
// Konec. The firm switch is refused in words naming the run, Konec is told it follows the run,
// and the program ends only after the run has.
#include "xdisplay/switchandend.h"

#include "core/longwork.h"
#include "planning/printdialog.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/print/printers.h"
#include "report/frmotisk.h"
#include "report/zaslon.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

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
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, p.dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, p.dir.path());
        ASSERT_TRUE(print::setCurrentPrinter(print::pdfPrinterName()));
        const QString firmTitle = p.main->windowTitle();

        planning::PlanPrintDialog *d = planning::PlanPrintDialog::open(planning::PlanReport::Summary, QString());
        ASSERT_TRUE(xdisplay::activate(d));
        d->datumdo->setText(QStringLiteral("31.12.2025"));
        d->dodaj_Click();
        QPointer<report::frmOTISK> r = report::frmOTISK::instance();
        ASSERT_TRUE(xdisplay::waitUntil([&] { return r && r->isVisible(); }));
        ASSERT_TRUE(xdisplay::activate(r));
        r->Comboprt->setCurrentIndex(r->Comboprt->findText(print::pdfPrinterName()));
        r->Comboprt_Click();

        // A save dialog is answered with a file of the test's folder.
        QTimer saveDialogs;
        saveDialogs.setInterval(30);
        QObject::connect(&saveDialogs, &QTimer::timeout, [&] {
            auto *fd = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!fd || fd->property("answered").toBool())
                return;
            fd->setProperty("answered", true);
            fd->selectFile(p.dir.filePath(QStringLiteral("izvoz.csv")));
            QMetaObject::invokeMethod(fd, "accept", Qt::QueuedConnection);
        });
        saveDialogs.start();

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

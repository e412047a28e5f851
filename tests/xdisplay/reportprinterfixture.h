#pragma once
// For the real-display tests of the report printer's runs: the plan's summary handed to the report
// printer of a demo program, with the PDF printer chosen in its window, and the save dialogs the
// runs open answered with files of the test's folder.
#include "xdisplay/demoprogram.h"

#include "planning/printdialog.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/print/printers.h"
#include "report/frmotisk.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace xdisplay {

// The plan's summary up to 31.12.2025 handed to the report printer through the plan's print
// dialog, its window up and active. nullptr, with a failure of the test, when it does not come.
inline report::frmOTISK *handPlanSummary()
{
    planning::PlanPrintDialog *d = planning::PlanPrintDialog::open(planning::PlanReport::Summary, QString());
    if (!activate(d)) {
        ADD_FAILURE() << "the plan's print dialog did not come";
        return nullptr;
    }
    d->datumdo->setText(QStringLiteral("31.12.2025"));
    d->dodaj_Click();
    QPointer<report::frmOTISK> r = report::frmOTISK::instance();
    if (!waitUntil([&] { return r && r->isVisible(); }) || !activate(r)) {
        ADD_FAILURE() << "the report printer's window did not come";
        return nullptr;
    }
    return r;
}

// The user's printer settings are kept in the test's folder; the PDF printer is the current one,
// the plan's summary is handed to the report printer, whose window comes up with the PDF printer
// chosen. nullptr, with a failure of the test, when any of it does not come.
inline report::frmOTISK *planSummaryInTheReportPrinter(DemoProgram &p)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, p.dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, p.dir.path());
    if (!print::setCurrentPrinter(print::pdfPrinterName())) {
        ADD_FAILURE() << "no PDF printer";
        return nullptr;
    }
    report::frmOTISK *r = handPlanSummary();
    if (!r)
        return nullptr;
    r->Comboprt->setCurrentIndex(r->Comboprt->findText(print::pdfPrinterName()));
    r->Comboprt_Click();
    return r;
}

// While it lives, answers every save dialog that comes up once, with the file `file` names for it.
class SaveDialogAnswers {
public:
    explicit SaveDialogAnswers(std::function<QString()> file) : file_(std::move(file))
    {
        timer_.setInterval(30);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *fd = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!fd || fd->property("answered").toBool())
                return;
            fd->setProperty("answered", true);
            fd->selectFile(file_());
            QMetaObject::invokeMethod(fd, "accept", Qt::QueuedConnection);
        });
        timer_.start();
    }
    void stop() { timer_.stop(); }

private:
    std::function<QString()> file_;
    QTimer timer_;
};

} // namespace xdisplay

/*
 * Shows a build's progress in one window that the first begin opens and the destructor closes.
 * stage sets the row count that step divides by. begin, stage and step also let events run, so
 * that a click on "Prekini" or a closed window can show up in stopRequested.
 */
#include "obol/shellprogress.h"

#include "core/globals.h"
#include "shell/progress.h"
#include "platform/ui/settle.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

namespace obol {

ShellBuildProgress::ShellBuildProgress() = default;

ShellBuildProgress::~ShellBuildProgress()
{
    if (window_)
        window_->close();
}

void ShellBuildProgress::begin(const QString &what)
{
    // opened_ stays true once the window is gone, so a later begin does not bring back one the
    // user closed.
    if (!opened_) {
        window_ = shell::Frmstatus::open(nullptr, QStringLiteral("Priprava podatkov"));
        window_->Label3->hide();
        window_->show();
        opened_ = true;
    }
    if (window_)
        window_->Label1->setText(QStringLiteral("OBOL: ") + what);
    letEventsRun();
}

void ShellBuildProgress::stage(const QString &caption, long rows)
{
    rows_ = rows;
    percent_ = 0;
    if (window_) {
        window_->setWindowTitle(caption);
        window_->Label2->setText(caption);
        window_->ProgressBar1->setValue(0);
    }
    letEventsRun();
}

void ShellBuildProgress::step(long done)
{
    // Row 50 of 200 gives 25; a count of zero or less gives 0 instead of dividing by it.
    const int percent = rows_ > 0 ? int(done * 100 / rows_) : 0;
    if (window_ && percent != percent_) {
        percent_ = percent;
        window_->ProgressBar1->setValue(percent);
    }
    if (!sinceEvents_.isValid() || sinceEvents_.elapsed() >= 50)
        letEventsRun();
}

bool ShellBuildProgress::stopRequested()
{
    // "Prekini" sets the shared flag; a window closed by the user counts as a stop as well.
    return core::runState().stopRequested || (opened_ && (!window_ || !window_->isVisible()));
}

void ShellBuildProgress::letEventsRun()
{
    ui::yieldToUser();
    sinceEvents_.restart();
}

} // namespace obol

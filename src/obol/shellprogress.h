#pragma once
// The progress of an OBOL build on screen: the program's progress window (Frmstatus) with the
// month or period in its first line, the stage as its caption and second line, the bar, and the button "Prekini"
// that stops the build (closing the window stops it too).
#include "obol/obolstate.h"

#include <QElapsedTimer>
#include <QPointer>

namespace shell {
class Frmstatus;
}

namespace obol {

class ShellBuildProgress : public BuildProgress {
public:
    ShellBuildProgress();
    ~ShellBuildProgress() override;
    void begin(const QString &what) override;
    void stage(const QString &caption, long rows) override;
    void step(long done) override;
    bool stopRequested() override;
    shell::Frmstatus *window() const { return window_; }

private:
    void letEventsRun();
    QPointer<shell::Frmstatus> window_;
    bool opened_ = false;
    long rows_ = 0;
    int percent_ = -1;
    QElapsedTimer sinceEvents_;
};

} // namespace obol

#include "report/runprogress.h"

#include "core/globals.h"
#include "shell/progress.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace report {

struct RunProgress::Window {
    QPointer<shell::Frmstatus> frm;
    std::shared_ptr<db::Recordset> bound; // the recordset the bar follows
    bool opened = false;                  // shown once in this run
};

RunProgress::RunProgress(DocumentRun &run) : run_(run), w_(std::make_unique<Window>())
{
    run_.showProgress = [this](const QString &caption, const QString &text) { show(caption, text); };
    run_.hideProgress = [this] { hide(); };
    run_.st.showProgress = [this](const QString &text) { label(text); };
}

RunProgress::~RunProgress()
{
    run_.showProgress = nullptr;
    run_.hideProgress = nullptr;
    run_.st.showProgress = nullptr;
    hide();
}

shell::Frmstatus *RunProgress::window() const
{
    return w_->frm.data();
}

void RunProgress::show(const QString &caption, const QString &text)
{
    // A LOOP run follows its documents on recordset 0; the window closes itself at its end.
    std::shared_ptr<db::Recordset> rs;
    if (run_.loopMode)
        rs = run_.st.recordsets[0];
    // Only a new LOOP pass opens the window again; a window the user closed stays closed.
    if ((w_->frm && w_->bound == rs) || (w_->opened && !rs)) {
        if (w_->frm)
            w_->frm->Label1->setText(text);
        return;
    }
    // Opening the window clears the stop request; a stop asked for already (the preview
    // closed) must still end the run.
    const bool stop = core::runState().stopRequested;
    // The window is a part of the run (long work it was accepted inside of, a printout run over a
    // list waiting for its sheet, the letters' run, does not refuse it).
    const core::PartOfWork partOf{run_.work ? run_.work->serial() : core::longWorkSerial(), {}};
    shell::Frmstatus *f = shell::Frmstatus::open(rs, caption, partOf);
    core::runState().stopRequested = stop;
    f->Label2->hide();
    f->Label3->hide();
    if (!rs)
        f->ProgressBar1->setRange(0, 0); // no count to follow: a running bar
    f->Label1->setText(text);
    f->show();
    f->raise();
    w_->frm = f;
    w_->bound = rs;
    w_->opened = true;
}

void RunProgress::label(const QString &text)
{
    if (w_->frm)
        w_->frm->Label1->setText(text);
    else if (!w_->opened)
        show(QStringLiteral("Priprava izpisa"), text);
}

void RunProgress::hide()
{
    if (w_->frm)
        w_->frm->close();
    w_->frm.clear();
    w_->bound.reset();
}

} // namespace report

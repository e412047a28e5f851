#pragma once
// The progress windows of long runs and the shared stop request.
//  - Frmstatus: bar, three labels and the button "Prekini"; follows a recordset.
//  - Grafstat: "Priprava podatkov", a bar only; follows a recordset.
//  - DAOstat: "Priprava podatkov", a bar that the caller moves itself.
// Each is a single modeless window. A task that opens one while another task's window shows
// (started by the user while that task lets clicks through) is refused: open() throws vb::Error
// kTaskRunning naming the running task, and nothing of the first task changes. So is a task that
// opens one inside the yields of long work that shows no progress window and that the task is no
// part of (the stock totals, a printout run waiting for its sheet, the letters' run, an export):
// open() throws vb::Error ui::kWorkRunning in the words of core::refuseInsideLongWork. Opening one
// again from the same task replaces it. Opening one clears core::runState().stopRequested; the
// button "Prekini" of Frmstatus sets it; Grafstat and DAOstat set it whenever they close.
// Frmstatus and Grafstat close themselves when their recordset reaches its end.
// A progress window that is open is long work (core::LongWork, named by its caption as it
// stands) until it closes: whatever task shows one, the program's end follows it and the firm switch, the OBOL
// variant, maintenance and the upgrade are refused while it runs, as for every long work.
//
//   auto *st = shell::Frmstatus::open(rs, "Priprava izpisa");
//   st->Label1->setText("Stran: 1"); st->show();
//   while (!rs->EOF() && !core::runState().stopRequested) { ...; rs->MoveNext(); }
#include "core/longwork.h"
#include "platform/db/recordset.h"

#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace shell {

// The error number of a task refused because another one is running.
constexpr long kTaskRunning = 5;

class RecordsetProgress : public QWidget, public db::RecordsetEvents {
public:
    std::shared_ptr<db::Recordset> rs;
    QProgressBar *bar() const { return bar_; }
    void MoveComplete(int reason, const vb::Error *error, int &status, db::Recordset &r) override;

protected:
    RecordsetProgress(std::shared_ptr<db::Recordset> recordset, const QString &caption);
    ~RecordsetProgress() override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    virtual void rowChanged() {}
    void release();
    QProgressBar *bar_ = nullptr;
    bool closed_ = false;
    std::unique_ptr<core::LongWork> work_;
};

class Frmstatus : public RecordsetProgress {
public:
    // Loads the window over rs (which should stand on its first row) with a caption of the
    // caller; stopRequested becomes False. Not shown: the caller shows it. `partOf`: the long work
    // the task is a part of (a run of the report printer: the work it runs in), which does not
    // refuse it.
    static Frmstatus *open(std::shared_ptr<db::Recordset> rs, const QString &caption,
                           const core::PartOfWork &partOf = {});
    static Frmstatus *current(); // the loaded window, or nullptr

    QLabel *Label1 = nullptr;  // text of the caller
    QLabel *Label2 = nullptr;  // field skl of the current row
    QLabel *Label3 = nullptr;  // field ident of the current row
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *Command1 = nullptr; // "Prekini"

private:
    Frmstatus(std::shared_ptr<db::Recordset> rs, const QString &caption);
    void rowChanged() override;
};

class Grafstat : public RecordsetProgress {
public:
    // Caption "Priprava podatkov" unless another is given.
    static Grafstat *open(std::shared_ptr<db::Recordset> rs, const QString &caption = {});
    static Grafstat *current();
    QProgressBar *PBar = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    Grafstat(std::shared_ptr<db::Recordset> rs, const QString &caption);
};

class DAOstat : public QWidget {
public:
    static DAOstat *open(const QString &caption = {});
    static DAOstat *current();
    QProgressBar *PBar = nullptr; // 0..100, set by the caller

protected:
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    explicit DAOstat(const QString &caption);
    ~DAOstat() override;
    std::unique_ptr<core::LongWork> work_;
};

// The caption of the stop button of the running task's progress window ("Prekini"), or empty
// when no progress window that shows has one: what a message may tell the user to press.
QString runningTaskStopButton();

} // namespace shell

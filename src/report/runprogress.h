#pragma once
// The progress window of a report run: the shell's record progress window captioned
// "Priprava izpisa", with its stop button "Prekini". A LOOP run binds its bar to recordset 0
// (one document per record); any other run shows the page being printed ("Stran: 3") over a
// running bar. The stop button sets the stop request, which the run tests between records
// and documents; a stopped run throws its printer document away.
//
//   DocumentRun run(st);
//   RunProgress progress(run); // the window opens when the run first reports, closes with this
//   runReport(run, ui::prompter());
#include "report/document.h"

#include <memory>

namespace shell {
class Frmstatus;
}

namespace report {

class RunProgress {
public:
    explicit RunProgress(DocumentRun &run);
    ~RunProgress();
    RunProgress(const RunProgress &) = delete;
    RunProgress &operator=(const RunProgress &) = delete;

    // The window, while it is open.
    shell::Frmstatus *window() const;

private:
    void show(const QString &caption, const QString &label);
    void label(const QString &text);
    void hide();

    DocumentRun &run_;
    struct Window;
    std::unique_ptr<Window> w_;
};

} // namespace report

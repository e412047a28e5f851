#pragma once
// The document run: the printer set-up (tiskobr), the documents of a run with their copies and
// LOOP records (DOKtisk), the recordsets of each document, and the body with its levels,
// groups and sums (DOKtelo). The print window and the preview start it with their choices; a
// caller without a window starts it the same way.
#include "core/longwork.h"
#include "report/engine.h"
#include "report/loopslices.h"

#include <QString>

#include <functional>

namespace ui {
class Prompter;
}

namespace report {

// What the print window hands to a run besides the page range and the orientation.
struct RunSettings {
    int copies = 1;              // "Število kopij:"
    bool collated = false;       // "Zbrano"
    bool rowLines = false;       // "črte med vrsticami"
    double leftMarginMm = 0;     // "Levi rob:"
    bool faxRun = false;
    double pageHeightInches = 0; // "VINCH" of the chosen definition
    double savedPrinterWidth = 0;
};

// How a run ended, for the window that started it.
enum class RunResult {
    Done,           // every page asked for was produced
    Stopped,        // the user stopped it; the output is not complete
    Failed,         // an error ended it (the error box was shown)
    NothingToPrint, // no record to print: recordset 0 of a LOOP definition, or every level's, was empty
    PastTheEnd,     // the report has fewer pages than the first page asked for: nothing was printed
                    // (the caller says so with pastTheEndMessage)
    MarginRefused,  // the left margin typed in the window would push a text off the paper: nothing
                    // was printed (the caller says so with refusedMessage)
    OrientationRefused, // on the orientation chosen in the window, other than the definition's, a
                        // text would stand off the paper: nothing was printed (refusedMessage)
};

// The words for a left margin typed in the print window, or an orientation chosen there, that
// the report's layout cannot take: `lying` is the orientation chosen.
QString refusedMessage(const LayoutRefused &refused, const QString &marginMm, bool lying);

// The words for a page range that begins after the last page of a report of `pages` pages.
QString pastTheEndMessage(int pages);

struct DocumentRun {
    explicit DocumentRun(EngineState &s) : st(s), rangeEnded(s.rangeEnded) {}
    EngineState &st;
    // A run of the report printer (printed, previewed, faxed or exported) yields to the user
    // before it ends: it is long work for as long as it lasts, with or without its window.
    std::shared_ptr<core::LongWork> work = std::make_shared<core::LongWork>(QStringLiteral("Priprava izpisa"));
    RunSettings settings;
    bool loopMode = false;
    long topMargin = 0;
    long leftMargin = 0;
    bool faxRun = false;
    // Set when the page range ended the run (the stop flag then means no user stop).
    bool &rangeEnded;
    // Set when there was nothing to print (recordset 0 of a LOOP definition, or the recordsets
    // of every level of a table report, empty).
    bool emptyLoop = false;
    // The pages of one copy of the document, known at the end of the run.
    int pages = 0;
    // What refused the margin or the orientation (MarginRefused, OrientationRefused).
    LayoutRefused refused;
    // The progress window of the run: shown with a caption and its first label, hidden again.
    std::function<void(const QString &caption, const QString &label)> showProgress;
    std::function<void()> hideProgress;
    // A fax run: called as each document begins (the window starts driving the fax program).
    std::function<void()> faxDocument;
    // The documents' recordsets read once for the run where their queries allow it.
    LoopSlices slices;
};

// Opens the recordsets of a document from slot `from` to RSNUM. False when recordset 0 had no
// record (the run ends without printing).
bool openRunRecordsets(DocumentRun &run, int from);

// The body of a document: levels ZacRS..NRS of section `se` ("TELO" or "KTELO").
void DOKtelo(DocumentRun &run, const QString &se);
// The documents of the chosen definition on the output of the state.
void DOKtisk(DocumentRun &run);
// The printer set-up followed by the documents.
void tiskobr(DocumentRun &run);

// tiskobr with the run's error handling: an error shows "MED TISKOM JE PRIŠLO DO NAPAKE! " and
// its description (with DEBUG set, the error box with its number instead); the printer
// document of a failed or stopped run is discarded, so nothing half done comes out as printed.
RunResult runReport(DocumentRun &run, ui::Prompter &prompter);

// The page and the correction factors of a preview run, and its set-up records: the page of the
// printer, whatever zoom the preview then shows it at.
void preparePreviewSurface(EngineState &st);

} // namespace report

#pragma once
// Page breaks: the conditional break (Nova_stran), the unconditional one (NAREDI_NOVOSTRAN)
// and the bare eject of rich text (TEST_NOVE_STRANI), with the page range of the dialog.
#include "report/engine.h"

#include <QRectF>

namespace report {

// True when `Vr` lines did not fit and the page was ended (page end section, next sheet or
// preview page, page head); False when they fit (then nothing changed). `dy` is the top of
// the open column separators and receives the top of the new page.
bool Nova_stran(EngineState &st, int Vr, double &dy, int IP);
void NAREDI_NOVOSTRAN(EngineState &st);
void TEST_NOVE_STRANI(EngineState &st, int Vr, int TIP, double &dy);

// The end of a printed sheet: a sheet within the page range is kept and the next one begins on
// a new page; a sheet before the range is thrown away with the rest of the document so far.
void nextSheet(EngineState &st);
// The output held back: what the run draws goes where nothing is kept, measured as on the
// output itself. A later copy of a run that goes into the same printer document as the earlier
// ones draws its sheets before the page range so (the earlier copies must not be thrown away
// with them); the printer takes over again at the first sheet of the range, on a new page.
void holdPrinter(EngineState &st);
// The last page asked for is done: the run ends at its next test of the stop flag, and whatever
// it draws until then goes nowhere (on the printer and in the preview alike), so nothing of the
// pages after the range lands on the range's last page. Every page break that passes the range
// ends it so, whatever part of the report made the break.
void endOfRange(EngineState &st);
// Back to the printer; `newSheet`: the next drawing begins a new page after what it holds.
void resumePrinter(EngineState &st, bool newSheet);

// The scale of the horizontal places of a layout (texts placed in millimetres, a table's
// offset) on a page turned from the definition's FORMAT: the room right of the layout's origin
// on the sheet printed against the room on the sheet the layout was made for, so that what the
// layout puts at the right edge of its sheet stands at the right edge of the sheet printed, as
// its tables do (their fonts follow the turned page); 1 on the definition's own orientation.
double placeScale(EngineState &st);

// The scale of the fonts of the texts (the report's base font and the fonts the sections name):
// on a sheet narrower than the one the layout was made for they shrink with its places, so that
// texts placed side by side stay apart; elsewhere 1.
double textFontScale(EngineState &st);

// The right and the bottom edge of the printer's printable area in the coordinates of the
// output (the printer, or the preview's picture of its page): no text goes beyond them.
double printableRight(EngineState &st);
double printableBottom(EngineState &st);

// A text about to be printed at the pen, when the print window's left margin or orientation
// moved the layout: one that would stand off the printable area, on any edge, refuses that
// choice (LayoutRefused), so that nothing is printed with texts off the paper.
void keepOnPaper(EngineState &st, const QString &text);
// The same for any other thing a page holds, a picture, a line or the start of a rich-text block,
// by the rectangle its ink takes (the output's units).
void keepAreaOnPaper(EngineState &st, const QRectF &ink);

// Lets pending window events run.
void yieldEvents(EngineState &st);
// Hands the page drawn so far to the preview page list (the next page number), and starts an
// empty one.
void storePreviewPage(EngineState &st, bool showInLabel = true);

} // namespace report

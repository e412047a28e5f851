#pragma once
// Page breaks: the conditional break (Nova_stran), the unconditional one (NAREDI_NOVOSTRAN)
// and the bare eject of rich text (TEST_NOVE_STRANI), with the page range of the dialog.
#include "report/engine.h"

namespace report {

// True when `Vr` lines did not fit and the page was ended (page end section, next sheet or
// preview page, page head); False when they fit (then nothing changed). `dy` is the top of
// the open column separators and receives the top of the new page.
bool Nova_stran(EngineState &st, int Vr, double &dy, int IP);
void NAREDI_NOVOSTRAN(EngineState &st);
void TEST_NOVE_STRANI(EngineState &st, int Vr, int TIP, double &dy);

// Lets pending window events run.
void yieldEvents(EngineState &st);
// Hands the page drawn so far to the preview page list (the next page number), and starts an
// empty one.
void storePreviewPage(EngineState &st, bool showInLabel = true);

} // namespace report

#pragma once
// The output services of a run on the printer and the preview: rich-text blocks and raw
// printer jobs. Services a caller installed of its own are kept.
#include "report/engine.h"

namespace report {

void installOutputServices(EngineState &st);

} // namespace report

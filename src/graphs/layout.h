#pragma once
// Places and sizes of the graph windows are designed in twips; the graph windows were laid out
// truncating them to whole pixels.
#include "platform/grid/twips.h"

namespace graphs {

constexpr grid::Rounding kRounding = grid::Rounding::Truncated;

} // namespace graphs

#pragma once
// The in-use rule for the kinds' rebuild from the chart: the kinds the rebuild would delete (those
// of the variant that the chart's accounts of the digit count do not make again) are read in every
// column and settings key the code-list catalogue names for the variant's kinds. The chart's kind
// column counts only for the accounts the rebuild does not point again (the accounts of classes
// other than 4 and 7 keep the kind set for them by hand).
#include "codelists/kindsrebuild.h"

#include <optional>

namespace codelists {

// The words that refuse the rebuild while a kind it deletes is in use, naming each such kind and
// its uses; nullopt when none is. Throws vb::Error when a database cannot be read.
std::optional<QString> removedKindsInUse(const KindsRebuild &in, int digits);

} // namespace codelists

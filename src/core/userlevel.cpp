#include "core/userlevel.h"

#include "core/globals.h"

namespace core {

bool levelAllows(const QString &needed) { return user().userLevel.compare(needed) <= 0; }

} // namespace core

#pragma once
// Who builds statements. The statement windows and the build driver decide whether they build by
// core::mayBuildStatements() (level 00 or 01 without a condition: a build writes the rows of every
// cost centre of the company) and name the builders to a user who may not build by builtByWhom().
#include <QString>

namespace obol {

// The line under a statement a user finds not built, saying who may build it: a user of level 00
// or 01 limited to some cost centres is told that the limit is why.
QString builtByWhom();

} // namespace obol

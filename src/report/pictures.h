#pragma once
// Files placed by a section: pictures, plain text files and rich-text files.
#include "report/engine.h"

#include <QString>

namespace report {

// file,y,x[,width,height]: the file an expression (parameters put in), y and x in millimetres
// (56.7 twips; y times heightFactor), width and height in millimetres.
void slika(EngineState &st, const QString &lt);

} // namespace report

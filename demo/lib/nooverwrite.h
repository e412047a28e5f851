#pragma once
// The one rule of the demo writer, in every mode: it never writes over a file that is there
// unless it is told to replace it. A folder that holds any file it would write is refused, and
// the refusal names the first such file.
#include <QString>
#include <QStringList>

namespace demo {

// VB's "File already exists": the number of the refusal.
constexpr long kFileExists = 58;

// The file `name` (a path relative to `folder`) as the program would find it: without regard to
// letter case, a symbolic link counting whether or not it points anywhere, and a folder of that
// name counting too. Empty when nothing of the name is there.
QString presentFile(const QString &folder, const QString &name);

// The first of `names` that is there (presentFile), or an empty text.
QString firstPresentFile(const QString &folder, const QStringList &names);

// Throws vb::Error kFileExists naming the first of `names` that is there, unless `replace`.
void refuseToOverwrite(const QString &folder, const QStringList &names, bool replace);

} // namespace demo

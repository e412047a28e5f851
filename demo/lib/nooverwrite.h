#pragma once
// The one rule of the demo writer, in every mode: it never writes over a file that is there
// unless it is told to replace it. A folder that holds any file it would write is refused, and
// the refusal names the first such file.
#include <QString>
#include <QStringList>

#include <functional>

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

// Runs `write`, which writes the files `names` into `folder`. When it fails (a vb::Error), what it
// wrote is taken away again: every file of `names` written since it began (a file that was there
// before and not written yet stays), the database journals beside them and the subfolders it
// made that are left empty. The error then goes on with `notWritten` added, or, when a file
// cannot be taken away, `leftBehind` with "%1" standing for those files.
void writeOrTakeAway(const QString &folder, const QStringList &names, const std::function<void()> &write,
                     const QString &notWritten, const QString &leftBehind);

} // namespace demo

#pragma once
// Every file the demo writer puts into an installation is written whole or not at all: beside
// its name first, then renamed into place once every byte is on the disk. A full disk or a
// read-only folder leaves nothing under the name and says so.
#include <QByteArray>
#include <QString>

namespace demo {

// The number of a write that failed (VB's "Path/File access error").
constexpr long kWriteFailed = 75;

// Writes `bytes` as the whole file `path`; throws vb::Error kWriteFailed naming the file and the
// reason in words when that failed.
void writeWholeFile(const QString &path, const QByteArray &bytes);

} // namespace demo
